/*
 * Turns a character's steering state into footstep sounds and a movement animation request. Each
 * update first asks whether an enabled behaviour is walking the character; if not, the footstep
 * timer is cleared and nothing else happens. Otherwise the steering mode's name serves as both
 * clip name and animation name. The timer lives in the steering component, so this system keeps no
 * state of its own between frames.
 */
#include "heist/game/CharacterMovementAnimationSystem.h"

#include <cmath>

#include "engine/spriter/AnimationPriorityComponent.h"
#include "engine/steering/ArriveBehavior.h"
#include "engine/steering/PathFollowingBehavior.h"
#include "engine/steering/SeekBehavior.h"
#include "engine/steering/WanderBehavior.h"
#include "heist/control/DirectInputBehavior.h"
#include "heist/game/Package.h"

namespace vesker::game {

using ecs::core::Entity;
namespace steering = tarnwick::engine::steering;

QUENDREL_DEFINE_NODE(CharacterMovementAnimationNode, spriter, audio, steering)

QUENDREL_DEFINE_CLASS(CharacterMovementAnimationSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<CharacterMovementAnimationSystem>& b) {
                          // Calls by name walk the node list to find the entity's node; an entity
                          // without one is ignored. A time that is not a number counts as 0 and
                          // adds nothing to the timer.
                          b.methodRaw("playFootstep", [](CharacterMovementAnimationSystem& s, runtime::Args a) {
                              Entity* e = runtime::argAt(a, 0).as<Entity>();
                              for (CharacterMovementAnimationNode* node : s.nodes())
                                  if (node->entity == e)
                                      s.playFootstep(node, runtime::toString(runtime::argAt(a, 1)),
                                                     runtime::argAt(a, 2).isNumber() ? runtime::argAt(a, 2).asNumber() : 0);
                              return runtime::Value();
                          });
                          b.constructor([](runtime::Args) { return runtime::make<CharacterMovementAnimationSystem>(); });
                      })

bool CharacterMovementAnimationSystem::isCharacterWalking(CharacterMovementAnimationNode* node) {
    for (const auto& behavior : node->steering->behaviors) {
        if (!behavior->enabled) continue;
        const runtime::Class* cls = behavior->getClass();
        if (cls == &steering::PathFollowingBehavior::staticClass() || cls == &steering::SeekBehavior::staticClass() ||
            cls == &steering::ArriveBehavior::staticClass() || cls == &steering::WanderBehavior::staticClass())
            return true;
        // The exact class test is what makes the static_cast valid. A direct input with neither
        // flag set does not end the search, since a later behaviour may still be walking the
        // character.
        if (cls == &control::DirectInputBehavior::staticClass()) {
            const auto& direct = static_cast<const control::DirectInputBehavior&>(*behavior);
            if (direct.moveForward || direct.moveBackward) return true;
        }
    }
    return false;
}

void CharacterMovementAnimationSystem::updateNode(CharacterMovementAnimationNode* node, double time) {
    steering::SteeringComponent& s = *node->steering;
    if (!isCharacterWalking(node)) {
        s.timeSinceFootstep = 0;  // the next walk's first footstep sounds at once
        return;
    }
    const std::string mode = s.get_currentMode();
    playFootstep(node, mode, time);
    // Looked up on the entity because the node does not hold it; a character without it still gets
    // footsteps.
    if (auto* anim = node->entity->get<tarnwick::engine::rendering::AnimationPriorityComponent>())
        anim->setMovement(mode);
}

void CharacterMovementAnimationSystem::playFootstep(CharacterMovementAnimationNode* node, const std::string& clip,
                                                    double time) {
    if (!node->audio) return;
    steering::SteeringComponent& s = *node->steering;
    const double interval = s.currentModeDef ? s.currentModeDef->stepInterval : NAN;
    // Must come before the zero test, so that an elapsed interval sounds in this same call. With
    // an interval of 0.5 and frames of 0.2, the timer reads 0.2, 0.4, 0.6 after three calls; the
    // fourth resets it and plays. The excess 0.1 is dropped, not carried over.
    if (!std::isnan(interval) && s.timeSinceFootstep > interval) s.timeSinceFootstep = 0;
    if (s.timeSinceFootstep == 0) node->audio->play(clip);
    s.timeSinceFootstep += time;
}

}  // namespace vesker::game
