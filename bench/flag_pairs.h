#pragma once

// The benchmarks' command lines: "--name value" pairs, in any order. A name a benchmark does
// not know, and a name without a value at the end, are passed over.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace plotwick::bench {

// Gives `take` the name and the value of every pair on the line.
template <typename Take>
void readFlagPairs(int argc, char** argv, Take take) {
    for (int i = 1; i + 1 < argc; i += 2)
        take(std::string_view(argv[i]), argv[i + 1]);
}

// A count of runs or pairs from the command line: at least `least`, whatever the text.
inline int countOf(const char* value, int least = 1) {
    return std::max(least, std::atoi(value));
}

// The command line of a benchmark that takes no more than a count and a folder:
// "<countFlag> N" and "--dir FOLDER", each with its default.
struct CountAndFolder {
    int count;
    std::filesystem::path folder;
};
inline CountAndFolder readCountAndFolder(int argc, char** argv, std::string_view countFlag,
                                         CountAndFolder given) {
    readFlagPairs(argc, argv, [&](std::string_view flag, const char* value) {
        if (flag == countFlag)
            given.count = countOf(value);
        else if (flag == "--dir")
            given.folder = value;
    });
    return given;
}

}  // namespace plotwick::bench
