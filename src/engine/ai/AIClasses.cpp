/*
 * Makes the planner's classes known to the runtime by asking each one for its static class, after
 * the audio classes have been registered.
 */
#include "engine/ai/AIClasses.h"

#include "engine/ai/AISystem.h"
#include "engine/ai/AudioAISystem.h"
#include "engine/ai/CoreSteps.h"
#include "engine/audio/AudioSystem.h"

namespace tarnwick::engine::ai {

void registerAIClasses() {
    // Covers the audio classes too, so a caller needs no separate call for them.
    audio::registerAudioClasses();
    (void)AINode::staticClass();
    (void)Plan::staticClass();
    (void)CheckStateAINode::staticClass();
    (void)MaybeContinueAINode::staticClass();
    (void)ModifyComponentAINode::staticClass();
    (void)ClearSavedPlanAINode::staticClass();
    (void)TraceAINode::staticClass();
    (void)SetTargetAINode::staticClass();
    (void)RemoveChildEntitiesByTagAINode::staticClass();
    (void)RemoveEntityAINode::staticClass();
    (void)SpawnSpeakAINode::staticClass();
    (void)SpawnEntityDefinitionAINode::staticClass();
    (void)AttachEntityAINode::staticClass();
    (void)AttachEntityDefinitionAINode::staticClass();
    (void)SetFlagAINode::staticClass();
    (void)UnsetFlagAINode::staticClass();
    (void)AIComponent::staticClass();
    (void)AIWaypointComponent::staticClass();
    (void)AudioAIListenerComponent::staticClass();
    (void)AISystem::staticClass();
    (void)AudioAISystem::staticClass();
}

}  // namespace tarnwick::engine::ai
