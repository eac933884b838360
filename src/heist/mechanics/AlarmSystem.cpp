/*
 * Runs the police response as one countdown that is reused for each stage. update waits for the
 * planner's flag, then lets timeRemaining fall through the siren, the first wave and the later
 * replacements. Officers leaving the cops list raise copsWaitingToBeSpawned through a listener,
 * and update pays that debt one officer at a time. Both kinds of spawn take their place and
 * definition from arrival hotspots.
 */
#include "heist/mechanics/AlarmSystem.h"

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/navigation/HotspotSystem.h"
#include "engine/services/GameServices.h"
#include "heist/mechanics/Package.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"
#include "util/ArrayUtils.h"

namespace vesker::systems {

namespace nav = tarnwick::engine::navigation;
using ecs::core::Entity;
using runtime::Value;
using tarnwick::engine::core::TransformComponent;

QUENDREL_DEFINE_NODE(CopNode, ai, team)
QUENDREL_DEFINE_CLASS(AlarmSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<AlarmSystem>& b) {
    QUENDREL_FIELDS(b, policeCalled, policeSpawned, sirenLength, sirenEntity, copArrivalTime, moreCopsTime,
                    copsWaitingToBeSpawned, timeRemaining);
    b.constructor([](runtime::Args) { return runtime::make<AlarmSystem>(); });
})

namespace {
constexpr const char* kArrival = "policeArrival";
constexpr const char* kReplacement = "spawnWhenCopDies";

// {components: [audio "policeSiren" at volume 1, a transform, a 30 s timer destroyer]}.
Value sirenDefinition() {
    // Builds one component entry, with the class under "c" and its settings under "d"; a null
    // record leaves "d" out, as for the transform.
    auto entry = [](const runtime::Class& c, runtime::Ref<runtime::Record> d) {
        auto r = runtime::newRecord();
        r->set("c", Value(runtime::ClassValue::of(c)));
        if (d) r->set("d", Value(d));
        return Value(r);
    };
    auto audio = runtime::newRecord();
    audio->set("autoPlay", "policeSiren");
    audio->set("manualVolumeControl", 1.0);
    auto timer = runtime::newRecord();
    timer->set("lifetime", 30.0);
    auto definition = runtime::newRecord();
    definition->set("components",
                    Value(runtime::newArray({entry(tarnwick::engine::audio::AudioSourceComponent::staticClass(), audio),
                                             entry(TransformComponent::staticClass(), nullptr),
                                             entry(tarnwick::engine::game::TimerDestroyerComponent::staticClass(), timer)})));
    return Value(definition);
}
}  // namespace

void AlarmSystem::init() {
    System::init();
    aiSystem = &requireSystem<tarnwick::engine::ai::AISystem>();
    cops = engine->getNodeList(CopNode::nodeClass());
    cops->nodeRemoved.add<&AlarmSystem::copNodeRemoved>(this);
    runtime::Object* scene = game->get_currentSceneObject();
    // Five seconds is already below the default sirenLength of 27, so in such a scene the siren
    // starts on the first counting update.
    if (dynamic_cast<ShortPoliceCountdownScene*>(scene)) copArrivalTime = 5.0;
}

void AlarmSystem::removeFromEngine(ecs::core::Engine& e) {
    System::removeFromEngine(e);
    aiSystem = nullptr;
    // The listener is bound to this object, so it is disconnected before the list reference is
    // dropped.
    if (cops) cops->nodeRemoved.remove<&AlarmSystem::copNodeRemoved>(this);
    cops.reset();
    // The siren carries its own timer destroyer and may have left the engine already, hence the
    // alive test.
    if (sirenEntity && sirenEntity->alive) e.removeEntity(sirenEntity.get());
    sirenEntity = nullptr;
}

void AlarmSystem::update(double time) {
    if (!policeCalled) {
        // The flag is read only until policeCalled is set; clearing it afterwards does not stop
        // the countdown.
        if (!aiSystem->globalFlagSet(kPoliceCalledFlag)) return;
        policeCalled = true;
        timeRemaining = copArrivalTime;
    }
    timeRemaining -= time;
    // With the defaults of 30 and 27 the siren starts about 3 s after the call. sirenEntity stays
    // set after the sound has ended, which prevents a second siren.
    if (!sirenEntity && sirenLength >= timeRemaining) sirenEntity = createSiren();
    if (timeRemaining > 0) return;
    if (!policeSpawned) {
        policeSpawned = true;
        spawnInitialCops();
    } else if (copsWaitingToBeSpawned > 0) {
        // One officer is spawned per interval: if two are lost together once the timer has run
        // out, the replacements come after about 5 s and 10 s. The debt is reduced even when no
        // hotspot was found.
        spawnMoreCops();
        --copsWaitingToBeSpawned;
        timeRemaining = moreCopsTime;
    }
}

void AlarmSystem::copNodeRemoved(ecs::core::Node* node) {
    if (static_cast<CopNode*>(node)->team->name != "cops") return;
    ++copsWaitingToBeSpawned;
    // A countdown already running is left alone, so further losses neither delay the next
    // replacement nor shorten the first arrival.
    if (timeRemaining <= 0) timeRemaining = moreCopsTime;
}

void AlarmSystem::spawnAt(Entity* hotspot, const std::string& definition) {
    auto* t = hotspot->get<TransformComponent>();
    if (!t) return;
    const geom::Vec2 at = t->get_position();
    game->spawn(definition, at.x, at.y, t->get_rotation());
}

void AlarmSystem::spawnInitialCops() {
    auto& hotspots = requireSystem<nav::HotspotSystem>();
    nav::HotspotQuery query;
    query.category = kArrival;
    const auto found = hotspots.getMatchingHotspots(query, true);
    if (found.empty()) {
        runtime::trace::write("WARNING: Cops should arrive now, but didn't find any 'policeArrival' hotspots");
        return;
    }
    // The group holds the definition to spawn, so a hotspot without one is passed over;
    // replacement points are kept for spawnMoreCops.
    for (nav::HotspotNode* h : found)
        if (!h->waypoint->group.empty() && h->waypoint->name != kReplacement) spawnAt(h->entity, h->waypoint->group);
}

void AlarmSystem::spawnMoreCops() {
    auto& hotspots = requireSystem<nav::HotspotSystem>();
    nav::HotspotQuery query;
    query.category = kArrival;
    query.name = kReplacement;
    const auto found = hotspots.getMatchingHotspots(query, true);
    if (found.empty()) {
        runtime::trace::write(
            "WARNING: Should spawn more cops now, but didn't find any 'policeArrival' 'spawnWhenCopDies' hotspots");
        return;
    }
    nav::HotspotNode* h = tarnwick::util::ArrayUtils::pickAtRandom(found);
    if (h) spawnAt(h->entity, h->waypoint->group);
}

runtime::Ref<Entity> AlarmSystem::createSiren() {
    runtime::Ref<Entity> siren = Entity::create(sirenDefinition());
    engine->addEntity(siren.get());
    return siren;
}

}  // namespace vesker::systems
