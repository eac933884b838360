// A headless scene for the map tests: an engine with a tile map system, a definitions table,
// the component classes registered by short name (with small stand-ins for the hotspot and
// item components of the layers above), and maps written to a scratch asset root.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/tiled/TileMapSystem.h"
#include "engine/tiled/TiledEntityCreator.h"
#include "runtime/Assets.h"
#include "runtime/Json.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"
#include "support/Json.h"
#include "support/TestServices.h"

namespace tiled_test {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::physics::ColliderComponent;
using tarnwick::engine::physics::RigidBodyComponent;
using tarnwick::engine::rendering::SpriteComponent;
using tarnwick::engine::tiled::TiledEntityCreator;
using tarnwick::engine::tiled::TileMap;
using tarnwick::engine::tiled::TileMapSystem;
using tarnwick::engine::tiled::TileDefinition;
using tarnwick::engine::tiled::Tags;
using tarnwick::engine::tiled::WallPolygon;

// Stand-ins for the navigation hotspot and the game's item component.
class HotspotComponent : public Component {
    QUENDREL_CLASS(HotspotComponent)
public:
    std::string name, category, group;
    int facing = 0;
    bool hasFacing = false;
    double patrolTime = 0;
    virtual int set_facing(int degrees) {
        facing = degrees;
        hasFacing = true;
        return degrees;
    }
};
class ItemComponent : public Component {
    QUENDREL_CLASS(ItemComponent)
public:
    bool lootable = false;
    bool respawnable = false;
};

using test_support::def;
using test_support::entry;
using test_support::parse;

void registerStandIns();

class TiledFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a map under the scratch asset root and returns its asset path.
    std::string writeMap(const std::string& name, const std::string& json);
    Ref<TileMap> load(const std::string& path, const std::string& extraOptions = "");
    Ref<TileMap> loadJson(const std::string& json, const std::string& extraOptions = "") {
        return load(writeMap("m.json", json), extraOptions);
    }
    static TransformComponent& tf(Entity* e) { return *e->get<TransformComponent>(); }

    test_support::TestServices game;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<TileMapSystem> system = runtime::make<TileMapSystem>();
    std::filesystem::path root;
    std::filesystem::path previousRoot;
};

// A map of w × h square tiles of `px` pixels with the given layers and tilesets (JSON text).
std::string mapJson(int w, int h, int tw, int th, const std::string& layers, const std::string& tilesets);

}  // namespace tiled_test
