// Entities for the action tests: a crew member, targets, items, doors, hotspots; outside any
// engine (the tests only read components).
#pragma once

#include <gtest/gtest.h>

#include "ecs/core/Entity.h"
#include "engine/core/TransformComponent.h"
#include "heist/TheQuendrel.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/tables/ActionDefinition.h"
#include "heist/tables/ActionDefinitions.h"
#include "support/Values.h"

namespace tables_testing {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using vesker::ActionDefinitions;
using vesker::components::InventoryComponent;

// Builds small entities by hand and turns action results into text that tests can compare. A test
// makes entities with a position or item data, hangs components on them and hands items to a
// holder, then asks whether an action is possible or which steps it yields. The step list is
// flattened into one string with the type of each parameter spelled out, so one comparison covers
// names, order, values and types. Class registration runs before each test, because the action
// records are looked up through registered classes.
class ActionTest : public testing::Test {
protected:
    void SetUp() override { vesker::registerTheQuendrelClasses(); }

    // An entity named `name` at (x, y) with a transform.
    Ref<Entity> at(const char* name, double x = 0, double y = 0) {
        auto e = Entity::construct();
        e->name = name;
        auto t = tarnwick::engine::Component::create<tarnwick::engine::core::TransformComponent>();
        // The position is local: once the entity is made a child, x and y are offsets from its
        // parent.
        t->localPositionFromValues(x, y);
        e->add(t);
        return e;
    }
    template <class C>
    C* add(Entity* e, test_support::Fields fields = {}) {
        // The fields go in as a script record at creation, the way a definition would supply them;
        // leaving them out passes an empty record.
        auto c = tarnwick::engine::Component::create<C>(Value(test_support::record(fields)));
        e->add(c);
        // The pointer is borrowed: the entity holds the component, so it must not be used after
        // the component is removed or the entity is gone.
        return c.get();
    }
    Ref<Entity> item(test_support::Fields fields) {
        auto e = Entity::construct();
        add<vesker::components::ItemComponent>(e.get(), fields);
        return e;
    }
    // Adds the item to the holder's inventory (made when missing) and equips it if asked.
    Entity* give(Entity* holder, const Ref<Entity>& it, bool equipped = false) {
        auto* inventory = holder->get<InventoryComponent>();
        if (!inventory) inventory = add<InventoryComponent>(holder);
        // A refused item fails the test here rather than showing up later as a puzzling "not
        // possible".
        EXPECT_TRUE(inventory->addItem(it.get()));
        if (equipped) {
            EXPECT_TRUE(inventory->equip(it.get()));
        }
        // Returned raw for chaining; the item can be built inside the call, as the inventory then
        // keeps it.
        return it.get();
    }
    // Each name becomes a record of its own: skills({"shooting"}) gives [{name: "shooting"}].
    static Value skills(std::initializer_list<const char*> names) {
        auto list = runtime::newArray();
        for (const char* n : names) list->push(Value(test_support::record({{"name", Value(n)}})));
        return Value(list);
    }

    // Arguments are taken as action, executor, target, position and passed on with the position
    // first; left out, the position is null.
    static bool possible(ActionDefinitions::Action a, Entity* executor, Entity* target, const Value& position = {}) {
        return vesker::actions::isPossible(ActionDefinitions::get(a), position, executor, target);
    }
    static Value steps(ActionDefinitions::Action a, Entity* executor, Entity* target, const Value& position = {}) {
        return vesker::actions::steps(ActionDefinitions::get(a), position, executor, target);
    }
    // "name{key: value, ...}" per step, " / " between steps, "null" for null.
    static std::string describe(const Value& steps) {
        if (steps.isNull()) return "null";
        std::string out;
        for (const Value& s : steps.as<runtime::Array>()->items) {
            // The separator depends on the text so far being non-empty, so it never leads the
            // string.
            if (!out.empty()) out += " / ";
            out += runtime::toString(runtime::getField(s, "name"));
            const Value params = runtime::getField(s, "params");
            // A step without params is written as its bare name, such as "useWeaponOnTarget", with
            // no empty braces.
            if (params.isNull()) continue;
            out += "{";
            bool first = true;
            // Parameters appear in the order the record yields them, so an expected text fixes
            // that order too.
            for (const auto& [k, v] : params.as<runtime::Record>()->fields.entries()) {
                out += (first ? "" : ", ") + k + ": " + typed(v);
                first = false;
            }
            out += "}";
        }
        return out;
    }
    // A value with its type: entities by name, Floats with a ".0" kept.
    static std::string typed(const Value& v) {
        // An entity without a name prints as "entity ?"; those made by item() are such, since
        // their name sits in the item component.
        if (auto* e = v.as<Entity>()) return "entity " + e->name.value_or("?");
        // The prefix carries the type, because a Float 20 prints as plain "20" and would otherwise
        // look like an Int.
        if (v.isFloat()) return "Float " + runtime::toString(v);
        if (v.isInt()) return "Int " + runtime::toString(v);
        return runtime::toString(v);
    }
};

}  // namespace tables_testing
