// The navigation level with the hotspot system, and helpers that place hotspots (static
// sensors of the hotspot category) and goers (dynamic characters that sense hotspots, with an
// AI, a steering component and a HotspotGoerComponent). Stand-ins for the game's team and
// objective components: the objective takes the hotspot system's objective interface and is
// completed by a goer of the crew's team.
#pragma once

#include "NavigationFixture.h"
#include "engine/navigation/HotspotObjective.h"
#include "engine/navigation/HotspotSystem.h"
#include "engine/navigation/PathFollowerComponent.h"
#include "engine/steering/SteeringComponent.h"

namespace navigation_test {

using tarnwick::engine::ai::AIComponent;
using tarnwick::engine::ai::Plan;
using tarnwick::engine::navigation::AlmostAtHotspotAINode;
using tarnwick::engine::navigation::HotspotAINode;
using tarnwick::engine::navigation::HotspotGoerComponent;
using tarnwick::engine::navigation::HotspotNode;
using tarnwick::engine::navigation::HotspotSystem;
using tarnwick::engine::steering::SteeringComponent;

class TeamComponent : public Component {
    QUENDREL_CLASS(TeamComponent)
public:
    std::string name;
};
class ObjectiveComponent : public Component, public tarnwick::engine::navigation::HotspotObjective {
    QUENDREL_CLASS(ObjectiveComponent)
public:
    void hotspotEnteredBy(Entity& goer) override {
        const auto* team = goer.get<TeamComponent>();
        if (team && team->name == "goons") wasCompleted = true;
    }
    bool wasCompleted = false;
};

class HotspotFixture : public NavigationFixture {
protected:
    void SetUp() override {
        NavigationFixture::SetUp();
        engine->addSystem(hotspots.get(), hotspots->getSystemPriority(), &game);
        hotspots->init();
    }

    // A hotspot at `at` of radius 0.4 with the given name, group and category.
    Ref<Entity> hotspot(const std::string& name, Vec2 at, const std::string& group = "", const std::string& category = "",
                        double radius = 0.4) {
        auto e = Entity::construct({}, nullptr, false, "hotspot " + name);
        e->add(transformAt(at));
        e->add(Component::create<RigidBodyComponent>(parse(R"({"isDynamic": false, "isSensor": true})")));
        e->add(Component::create<ColliderComponent>(parse(R"({"collisionGroup": 64, "senses": [2], "radius": )" +
                                                          std::to_string(radius) + "}")));
        auto h = Component::create<HotspotComponent>();
        h->name = name;
        h->group = group;
        h->category = category;
        e->add(h.get());
        engine->addEntity(e.get());
        return e;
    }
    // A goer at `at`, optionally of a team.
    Ref<Entity> goer(const std::string& name, Vec2 at, const std::string& team = "") {
        auto e = Entity::construct({}, nullptr, false, name);
        e->add(transformAt(at));
        e->add(Component::create<RigidBodyComponent>(parse(R"({"isDynamic": true, "isSensor": false})")));
        e->add(Component::create<ColliderComponent>(
            parse(R"({"collisionGroup": 2, "collidesWith": [1, 16], "senses": [64], "radius": 0.25})")));
        e->add(Component::create<AIComponent>().get());
        e->add(Component::create<HotspotGoerComponent>().get());
        e->add(Component::create<tarnwick::engine::navigation::PathFollowerComponent>().get());
        e->add(SteeringComponent::create().get());
        if (!team.empty()) {
            auto t = Component::create<TeamComponent>();
            t->name = team;
            e->add(t.get());
        }
        engine->addEntity(e.get());
        return e;
    }
    static void moveTo(const Ref<Entity>& e, Vec2 at) { e->get<TransformComponent>()->positionFromValues(at.x, at.y); }
    static HotspotComponent& hs(const Ref<Entity>& e) { return *e->get<HotspotComponent>(); }
    static HotspotGoerComponent& goerOf(const Ref<Entity>& e) { return *e->get<HotspotGoerComponent>(); }
    static AINode* nodeOf(const Ref<Entity>& hotspot) { return hs(hotspot).aiNode.get(); }
    HotspotNode* hotspotNode(const Ref<Entity>& e) {
        for (ecs::core::Node* n = hotspots->hotspotList->head; n; n = n->next)
            if (n->entity == e.get()) return static_cast<HotspotNode*>(n);
        return nullptr;
    }
    tarnwick::engine::navigation::AIDudeNode* goerNode(const Ref<Entity>& e) {
        for (auto* n : hotspots->nodes())
            if (n->entity == e.get()) return n;
        return nullptr;
    }

    // Runs frames and returns the hotspot events they raised, in order, as
    // "event receiver/triggering hotspot" ("*" for every AI entity).
    std::vector<std::string> run(int frames = 2, double dt = 1.0 / 60) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            frame(dt);
            for (const auto& ev : ai->triggerQueue) {
                std::string who = ev.entities ? (ev.entities->empty() ? "" : *(*ev.entities)[0]->name) : "*";
                if (ev.triggeringEntity) who += "/" + *ev.triggeringEntity->name;
                out.push_back(ev.name + " " + who + " " + ev.payload.as<HotspotComponent>()->name);
            }
            ai->triggerQueue.clear();
        }
        return out;
    }

    Ref<HotspotSystem> hotspots = runtime::make<HotspotSystem>();
};

}  // namespace navigation_test
