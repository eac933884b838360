/*
 * Carries a started sound from the audio system to the planner. The audio system's signal calls
 * soundPlayed, which runs canHear on each listener node, dispatches heardSomething for those that
 * pass and then triggers one planner event for them together. The planner link holds
 * soundTriggerHandler, which judges a reaction by distance and category. init makes both
 * connections and removeFromEngine undoes them; without an AISystem, sounds are ignored and
 * heardSomething stays silent too.
 */
#include "engine/ai/AudioAISystem.h"

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/Package.h"
#include "engine/ai/PlannerKit.h"
#include "engine/audio/AudioSystem.h"
#include "runtime/Content.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::ai {

using audio::AudioSourceComponent;
using ecs::core::Entity;
using runtime::Value;
namespace v = runtime::content;

// Shared by all instances and writable through reflection. Only soundTriggerHandler reads it, so a
// closer sound still reaches heardSomething.
double AudioAISystem::minDistance = 0.3;

QUENDREL_DEFINE_CLASS(AudioAIListenerComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<AudioAIListenerComponent>& b) {
                          QUENDREL_FIELD(b, threshold);
                          b.constructor(componentConstructor<AudioAIListenerComponent>());
                      })

std::string AudioAIListenerComponent::toString() const {
    return "Audio AI listener (t: " + runtime::numberToString(threshold) + ")";
}

QUENDREL_DEFINE_NODE(AudioAIListenerNode, transform, aiListener)

QUENDREL_DEFINE_CLASS(AudioAISystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<AudioAISystem>& b) {
                          b.staticField("minDistance", [] { return Value(AudioAISystem::minDistance); },
                                        [](const Value& x) { AudioAISystem::minDistance = runtime::toNumber(x); });
                          b.constructor([](runtime::Args) { return runtime::make<AudioAISystem>(); });
                      })

AudioAISystem::AudioAISystem()
    : heardSomething(std::make_unique<ecs::signals::Signal<Entity*, Entity*>>()) {
    nodeUpdateFunction = {};  // nothing to do per frame
}

// removeFromEngine has unsubscribed (or the audio system, leaving first, dropped its signal).
AudioAISystem::~AudioAISystem() = default;

void AudioAISystem::init() {
    ListIteratingSystemOf::init();
    if (auto* audio = engine->getSystem<audio::AudioSystem>(); audio && audio->soundPlayed)
        audio->soundPlayed->add<&AudioAISystem::soundPlayed>(this);
    aiSystem = engine->getSystem<AISystem>();
    if (aiSystem) planner.bind(*aiSystem, *this).trigger(events::kSound, &AudioAISystem::soundTriggerHandler);
}

void AudioAISystem::removeFromEngine(ecs::core::Engine& e) {
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
    aiSystem = nullptr;
    // Only the constructor makes this signal, so it stays null from here on; soundPlayed tests for
    // that before dispatching.
    if (heardSomething) {
        heardSomething->removeAll();
        heardSomething.reset();
    }
    if (auto* audio = e.getSystem<audio::AudioSystem>(); audio && audio->soundPlayed)
        audio->soundPlayed->remove<&AudioAISystem::soundPlayed>(this);
}

void AudioAISystem::soundPlayed(Entity* entity, AudioSourceComponent* source) {
    if (!aiSystem || !source) return;
    if (!source->shouldTriggerAIEvent) return;
    // Cleared before the hearing tests, so a request is used up even when nobody hears it, and a
    // second call for the same request does nothing.
    source->shouldTriggerAIEvent = false;
    hearers_.clear();
    for (AudioAIListenerNode* node : nodes()) {
        if (!canHear(*node, entity, source)) continue;
        hearers_.emplace_back(node->entity);
        if (heardSomething) heardSomething->dispatch(node->entity, entity);
    }
    if (!hearers_.empty()) aiSystem->trigger(events::kSound, EntityRefs(hearers_.begin(), hearers_.end()), entity);
    // Drops the entity references once the event is sent, so the member doesn't hold them until
    // the next sound.
    hearers_.clear();
}

bool AudioAISystem::canHear(AudioAIListenerNode& node, Entity* entity, AudioSourceComponent* source) {
    if (!entity || entity == node.entity) return false;
    if (!source || source->clip.isNull()) return false;
    const Value& definition = source->clipDefinition;
    if (definition.isNull()) return false;
    auto* t = entity->get<core::TransformComponent>();
    if (!t) return false;
    const double d = geom::Vec2::distance(node.transform->get_position(), t->get_position());
    const Value maxDistance = v::get(definition, "maxDistance");
    // A sound exactly at maxDistance is still in range. Without a numeric maxDistance the range
    // has no limit.
    if (maxDistance.isNumber() && d > maxDistance.asNumber()) return false;
    if (node.aiListener->threshold <= 0) return true;
    // Loudness falls linearly from 1 at the source to 0 at maxDistance: with maxDistance 10 and d
    // 4 it is 0.6, which a threshold of 0.5 hears and 0.7 does not. Without a numeric maxDistance
    // the divisor is 0, so any d above 0 gives minus infinity and a positive threshold hears
    // nothing.
    const double loudness = 1 - d / (maxDistance.isNumber() ? maxDistance.asNumber() : 0.0);
    // Negated rather than written as loudness >= threshold, so that the NaN from 0 / 0 (d and
    // divisor both 0) counts as heard.
    return !(node.aiListener->threshold > loudness);
}

bool AudioAISystem::soundTriggerHandler(const Value& params, Entity* entity, Entity* triggering, const Value&) {
    AudioSourceComponent* source = triggering ? triggering->get<AudioSourceComponent>() : nullptr;
    if (!source) return false;
    auto* a = entity ? entity->get<core::TransformComponent>() : nullptr;
    auto* b = triggering->get<core::TransformComponent>();
    // The test is skipped when either entity lacks a transform, and a distance equal to
    // minDistance passes.
    if (a && b && geom::Vec2::distance(a->get_position(), b->get_position()) < minDistance) return false;
    runtime::Array* wanted = v::array(v::get(params, "category"));
    // Null params, no category or an empty list accept any sound, even one without a category of
    // its own.
    if (params.isNull() || !v::has(params, "category") || (wanted && wanted->length() == 0)) return true;
    const Value& definition = source->clipDefinition;
    const Value category = v::get(definition, "category");
    if (definition.isNull() || category.isNull() || (category.isString() && category.asString().empty()))
        return false;
    // Reached when a category param is given but yields no array: it matches nothing.
    if (!wanted) return false;
    for (const Value& c : wanted->items)
        if (c == category) return true;
    return false;
}

}  // namespace tarnwick::engine::ai
