/*
 * Settles the optional choices of the engine's crash reporter and leaves the reporting itself to
 * the base class.
 */
#include "heist/TheQuendrelCrashDumper.h"

#include "platform/Files.h"

namespace vesker {

TheQuendrelCrashDumper::TheQuendrelCrashDumper(std::string sessionId, std::string path,
                                               std::optional<std::string> url, bool closeOnCrash,
                                               CustomDataMethod customDataMethod,
                                               PostCrashMethod postCrashMethod)
    : CrashDumper(std::move(sessionId), std::move(path), std::move(url), closeOnCrash,
                  std::move(customDataMethod), std::move(postCrashMethod)) {}

void TheQuendrelCrashDumper::doErrorStuff(const std::string& error, std::optional<bool> write,
                                          std::optional<bool> send) {
    // Only an absent flag takes the default: an explicit false for write still reaches the base as
    // false.
    CrashDumper::doErrorStuff(error, write.value_or(true), send.value_or(false));
}

TheQuendrelCrashDumper& TheQuendrelCrashDumper::start() {
    // Arguments follow the constructor's order; the two callbacks are not given here.
    return install<TheQuendrelCrashDumper>(tarnwick::engine::SessionData::generateID("TheQuendrel_"),
                                           platform::storageDirectory(), std::nullopt, true);
}

}  // namespace vesker
