#include "runtime/Trace.h"

#include <cstdio>

namespace runtime::trace {
namespace {
void writeStderr(const Line& line) { std::fprintf(stderr, "%s\n", line.format().c_str()); }
Sink& sink() {
    static Sink s = writeStderr;
    return s;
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
}  // namespace

std::string Line::format() const {
    std::string where = file + ":" + std::to_string(line) + ": ";
    return method.empty() ? where + message : where + method + ": " + message;
}

void writeLine(const Line& line) { sink()(line); }

Sink setSink(Sink s) {
    Sink old = std::move(sink());
    sink() = s ? std::move(s) : Sink(writeStderr);
    return old;
}

void write(std::string_view message, const std::source_location& where) {
    Line line{baseName(where.file_name()), static_cast<int>(where.line()), methodName(where.function_name()),
              std::string(message)};
    sink()(line);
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
