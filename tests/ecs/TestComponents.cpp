/*
 * Supplies the test components' logged hooks, the builders of script values and the class
 * definitions that tie the C++ types to the runtime. The hooks append text lines to one shared
 * log, which tests can compare as plain strings. Entries are built in layers: a class becomes a
 * value, which goes with its parameters into a record.
 */
#include "TestComponents.h"

namespace ecstest {

// Nothing here empties the log, so lines pile up within a process until a test clears it.
std::vector<std::string> hookLog;

namespace {
// A null entity reads "null" and an unnamed one "?", so both stay visible in the text.
std::string nameOf(ecs::core::Entity* e) { return e ? e->name.value_or("?") : "null"; }
}  // namespace

void Position::parentChanged(ecs::core::Entity* newParent, ecs::core::Entity* oldParent) {
    hookLog.push_back("parentChanged " + nameOf(newParent) + " " + nameOf(oldParent));
}

void Position::reuse() { hookLog.push_back("reuse " + label); }

QUENDREL_DEFINE_NODE(MoveNode, position, velocity)
QUENDREL_DEFINE_NODE(PositionNode, position)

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
    // The separator depends on the text so far: a, null and an unnamed entity give "a null ?", an
    // empty list gives "".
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

QUENDREL_DEFINE_CLASS(Position, &Component::staticClass(),
                      [](runtime::ClassBuilder<Position>& b) {
                          QUENDREL_FIELDS(b, x, y, anim, items, effect, label);
                          b.constructor(componentConstructor<Position>());
                      })
QUENDREL_DEFINE_CLASS(SubPosition, "test.sub.SubPosition", &Position::staticClass(),
                      [](runtime::ClassBuilder<SubPosition>& b) {
                          // SubPosition adds no fields of its own, but needs a constructor that
                          // makes its own type.
                          b.constructor(componentConstructor<SubPosition>());
                      })
QUENDREL_DEFINE_CLASS(Velocity, &Component::staticClass(),
                      [](runtime::ClassBuilder<Velocity>& b) {
                          QUENDREL_FIELDS(b, dx, dy);
                          // The set_enabled override counts its calls in enabledWrites, which is
                          // not among the fields listed above.
                          QUENDREL_SETTER(b, enabled);
                          b.constructor(componentConstructor<Velocity>());
                      })
QUENDREL_DEFINE_CLASS(Health, &Component::staticClass(), [](runtime::ClassBuilder<Health>& b) {
    QUENDREL_FIELD(b, hp);
    b.constructor(componentConstructor<Health>());
})
