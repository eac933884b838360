// The bounds on what content scripts may use: the step budget of one evaluation, the size of
// one string or array, the text forms of values that hold themselves, and how the content
// loaders report a script that meets one (its file and line) and go on.
#include <gtest/gtest.h>

#include <string>

#include "engine/EntityDefinitionsLoader.h"
#include "engine/Game.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "script/Interp.h"
#include "script/Parser.h"

namespace {

using runtime::Value;

// Small bounds, so the tests meet them at once; the settings come back afterwards.
class LimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedSteps = script::contentStepBudget;
        savedBytes = runtime::maxValueBytes;
        script::contentStepBudget = 20000;
        runtime::maxValueBytes = std::size_t{1} << 20;
        interp.setSource("test.hx");
        interp.setStepBudget(20000);
    }
    void TearDown() override {
        script::contentStepBudget = savedSteps;
        runtime::maxValueBytes = savedBytes;
    }
    // The text of the failure the script raises, or "" when it runs to its end.
    std::string failureOf(const std::string& text) {
        try {
            interp.execute(parser.parseString(text));
        } catch (const runtime::Failure& f) {
            return runtime::toString(f.value);
        }
        return "";
    }

    script::Parser parser;
    script::Interp interp;
    std::uint64_t savedSteps = 0;
    std::size_t savedBytes = 0;
};

TEST_F(LimitTest, RunawayScriptsFailWithTheirSourceAndLine) {
    const struct {
        const char* name;
        const char* script;
        const char* failure;
    } cases[] = {
        {"an endless loop", "var x = 1;\nwhile (true) {}\n",
         "Step budget exceeded (20000 steps) in test.hx on line: 2"},
        {"a long range", "var n = 0;\n\nfor (i in 0...100000000) n++;",
         "Step budget exceeded (20000 steps) in test.hx on line: 3"},
        {"calls without end", "function f(n) { return n + 1; }\nwhile (true)\n  f(3);",
         "Step budget exceeded (20000 steps) in test.hx on line: 3"},
        {"a loop that catches the failure", "while (true) {\n  try { while (true) {} } catch (e : Dynamic) {};\n}",
         "Step budget exceeded (20000 steps) in test.hx on line: 2"},
        {"a doubled string", "var s = \"ab\";\nfor (i in 0...40)\n  s = s + s;",
         "Size limit exceeded: a string of 2097152 bytes is past the limit of 1048576 bytes in test.hx on line: 3"},
        {"a doubled array", "var a = [1, 2];\nfor (i in 0...40) {\n  a = a.concat(a);\n}",
         "Size limit exceeded: an array of 131072 elements is past the limit of 1048576 bytes in test.hx on line: 3"},
        {"a grown array", "var a = [];\na[70000] = 1;",
         "Size limit exceeded: an array of 70001 elements is past the limit of 1048576 bytes in test.hx on line: 2"},
        {"a joined array", "var a = [];\nfor (i in 0...1000) a.push(\"xxxxxxxxxx\");\nvar b = [];\n"
                           "for (i in 0...200) b.push(a.join(\"-\"));\nb.join(\"\");",
         "Size limit exceeded: a string of 1055904 bytes is past the limit of 1048576 bytes in test.hx on line: 5"},
    };
    for (const auto& c : cases) EXPECT_EQ(failureOf(c.script), c.failure) << c.name;
    EXPECT_EQ(failureOf("var n = 0;\nwhile (n < 100) n++;"), "") << "the budget is per evaluation";
}

TEST_F(LimitTest, EachCallFromOutsideStartsWithTheWholeBudget) {
    interp.execute(parser.parseString("function spin(n) { var i = 0; while (i < n) i++; return i; }"));
    const Value spin = interp.getVariable("spin");
    for (int k = 0; k < 3; ++k) {
        const Value n[] = {Value(15000)};
        EXPECT_EQ(runtime::callFunction(Value(), spin, n), Value(15000)) << k;
    }
    const Value tooMany[] = {Value(30000)};
    try {
        runtime::callFunction(Value(), spin, tooMany);
        ADD_FAILURE() << "no failure";
    } catch (const runtime::LimitFailure& f) {
        EXPECT_EQ(runtime::toString(f.value), "Step budget exceeded (20000 steps) in test.hx on line: 1");
    }
}

TEST_F(LimitTest, ValuesThatHoldThemselvesManyTimesPrintWithinTheBudget) {
    // 2^60 paths through a value of 60 arrays: its text form stops where the budget runs out.
    runtime::maxValueBytes = 64 << 10;
    auto a = runtime::newArray({Value(1)});
    for (int i = 0; i < 60; ++i) a = runtime::newArray({Value(a), Value(a)});
    const std::string text = runtime::toString(Value(a));
    EXPECT_LE(text.size(), runtime::maxValueBytes + 1024) << "the budget and the brackets still open";
    EXPECT_EQ(text.substr(0, 4), "[[[[");
    EXPECT_NE(text.find("..."), std::string::npos);
    auto self = runtime::newArray();
    self->push(Value(self));
    self->push(Value(self));
    EXPECT_NE(runtime::toString(Value(self)).find("..."), std::string::npos);
    self->items.clear();
}

// The content loaders: a definition that meets a bound is reported with its file and line and
// skipped; the file goes on.
TEST_F(LimitTest, ADefinitionThatRunsAwayIsSkippedAndTheFileGoesOn) {
    tarnwick::engine::registerGameClasses();
    tarnwick::engine::EntityDefinitionsLoader loader;
    auto defs = runtime::newRecord();
    runtime::trace::Capture capture;
    // No line inside a definition may end with a semicolon: it would close the definition.
    loader.loadText(
        "var Spin = [1,\n  (function() { while (true) {} })()]\n;\n"
        "var Big = [\n  (function() { var s = \"ab\"; for (i in 0...40) s += s; return s; })()]\n;\n"
        "var After = { ok : true }\n;\n",
        "assets/definitions/Runaway.hx", defs);
    EXPECT_EQ(capture.text(),
              "WARNING: Could not parse file: assets/definitions/Runaway.hx Error: Step budget exceeded (20000 "
              "steps) in assets/definitions/Runaway.hx on line: 2 for definition: Spin\n"
              "WARNING: Could not parse file: assets/definitions/Runaway.hx Error: Size limit exceeded: a string of "
              "2097152 bytes is past the limit of 1048576 bytes in assets/definitions/Runaway.hx on line: 2 for "
              "definition: Big\n");
    EXPECT_TRUE(defs->has("After"));
    EXPECT_FALSE(defs->has("Spin"));
}

TEST_F(LimitTest, StrayBinaryLinesAreEchoedAsAShortPrintableExcerpt) {
    tarnwick::engine::EntityDefinitionsLoader loader;
    std::string binary(5000, '\x01');
    binary += ";";
    runtime::trace::Capture capture;
    loader.loadText(binary + "\n", "assets/definitions/Binary.hx", nullptr);
    ASSERT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(capture.lines()[1].message, "on line: " + std::string(80, '?') + "...");
    // Nothing in the file is a script line: the file itself is named.
    EXPECT_EQ(capture.lines()[2].message,
              "WARNING: No import and no \"var \" line in file: assets/definitions/Binary.hx; it defines nothing");
}

}  // namespace
