// Spawners (priority 6): an entity with a SpawnerComponent creates entities from its
// definitions in rounds, at a fixed or random interval (scaled frame time; the overshoot
// carries over, at most one round a frame), `spawnsPerRound` at a time, up to `total` (<= 0:
// no limit) and, tested once per round, up to `maxInWorld` alive at once (<= 0: no limit).
// Each spawn takes the spawner's place and rotation, turned by the current direction and
// moved by the current point (unrotated); points, directions and definitions each have a
// cursor moved by `spawnOrder` after a spawn.
//
// A definition name that gives no loaded definition is traced with the name and dropped when
// the spawner enters the engine; a spawner with none left spawns nothing.
#pragma once

#include <string>
#include <vector>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"
#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/Package.h"
#include "geom/Vec2.h"
#include "runtime/Objects.h"

namespace tarnwick::engine::game {

enum class SpawnOrder { SEQUENTIAL, RANDOM, OSCILLATING };

const runtime::Enum& spawnOrderEnum();

}  // namespace tarnwick::engine::game

template <>
struct runtime::Convert<tarnwick::engine::game::SpawnOrder> {
    using Type = tarnwick::engine::game::SpawnOrder;
    static Value to(Type t) { return Value(tarnwick::engine::game::spawnOrderEnum().create(static_cast<int>(t))); }
    static Type from(const Value& v) {
        const Enum& type = tarnwick::engine::game::spawnOrderEnum();
        if (auto* e = v.as<EnumValue>(); e && &e->type == &type) return static_cast<Type>(e->index);
        const int i = v.isString() ? type.indexOf(v.asString()) : -1;
        return i < 0 ? Type::SEQUENTIAL : static_cast<Type>(i);
    }
};

namespace tarnwick::engine::game {

class SpawnerComponent : public Component {
    QUENDREL_CLASS(SpawnerComponent)
public:
    SpawnerComponent() = default;
    void reuse() override;  // timer, cursors and counts from the start; the data stays
    std::string toString() const override;  // "Spawner: <timeLeft> til next spawn"
    // The engine's entity-removed listener while `maxInWorld` > 0.
    virtual void entityRemoved(ecs::core::Entity* entity);

    runtime::Value entityDefinitions;  // an array of definitions or definition names
    double interval = -1.0;
    double minInterval = -1.0;
    double maxInterval = -1.0;
    double timeLeft = 0.0;
    bool spawnOnFirstFrame = true;
    double total = 1.0;
    int spawnsPerRound = 1;
    int maxInWorld = -1;
    runtime::Value spawnPoints;              // [[x, y], ...] in game units; null: [[0, 0]]
    std::vector<double> spawnDirections{0};  // degrees
    SpawnOrder spawnOrder = SpawnOrder::SEQUENTIAL;
    double initialImpulse = 0.0;
    double constantForce = 0.0;
    std::string playOnSpawn;
    std::vector<geom::Vec2> spawnVectors;  // built from spawnPoints at construction
    int currSpawnPoint = 0;
    int currSpawnDirection = 0;
    int currSpawnOrderDirection = 1;
    int currSpawnDirectionDirection = 1;
    int currEntityDefinition = 0;
    int currEntityDefinitionDirection = 1;
    int totalSpawned = 0;
    std::vector<runtime::Ref<ecs::core::Entity>> spawnedByThis;  // alive, while maxInWorld > 0

protected:
    void constructed() override;
};

struct SpawnerNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    SpawnerComponent* spawner = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class SpawnerSystem : public ecs::tools::ListIteratingSystemOf<SpawnerNode> {
    QUENDREL_CLASS(SpawnerSystem)
public:
    int getSystemPriority() override { return 6; }
    void updateNode(SpawnerNode* node, double dt) override;
    void nodeAdded(SpawnerNode* node) override;
    void nodeRemoved(SpawnerNode* node) override;

    virtual void selectNextSpawnPoint(SpawnerComponent& s);
    virtual void selectNextSpawnDirection(SpawnerComponent& s);
    virtual void selectNextEntity(SpawnerComponent& s);
    virtual double getNextInterval(const SpawnerComponent& s);

private:
    runtime::Value definitionOf(const runtime::Value& entry) const;
    void dropUnknownDefinitions(SpawnerComponent& s);
    void spawnOne(SpawnerNode& node, ecs::core::Entity* spawner);
};

}  // namespace tarnwick::engine::game
