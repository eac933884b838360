// The interpreter as host code uses it: globals across executions, calling script
// functions from C++, registered classes and enumerations, host containers, and the
// lifetime of script values after the interpreter is gone.
#include <gtest/gtest.h>

#include "runtime/Bind.h"
#include "ecs/signals/Signal.h"
#include "runtime/Random.h"
#include "runtime/SafeCall.h"
#include "runtime/Trace.h"
#include "script/Enums.h"
#include "script/Interp.h"
#include "script/Parser.h"

namespace script_test {

// A registered class for scripts to construct and call; counts its live instances.
class Probe : public runtime::Object {
    QUENDREL_CLASS(Probe)
public:
    // Counting in the constructor and destructor covers instances made from C++ and by a script's
    // new alike, so a Probe held only by an uncollected cycle still shows in the count.
    Probe() { ++alive; }
    ~Probe() override { --alive; }
    // Returns the running total, not the amount added: on a fresh Probe add(2) gives 2 and a
    // following add(3) gives 5.
    int add(int n) { return count += n; }
    // Shared by every test in the process, so a test that checks it sets it to 0 first.
    static inline int alive = 0;
    int count = 0;
    std::string label;
};

// Has a method of the same name as Probe's but with a negated, stateless result, so a call that
// reaches the wrong class shows in the value returned.
class Other : public runtime::Object {
    QUENDREL_CLASS(Other)
public:
    int add(int n) { return -n; }
};

}  // namespace script_test

QUENDREL_DEFINE_CLASS(script_test::Probe, "script.test.Probe", nullptr, [](auto& b) {
    QUENDREL_FIELDS(b, count, label);
    QUENDREL_METHOD(b, add);
    b.constructor([](runtime::Args a) {
        auto p = runtime::make<script_test::Probe>();
        // The argument is optional: new script.test.Probe(4) starts at 4, and without one count
        // keeps its initial 0.
        if (!a.empty()) p->count = runtime::toInt(a[0]);
        return p;
    });
})

QUENDREL_DEFINE_CLASS(script_test::Other, "script.test.Other", nullptr, [](auto& b) {
    QUENDREL_METHOD(b, add);
    b.constructor([](runtime::Args) { return runtime::make<script_test::Other>(); });
})

namespace {

using runtime::Value;
using script_test::Probe;

// Each test gets a fresh parser and interpreter, so globals never leak from one test to another;
// within a test they carry over from one run() to the next.
class InterpTest : public ::testing::Test {
protected:
    void SetUp() override {
        Probe::staticClass();
        script_test::Other::staticClass();
        Probe::alive = 0;
    }
    Value run(std::string_view text) { return interp.execute(parser.parseString(text)); }
    // Gives the text of the raised value. Parsing happens inside the try as well, so a parser
    // Failure is returned the same way; exceptions of other types pass through. "no failure" keeps
    // a script that ran to its end from matching an expected text.
    std::string failure(std::string_view text) {
        try {
            run(text);
        } catch (const runtime::Failure& f) {
            return runtime::toString(f.value);
        }
        return "no failure";
    }
    script::Parser parser;
    script::Interp interp;
};

TEST_F(InterpTest, GlobalsPersistAcrossExecutions) {
    // A bare assignment and a function declared at the top level both become globals, which the
    // separately parsed script below can then use.
    run("counter = 1; function twice(x) return x * 2;");
    EXPECT_EQ(runtime::toString(run("twice(counter)")), "2");
    // Locals do not.
    run("var local = 1;");
    EXPECT_EQ(failure("local"), "EUnknownVariable(local)");
    EXPECT_TRUE(interp.hasVariable("counter"));
    EXPECT_FALSE(interp.hasVariable("local"));
}

TEST_F(InterpTest, HostVariables) {
    EXPECT_TRUE(interp.getVariable("true").asBool());
    EXPECT_TRUE(interp.hasVariable("null"));
    EXPECT_TRUE(interp.hasVariable("trace"));
    interp.setVariable("width", 3);
    EXPECT_EQ(run("width * 2").asNumber(), 6.0);
    interp.setVariable("nothing", Value());
    EXPECT_TRUE(run("nothing").isNull());  // a global set to null resolves
    interp.removeVariable("width");
    EXPECT_EQ(failure("width"), "EUnknownVariable(width)");
    // The host reads null for an unbound name where a script gets a failure, so only hasVariable
    // tells an unbound global from one set to null.
    EXPECT_TRUE(interp.getVariable("width").isNull());
}

TEST_F(InterpTest, SameProgramRunsTwice) {
    // n is a local and must start at 0 in each execution, while total is a global and accumulates:
    // 0 + 1, then 1 + 1. If n survived, the second run would add 2 and give 3.
    auto program = parser.parseString("var n = 0; n++; total = (total == null ? 0 : total) + n; total");
    // The script reads total before assigning it, and reading an unbound name fails, so it is
    // bound to null first.
    interp.setVariable("total", Value());
    EXPECT_EQ(interp.execute(program).asNumber(), 1.0);
    EXPECT_EQ(interp.execute(program).asNumber(), 2.0);
    EXPECT_EQ(interp.depth(), 0);
}

TEST_F(InterpTest, HostCallsScriptFunctions) {
    // One required and one optional parameter: with three arguments the surplus is dropped, with
    // one b is null, and with none the call fails.
    Value f = run("function (a, ?b) return [a, b]");
    Value one = 1, two = 2, three = 3;
    Value args[] = {one, two, three};
    EXPECT_EQ(runtime::toString(runtime::callFunction(Value(), f, args)), "[1,2]");
    EXPECT_EQ(runtime::toString(runtime::callFunction(Value(), f, std::span(args, 1))), "[1,null]");
    try {
        runtime::callFunction(Value(), f, {});
        FAIL();
    } catch (const runtime::Failure& e) {
        EXPECT_EQ(runtime::toString(e.value), "Invalid number of parameters. Got 0, required 1");
    }
    // A function called by the host runs as a function body: its named functions are local.
    Value g = run("function () { function inner() return 1; return inner(); }");
    // A function declared at the top level of a script would become a global; declared during a
    // call it must not, which the check on inner confirms.
    EXPECT_EQ(runtime::toString(runtime::callFunction(Value(), g, {})), "1");
    EXPECT_FALSE(interp.hasVariable("inner"));
}

TEST_F(InterpTest, DepthCountsScriptCalls) {
    // Starts at a value no depth can have, so a probe that was never called isn't mistaken for
    // depth 0.
    int seen = -1;
    interp.setVariable("probe", Value(runtime::newFunction([&](runtime::Args) {
                           seen = interp.depth();
                           return Value();
                       })));
    run("probe()");
    // Calling a host function adds no level; only script functions count. Below, b calls a, which
    // calls probe, so 2 is seen.
    EXPECT_EQ(seen, 0);
    run("function a() probe(); function b() a(); b();");
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(interp.depth(), 0);
    // Also after a failure inside a call.
    EXPECT_EQ(failure("function c() throw 1; c();"), "1");
    // The throw leaves c without a normal return, so the level its call added has to be taken back
    // while the failure unwinds.
    EXPECT_EQ(interp.depth(), 0);
}

TEST_F(InterpTest, NewByFullNameAndThroughVariables) {
    Value p = run("new script.test.Probe(4)");
    ASSERT_NE(p.as<Probe>(), nullptr);
    EXPECT_EQ(p.as<Probe>()->count, 4);
    interp.setVariable("Probe", Value(runtime::ClassValue::of(Probe::staticClass())));
    EXPECT_EQ(runtime::toString(run("var p = new Probe(); p.add(2); p.add(3)")), "5");
    // A local holding a class works the same way.
    EXPECT_EQ(runtime::toString(run("var K = Probe; new K(7).count")), "7");
    // Enumerations don't count as classes.
    script::registerScriptClasses();
    // The result of findEnum is dereferenced at once, so the script enumerations have to be
    // registered before this line.
    interp.setVariable("Error", Value(runtime::EnumTypeValue::of(*runtime::findEnum("script.Error"))));
    // Reached through a variable, an enumeration gives null without a failure; written as a full
    // name it isn't found as a class and fails as an unknown variable.
    EXPECT_TRUE(run("new Error()").isNull());
    EXPECT_EQ(failure("new script.Error()"), "EUnknownVariable(script.Error)");
}

TEST_F(InterpTest, FieldsOfInstancesAreRaw) {
    interp.setVariable("p", Value(runtime::make<Probe>()));
    run("p.label = 'x'; p.count = p.count + 2;");
    EXPECT_EQ(runtime::toString(run("p.label + p.count")), "x2");
    // Unknown fields are treated unevenly: writing one fails, reading one gives null, and calling
    // one therefore fails as a call on null.
    EXPECT_EQ(failure("p.nothing = 1"), "Invalid field:nothing");
    EXPECT_TRUE(run("p.nothing").isNull());
    EXPECT_EQ(failure("p.nothing()"), "Null Object Reference");
    // A method reads as a bound function value.
    EXPECT_EQ(runtime::toString(run("var f = p.add; f(10); p.count")), "12");
}

TEST_F(InterpTest, MethodCallsOnAlternatingClasses) {
    interp.setVariable("a", Value(runtime::make<Probe>()));
    interp.setVariable("b", Value(runtime::make<script_test::Other>()));
    // One call expression meets a different class on every pass, so a method looked up for one
    // object must not be reused for the next. The Probe counts up to 1 and then 2, while Other
    // gives -1 both times.
    EXPECT_EQ(runtime::toString(run("var s = []; for (o in [a, b, a, b]) s.push(o.add(1)); s")),
              "[1,-1,2,-1]");
}

TEST_F(InterpTest, TaggedValuesOfRegisteredEnumerations) {
    // Static, so the enumeration is added once even when the test is repeated in one process. The
    // numbers are parameter counts: Dot takes none, Circle takes one.
    static const runtime::Enum& e =
        runtime::Registry::instance().addEnum("script.test.Shape", {{"Dot", 0}, {"Circle", 1}});
    interp.setVariable("Shape", Value(runtime::EnumTypeValue::of(e)));
    EXPECT_EQ(runtime::toString(run("Shape.Circle(2)")), "Circle(2)");
    EXPECT_TRUE(run("Shape.Dot == Shape.Dot").asBool());
    // Parameters compare by value, so an Int 2 equals a Float 2.0.
    EXPECT_TRUE(run("Shape.Circle(2) == Shape.Circle(2.0)").asBool());
    EXPECT_FALSE(run("Shape.Circle(2) == Shape.Circle(3)").asBool());
    EXPECT_FALSE(run("Shape.Circle(2) == Shape.Dot").asBool());
    // Cases match by the same structural equality: the Circle(1) in the case is a separate value
    // from the one switched on. The switch yields the value of the branch taken.
    EXPECT_EQ(runtime::toString(
                  run("switch (Shape.Circle(1)) { case Shape.Dot: 'dot'; case Shape.Circle(1): 'one'; }")),
              "one");
}

TEST_F(InterpTest, ForOverHostContainers) {
    auto map = runtime::make<runtime::StringMap>();
    map->map.set("a", 1);
    map->map.set("b", 2);
    auto list = runtime::make<runtime::List>();
    list->items.push_back(Value("x"));
    list->items.push_back(Value("y"));
    interp.setVariable("map", Value(map));
    interp.setVariable("list", Value(list));
    // Iterating a map directly gives its values, here 1 + 2; the keys have to be asked for with
    // keys().
    EXPECT_EQ(runtime::toString(run("var s = 0; for (v in map) s += v; s")), "3");
    EXPECT_EQ(runtime::toString(run("var k = ''; for (key in map.keys()) k += key; k")), "ab");
    EXPECT_EQ(runtime::toString(run("var t = ''; for (v in list) t += v; t")), "xy");
}

// A comparator that throws or contradicts itself leaves every element in the array.
TEST_F(InterpTest, SortKeepsTheArrayWholeWhateverTheComparator) {
    // The 200 values repeat, since the remainders of 101 run out after 101 elements. The sum
    // serves as a cheap check that no element was lost or doubled by a sort.
    run("a = []; for (i in 0...200) a.push((i * 37) % 101);"
        "function sum(x) { var s = 0; for (v in x) s += v; return s; }"
        "total = sum(a);");
    // Sorting 200 elements takes at least 199 comparisons, so the 150th, which throws, is always
    // reached in the middle of the sort.
    EXPECT_EQ(failure("var n = 0; a.sort(function (x, y) { if (++n == 150) throw 'stop'; return x - y; })"), "stop");
    // The ends still hold their first values: 0 for i = 0, and 199 * 37 = 7363, which leaves 91
    // modulo 101.
    EXPECT_EQ(runtime::toString(run("[a.length, sum(a) == total, a[0], a[199]]")), "[200,true,0,91]");
    // No order is expected from these comparators, which contradict themselves or return no
    // number; only the length and the sum must hold.
    for (const char* cmp : {"function (x, y) return -1", "function (x, y) return 1",
                            "function (x, y) return Std.random(3) - 1", "function (x, y) return null"}) {
        SCOPED_TRACE(cmp);
        interp.setVariable("Std", Value(runtime::newRecord()));
        runtime::setField(interp.getVariable("Std"), "random", Value(runtime::newFunction([](runtime::Args a) {
                              // random() lies below 1, so the cast gives 0, 1 or 2 for an argument
                              // of 3, and the comparator returns -1, 0 or 1.
                              return Value(static_cast<int>(runtime::random() * runtime::toInt(a[0])));
                          })));
        run(std::string("a.sort(") + cmp + ")");
        EXPECT_EQ(runtime::toString(run("[a.length, sum(a) == total]")), "[200,true]");
    }
    EXPECT_EQ(runtime::toString(run("var b = [3, 1, 2, 1]; b.sort(function (x, y) return x - y); b")), "[1,1,2,3]");
}

// Engine code calls script functions through the safe-call boundary: a failure is traced
// at the call site and gives null; the caller (here a signal's dispatch) carries on.
TEST_F(InterpTest, ScriptFailuresStopAtTheEngineBoundary) {
    ecs::signals::Signal1<int> signal;
    run("seen = [];");
    // Three listeners: the first records its argument and then throws, the second must still run,
    // and the third fails on an unbound name. For 3 that leaves [3,-3] in seen and two warnings.
    signal.add(decltype(signal)::Callback::value(run("function (n) { seen.push(n); throw 'boom ' + n; }")));
    signal.add(decltype(signal)::Callback::value(run("function (n) seen.push(-n)")));
    signal.add(decltype(signal)::Callback::value(run("function (n) return missing + n")));
    runtime::trace::Capture trace;
    EXPECT_NO_THROW(signal.dispatch(3));
    EXPECT_EQ(runtime::toString(run("seen")), "[3,-3]");
    ASSERT_EQ(trace.lines().size(), 2u) << trace.text();
    EXPECT_EQ(trace.lines()[0].message, "WARNING: Signal listener failed: boom 3");
    // The file is that of the C++ call site, not of the script: signal listeners are called from
    // Listener.h, while the direct callSafely calls below report this test file.
    EXPECT_EQ(trace.lines()[0].file, "Listener.h");
    EXPECT_EQ(trace.lines()[1].message, "WARNING: Signal listener failed: EUnknownVariable(missing)");
    // A listener's failure must not leave the signal marked as still dispatching.
    EXPECT_FALSE(signal.dispatching());

    Value one = 1;
    EXPECT_TRUE(runtime::callSafely(run("function (x) throw x"), std::span(&one, 1), "Callback").isNull());
    EXPECT_EQ(trace.lines().back().message, "WARNING: Callback: 1");
    EXPECT_EQ(trace.lines().back().file, "InterpTests.cpp");
    EXPECT_TRUE(runtime::callSafely(Value(), {}, "Nothing").isNull());
    // A value that can't be called is handled like a script failure: a warning that starts with
    // the given description, and null as the result.
    EXPECT_TRUE(runtime::callSafely(Value(5), {}, "Not a function").isNull());
    EXPECT_EQ(trace.lines().back().message, "WARNING: Not a function: Null Object Reference");
    EXPECT_EQ(runtime::toString(runtime::callSafely(run("function (x) return x * 2"), std::span(&one, 1))), "2");
    // A runaway recursion is a failure like any other.
    EXPECT_TRUE(runtime::callSafely(run("function f(n) return f(n + 1)"), std::span(&one, 1)).isNull());
    EXPECT_EQ(trace.lines().back().message, "WARNING: Script callback failed: Stack overflow");
    // runSafely reports success as a bool; its second argument supplies the description that
    // begins the warning.
    EXPECT_FALSE(runtime::runSafely([&] { run("throw 'x'"); }, [] { return std::string("Ran"); }));
    EXPECT_EQ(trace.lines().back().message, "WARNING: Ran: x");
}

TEST_F(InterpTest, TraceWritesOneLineAtScriptPosition) {
    runtime::trace::Capture capture;
    run("trace('a' + 1)");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].file, "script");
    EXPECT_EQ(capture.lines()[0].line, 0);
    EXPECT_EQ(capture.lines()[0].message, "a1");
}

TEST(InterpLifetime, FunctionsKeepWorkingAfterTheInterpreter) {
    Value f;
    {
        script::Parser parser;
        script::Interp interp;
        interp.setVariable("base", 10);
        // The returned function uses the local k and, through the global add, the global base. All
        // of them must outlive the block: add(2) is 12, and k makes it 13.
        f = interp.execute(
            parser.parseString("function add(x) return base + x; var k = 1; function (y) return add(y) + k"));
    }
    Value two = 2;
    EXPECT_EQ(runtime::toString(runtime::callFunction(Value(), f, std::span(&two, 1))), "13");
}

TEST(InterpLifetime, CyclesAmongScriptValuesAreFreed) {
    // These tests run without the InterpTest fixture, so they repeat its preparation of the class
    // and the counter.
    Probe::staticClass();
    Probe::alive = 0;
    {
        script::Parser parser;
        script::Interp interp;
        interp.execute(parser.parseString(R"(
            // A local function that names itself holds the record that holds it.
            function make() {
                var p = new script.test.Probe();
                function self() return [p, self];
                return self;
            }
            keep = make();
            // An object holding a closure that captured the object.
            var o = {probe: new script.test.Probe()};
            o.f = function () return o;
            // A top-level function lives in the globals it holds.
            function global() return keep;
            held = o;
        )"));
        // One Probe is captured by self and the other sits in the object o; the globals keep and
        // held reach both while the interpreter lives.
        EXPECT_EQ(Probe::alive, 2);
    }
    // The values refer to each other in cycles, so dropping the interpreter's own references isn't
    // enough; its end must also collect them, without a further call from the host.
    EXPECT_EQ(Probe::alive, 0);
}

TEST(InterpLifetime, ValuesHeldOutsideSurviveTheCollection) {
    Probe::staticClass();
    Probe::alive = 0;
    Value kept;
    {
        script::Parser parser;
        script::Interp interp;
        // The script's value is its last expression, the record. It holds tick, which captured the
        // local probe, so kept alone keeps the Probe alive.
        kept = interp.execute(parser.parseString(R"(
            var probe = new script.test.Probe(5);
            function tick() return probe.add(1);
            {run: tick, garbage: function () return tick}
        )"));
    }
    ASSERT_EQ(Probe::alive, 1);
    // The Probe was built with 5, so one tick gives 6, which shows that the collection at the
    // interpreter's end left its state intact.
    EXPECT_EQ(runtime::toString(runtime::callFunction(Value(), runtime::getField(kept, "run"), {})), "6");
    kept = Value();
    // The record held the only outside reference; the dropped interpreter's remaining
    // cycle (its globals and the function in them) goes at the next collection.
    EXPECT_EQ(Probe::alive, 1);
    script::collectOrphanedCycles();
    EXPECT_EQ(Probe::alive, 0);
}

}  // namespace
