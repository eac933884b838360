// A character and what it holds in C++ storage (its steering behaviours, its plan's steps, its
// state entries, the hotspots it stands in), or a scroll view's element and the view's list,
// may hold the entity back. Reference counts never free such a cycle; the cycle collector must
// see through each of these holders, or a level's entities stay in memory after it is gone.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ecs/core/Entity.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AINode.h"
#include "engine/ai/CoreSteps.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/navigation/HotspotGoerComponent.h"
#include "engine/rendering/text/ScrollViewParentComponent.h"
#include "engine/steering/CollisionAvoidanceBehavior.h"
#include "engine/steering/SteeringComponent.h"
#include "runtime/Cycles.h"
#include "runtime/Objects.h"
#include "script/Interp.h"

namespace navigation_test {
namespace {

using ecs::core::Entity;
using runtime::Ref;
namespace te = tarnwick::engine;

int trackedEntities() {
    int n = 0;
    runtime::forEachTracked([&](runtime::Object& o) { n += dynamic_cast<Entity*>(&o) != nullptr; });
    return n;
}

struct HolderCase {
    std::string name;
    std::function<void(Entity&)> holdSelf;  // makes the entity hold itself through the holder
};

TEST(HeldCycles, ACharacterHeldBackThroughItsOwnStorageIsFreed) {
    const HolderCase cases[] = {
        {"a steering behaviour aiming at the character",
         [](Entity& e) {
             auto steering = te::steering::SteeringComponent::create();
             auto avoid = te::steering::makeBehavior<te::steering::CollisionAvoidanceBehavior>(runtime::Value());
             avoid->actualTargetEntity = Ref<Entity>(&e);
             steering->add(avoid.get());
             e.add(steering);
         }},
        {"a step of the character's plan",
         [](Entity& e) {
             auto ai = te::Component::create<te::ai::AIComponent>();
             ai->currentPlan = runtime::make<te::ai::Plan>();
             ai->currentPlan->steps.push_back(runtime::make<te::ai::SetTargetAINode>(&e));
             e.add(ai);
         }},
        {"one of the character's state entries",
         [](Entity& e) {
             auto ai = te::Component::create<te::ai::AIComponent>();
             auto state = runtime::newRecord();
             state->set("target", runtime::Value(Ref<Entity>(&e)));
             ai->states.push_back(state);
             ai->currentState = state;
             e.add(ai);
         }},
        {"the hotspot the character stands in",
         [](Entity& e) {
             auto hotspot = te::Component::create<te::navigation::HotspotComponent>();
             hotspot->aiNode->entity = Ref<Entity>(&e);
             auto goer = te::Component::create<te::navigation::HotspotGoerComponent>();
             goer->currentHotspots.push_back(hotspot);
             e.add(hotspot);
             e.add(goer);
         }},
        {"the scroll view whose list holds the entity it names as the element's view",
         [](Entity& e) {
             auto view = te::Component::create<te::rendering::ScrollViewParentComponent>();
             view->children.emplace_back(&e);
             view->childrenCollected = true;
             auto mark = te::Component::create<te::rendering::ScrollViewElementComponent>();
             mark->setParent(view.get());
             e.add(mark);
         }},
    };
    for (const HolderCase& c : cases) {
        script::collectCycles();
        const int before = trackedEntities();
        {
            Ref<Entity> character = Entity::construct({}, nullptr, false, "character");
            c.holdSelf(*character);
        }
        EXPECT_EQ(trackedEntities(), before + 1) << c.name << ": counts alone do not free the cycle";
        script::collectCycles();
        EXPECT_EQ(trackedEntities(), before) << c.name << ": the collector frees the character";
    }
}

}  // namespace
}  // namespace navigation_test
