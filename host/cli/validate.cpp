// fhost validate LIB...: every library against the contract, each in a process of its own.
#include "host/cli/commands.h"

#include "host/check/validate.h"

#include <cstdio>
#include <memory>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fhost {

namespace {

// A process of its own per library, so that a crash ends only its own checks.
int validateInChild(const std::string &path)
{
    std::fflush(stdout);
#if defined(_WIN32)
    char exe[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    if (n == 0 || n >= sizeof exe)
        fail("validate: cannot find fhost's own path");
    const std::string quoted = "\"" + path + "\"";
    const intptr_t status = _spawnl(_P_WAIT, exe, "fhost", "validate", "--one", quoted.c_str(), nullptr);
    return status == 0 ? 0 : 1;
#else
    const pid_t child = fork();
    if (child == 0) {
        const int problems = validateLibrary(path, stdout);
        std::fflush(stdout);
        _exit(problems ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        fail("validate: cannot start a process for " + path);
    if (WIFSIGNALED(status)) {
        std::printf("%s: crashed (signal %d) outside the checks\n", path.c_str(), WTERMSIG(status));
        return 1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
#endif
}

struct ValidateOptions {
    std::vector<std::string> libs;
    std::string one;  // the win32 child's own library
};

int validate(const ValidateOptions &o, const Globals &globals)
{
    if (!o.one.empty())
        return validateLibrary(o.one, stdout) ? 1 : 0;
    if (o.libs.empty())
        fail("validate needs libraries: fhost validate LIB...");
    int failed = 0;
    for (const std::string &lib : o.libs) {
        const std::string path = resolveLibrary(lib, globals.pluginDir);
        if (path.empty()) {
            std::printf("%s: unknown library (no such file, and no plug-in of that name in %s)\n", lib.c_str(), globals.pluginDir.c_str());
            ++failed;
            continue;
        }
        failed += validateInChild(path);
    }
    std::printf("validate: %zu of %zu libraries passed\n", o.libs.size() - size_t(failed), o.libs.size());
    return failed ? 1 : 0;
}

}  // namespace

Command addValidateCommand(CLI::App &app, const Globals &globals)
{
    CLI::App *command = addCommand(app, "validate", "check libraries against the contract: fhost validate LIB...");
    auto o = std::make_shared<ValidateOptions>();
    command->add_option("LIB", o->libs, "library names from the plugins folder, or paths")->type_name("");
    command->add_option("--one", o->one)->group("");
    return {command, [o, &globals] { return validate(*o, globals); }};
}

}  // namespace fhost
