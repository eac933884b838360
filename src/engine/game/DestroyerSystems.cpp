/*
 * Ends entities by age or by distance travelled. Each component holds its limit and progress, and
 * its system compares the two once per update and adds the shared GarbageComponent when the limit
 * is reached. The distance system also records a starting position when a node is added, and
 * without that position it measures nothing. The class definitions expose the components' values
 * by name to the runtime.
 */
#include "engine/game/DestroyerSystems.h"

#include "ecs/core/Entity.h"
#include "engine/core/GarbageComponent.h"
#include "engine/game/Package.h"
#include "runtime/Objects.h"

namespace tarnwick::engine::game {

using runtime::Value;

QUENDREL_DEFINE_CLASS(TimerDestroyerComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<TimerDestroyerComponent>& b) {
                          QUENDREL_FIELDS(b, lifetime, timeElapsed);
                          b.constructor(componentConstructor<TimerDestroyerComponent>());
                      })

QUENDREL_DEFINE_CLASS(DistanceDestroyerComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<DistanceDestroyerComponent>& b) {
                          using T = DistanceDestroyerComponent;
                          // The square follows raw writes by name too.
                          b.field("distance", [](T& c) { return Value(c.get_distance()); },
                                  [](T& c, const Value& v) { c.set_distance(runtime::fromValue<double>(v)); });
                          QUENDREL_PROPERTY(b, distance);
                          // The test reads only the square, so a raw write to `_distance` needs a
                          // matching write to `_distanceSquared`.
                          QUENDREL_FIELDS(b, _distance, _distanceSquared);
                          b.constructor(componentConstructor<T>());
                      })

QUENDREL_DEFINE_NODE(TimerDestroyerNode, timer)
QUENDREL_DEFINE_NODE(DistanceDestroyerNode, distance, transform)

QUENDREL_DEFINE_CLASS(TimerDestroyerSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<TimerDestroyerSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<TimerDestroyerSystem>(); });
                      })

QUENDREL_DEFINE_CLASS(DistanceDestroyerSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<DistanceDestroyerSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<DistanceDestroyerSystem>(); });
                      })

void TimerDestroyerComponent::reuse() {
    Component::reuse();
    // `lifetime` is not touched here, so whoever reuses the component sets it again if it should
    // differ.
    timeElapsed = 0;
}

std::string TimerDestroyerComponent::toString() const {
    return "Timer Destroyer: " + runtime::toString(Value(timeElapsed)) + "/" + runtime::toString(Value(lifetime));
}

std::string DistanceDestroyerComponent::toString() const {
    return "Distance Destroyer: " + runtime::toString(Value(_distance));
}

double DistanceDestroyerComponent::set_distance(double value) {
    // The sign is lost in the square: -3 and 3 both give 9 and act alike.
    _distanceSquared = value * value;
    return _distance = value;
}

void TimerDestroyerSystem::updateNode(TimerDestroyerNode* node, double dt) {
    TimerDestroyerComponent& timer = *node->timer;
    if (!timer.enabled()) return;
    timer.timeElapsed += dt;
    // With a lifetime of 1 and steps of 0.25, the fourth update reaches 1.0 and marks the entity.
    if (timer.lifetime > timer.timeElapsed) return;
    node->entity->add(core::GarbageComponent::reusableInstance());
}

void DistanceDestroyerSystem::nodeAdded(DistanceDestroyerNode* node) {
    node->distance->_originalPosition = node->transform->get_position();
}

void DistanceDestroyerSystem::nodeRemoved(DistanceDestroyerNode* node) { node->distance->_originalPosition.reset(); }

void DistanceDestroyerSystem::updateNode(DistanceDestroyerNode* node, double) {
    DistanceDestroyerComponent& d = *node->distance;
    // Empty once the entity is marked, so it is not marked a second time.
    if (!d._originalPosition) return;
    const geom::Vec2& p = node->transform->get_position();
    const double dx = p.x - d._originalPosition->x;
    const double dy = p.y - d._originalPosition->y;
    // Comparing squares avoids a root: for a distance of 5, an offset of (3, 4) gives 25 against
    // 25 and marks the entity.
    if (d._distanceSquared > dx * dx + dy * dy) return;
    d._originalPosition.reset();
    node->entity->add(core::GarbageComponent::reusableInstance());
}

}  // namespace tarnwick::engine::game
