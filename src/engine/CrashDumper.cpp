/*
 * Turns three kinds of fatal end, an error reported by the application, std::terminate and a fatal
 * signal, into one text report per crash. All three lead to handleUncaughtError of the single
 * active reporter, which writes the report, offers it to the uploader and then calls the
 * post-crash hook. activate installs the hooks and remembers the terminate handler and signal
 * actions it displaces; uninstall puts those back. The terminate and signal paths restore the old
 * signal actions before they report, so a second fatal signal does not start another report.
 */
#include "engine/CrashDumper.h"

#include <execinfo.h>
#include <signal.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <random>

#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "runtime/Trace.h"

namespace tarnwick::engine {
namespace {

constexpr const char* kVersion = "1.0.4";

// The result has to fit 63 characters plus the terminator; the formats used here give 19.
std::string localTime(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::unique_ptr<CrashDumper>& activeReporter() {
    static std::unique_ptr<CrashDumper> reporter;
    return reporter;
}

std::terminate_handler& previousTerminate() {
    static std::terminate_handler handler = nullptr;
    return handler;
}

std::string currentStack() {
    // Frames past the 64th are dropped. backtrace_symbols returns one block for all names, so a
    // single free releases it; if it fails, the stack is empty and the report says so.
    void* frames[64];
    int count = ::backtrace(frames, 64);
    char** names = ::backtrace_symbols(frames, count);
    if (!names) return {};
    std::string stack;
    for (int i = 0; i < count; ++i) stack += std::string(names[i]) + "\n";
    std::free(names);
    return stack;
}

std::string messageOfCurrentException() {
    std::exception_ptr error = std::current_exception();
    if (!error) return "terminate called without an active exception";
    // An exception_ptr can't be inspected directly; rethrowing it here recovers the type and, for
    // standard exceptions, the text.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// ---- fatal signals ---------------------------------------------------------------------------
// A fault (a bad pointer, a stack overflow, an abort) ends the program without an exception;
// these handlers report it the same way. Writing the report from a signal handler is best
// effort: the program is already broken, and a second fault in the handler meets the
// previous handlers, so it still ends the program.

struct FatalSignal {
    int number;
    const char* name;
};
constexpr FatalSignal kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}, {SIGABRT, "SIGABRT"}};
constexpr std::size_t kFatalSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// Parallel to kFatalSignals: entry i holds the action that signal i had before installation.
struct sigaction previousActions[kFatalSignalCount];
bool signalHandlersInstalled = false;

void restoreSignalHandlers() {
    if (!signalHandlersInstalled) return;
    signalHandlersInstalled = false;
    for (std::size_t i = 0; i < kFatalSignalCount; ++i) ::sigaction(kFatalSignals[i].number, &previousActions[i], nullptr);
}

// The signal is blocked while its handler runs, so the one raised at the end is delivered to the
// restored action when this function returns.
void onFatalSignal(int number) {
    restoreSignalHandlers();
    const char* name = "unknown";
    for (const FatalSignal& s : kFatalSignals)
        if (s.number == number) name = s.name;
    if (CrashDumper* reporter = activeReporter().get()) {
        reporter->handleUncaughtError(std::string("Fatal signal ") + name + " (" + ::strsignal(number) + ")",
                                      currentStack());
        // _Exit skips destructors and atexit handlers, which could fault again in a broken
        // process.
        if (reporter->closeOnCrash()) std::_Exit(1);
    }
    ::raise(number);  // the previous handler, or the default end, now
}

void installSignalHandlers() {
    if (signalHandlersInstalled) return;
    // The handler runs on a stack of its own, so a stack overflow can be reported too.
    static std::unique_ptr<char[]> alternateStack;
    constexpr std::size_t kAlternateStackSize = 256 * 1024;
    // Made once and kept after uninstall, because the system goes on using this memory as the
    // signal stack. sigaltstack holds for the calling thread alone, so activate has to run on the
    // thread whose overflow is to be reported.
    if (!alternateStack) {
        alternateStack = std::make_unique<char[]>(kAlternateStackSize);
        stack_t stack{};
        stack.ss_sp = alternateStack.get();
        stack.ss_size = kAlternateStackSize;
        ::sigaltstack(&stack, nullptr);
        void* frame[1];
        ::backtrace(frame, 1);  // loads what backtrace needs now, not inside a handler
    }
    struct sigaction action {};
    action.sa_handler = &onFatalSignal;
    // Without SA_ONSTACK the alternate stack would be ignored, and after an overflow the handler
    // would have no room to run.
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kFatalSignalCount; ++i) ::sigaction(kFatalSignals[i].number, &action, &previousActions[i]);
    signalHandlersInstalled = true;
}

// std::terminate: the last stop of an error nothing caught (outside Application::run too).
[[noreturn]] void onTerminate() {
    restoreSignalHandlers();  // the abort below is not a second crash to report
    CrashDumper* reporter = activeReporter().get();
    if (reporter) {
        reporter->handleUncaughtError(messageOfCurrentException(), currentStack());
        if (reporter->closeOnCrash()) std::_Exit(1);
    }
    // Reached when there is no reporter or it doesn't close on crash. The abort follows in case
    // there is no earlier handler or it returns.
    if (std::terminate_handler previous = previousTerminate()) previous();
    std::abort();
}

void onApplicationCrash(const std::string& message) {
    if (CrashDumper* reporter = CrashDumper::active())
        reporter->handleUncaughtError(message);
    else
        TRACE("Uncaught error: " + message);
}

std::string systemText() {
    struct utsname name {};
    if (::uname(&name) != 0) return "unknown";
    return std::string(name.sysname) + " " + name.release + " " + name.version + " " + name.machine;
}

}  // namespace

// ---- SessionData ---------------------------------------------------------------------------

std::string SessionData::generateID(const std::string& prefix) {
    std::random_device device;
    // Tells apart sessions started in the same second; a draw of 7 gives the suffix 0007.
    unsigned digits = std::uniform_int_distribution<unsigned>(0, 9999)(device);
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "%04u", digits);
    return prefix + localTime("%Y-%m-%d_%H-%M-%S") + "_" + suffix;
}

// ---- CrashDumper ---------------------------------------------------------------------------

CrashDumper::CrashDumper(std::string sessionId, std::string path, std::optional<std::string> endpoint,
                         bool closeOnCrash, CustomDataMethod customDataMethod,
                         PostCrashMethod postCrashMethod)
    : url(endpoint.value_or("")),
      sessionId_(std::move(sessionId)),
      path_(std::move(path)),
      closeOnCrash_(closeOnCrash),
      customDataMethod_(std::move(customDataMethod)),
      postCrashMethod_(std::move(postCrashMethod)),
      startedAt_(localTime("%Y-%m-%d %H:%M:%S")) {}

CrashDumper::~CrashDumper() = default;

CrashDumper* CrashDumper::active() { return activeReporter().get(); }

void CrashDumper::activate(std::unique_ptr<CrashDumper> reporter) {
    // A reporter already active is destroyed here, so pointers obtained from active() end with it.
    activeReporter() = std::move(reporter);
    if (platform::Application* app = platform::Application::current())
        app->setCrashHandler(&onApplicationCrash);
    std::terminate_handler previous = std::set_terminate(&onTerminate);
    // On a second activate the displaced handler is onTerminate itself; storing it would make
    // onTerminate call itself without end.
    if (previous != &onTerminate) previousTerminate() = previous;
    installSignalHandlers();
}

void CrashDumper::uninstall() {
    // With no reporter active there is nothing to undo, and going on would replace a terminate
    // handler that others may have set.
    if (!activeReporter()) return;
    activeReporter().reset();
    if (platform::Application* app = platform::Application::current()) app->setCrashHandler(nullptr);
    std::set_terminate(previousTerminate());
    previousTerminate() = nullptr;
    restoreSignalHandlers();
}

void CrashDumper::handleUncaughtError(const std::string& error, const std::string& stack) {
    // doErrorStuff has no stack parameter, so the stack travels in this member. It is cleared
    // afterwards, lest a later direct call to doErrorStuff report a stale one.
    pendingStack_ = stack;
    doErrorStuff(error);
    pendingStack_.clear();
    if (postCrashMethod_) postCrashMethod_();
}

void CrashDumper::doErrorStuff(const std::string& error, std::optional<bool> write,
                               std::optional<bool> send) {
    // An omitted option counts as yes. With write off, the sending step below uses the path left
    // by the last writeReport.
    if (write.value_or(true)) writeReport(error, pendingStack_);
    if (!send.value_or(true)) return;
    if (url.empty()) {
        TRACE("Crash report not sent: no report endpoint is set");
    } else if (!sender) {
        TRACE("Crash report not sent: this build has no uploader");
    } else if (lastReportPath_.empty()) {
        TRACE("Crash report not sent: no report was written");
    } else if (!sender(url, lastReportPath_)) {
        TRACE("Crash report could not be sent to: " + url);
    }
}

std::string CrashDumper::reportText(const std::string& error, const std::string& stack) const {
    std::string text = "The Quendrel crash report\n";
    text += "session: " + sessionId_ + "\n";
    text += "version: " + std::string(kVersion) + "\n";
    text += "started: " + startedAt_ + "\n";
    text += "crashed: " + localTime("%Y-%m-%d %H:%M:%S") + "\n";
    text += "arguments:";
    for (const std::string& argument : platform::processArguments()) text += " " + argument;
    text += "\nsystem: " + systemText() + "\n";
    text += "\nerror: " + error + "\n";
    text += "\nstack:\n" + (stack.empty() ? std::string("(not available)\n") : stack);
    if (customDataMethod_) text += "\ncustom data:\n" + customDataMethod_() + "\n";
    return text;
}

bool CrashDumper::writeReport(const std::string& error, const std::string& stack) {
    // Emptied first: if the write fails, doErrorStuff finds no path and doesn't send an older
    // report.
    lastReportPath_.clear();
    std::string folder = platform::joinPath({path_, "crashes"});
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string file = platform::joinPath({folder, sessionId_ + ".txt"});
    // Later crashes of one session keep their own files: s.txt, then s-2.txt, then s-3.txt.
    for (int n = 2; std::filesystem::exists(file); ++n)
        file = platform::joinPath({folder, sessionId_ + "-" + std::to_string(n) + ".txt"});
    if (!platform::writeFileAtomic(file, reportText(error, stack))) {
        TRACE("ERROR! Could not write the crash report to: " + file);
        return false;
    }
    TRACE("Crash report written to: " + file);
    lastReportPath_ = file;
    return true;
}

}  // namespace tarnwick::engine
