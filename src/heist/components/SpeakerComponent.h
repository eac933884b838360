// Speech bubbles: the text waiting to be said (the entity definition of the text), the
// bubbles on screen (one SpokenText each, oldest first), the pause before the next text and
// the bubble's arrow. The AI's speak step hands texts over through ai::Speaker; the speaking
// system does the rest.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"
#include "engine/ai/Speaker.h"

namespace vesker::components {

// One bubble on screen, filled by the speaking system.
class SpokenText : public runtime::Object {
    QUENDREL_CLASS(SpokenText)
public:
    SpokenText() = default;
    double timeAlive = 0;  // seconds shown
    runtime::Ref<ecs::core::Entity> ent;
    double timeUntilFade = 0;  // seconds
};

class SpeakerComponent : public tarnwick::engine::Component, public tarnwick::engine::ai::Speaker {
    QUENDREL_CLASS(SpeakerComponent)
public:
    SpeakerComponent() = default;
    std::string toString() const override { return "Speaker"; }
    // A non-null text replaces the one waiting; the flag is stored in any case.
    void addNewText(const runtime::Value& text, bool allowSpamming) override;

    runtime::Ref<runtime::Array> texts;  // of SpokenText; the speaking system gives a new list
    runtime::Value newText;              // null when none waits
    bool allowSpamming = false;
    double speakDelay = 0;  // seconds
    runtime::Ref<ecs::core::Entity> speechbubbleArrow;
};

}  // namespace vesker::components
