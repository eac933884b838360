/*
 * Makes a hover tween run back and forth by rewriting its value list on each pointer event.
 * nodeAdded installs one shared callback for enter and leave, and hover then reverses the list and
 * restarts the tween. No direction flag is kept, so each call depends on the list the last one
 * left.
 */
#include "heist/presentation/ClickableHoverAnimationSystem.h"

#include <algorithm>

#include "ecs/core/Entity.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "heist/presentation/Package.h"
#include "runtime/Reflect.h"

namespace vesker::systems {

using runtime::Value;
using tarnwick::engine::core::TweenerComponent;

QUENDREL_DEFINE_NODE(ClickableAnimNode, transform, clickable, tweener)

QUENDREL_DEFINE_CLASS(ClickableHoverAnimationSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<ClickableHoverAnimationSystem>& b) {
                          // Registered by name because nodeAdded fetches the callback through
                          // getProperty.
                          QUENDREL_METHODS(b, hover);
                          b.constructor(
                              [](runtime::Args) { return runtime::make<ClickableHoverAnimationSystem>(); });
                      })

void ClickableHoverAnimationSystem::nodeAdded(ClickableAnimNode* node) {
    if (!node->clickable->animateOnHover || node->tweener->numberOfValues != 2) return;
    const Value hover = runtime::getProperty(Value(runtime::Ref<runtime::Object>(this)), "hover");
    node->clickable->enterCallback = hover;
    node->clickable->leaveCallback = hover;
    node->tweener->useUnadjustedFrameTime = true;
    node->tweener->set_enabled(false);
}

void ClickableHoverAnimationSystem::hover(ecs::core::Entity* entity) {
    auto* tween = entity ? entity->get<TweenerComponent>() : nullptr;
    // Looser than the test in nodeAdded, since a turn in mid-way leaves three values.
    if (!tween || tween->numberOfValues < 2) return;
    std::vector<Value> values;
    for (int i = tween->numberOfValues - 1; i >= 0; --i) values.push_back(tween->valueAt(i));
    // Three values are left by a turn in mid-way: back to the two ends.
    if (values.size() == 3) values.erase(values.begin() + 1);
    int start = 0;
    // Values 0, 10 interrupted at 4 become 10, 4, 0 with start 1, so the tween runs on from 4 to
    // 0. The next turn reverses that to 0, 4, 10 and drops the 4 first.
    if (tween->isTweening()) {
        start = 1;
        values = {values[0], tween->currentValue, ecs::core::Entity::deepCopy(values[1])};
    }
    auto list = runtime::newArray();
    for (Value& v : values) list->push(std::move(v));
    tween->set_values(Value(list));
    if (!tween->enabled()) tween->set_enabled(true);
    tween->reset(start);
}

}  // namespace vesker::systems
