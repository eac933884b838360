#include "platform/Process.h"

namespace platform {
namespace {

std::vector<std::string>& storedArguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

}  // namespace

void setProcessArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv; ++i)
        if (argv[i]) arguments.emplace_back(argv[i]);
    setProcessArguments(std::move(arguments));
}

void setProcessArguments(std::vector<std::string> arguments) { storedArguments() = std::move(arguments); }

const std::vector<std::string>& processArguments() { return storedArguments(); }

}  // namespace platform
