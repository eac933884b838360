// The overlays of a heist on the offscreen GL window of the rendering tests: the engine of
// RenderScene with the planner, a physics space of 128 units to the game unit and the cone
// renderer as layer LAYER_LOS of the layer table; helpers for observers, walls in the physics
// space, the planner's queued events, and a line drawer that records what it is asked to do.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "RenderScene.h"
#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/SightComponents.h"
#include "engine/game/TeamComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/kit/Kit.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/layers/LayerSettings.h"
#include "engine/rendering/layers/LineDrawer.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "heist/components/LOSVisualizationComponent.h"
#include "heist/presentation/LOSRenderSystem2.h"
#include "runtime/Content.h"

namespace overlays_test {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::game::FieldOfViewComponent;
using vesker::components::LOSVisualizationComponent;
namespace kit = tarnwick::engine::physics::kit;
namespace layers = tarnwick::engine::rendering::layers;

inline constexpr double kMeter = 128;

// The calls a line drawer is given, one text each ("begin", "style 2 16711680 1",
// "move x y", "line x y", "endLine", "end"), drawing as it is asked.
class RecordingDrawer : public tarnwick::engine::rendering::LineDrawer {
public:
    using LineDrawer::LineDrawer;
    void lineStyle(double t, int color, double alpha) override {
        calls.push_back("style " + num(t) + " " + std::to_string(color) + " " + num(alpha));
        LineDrawer::lineStyle(t, color, alpha);
    }
    void begin(tarnwick::engine::rendering::CameraComponent& c) override {
        calls.push_back("begin");
        LineDrawer::begin(c);
    }
    void moveTo(double x, double y) override {
        calls.push_back("move " + num(x) + " " + num(y));
        LineDrawer::moveTo(x, y);
    }
    void lineTo(double x, double y) override {
        calls.push_back("line " + num(x) + " " + num(y));
        points.push_back({x, y});
        LineDrawer::lineTo(x, y);
    }
    void endLine() override { calls.push_back("endLine"); }
    void end() override {
        calls.push_back("end");
        LineDrawer::end();
    }
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    static std::string num(double v) {
        std::string s = std::to_string(std::round(v * 1000) / 1000);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s == "-0" ? "0" : s;
    }
    std::vector<std::string> calls;
    std::vector<Vec2> points;  // of lineTo
};

class Overlays : public rendering_testing::RenderScene {
protected:
    static constexpr double kZoom = 40;  // pixels per game unit

    void SetUp() override {
        RenderScene::SetUp();
        (void)LOSRenderSystem2Class();
        game.layers = tarnwick::engine::rendering::LayerSettings::createGameTables(&LOSRenderSystem2Class()).layerDefinitions;
        engine->addSystem(ai.get(), ai->getSystemPriority(), &game);
        engine->addSystem(physics.get(), 9, &game);
        engine->addSystem(los.get(), los->getSystemPriority(), &game);
        for (ecs::core::System* s : {static_cast<ecs::core::System*>(ai.get()),
                                     static_cast<ecs::core::System*>(physics.get()),
                                     static_cast<ecs::core::System*>(los.get())})
            s->init();
        renderer->init();  // finds the cone renderer through the table
    }
    void TearDown() override {
        bodies.clear();
        RenderScene::TearDown();
    }
    static const runtime::Class& LOSRenderSystem2Class() { return vesker::systems::LOSRenderSystem2::staticClass(); }

    // An observer at `at` (game units) facing `rotation`, seeing `radius` game units within
    // `fov` degrees through the sight filter.
    Ref<Entity> observer(Vec2 at, double rotation = 0, double radius = 2, double fov = 90,
                         kit::InteractionFilter filter = {}, ecs::core::Engine* into = nullptr) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        t->set_localRotation(rotation);
        e->add(t);
        auto f = Component::create<FieldOfViewComponent>();
        f->set_radius(radius);
        f->set_fov(fov);
        f->interactionFilter = filter;
        e->add(f);
        e->add(Component::create<LOSVisualizationComponent>());
        (into ? into : engine.get())->addEntity(e.get());
        return e;
    }
    // An entity of the team (none when empty), seen by the observer.
    Ref<Entity> seenBy(const Ref<Entity>& observer, const std::string& team, bool relayed = false) {
        auto e = Entity::construct();
        if (!team.empty()) {
            auto t = Component::create<tarnwick::engine::game::TeamComponent>();
            t->name = team;
            e->add(t);
        }
        fovOf(observer).visibleEntities.insert(e->id, {e, relayed});
        return e;
    }
    // A body of the kind in the world space with a w × h box (game units) centred at `at`.
    kit::Body& box(Vec2 at, double w, double h, kit::InteractionFilter filter = {},
                   kit::BodyType type = kit::BodyType::STATIC) {
        auto body = runtime::make<kit::Body>(type, at * kMeter);
        auto shape = kit::Polygon::box(w * kMeter, h * kMeter);
        shape->setFilter(filter);
        body->addShape(shape.get());
        body->setSpace(physics->worldSpace.get());
        bodies.push_back(body);
        return *body;
    }
    kit::Body& disc(Vec2 at, double r) {
        auto body = runtime::make<kit::Body>(kit::BodyType::STATIC, at * kMeter);
        auto shape = runtime::make<kit::Circle>(r * kMeter);
        body->addShape(shape.get());
        body->setSpace(physics->worldSpace.get());
        bodies.push_back(body);
        return *body;
    }
    static FieldOfViewComponent& fovOf(const Ref<Entity>& e) { return *e->get<FieldOfViewComponent>(); }
    static LOSVisualizationComponent& losOf(const Ref<Entity>& e) { return *e->get<LOSVisualizationComponent>(); }

    // "losConeChanged <receiver> <triggering> <newState>" per queued event; the queue is emptied.
    std::vector<std::string> events(const std::vector<Ref<Entity>>& named, const std::vector<std::string>& names) {
        std::vector<std::string> out;
        auto nameOf = [&](const Entity* e) {
            for (std::size_t i = 0; i < named.size(); ++i)
                if (named[i].get() == e) return names[i];
            return std::string(e ? "?" : "-");
        };
        for (const auto& ev : ai->triggerQueue) {
            const Entity* receiver = ev.entities && ev.entities->size() == 1 ? (*ev.entities)[0].get() : nullptr;
            out.push_back(ev.name + " " + nameOf(receiver) + " " + nameOf(ev.triggeringEntity.get()) + " " +
                          runtime::toString(runtime::content::get(ev.payload, "newState")));
        }
        ai->triggerQueue.clear();
        return out;
    }
    // The window pixel (from the bottom) of a world point.
    std::array<int, 4> pixelAt(const rendering_testing::Pixels& p, tarnwick::engine::rendering::CameraComponent& camera,
                          Vec2 world) {
        Vec2 s;
        camera.worldToScreen(s, world);
        return p.at(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
    }

    Ref<tarnwick::engine::ai::AISystem> ai = runtime::make<tarnwick::engine::ai::AISystem>();
    Ref<tarnwick::engine::physics::PhysicsSystem> physics = runtime::make<tarnwick::engine::physics::PhysicsSystem>(kMeter);
    Ref<vesker::systems::LOSRenderSystem2> los = runtime::make<vesker::systems::LOSRenderSystem2>();
    std::vector<Ref<kit::Body>> bodies;
};

}  // namespace overlays_test
