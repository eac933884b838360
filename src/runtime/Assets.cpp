#include "runtime/Assets.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "runtime/Trace.h"

namespace runtime::assets {
namespace {
std::filesystem::path& rootPath() {
    static std::filesystem::path p = [] {
        const char* env = std::getenv("QUENDREL_ASSETS");
        return env && *env ? std::filesystem::path(env) : std::filesystem::current_path() / "assets";
    }();
    return p;
}
}  // namespace

std::optional<std::string> normalize(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (!p.empty() && p.front() == '/') return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        std::string seg = p.substr(start, end - start);
        if (seg == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(std::move(seg));
        }
        start = end + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    return out;
}

const std::filesystem::path& root() { return rootPath(); }
void setRoot(std::filesystem::path dir) { rootPath() = std::move(dir); }

std::optional<std::filesystem::path> resolve(std::string_view path) {
    auto norm = normalize(path);
    if (!norm) {
        TRACE("Refused asset path outside the asset folder: " + std::string(path));
        return std::nullopt;
    }
    std::string_view rel = *norm;
    if (rel == "assets")
        rel = "";
    else if (rel.starts_with("assets/"))
        rel.remove_prefix(7);
    return root() / std::filesystem::path(rel);
}

std::optional<std::string> readText(std::string_view path) {
    auto file = resolve(path);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return std::move(ss).str();
}

bool exists(std::string_view path) {
    auto file = resolve(path);
    std::error_code ec;
    return file && std::filesystem::exists(*file, ec);
}

std::vector<std::string> list(std::string_view folder) {
    std::vector<std::string> out;
    auto dir = resolve(folder);
    std::error_code ec;
    if (!dir || !std::filesystem::is_directory(*dir, ec)) return out;
    for (const auto& e : std::filesystem::directory_iterator(*dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace runtime::assets
