#include "runtime/Trace.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace runtime::trace {
namespace {
void writeStderr(const Line& line) { std::fprintf(stderr, "%s\n", line.format().c_str()); }
Sink& sink() {
    static Sink s = writeStderr;
    return s;
}
// The lines written since the last report, by their text, with how often each was met; `order`
// keeps them as first met, for the report.
struct Repeats {
    std::unordered_map<std::string, std::size_t> index;  // text -> place in `order`
    std::vector<Line> order;
};
Repeats& repeats() {
    static Repeats r;
    return r;
}
// Writes the line unless it was met before since the last report; then it is counted.
void emit(const Line& line) {
    Repeats& r = repeats();
    if (r.order.size() < kRememberedLines) {
        const auto [at, first] = r.index.try_emplace(line.format(), r.order.size());
        if (!first) {
            ++r.order[at->second].count;
            return;
        }
        r.order.push_back(line);
    } else if (const auto at = r.index.find(line.format()); at != r.index.end()) {
        ++r.order[at->second].count;
        return;
    }
    sink()(line);
}
std::string baseName(const char* path) {
    std::string_view p(path);
    auto slash = p.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}
// "void ns::Class::method(args)" -> "Class::method"; keeps logs short and stable.
std::string methodName(const char* function) {
    std::string_view f(function);
    auto paren = f.find('(');
    if (paren != std::string_view::npos) f = f.substr(0, paren);
    auto space = f.rfind(' ');
    if (space != std::string_view::npos) f = f.substr(space + 1);
    auto last = f.rfind("::");
    if (last != std::string_view::npos && last > 0) {
        auto prev = f.rfind("::", last - 1);
        if (prev != std::string_view::npos) f = f.substr(prev + 2);
    }
    return std::string(f);
}
// The length of the printable UTF-8 character at the start of `text`, 0 when it is none (a
// control code, a stray or cut byte).
std::size_t printableLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead == '\t' || (lead >= 0x20 && lead < 0x7F)) return 1;
    const std::size_t n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (n == 0 || text.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
    const bool c1Control = lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0;
    return c1Control ? 0 : n;
}
}  // namespace

std::string Line::format() const {
    std::string where = file + ":" + std::to_string(line) + ": ";
    std::string text = method.empty() ? where + message : where + method + ": " + message;
    if (count > 1) text += " (" + std::to_string(count) + " times in all)";
    return text;
}

void writeLine(const Line& line) {
    Line once = line;
    once.count = 1;
    emit(once);
}

void reportRepeats() {
    // Taken out first: a sink that traces while it writes starts the next round.
    std::vector<Line> met = std::move(repeats().order);
    repeats() = {};
    for (const Line& line : met)
        if (line.count > 1) sink()(line);
}

Sink setSink(Sink s) {
    reportRepeats();
    Sink old = std::move(sink());
    sink() = s ? std::move(s) : Sink(writeStderr);
    return old;
}

std::string excerpt(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t shown = 0; at < text.size() && shown < limit; ++shown) {
        const std::size_t n = printableLength(text.substr(at));
        out.append(n == 0 ? std::string_view("?") : text.substr(at, n));
        at += std::max<std::size_t>(n, 1);
    }
    if (at < text.size()) out += "...";
    return out;
}

void write(std::string_view message, const SourceLocation& where) {
    emit(Line{baseName(where.file_name()), static_cast<int>(where.line()), methodName(where.function_name()),
              std::string(message)});
}

Capture::Capture() {
    previous_ = setSink([this](const Line& l) { lines_.push_back(l); });
}
Capture::~Capture() { setSink(std::move(previous_)); }

bool Capture::contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.message.find(fragment) != std::string::npos) return true;
    return false;
}

std::string Capture::text() const {
    std::string out;
    for (const auto& l : lines_) out += l.message + "\n";
    return out;
}

}  // namespace runtime::trace
