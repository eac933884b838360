#include "heist/ui/Analytics.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "platform/Files.h"
#include "runtime/Trace.h"

namespace vesker::ui {

bool Analytics::initialized = false;

namespace {

std::string field(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

// 16 hexadecimal digits from the system's entropy source: the id must differ between
// installs and never reaches the game's state, so it stays out of the seeded random source.
std::string newVisitorId() {
    std::random_device device;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", device(), device());
    return text;
}

// The sender: a queue of lines and the thread that appends them to the file.
class Sender {
public:
    ~Sender() { stop(); }

    void start(const Analytics::Settings& settings) {
        settings_ = settings;
        path_ = platform::joinPath({settings.folder, Analytics::kFileName});
        std::error_code error;
        const auto size = std::filesystem::file_size(path_, error);
        size_ = error ? 0 : static_cast<std::size_t>(size);
        thread_ = std::thread([this] { run(); });
    }

    void push(std::string line) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(line));
        }
        wake_.notify_one();
    }

    void flush() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
    }

    // The reason of the first failed write, handed out once.
    std::string takeFailure() {
        std::lock_guard lock(mutex_);
        if (failureTraced_ || failure_.empty()) return {};
        failureTraced_ = true;
        return failure_;
    }

    void stop() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
        queue_.clear();
        stopping_ = writing_ = false;
        failure_.clear();
        failureTraced_ = false;
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            std::string line = std::move(queue_.front());
            queue_.pop_front();
            writing_ = true;
            const bool failedBefore = !failure_.empty();
            lock.unlock();
            std::string error = failedBefore ? std::string() : write(line);
            lock.lock();
            if (!error.empty()) failure_ = error;
            writing_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
    }

    // Appends the line, moving a full file aside first; the reason on failure.
    std::string write(const std::string& line) {
        if (size_ > 0 && size_ + line.size() > settings_.maxBytes) {
            std::error_code error;
            std::filesystem::rename(path_, path_ + ".1", error);
            if (error) return error.message();
            size_ = 0;
        }
        std::ofstream out(path_, std::ios::app | std::ios::binary);
        out << line;
        out.flush();
        if (!out) return "the file cannot be written";
        size_ += line.size();
        return {};
    }

    Analytics::Settings settings_;
    std::string path_;
    std::size_t size_ = 0;  // of the file, as this sender wrote it
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::string> queue_;
    bool stopping_ = false;
    bool writing_ = false;
    std::string failure_;
    bool failureTraced_ = false;
};

Analytics::Settings& settings() {
    static Analytics::Settings s;
    return s;
}

Sender& sender() {
    static Sender s;
    return s;
}

void traceFailure() {
    const std::string failure = sender().takeFailure();
    if (!failure.empty())
        runtime::trace::write("WARNING: Analytics: cannot write " +
                              platform::joinPath({settings().folder, Analytics::kFileName}) + ": " + failure +
                              "; later usage lines are dropped");
}

void report(std::string line) {
    Analytics::init();
    const Analytics::Settings& s = settings();
    if (!s.enabled) return;
    if (s.folder.empty()) {
        runtime::trace::write("Analytics: " + runtime::trace::excerpt(line, 400));
        return;
    }
    traceFailure();
    sender().push(line + "\n");
}

}  // namespace

void Analytics::configure(Settings s) { settings() = std::move(s); }

Analytics::Settings Analytics::settingsFrom(const runtime::Value& enabled, const runtime::Value& visitor,
                                            std::string folder) {
    Settings s;
    s.folder = std::move(folder);
    s.enabled = !(enabled.isBool() && !enabled.asBool());
    s.visitorId = visitor.isString() && !visitor.asString().empty() ? visitor.asString() : newVisitorId();
    return s;
}

void Analytics::init() {
    if (initialized) return;
    initialized = true;
    if (settings().enabled && !settings().folder.empty()) sender().start(settings());
}

void Analytics::loadMap(const std::string& name) { report("pageview\t" + field("/" + name)); }

void Analytics::trackEvent(const std::string& category, const std::string& action, const std::string& label,
                           int value) {
    report("event\t" + field(category) + "\t" + field(action) + "\t" + field(label) + "\t" +
           std::to_string(value));
}

void Analytics::flush() {
    sender().flush();
    traceFailure();
}

void Analytics::reset() {
    sender().stop();
    settings() = Settings{};
    initialized = false;
}

const std::string& Analytics::visitorId() { return settings().visitorId; }

}  // namespace vesker::ui
