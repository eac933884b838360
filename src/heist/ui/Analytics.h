// Usage analytics (package vesker.ui): which screens players reach and what they do there.
// A static class, called by the scenes (one page view each) and by the HUD and the pause menu
// (events of the category "play").
//
// This is a local layer of our own, not a web service: no network, no client, no property
// identifier or domain. Each page view and each event becomes one line, written on a sender
// thread of its own to a bounded file in the game's storage folder (or, without a folder, to
// the trace). Nothing returns to the game and nothing waits on it: a report only queues its
// line; a failed write is traced once and the lines after it are dropped.
//
// Lines, fields separated by one tab (tabs and line breaks inside a field become spaces):
//   "pageview" <path>
//   "event" <category> <action> <label> <value>
// The file keeps at most `Settings::maxBytes`: a line that would pass it moves the file to
// "<name>.1" (replacing the older one) and starts a new one.
//
// The visitor is a random id made once and kept in the settings ("analyticsVisitor"), never a
// device or machine id, and it is written into no line. The setting "analytics" set to false
// switches every report off.
#pragma once

#include <cstddef>
#include <string>

#include "runtime/Value.h"

namespace vesker::ui {

class Analytics {
public:
    struct Settings {
        bool enabled = true;
        std::string folder;  // empty: the lines go to the trace
        std::size_t maxBytes = 256 * 1024;
        std::string visitorId;
    };
    static constexpr const char* kFileName = "analytics.txt";
    static constexpr const char* kEnabledSetting = "analytics";
    static constexpr const char* kVisitorSetting = "analyticsVisitor";

    Analytics() = delete;

    // Where the lines go from the next `init` on; the main class calls it at start.
    static void configure(Settings settings);
    // The settings from the values of the two settings: switched off by "analytics" false;
    // the visitor id kept, or a new one when none is kept (the caller stores it).
    static Settings settingsFrom(const runtime::Value& enabled, const runtime::Value& visitor,
                                 std::string folder);

    // Starts the sender unless started; a second call does nothing.
    static void init();
    // A page view of "/" followed by the name.
    static void loadMap(const std::string& name);
    static void trackEvent(const std::string& category, const std::string& action, const std::string& label,
                           int value = 0);

    // Waits until every line reported so far is written (tests and shutdown); traces a failed
    // write the first time one happened.
    static void flush();
    // Stops the sender and forgets the settings and the failure (tests).
    static void reset();
    static const std::string& visitorId();

    static bool initialized;
};

}  // namespace vesker::ui
