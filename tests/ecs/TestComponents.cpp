#include "TestComponents.h"

namespace ecstest {

std::vector<std::string> hookLog;

namespace {
std::string nameOf(ecs::core::Entity* e) { return e ? e->name.value_or("?") : "null"; }
}  // namespace

void Position::parentChanged(ecs::core::Entity* newParent, ecs::core::Entity* oldParent) {
    hookLog.push_back("parentChanged " + nameOf(newParent) + " " + nameOf(oldParent));
}

void Position::reuse() { hookLog.push_back("reuse " + label); }

const ecs::core::NodeClass& MoveNode::nodeClass() {
    static const auto cls = ecs::core::NodeClass::make<MoveNode>(
        "test.MoveNode", {ecs::core::NodeClass::field<&MoveNode::position>("position"),
                          ecs::core::NodeClass::field<&MoveNode::velocity>("velocity")});
    return cls;
}

const ecs::core::NodeClass& PositionNode::nodeClass() {
    static const auto cls = ecs::core::NodeClass::make<PositionNode>(
        "test.PositionNode", {ecs::core::NodeClass::field<&PositionNode::position>("position")});
    return cls;
}

Value record(std::initializer_list<std::pair<const char*, Value>> fields) {
    auto r = runtime::newRecord();
    for (const auto& [k, v] : fields) r->set(k, v);
    return Value(r);
}

Value array(std::initializer_list<Value> items) {
    return Value(runtime::newArray(std::vector<Value>(items)));
}

Value classValue(const runtime::Class& cls) { return Value(runtime::ClassValue::of(cls)); }

Value entry(const runtime::Class& cls, Value parameters) {
    return record({{"c", classValue(cls)}, {"d", parameters}});
}

std::string names(const std::vector<ecs::core::Entity*>& entities) {
    std::string out;
    for (auto* e : entities) out += (out.empty() ? "" : " ") + nameOf(e);
    return out;
}

void registerTestClasses() {
    ecs::registerEcsClasses();
    (void)Position::staticClass();
    (void)SubPosition::staticClass();
    (void)Velocity::staticClass();
    (void)Health::staticClass();
}

}  // namespace ecstest

using namespace ecstest;
using tarnwick::engine::componentConstructor;

QUENDREL_DEFINE_CLASS(Position, "test.Position", &Component::staticClass(),
                      [](runtime::ClassBuilder<Position>& b) {
                          b.field("x", &Position::x);
                          b.field("y", &Position::y);
                          b.field("anim", &Position::anim);
                          b.field("items", &Position::items);
                          b.field("effect", &Position::effect);
                          b.field("label", &Position::label);
                          b.constructor(componentConstructor<Position>());
                      })
QUENDREL_DEFINE_CLASS(SubPosition, "test.sub.SubPosition", &Position::staticClass(),
                      [](runtime::ClassBuilder<SubPosition>& b) {
                          b.constructor(componentConstructor<SubPosition>());
                      })
QUENDREL_DEFINE_CLASS(Velocity, "test.Velocity", &Component::staticClass(),
                      [](runtime::ClassBuilder<Velocity>& b) {
                          b.field("dx", &Velocity::dx);
                          b.field("dy", &Velocity::dy);
                          b.method("set_enabled", &Velocity::set_enabled);
                          b.constructor(componentConstructor<Velocity>());
                      })
QUENDREL_DEFINE_CLASS(Health, "test.Health", &Component::staticClass(), [](runtime::ClassBuilder<Health>& b) {
    b.field("hp", &Health::hp);
    b.constructor(componentConstructor<Health>());
})
