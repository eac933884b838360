// The crash reporter: when an uncaught error ends the program it writes a report (the error,
// what stack is known, data about the run and the system, and any custom data) as a text file
// under <path>/crashes/, and can hand the report to an uploader.
//
// No uploader and no report endpoint are built in: `send` does nothing unless the program
// sets both `url` and `sender`. Reports stay on the disk.
//
// One reporter is active at a time. `install` makes and owns it and hooks it to the live
// application's uncaught-error path (an exception escaping a frame of Application::run), to
// std::terminate and to the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT; a stack
// overflow too), from the moment it is installed, so a crash during start-up is reported as
// well. With closeOnCrash the program then ends with exit code 1 (Application::run returns 1
// by itself; a terminate or a fatal signal ends the process); without it a fatal signal goes
// on to the handler that was there before.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tarnwick::engine {

class SessionData {
public:
    // prefix + local start time "YYYY-MM-DD_HH-MM-SS" + "_" + four random digits; safe as a
    // file name.
    static std::string generateID(const std::string& prefix);
};

class CrashDumper {
public:
    using CustomDataMethod = std::function<std::string()>;  // extra text for the report
    using PostCrashMethod = std::function<void()>;          // after the report
    // Hands the written report to the endpoint; true when it was accepted.
    using Sender = std::function<bool(const std::string& url, const std::string& reportPath)>;

    CrashDumper(std::string sessionId, std::string path, std::optional<std::string> url = std::nullopt,
                bool closeOnCrash = true, CustomDataMethod customDataMethod = {},
                PostCrashMethod postCrashMethod = {});
    virtual ~CrashDumper();
    CrashDumper(const CrashDumper&) = delete;
    CrashDumper& operator=(const CrashDumper&) = delete;

    // Makes the active reporter (replacing an earlier one) and hooks it up.
    template <class T, class... A>
    static T& install(A&&... args) {
        auto reporter = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *reporter;
        activate(std::move(reporter));
        return ref;
    }
    static CrashDumper* active();
    // Unhooks and deletes the active reporter.
    static void uninstall();

    // Reports an error. write: the report file; send: hand it to the sender. The kit's own
    // defaults are true for both.
    virtual void doErrorStuff(const std::string& error, std::optional<bool> write = std::nullopt,
                              std::optional<bool> send = std::nullopt);
    // What the hooks call: doErrorStuff with the error alone, then the post-crash method.
    void handleUncaughtError(const std::string& error, const std::string& stack = {});

    const std::string& sessionId() const { return sessionId_; }
    const std::string& path() const { return path_; }
    bool closeOnCrash() const { return closeOnCrash_; }
    // The file the last report went to; empty before one was written (or when writing failed).
    const std::string& lastReportPath() const { return lastReportPath_; }

    std::string url;  // empty: no endpoint
    Sender sender;    // empty: nothing can be sent

protected:
    std::string reportText(const std::string& error, const std::string& stack) const;

private:
    static void activate(std::unique_ptr<CrashDumper> reporter);
    bool writeReport(const std::string& error, const std::string& stack);

    std::string sessionId_;
    std::string path_;
    bool closeOnCrash_;
    CustomDataMethod customDataMethod_;
    PostCrashMethod postCrashMethod_;
    std::string startedAt_;
    std::string lastReportPath_;
    std::string pendingStack_;  // the stack of the error being handled, if known
};

}  // namespace tarnwick::engine
