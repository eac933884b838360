// The trace log: one line per message with the source file, line and method it came from.
// A line met again (the same place and message) is written once and counted: see reportRepeats.
// Tests capture it with trace::Capture.
#pragma once

#include <cstddef>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// Where a call was written. Where the compiler cannot make std::source_location (clang
// before 15 with this standard library), the compiler's own builtins stand in; the
// function is then its bare name.
#if __has_builtin(__builtin_source_location)
using SourceLocation = std::source_location;
#else
class SourceLocation {
public:
    static constexpr SourceLocation current(const char* file = __builtin_FILE(), int line = __builtin_LINE(),
                                            const char* function = __builtin_FUNCTION()) {
        return SourceLocation(file, line, function);
    }
    constexpr const char* file_name() const { return file_; }
    constexpr unsigned line() const { return static_cast<unsigned>(line_); }
    constexpr const char* function_name() const { return function_; }

private:
    constexpr SourceLocation(const char* file, int line, const char* function)
        : file_(file), line_(line), function_(function) {}
    const char* file_;
    int line_;
    const char* function_;
};
#endif

}  // namespace runtime

namespace runtime::trace {

struct Line {
    std::string file;  // base name of the source file
    int line = 0;
    std::string method;
    std::string message;
    // How often the line was met: above 1 only on the line reportRepeats writes.
    int count = 1;
    // "file:line: method: message" ("file:line: message" without a method), and " (N times in
    // all)" after a count above 1
    std::string format() const;
};

using Sink = std::function<void(const Line&)>;
// Replaces the sink; an empty sink restores the default (standard error). Returns the old one.
// The old sink first gets the repeats of the lines it was given (reportRepeats); the new one
// starts with none.
Sink setSink(Sink sink);
void write(std::string_view message, const SourceLocation& where = SourceLocation::current());
// At most `limit` characters of content quoted in a trace line: printable text (UTF-8, and
// tabs) as it is, each control code or byte of no character as '?', and a longer text is cut
// and ends with "...". Content lines echoed to
// the log go through this, so a binary file cannot write control codes or megabytes there.
std::string excerpt(std::string_view text, std::size_t limit = 80);
// Writes a line whose position is given by the caller (the script language's trace uses
// file "script", line 0).
void writeLine(const Line& line);

// A line met again since the last report (the same file, line, method and message: one cause)
// is not written again, only counted; a line of another message stays a line of its own. This
// writes, for each line met more than once, in the order they were first met, the line once more
// with its count, and forgets them all: the next meeting writes the line again. The game reports
// as each scene starts and as it ends, so a warning met every frame or at every walk order is two
// lines a scene. At most kRememberedLines are remembered until a report; lines beyond are written
// each time they are met.
void reportRepeats();
inline constexpr std::size_t kRememberedLines = 4096;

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
