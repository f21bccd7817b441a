// The inputs of a fuzz corpus for the replays: a folder's files in name order, or one file.
#ifndef FUZZ_CORPUS_H
#define FUZZ_CORPUS_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fuzz {

// Ends the process with status 2 where there is no input to read.
inline std::vector<std::filesystem::path> corpusFiles(const char *program, const char *corpus)
{
    std::vector<std::filesystem::path> inputs;
    std::error_code ec;
    if (std::filesystem::is_directory(corpus, ec)) {
        for (const auto &e : std::filesystem::directory_iterator(corpus, ec))
            if (e.is_regular_file(ec))
                inputs.push_back(e.path());
        std::sort(inputs.begin(), inputs.end());
    } else {
        inputs.push_back(corpus);
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "%s: no inputs in %s\n", program, corpus);
        std::exit(2);
    }
    return inputs;
}

inline std::vector<uint8_t> readInput(const char *program, const std::filesystem::path &input)
{
    std::ifstream file(input, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "%s: cannot read %s\n", program, input.string().c_str());
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace fuzz

#endif
