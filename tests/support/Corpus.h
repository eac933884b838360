// The corpus of other tools' files some tests read: a folder beside the repository, or the one
// the environment's QUENDREL_CORPUS_DIR names (a worktree kept elsewhere). Tests skip what it
// does not hold.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace test_support {

inline std::filesystem::path corpusDir(std::string_view kind) {
    const char* env = std::getenv("QUENDREL_CORPUS_DIR");
    return (env && *env ? std::filesystem::path(env) : std::filesystem::path(QUENDREL_CORPUS_DIR)) / kind;
}

}  // namespace test_support
