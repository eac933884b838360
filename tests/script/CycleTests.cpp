// Cycle collection: reference cycles that counts never free (script data holding itself,
// definitions that name themselves, instances holding bound methods of their own or
// listeners that captured them) are freed by script::collectCycles, and values held from
// outside survive it.
#include <gtest/gtest.h>

#include "ecs/signals/Signal.h"
#include "engine/EntityDefinitionsLoader.h"
#include "runtime/Bind.h"
#include "runtime/Cycles.h"
#include "runtime/Trace.h"
#include "script/Interp.h"
#include "script/Parser.h"

namespace cycle_test {

// Counts its live instances; scripts put one inside each cycle to see it freed.
class Token : public runtime::Object {
    QUENDREL_CLASS(Token)
public:
    Token() { ++alive; }
    ~Token() override { --alive; }
    static inline int alive = 0;
};

// A class with value storage that can lead back to it: a value field and a signal with
// function listeners, both declared as held values.
class Holder : public runtime::Object {
    QUENDREL_CLASS(Holder)
public:
    Holder() { ++alive; }
    ~Holder() override { --alive; }
    int poke() { return ++pokes; }
    void listen(const runtime::Value& fn) { changed.add(ecs::signals::Signal1<int>::Callback::value(fn)); }
    static inline int alive = 0;
    runtime::Value slot;
    ecs::signals::Signal1<int> changed;
    int pokes = 0;
};

// The same storage, declared as nothing: the collector can't see into it.
class Opaque : public runtime::Object {
    QUENDREL_CLASS(Opaque)
public:
    Opaque() { ++alive; }
    ~Opaque() override { --alive; }
    static inline int alive = 0;
    runtime::Value slot;
};

}  // namespace cycle_test

QUENDREL_DEFINE_CLASS(cycle_test::Token, "script.test.Token", nullptr, [](auto& b) {
    b.constructor([](runtime::Args) { return runtime::make<cycle_test::Token>(); });
})

QUENDREL_DEFINE_CLASS(cycle_test::Holder, "script.test.Holder", nullptr, [](auto& b) {
    b.field("slot", &cycle_test::Holder::slot);
    b.method("poke", &cycle_test::Holder::poke);
    b.method("listen", &cycle_test::Holder::listen);
    b.constructor([](runtime::Args) { return runtime::make<cycle_test::Holder>(); });
    runtime::holdValues<&cycle_test::Holder::slot>(b.cls());
    b.cls().addHeldValues([](runtime::Object& o, runtime::ValueVisitor visit, void* cx) {
        static_cast<cycle_test::Holder&>(o).changed.forEachFunctionValue([&](runtime::Value& v) { visit(v, cx); });
    });
})

QUENDREL_DEFINE_CLASS(cycle_test::Opaque, "script.test.Opaque", nullptr, [](auto& b) {
    b.field("slot", &cycle_test::Opaque::slot);
    b.constructor([](runtime::Args) { return runtime::make<cycle_test::Opaque>(); });
})

namespace {

using cycle_test::Holder;
using cycle_test::Opaque;
using cycle_test::Token;
using runtime::Value;

class CycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Token::staticClass();
        Holder::staticClass();
        Opaque::staticClass();
        script::collectCycles();
        Token::alive = Holder::alive = Opaque::alive = 0;
    }
    // Runs a program in an interpreter of its own, dropped at once; returns its value.
    Value runAlone(std::string_view text) {
        script::Parser parser;
        script::Interp interp;
        return interp.execute(parser.parseString(text));
    }
};

TEST_F(CycleTest, CyclesOfScriptDataAreFreed) {
    const char* programs[] = {
        "var a = [new script.test.Token()]; a.push(a);",
        "var r = {t: new script.test.Token()}; r.x = r;",
        "var a = [new script.test.Token()]; var b = {a: a}; a.push(b);",
        "var r = {t: new script.test.Token()}; r.f = function () return r;",
        "var a = [new script.test.Token()]; var b = a.concat([]); b.push(b); a.push(b);",
    };
    for (const char* text : programs) {
        SCOPED_TRACE(text);
        runAlone(text);
        EXPECT_EQ(Token::alive, 1) << "counts alone do not free the cycle";
        script::collectCycles();
        EXPECT_EQ(Token::alive, 0);
    }
}

// The game's definition table outlives the loader; when the table goes, so must the
// definitions.
TEST_F(CycleTest, ADefinitionThatNamesItselfIsFreed) {
    auto definitions = runtime::newRecord();
    {
        tarnwick::engine::EntityDefinitionsLoader loader;
        // The second definition ties the first to itself.
        runtime::trace::Capture trace;
        loader.loadText("var Loop = {\r\n\tname : \"Loop\",\r\n\ttoken : new script.test.Token()\r\n};\r\n"
                        "var Tie = {\r\n\ttied : (Loop.self = Loop)\r\n};\r\n",
                        "assets/definitions/Loop.hx", definitions);
        ASSERT_EQ(definitions->size(), 2u) << trace.text();
    }
    EXPECT_EQ(Token::alive, 1);
    definitions = nullptr;
    EXPECT_EQ(Token::alive, 1) << "counts alone do not free the cycle";
    script::collectCycles();
    EXPECT_EQ(Token::alive, 0);
}

TEST_F(CycleTest, InstancesHoldingTheirOwnMethodsOrListenersAreFreed) {
    for (const char* text : {"var h = new script.test.Holder(); h.slot = h.poke;",
                             "var h = new script.test.Holder(); h.listen(function (n) h.poke());"}) {
        SCOPED_TRACE(text);
        runAlone(text);
        script::collectCycles();
        EXPECT_EQ(Holder::alive, 0);
    }
}

TEST_F(CycleTest, WhatIsHeldFromOutsideSurvives) {
    Value kept = runAlone(R"(
        var a = [new script.test.Token()]; a.push(a);
        var h = new script.test.Holder(); h.listen(function (n) h.slot = a);
        {array: a, holder: h}
    )");
    script::collectCycles();
    ASSERT_EQ(Token::alive, 1);
    ASSERT_EQ(Holder::alive, 1);
    auto* holder = runtime::getField(kept, "holder").as<Holder>();
    ASSERT_NE(holder, nullptr);
    holder->changed.dispatch(1);
    Value array = runtime::getField(kept, "array");
    EXPECT_EQ(holder->slot.asObject(), array.asObject());
    EXPECT_EQ(array.as<runtime::Array>()->length(), 2);
    kept = Value();
    array = Value();
    script::collectCycles();
    EXPECT_EQ(Token::alive, 0);
    EXPECT_EQ(Holder::alive, 0);
}

// A class that declares nothing is a holder the collector can't see into: its cycle stays.
TEST_F(CycleTest, UndeclaredStorageKeepsItsCycle) {
    Value o = runAlone("var o = new script.test.Opaque(); o.slot = [o, new script.test.Token()]; o");
    Opaque* opaque = o.as<Opaque>();
    o = Value();
    script::collectCycles();
    EXPECT_EQ(Opaque::alive, 1);
    EXPECT_EQ(Token::alive, 1);
    opaque->slot = Value();  // break it by hand
    EXPECT_EQ(Opaque::alive, 0);
    EXPECT_EQ(Token::alive, 0);
}

}  // namespace
