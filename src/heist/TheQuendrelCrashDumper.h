// The game's crash reporter: the engine's reporter with one default changed. A report is
// written to the application storage directory and nothing is sent: `doErrorStuff` writes
// unless told not to and sends only when told to, and no report endpoint is built in.
#pragma once

#include <optional>
#include <string>

#include "engine/CrashDumper.h"

namespace vesker {

class TheQuendrelCrashDumper : public tarnwick::engine::CrashDumper {
public:
    // `url` null keeps the reporter without an endpoint.
    TheQuendrelCrashDumper(std::string sessionId, std::string path,
                           std::optional<std::string> url = std::nullopt, bool closeOnCrash = true,
                           CustomDataMethod customDataMethod = {}, PostCrashMethod postCrashMethod = {});

    // Absent flags: write true, send false.
    void doErrorStuff(const std::string& error, std::optional<bool> write = std::nullopt,
                      std::optional<bool> send = std::nullopt) override;

    // Installs the game's reporter as the game starts: run id "TheQuendrel_" + the time, the
    // application storage directory, no endpoint, close on crash.
    static TheQuendrelCrashDumper& start();
};

}  // namespace vesker
