// The trace log: one line per message with the source file, line and method it came from.
// Tests capture it with trace::Capture.
#pragma once

#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace runtime::trace {

struct Line {
    std::string file;  // base name of the source file
    int line = 0;
    std::string method;
    std::string message;
    // "file:line: method: message" ("file:line: message" without a method)
    std::string format() const;
};

using Sink = std::function<void(const Line&)>;
// Replaces the sink; an empty sink restores the default (standard error). Returns the old one.
Sink setSink(Sink sink);
void write(std::string_view message, const std::source_location& where = std::source_location::current());
// Writes a line whose position is given by the caller (the script language's trace uses
// file "script", line 0).
void writeLine(const Line& line);

// Collects every line written while it lives (and still forwards nothing to stderr).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<Line>& lines() const noexcept { return lines_; }
    bool contains(std::string_view fragment) const;
    std::string text() const;  // every message, one per line

private:
    std::vector<Line> lines_;
    Sink previous_;
};

}  // namespace runtime::trace

#define TRACE(msg) ::runtime::trace::write((msg))
