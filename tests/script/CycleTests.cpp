// Cycle collection: reference cycles that counts never free (script data holding itself,
// definitions that name themselves, instances holding bound methods of their own or
// listeners that captured them) are freed by script::collectCycles, and values held from
// outside survive it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ecs/Ecs.h"
#include "ecs/core/Entity.h"
#include "ecs/signals/Signal.h"
#include "engine/control/ClickableComponent.h"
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

// A class with storage that can lead back to it: a value field, an object field and a signal
// with function listeners, all held values by default.
class Holder : public runtime::Object {
    QUENDREL_CLASS(Holder)
public:
    Holder() { ++alive; }
    ~Holder() override { --alive; }
    int poke() { return ++pokes; }
    void listen(const runtime::Value& fn) { changed.add(ecs::signals::Signal1<int>::Callback::value(fn)); }
    void listenLater(const runtime::Value& fn) { later.add(ecs::signals::Signal1<int>::Callback::value(fn)); }
    static inline int alive = 0;
    runtime::Value slot;
    runtime::Ref<Holder> partner;
    ecs::signals::Signal1<int> changed;
    ecs::signals::LazySignal<int> later;  // its signal is made on the first subscription
    int pokes = 0;
};

// A value slot behind accessors of its own: the collector can't see into it.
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
    QUENDREL_FIELDS(b, slot, partner);
    QUENDREL_METHODS(b, poke, listen, listenLater);
    b.constructor([](runtime::Args) { return runtime::make<cycle_test::Holder>(); });
})

QUENDREL_DEFINE_CLASS(cycle_test::Opaque, "script.test.Opaque", nullptr, [](auto& b) {
    b.field(
        "slot", [](cycle_test::Opaque& o) { return o.slot; },
        [](cycle_test::Opaque& o, const runtime::Value& v) { o.slot = v; });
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
        ecs::registerEcsClasses();
        tarnwick::engine::control::ClickableComponent::staticClass();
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
        script::Parser parser;
        script::Interp interp;  // lives on: the collection of everything frees the cycle
        interp.execute(parser.parseString(text));
        EXPECT_EQ(Token::alive, 1) << "counts alone do not free the cycle";
        script::collectCycles();
        EXPECT_EQ(Token::alive, 0);
    }
}

// The objects the collector tracks (containers, records, bound methods, entities, interpreters).
int trackedObjects() {
    int n = 0;
    runtime::forEachTracked([&](runtime::Object&) { ++n; });
    return n;
}

// A dropped interpreter frees the cycles its scripts made and let go of, though none of its
// variables reaches them any more: no collection of everything runs here.
TEST_F(CycleTest, ADroppedInterpreterFreesTheCyclesItsScriptsLetGo) {
    const char* programs[] = {
        "var a = [new script.test.Token()]; a.push(a);",
        "var r = {t: new script.test.Token()}; r.x = r; r = null;",
        "var a = [new script.test.Token()]; var b = a.concat([]); b.push(b); a.push(b);",
        // a function that captured the record's variable, replaced by another of its name
        "var o = {t: new script.test.Token()}; function get() return o; get().x = o; function get() return null;",
        "function keep() { var r = {t: new script.test.Token()}; r.f = function () return r; return 0; } keep();",
    };
    for (const char* text : programs) {
        SCOPED_TRACE(text);
        runAlone(text);
        EXPECT_EQ(Token::alive, 0);
        script::collectCycles();
        Token::alive = 0;
    }
}

// What the definitions fuzzer found: a file of broken and repeated definitions whose records
// end up tied to themselves through functions capturing their variables, then replaced. The
// table goes before the loader (as the fuzzer drops them), so the loader's interpreter is
// the last to hold the definitions and must leave none behind.
TEST_F(CycleTest, ALoaderLeavesNoCycleOfItsDefinitionsBehind) {
    std::ifstream in(std::string(QUENDREL_TEST_DIR) + "/data/CyclesLetGoDefinitions.hx", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_GT(text.str().size(), 1000u);
    auto loadOnce = [&] {
        runtime::trace::Capture trace;  // the file is full of broken definitions
        tarnwick::engine::EntityDefinitionsLoader loader;
        auto definitions = runtime::newRecord();
        loader.loadText(text.str(), "assets/definitions/Fuzz.hx", definitions);
        ASSERT_GT(definitions->size(), 0u) << trace.text();
    };
    loadOnce();  // what a first load makes once for good (interned classes and the like)
    script::collectCycles();
    const int before = trackedObjects();
    loadOnce();
    EXPECT_EQ(trackedObjects(), before);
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
                             "var h = new script.test.Holder(); h.slot = function () h.poke();",
                             "var h = new script.test.Holder(); h.partner = new script.test.Holder(); h.partner.slot = [h];",
                             "var h = new script.test.Holder(); h.listen(function (n) h.poke());",
                             "var h = new script.test.Holder(); h.listenLater(h.poke);"}) {
        SCOPED_TRACE(text);
        runAlone(text);
        script::collectCycles();
        EXPECT_EQ(Holder::alive, 0);
    }
}

// An engine component's function fields are held values: one holding a bound method of
// itself, or a closure that captured it, goes with its cycle (the token in its other field
// shows it went) unless something outside holds it.
TEST_F(CycleTest, ComponentsHoldingTheirOwnCallbacksAreFreed) {
    const std::string make =
        "var c = new tarnwick.engine.control.ClickableComponent(null);"
        " c.secondaryCallback = new script.test.Token();";
    for (const char* tie : {" c.callback = c.reuse;", " c.enterCallback = function (e) c.secondaryCallback;"}) {
        SCOPED_TRACE(tie);
        runAlone(make + tie);
        EXPECT_EQ(Token::alive, 1) << "counts alone do not free the cycle";
        script::collectCycles();
        EXPECT_EQ(Token::alive, 0);

        Value kept = runAlone(make + tie + " c");
        auto entity = runtime::make<ecs::core::Entity>();
        entity->add(kept.as<tarnwick::engine::Component>());
        kept = Value();
        script::collectCycles();
        EXPECT_EQ(Token::alive, 1) << "the entity holds its component";
        entity = nullptr;
        script::collectCycles();
        EXPECT_EQ(Token::alive, 0);
    }
}

// Entities are where the walk starts too: an entity whose component names the entity itself
// (an item that is its own equipped look) is a cycle of instances alone.
TEST_F(CycleTest, AnEntityNamedByItsOwnComponentIsFreed) {
    Value kept = runAlone(
        "var c = new tarnwick.engine.control.ClickableComponent(null); c.secondaryCallback = new script.test.Token(); c");
    auto* component = kept.as<tarnwick::engine::control::ClickableComponent>();
    ASSERT_NE(component, nullptr);
    auto entity = runtime::make<ecs::core::Entity>();
    entity->add(component);
    component->callback = Value(entity);
    kept = Value();
    script::collectCycles();
    EXPECT_EQ(Token::alive, 1) << "held from here";
    entity = nullptr;
    EXPECT_EQ(Token::alive, 1) << "counts alone do not free the cycle";
    script::collectCycles();
    EXPECT_EQ(Token::alive, 0);
}

// An entity in an engine is held by the engine, which the collector doesn't see: it keeps all
// it reaches, a cycle through it included, until it leaves the engine.
TEST_F(CycleTest, AnEntityInAnEngineKeepsItsCycleUntilItLeaves) {
    Value kept = runAlone(
        "var c = new tarnwick.engine.control.ClickableComponent(null);"
        " var a = [new script.test.Token()]; a.push(a); c.secondaryCallback = a; c");
    auto* component = kept.as<tarnwick::engine::control::ClickableComponent>();
    ASSERT_NE(component, nullptr);
    auto engine = runtime::make<ecs::core::Engine>();
    ecs::core::Entity* entity = nullptr;
    {
        auto made = runtime::make<ecs::core::Entity>();
        made->add(component);
        component->callback = Value(made);  // the entity and its component hold each other
        engine->addEntity(made.get());
        entity = made.get();
    }
    kept = Value();
    script::collectCycles();
    EXPECT_EQ(Token::alive, 1) << "the engine holds the entity and all it reaches";
    ASSERT_NE(component->secondaryCallback.as<runtime::Array>(), nullptr);
    EXPECT_EQ(component->secondaryCallback.as<runtime::Array>()->length(), 2);
    EXPECT_EQ(component->callback.asObject(), entity);
    engine->removeEntity(entity);
    EXPECT_EQ(Token::alive, 1) << "counts alone do not free the cycle";
    script::collectCycles();
    EXPECT_EQ(Token::alive, 0);
}

// The same for a cycle through a listener of the entity's own signal: the walk leaves an entity
// in an engine and all it holds alone, and takes up its listeners once it has left.
TEST_F(CycleTest, AListenerOfAnEntityInAnEngineStaysUntilTheEntityLeaves) {
    auto engine = runtime::make<ecs::core::Engine>();
    ecs::core::Entity* entity = nullptr;
    {
        auto made = runtime::make<ecs::core::Entity>();
        script::Parser parser;
        script::Interp interp;
        interp.setVariable("e", Value(made));
        const Value listener = interp.execute(
            parser.parseString("var a = [new script.test.Token(), e]; var f = function (x, c) return a.length; f"));
        ASSERT_NE(listener.asObject(), nullptr);
        made->componentAdded.add(ecs::signals::Signal2<ecs::core::Entity*, const runtime::Class*>::Callback::value(listener));
        engine->addEntity(made.get());
        entity = made.get();
    }
    script::collectCycles();
    EXPECT_EQ(Token::alive, 1) << "the engine holds the entity and its listener";
    engine->removeEntity(entity);
    EXPECT_EQ(Token::alive, 1) << "counts alone do not free the cycle";
    script::collectCycles();
    EXPECT_EQ(Token::alive, 0) << "out of the engine, the entity and its listener's cycle are garbage";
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

// A cycle reached from a held value only through a chain of containers, and from two of
// them, stays whole beside a garbage cycle that goes in the same collection.
TEST_F(CycleTest, WhatAHeldValueReachesThroughAChainSurvives) {
    Value kept = runAlone(R"(
        var c = [new script.test.Token()]; c.push(c);
        var chain = [[[c]]];
        var h = new script.test.Holder(); h.slot = c; h.partner = h;
        var g = [new script.test.Token(), h]; g.push(g);
        {a: chain, b: c}
    )");
    script::collectCycles();
    EXPECT_EQ(Token::alive, 1);
    EXPECT_EQ(Holder::alive, 0);
    Value c = runtime::getField(kept, "b");
    ASSERT_NE(c.as<runtime::Array>(), nullptr);
    EXPECT_EQ(c.as<runtime::Array>()->length(), 2);
    Value chain = runtime::getField(kept, "a");
    for (int depth = 0; depth < 3; ++depth) {
        auto* array = chain.as<runtime::Array>();
        ASSERT_NE(array, nullptr);
        ASSERT_EQ(array->length(), 1);
        chain = array->items[0];
    }
    EXPECT_EQ(chain.asObject(), c.asObject());
    kept = c = chain = Value();
    script::collectCycles();
    EXPECT_EQ(Token::alive, 0);
}

// Storage the collector can't see into is a holder from outside: its cycle stays.
// Other instances are found through the entities, containers, functions and interpreters
// that reach them, so a cycle of such instances alone stays too.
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

    Value h = runAlone("var h = new script.test.Holder(); h.partner = h; h");
    Holder* holder = h.as<Holder>();
    h = Value();
    script::collectCycles();
    EXPECT_EQ(Holder::alive, 1);
    holder->partner = nullptr;
    EXPECT_EQ(Holder::alive, 0);
}

}  // namespace
