// Maps: any bytes as a Tiled JSON map, loaded by the tile-map system with the game's graph
// builder into an engine with the physics and planner systems, then one frame (the arcs) and
// the level taken down again. Maps of more than 4096 cells that the loader takes (up to 256
// cells a side) are passed over: the fuzzer would spend its time building large levels. Those
// past a level's size go in, to be refused.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformSystem.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/navigation/NavigationClasses.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/tiled/TileMapSystem.h"
#include "heist/ai/VeskerMapHandler.h"
#include "heist/navigation/EntranceComponent.h"
#include "runtime/Json.h"
#include "support/Json.h"
#include "support/TestServices.h"

namespace {

using namespace tarnwick::engine;
using runtime::Value;

constexpr double kMaxCells = 4096;

struct Level {
    Level() {
        ecs::registerEcsClasses();
        core::registerCoreClasses();
        physics::registerPhysicsClasses();
        rendering::registerSpriteClasses();
        tiled::registerTiledClasses();
        navigation::registerNavigationClasses();
        (void)vesker::ai::VeskerMapHandler::staticClass();
        (void)vesker::navigation::EntranceComponent::staticClass();
        for (const runtime::Class* c :
             {&core::TransformComponent::staticClass(), &rendering::SpriteComponent::staticClass(),
              &physics::ColliderComponent::staticClass(), &physics::RigidBodyComponent::staticClass(),
              &navigation::HotspotComponent::staticClass()})
            Component::registerComponentType(*c);
        game.engine = engine.get();
        game.definitions = runtime::newRecord();
        game.layers = test_support::physicsLayers({{0, "world"}});
        game.definitions->set("wall", *runtime::json::parse(R"({"components": []})"));
        engine->addSystem(ai.get(), ai->getSystemPriority(), &game);
        engine->addSystem(physicsSystem.get(), physicsSystem->getSystemPriority(), &game);
        engine->addSystem(tiles.get(), 17, &game);
        engine->addSystem(transforms.get(), transforms->getSystemPriority(), &game);
        ai->init();
        tiles->registerMapHandler(vesker::ai::VeskerMapHandler::staticClass());
    }

    test_support::TestServices game;
    runtime::Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    runtime::Ref<ai::AISystem> ai = runtime::make<ai::AISystem>();
    runtime::Ref<physics::PhysicsSystem> physicsSystem = runtime::make<physics::PhysicsSystem>(128.0);
    runtime::Ref<tiled::TileMapSystem> tiles = runtime::make<tiled::TileMapSystem>();
    runtime::Ref<core::TransformSystem> transforms = runtime::make<core::TransformSystem>();
};

double cells(const Value& o) {
    const Value w = runtime::getField(o, "width"), h = runtime::getField(o, "height");
    return w.isNumber() && h.isNumber() ? w.asNumber() * h.asNumber() : 0;
}

// True when the document or one of its layers has more cells than the fuzzer builds.
bool large(const Value& document) {
    if (!document.is(runtime::Kind::Record)) return false;
    if (cells(document) > kMaxCells) return true;
    if (auto* layers = runtime::getField(document, "layers").as<runtime::Array>())
        for (const Value& layer : layers->items)
            if (layer.is(runtime::Kind::Record) && cells(layer) > kMaxCells) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    static Level* level = new Level();
    const auto document = runtime::json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (document && large(*document) && !tiled::TileMapSystem::checkCost(*document)) return 0;
    fuzz::writeInput("map.json", data, size);
    level->tiles->loadMap(*runtime::json::parse(R"({"mapPath": "assets/map.json"})"));
    level->engine->update(1.0 / 60);
    level->engine->removeAllEntities();
    level->engine->update(1.0 / 60);
    ecs::core::Entity::clearEntityPools();
    return 0;
}
