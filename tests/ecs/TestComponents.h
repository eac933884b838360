// Small registered components and helpers shared by the framework's tests.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ecs/Ecs.h"

namespace ecstest {

inline constexpr char kPackage[] = "test";  // the package of the classes and nodes below

using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;

// Records what the framework tells its components.
extern std::vector<std::string> hookLog;

class Position : public Component {
    QUENDREL_CLASS(Position)
public:
    double x = 0;
    double y = 0;
    Value anim;
    Value items;
    Value effect;
    std::string label;
    void parentChanged(ecs::core::Entity* newParent, ecs::core::Entity* oldParent) override;
    void reuse() override;
    std::string toString() const override { return "Position"; }
};

// A subclass: stored under its own class, never satisfying Position.
class SubPosition : public Position {
    QUENDREL_CLASS(SubPosition)
};

class Velocity : public Component {
    QUENDREL_CLASS(Velocity)
public:
    static inline int live = 0;  // instances alive now
    Velocity() { ++live; }
    ~Velocity() override { --live; }
    double dx = 0;
    double dy = 0;
    int enabledWrites = 0;
    bool set_enabled(bool value) override {
        ++enabledWrites;
        return Component::set_enabled(value);
    }
};

class Health : public Component {
    QUENDREL_CLASS(Health)
public:
    int hp = 10;
};

struct MoveNode : ecs::core::Node {
    Position* position = nullptr;
    Velocity* velocity = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct PositionNode : ecs::core::Node {
    Position* position = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

// A record from name/value pairs, in order.
Value record(std::initializer_list<std::pair<const char*, Value>> fields);
Value array(std::initializer_list<Value> items);
// A component entry { c: class, d: parameters }.
Value entry(const runtime::Class& cls, Value parameters);
Value classValue(const runtime::Class& cls);

// Entities in an engine, by name, as a text: "a b c".
std::string names(const std::vector<ecs::core::Entity*>& entities);

void registerTestClasses();

}  // namespace ecstest
