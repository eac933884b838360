// Runs every script of tests/script/golden/. A file holds one script, or several separated
// by lines beginning with "// ---" (each is parsed and run on its own, with a new parser
// and interpreter). Directives in comments, checked in this order:
//
//   // options: json types   parser switches allowJSON / allowTypes; "parse": don't run
//   // tree: <text>          the parsed tree's tagged-value text
//   // expect: <repr>        the next value the script passes to out(v)
//   // trace: <message>      the next line the script writes with trace(v)
//   // result: <repr>        the value of the script
//   // error: <text>         the text of the value raised by the interpreter, or
//   // error: <text> line N  the parser's failure and the parser's line
//
// A repr tells Int from Float: 3 is an Int, 3.0 a Float, "a" a string; other values
// print as their text.
//
// Scripts see one registered class, "script.golden.Box" (field v, method twice(), its
// constructor taking v), also bound as the variable Box the way imports bind short names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/Bind.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "script/Interp.h"
#include "script/Parser.h"
#include "script/Syntax.h"

namespace script_golden {

class Box : public runtime::Object {
    QUENDREL_CLASS(Box)
public:
    int twice() const { return v * 2; }
    int v = 0;
};

}  // namespace script_golden

QUENDREL_DEFINE_CLASS(script_golden::Box, "script.golden.Box", nullptr, [](auto& b) {
    QUENDREL_FIELD(b, v);
    QUENDREL_METHOD(b, twice);
    b.constructor([](runtime::Args a) {
        auto box = runtime::make<script_golden::Box>();
        if (!a.empty()) box->v = runtime::toInt(a[0]);
        return box;
    });
})

namespace {

namespace fs = std::filesystem;
using runtime::Value;

struct GoldenCase {
    std::string name;  // file stem, then "#n" for a file's n-th section
    std::string text;
    std::vector<std::string> expects, traces;
    std::string tree, result, error, options;
    bool hasTree = false, hasResult = false, hasError = false;
};

std::string trim(std::string s) {
    auto b = s.find_first_not_of(" \t\r");
    auto e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The text after "// <key>:" on the line, when the line has it.
bool directive(const std::string& line, const std::string& key, std::string& out) {
    std::string tag = "// " + key + ":";
    auto at = line.find(tag);
    if (at == std::string::npos) return false;
    out = trim(line.substr(at + tag.size()));
    return true;
}

GoldenCase parseCase(std::string name, const std::string& text) {
    GoldenCase c;
    c.name = std::move(name);
    c.text = text;
    std::istringstream in(text);
    std::string line, v;
    while (std::getline(in, line)) {
        if (directive(line, "expect", v)) c.expects.push_back(v);
        if (directive(line, "trace", v)) c.traces.push_back(v);
        if (directive(line, "options", v)) c.options = v;
        if (directive(line, "tree", v)) c.tree = v, c.hasTree = true;
        if (directive(line, "result", v)) c.result = v, c.hasResult = true;
        if (directive(line, "error", v)) c.error = v, c.hasError = true;
    }
    return c;
}

std::vector<GoldenCase> loadCases() {
    std::vector<GoldenCase> cases;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(QUENDREL_TEST_DIR) / "golden"))
        if (e.path().extension() == ".hx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        std::string all = ss.str(), section, line;
        std::vector<std::string> sections;
        std::istringstream in(all);
        while (std::getline(in, line)) {
            if (line.rfind("// ---", 0) == 0) {
                sections.push_back(section);
                section.clear();
                continue;
            }
            section += line + "\n";
        }
        sections.push_back(section);
        // With separators, the text before the first one is the file's description.
        const std::size_t first = sections.size() > 1 ? 1 : 0;
        std::string stem = path.stem().string();
        for (std::size_t i = first; i < sections.size(); ++i)
            cases.push_back(
                parseCase(sections.size() - first > 1 ? stem + "_" + std::to_string(i - first + 1) : stem,
                          sections[i]));
    }
    return cases;
}

std::string repr(const Value& v) {
    if (v.isString()) return "\"" + v.asString() + "\"";
    if (v.isFloat()) {
        std::string s = runtime::numberToString(v.asFloat());
        if (s.find_first_not_of("-0123456789") == std::string::npos) s += ".0";
        return s;
    }
    return runtime::toString(v);
}

// Failure messages name the case, not its bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, Script) {
    const GoldenCase& c = GetParam();
    script::Parser parser;
    parser.allowJSON = c.options.find("json") != std::string::npos;
    parser.allowTypes = c.options.find("types") != std::string::npos;
    script::Interp interp;
    interp.setVariable("Box", Value(runtime::ClassValue::of(script_golden::Box::staticClass())));
    std::vector<std::string> outs;
    interp.setVariable("out", Value(runtime::newFunction([&outs](runtime::Args a) {
                           outs.push_back(repr(a.empty() ? Value() : a[0]));
                           return Value();
                       })));
    runtime::trace::Capture capture;

    std::string error;
    Value result;
    script::ProgramPtr program;
    try {
        program = parser.parseString(c.text);
    } catch (const runtime::Failure& f) {
        error = runtime::toString(f.value) + " line " + std::to_string(parser.line);
    }
    const bool run = c.options.find("parse") == std::string::npos;
    if (program && c.hasTree) {
        EXPECT_EQ(runtime::toString(script::toValue(*program->root)), c.tree);
    }
    if (program && run) {
        try {
            result = interp.execute(program);
        } catch (const runtime::Failure& f) {
            error = runtime::toString(f.value);
        }
    }

    EXPECT_EQ(outs, c.expects) << "values passed to out()";
    std::vector<std::string> traces;
    for (const auto& l : capture.lines()) traces.push_back(l.format());
    EXPECT_EQ(traces, c.traces);
    if (c.hasError) {
        EXPECT_EQ(error, c.error);
    } else {
        EXPECT_EQ(error, "") << "unexpected failure";
        if (c.hasResult) {
            EXPECT_EQ(repr(result), c.result);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, Golden, ::testing::ValuesIn(loadCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
