/*
 * Runs timed spawning of entities. When a spawner's node joins, its definition list is pruned, its
 * first wait is chosen and, with a cap on living entities, its component starts listening for
 * removals from the engine. updateNode then counts timeLeft down and, once it runs out, calls
 * spawnOne for each entity of the round, which builds, places and adds the entity and then moves
 * the cursors for the next one. Timer, cursors, counts and living spawns sit in the component, and
 * a listener added in nodeAdded has to come off in nodeRemoved.
 */
#include "engine/game/SpawnerSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/services/GameServices.h"
#include "runtime/Content.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::game {

using core::TransformComponent;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;

const runtime::Enum& spawnOrderEnum() {
    // The names stand in the order of the C++ enumerators, because Convert casts between the index
    // here and SpawnOrder; a new order needs the same position in both.
    static const runtime::Enum& e = runtime::Registry::instance().addEnum(
        std::string(kPackage) + ".SpawnOrder", {{"SEQUENTIAL"}, {"RANDOM"}, {"OSCILLATING"}});
    return e;
}

namespace {

// A list of numbers written as an array; other elements count as 0.
struct NumberList {
    static Value to(const std::vector<double>& xs) {
        return Value(runtime::newArray(std::vector<Value>(xs.begin(), xs.end())));
    }
    static std::vector<double> from(const Value& v) {
        std::vector<double> out;
        for (int i = 0; i < runtime::content::length(v); ++i) {
            const Value x = runtime::content::at(v, i);
            out.push_back(x.isNumber() ? x.asNumber() : 0.0);
        }
        return out;
    }
};

}  // namespace

QUENDREL_DEFINE_CLASS(SpawnerComponent, &Component::staticClass(), [](runtime::ClassBuilder<SpawnerComponent>& b) {
    // spawnVectors and spawnedByThis are not bound as fields: the first is derived in
    // constructed(), the second is filled while running.
    QUENDREL_FIELDS(b, entityDefinitions, interval, minInterval, maxInterval, timeLeft, spawnOnFirstFrame, total,
                    spawnsPerRound, maxInWorld, spawnPoints);
    QUENDREL_FIELDS_AS(b, NumberList, spawnDirections);
    QUENDREL_FIELDS(b, spawnOrder, initialImpulse, constantForce,
                    playOnSpawn, currSpawnPoint, currSpawnDirection, currSpawnOrderDirection,
                    currSpawnDirectionDirection, currEntityDefinition, currEntityDefinitionDirection, totalSpawned);
    b.constructor(componentConstructor<SpawnerComponent>());
})

QUENDREL_DEFINE_NODE(SpawnerNode, transform, spawner)

QUENDREL_DEFINE_CLASS(SpawnerSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<SpawnerSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<SpawnerSystem>(); });
                      })

// --- SpawnerComponent ----------------------------------------------------------------------

void SpawnerComponent::constructed() {
    Component::constructed();
    spawnVectors.clear();
    // Null gives one zero offset; an empty array leaves the list empty, which spawnOne also treats
    // as no offset.
    if (spawnPoints.isNull()) spawnVectors.emplace_back();
    for (int i = 0; i < runtime::content::length(spawnPoints); ++i) {
        const Value p = runtime::content::at(spawnPoints, i);
        auto coordinate = [&](int k) {
            const Value v = runtime::content::at(p, k);
            return v.isNumber() ? v.asNumber() : 0.0;
        };
        spawnVectors.emplace_back(coordinate(0), coordinate(1));
    }
}

void SpawnerComponent::reuse() {
    Component::reuse();
    // With the timer at 0, nodeAdded decides the first wait again when the component rejoins an
    // engine.
    timeLeft = 0;
    currSpawnPoint = currSpawnDirection = currEntityDefinition = 0;
    currSpawnOrderDirection = currSpawnDirectionDirection = currEntityDefinitionDirection = 1;
    totalSpawned = 0;
    spawnedByThis.clear();
}

std::string SpawnerComponent::toString() const {
    return "Spawner: " + runtime::toString(Value(timeLeft)) + " til next spawn";
}

// Runs for removals of other entities too, and those match nothing in the list. Each match lowers
// the count that updateNode holds against maxInWorld.
void SpawnerComponent::entityRemoved(Entity* entity) {
    std::erase_if(spawnedByThis, [entity](const Ref<Entity>& e) { return e.get() == entity; });
}

// --- SpawnerSystem -------------------------------------------------------------------------

namespace {

// One cursor over n elements, moved by the order; d is its stepping direction.
void advance(SpawnOrder order, int n, int& i, int& d) {
    // Callers pass n > 1. With n = 1, OSCILLATING would step from 0 to 1, past the only element.
    switch (order) {
        case SpawnOrder::SEQUENTIAL:
            if (++i == n) i = 0;
            break;
        case SpawnOrder::RANDOM:
            i = static_cast<int>(std::floor(n * runtime::random()));
            break;
        case SpawnOrder::OSCILLATING:
            // With n = 3 the cursor runs 0, 1, 2, 1, 0, 1: d flips on reaching an end, so neither
            // end comes up twice in a row.
            if (d == 1) {
                if (++i == n - 1) d = -1;
            } else if (--i == 0) {
                d = 1;
            }
            break;
    }
}

}  // namespace

// The point cursor's stepping direction is currSpawnOrderDirection. The cursors share spawnOrder
// but move separately, so 2 points and 3 directions in sequence repeat after 6 spawns.
void SpawnerSystem::selectNextSpawnPoint(SpawnerComponent& s) {
    advance(s.spawnOrder, static_cast<int>(s.spawnVectors.size()), s.currSpawnPoint, s.currSpawnOrderDirection);
}
void SpawnerSystem::selectNextSpawnDirection(SpawnerComponent& s) {
    advance(s.spawnOrder, static_cast<int>(s.spawnDirections.size()), s.currSpawnDirection,
            s.currSpawnDirectionDirection);
}
void SpawnerSystem::selectNextEntity(SpawnerComponent& s) {
    advance(s.spawnOrder, runtime::content::length(s.entityDefinitions), s.currEntityDefinition,
            s.currEntityDefinitionDirection);
}

// A negative value means unset. A fixed interval wins over the range; min 2 and max 6 with a
// random 0.25 give 3. With neither set the result is 0, which makes a round due at every update.
double SpawnerSystem::getNextInterval(const SpawnerComponent& s) {
    if (s.interval >= 0) return s.interval;
    if (s.minInterval >= 0 && s.maxInterval >= 0) return s.minInterval + (s.maxInterval - s.minInterval) * runtime::random();
    return 0;
}

// An entry that is not a string counts as the definition itself; a string is looked up by name.
Value SpawnerSystem::definitionOf(const Value& entry) const {
    if (!entry.isString()) return entry;
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    runtime::Record* defs = game ? game->get_entityDefinitions() : nullptr;
    return defs ? defs->get(entry.asString()) : Value();
}

// Edits the array in place before the first spawn, so the definition cursor indexes only entries
// that resolved. Null entries go too, and without `game` so does every name.
void SpawnerSystem::dropUnknownDefinitions(SpawnerComponent& s) {
    auto* list = s.entityDefinitions.as<runtime::Array>();
    if (!list) return;
    std::erase_if(list->items, [&](const Value& entry) {
        if (!definitionOf(entry).isNull()) return false;
        const std::string name = entry.isString() ? "\"" + entry.asString() + "\"" : runtime::toString(entry);
        runtime::trace::write("WARNING: SpawnerSystem: the spawner's definition " + name +
                              " names no entity definition and is skipped");
        return true;
    });
}

void SpawnerSystem::nodeAdded(SpawnerNode* node) {
    SpawnerComponent& s = *node->spawner;
    dropUnknownDefinitions(s);
    // A timeLeft set in the data is kept as the first wait. Left at 0 with spawnOnFirstFrame, it
    // makes the first counted update spawn.
    if (s.timeLeft == 0 && !s.spawnOnFirstFrame) s.timeLeft = getNextInterval(s);
    if (s.maxInWorld >= 1 && engine) engine->entityRemoved.add<&SpawnerComponent::entityRemoved>(&s);
}

void SpawnerSystem::nodeRemoved(SpawnerNode* node) {
    // Repeats the test of nodeAdded, so maxInWorld must not cross 1 while the node is in the
    // system, or adding and removing the listener no longer pair up.
    if (node->spawner->maxInWorld >= 1 && engine)
        engine->entityRemoved.remove<&SpawnerComponent::entityRemoved>(node->spawner);
}

void SpawnerSystem::updateNode(SpawnerNode* node, double dt) {
    SpawnerComponent& s = *node->spawner;
    if (!s.enabled()) return;
    // Returns before the countdown, so the timer stands still while the cap is reached. A round
    // that starts below the cap runs in full: with a cap of 3, 2 alive and 2 per round, 4 end up
    // alive.
    if (s.maxInWorld > 0 && static_cast<int>(s.spawnedByThis.size()) >= s.maxInWorld) return;
    s.timeLeft -= dt;
    if (s.timeLeft > 0) return;
    // Adding instead of assigning keeps the overshoot: 0.1 left, a dt of 0.25 and an interval of 1
    // give -0.15, then 0.85.
    s.timeLeft += getNextInterval(s);
    const int count = s.spawnsPerRound;
    for (int i = 0; i < count; ++i) {
        // Tested before each spawn, so the last round may be cut short: a total of 5 at 2 per
        // round ends with a round of 1.
        if (s.total > 0 && s.totalSpawned >= s.total) return;
        if (runtime::content::length(s.entityDefinitions) == 0) return;
        spawnOne(*node, node->entity);
    }
}

void SpawnerSystem::spawnOne(SpawnerNode& node, Entity* spawner) {
    SpawnerComponent& s = *node.spawner;
    TransformComponent& from = *node.transform;
    const Ref<Entity> spawned = Entity::create(definitionOf(runtime::content::at(s.entityDefinitions, s.currEntityDefinition)));
    auto* t = spawned->get<TransformComponent>();
    // A definition without a transform gets a copy of the spawner's, so the placement below has
    // one to work on.
    if (!t) {
        Ref<TransformComponent> copy = from.clone();
        spawned->add(copy);
        t = copy.get();
    }
    // The spawner's pose is set first, because the turn and the offset below are added to the
    // local values that result from it.
    t->set_rotation(from.get_rotation());
    t->set_position(from.get_position());
    const double degrees = s.spawnDirections.empty() ? 0 : s.spawnDirections[static_cast<std::size_t>(s.currSpawnDirection)];
    t->set_localRotation(t->get_localRotation() + degrees * std::numbers::pi / 180);
    const geom::Vec2 offset = s.spawnVectors.empty() ? geom::Vec2() : s.spawnVectors[static_cast<std::size_t>(s.currSpawnPoint)];
    const geom::Vec2 at = t->get_localPosition();
    t->localPositionFromValues(at.x + offset.x, at.y + offset.y);
    // Comes after the placement, so whatever reacts to the new entity finds it in its final pose.
    engine->addEntity(spawned.get());
    if (s.maxInWorld > 0) s.spawnedByThis.push_back(spawned);
    // The sound plays from the spawner's audio component, not from the new entity's.
    if (!s.playOnSpawn.empty())
        if (auto* audio = spawner->get<audio::AudioSourceComponent>()) audio->play(s.playOnSpawn);
    auto* body = spawned->get<physics::RigidBodyComponent>();
    if ((s.initialImpulse != 0 || s.constantForce != 0) && body && body->hasBody()) {
        body->applyImpulseForward(s.initialImpulse);
        body->setConstantForceForward(s.constantForce);
    }
    // Cursors move after use, so the first spawn takes the elements they start on. Lists of one
    // are skipped, as advance needs at least two.
    if (runtime::content::length(s.entityDefinitions) > 1) selectNextEntity(s);
    if (s.spawnVectors.size() > 1) selectNextSpawnPoint(s);
    if (s.spawnDirections.size() > 1) selectNextSpawnDirection(s);
    ++s.totalSpawned;
}

}  // namespace tarnwick::engine::game
