// <library>_rcgen: writes the library's resource script to standard output, or with
// --check FILE tells whether FILE is what it would write (exit status 1 and the first
// differing line when not).
#include "dialogs/resource_script.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char **argv)
{
    std::ostringstream script;
    dlg::writeResourceScript(script, dlg::libraryResources);
    if (argc == 1) {
        std::cout << script.str();
        return 0;
    }
    if (argc != 3 || std::string(argv[1]) != "--check") {
        std::cerr << "usage: " << argv[0] << " [--check FILE]\n";
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    std::stringstream have;
    have << file.rdbuf();
    if (file && have.str() == script.str()) {
        std::cout << argv[2] << " matches the dialog descriptions\n";
        return 0;
    }
    std::istringstream a(have.str()), b(script.str());
    std::string la, lb;
    int line = 1;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb)
        ++line;
    std::cerr << argv[2] << " disagrees with the dialog descriptions at line " << line << ":\n  file:    " << la
              << "\n  written: " << lb << "\nregenerate it with: " << argv[0] << " > " << argv[2] << '\n';
    return 1;
}
