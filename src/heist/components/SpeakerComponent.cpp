/*
 * Binds a speaker and its on-screen texts to reflection, and takes in new text through a single
 * waiting slot.
 */
#include "heist/components/SpeakerComponent.h"

#include "heist/components/Conversions.h"
#include "heist/components/Package.h"

namespace vesker::components {

QUENDREL_DEFINE_CLASS(SpokenText, nullptr, [](runtime::ClassBuilder<SpokenText>& b) {
    QUENDREL_FIELDS(b, timeAlive);
    VESKER_FIELDS_AS(b, EntityOrNull, ent);
    QUENDREL_FIELDS(b, timeUntilFade);
    b.constructor([](runtime::Args) { return runtime::make<SpokenText>(); });
})

QUENDREL_DEFINE_CLASS(SpeakerComponent, &Component::staticClass(), [](runtime::ClassBuilder<SpeakerComponent>& b) {
    QUENDREL_FIELDS(b, texts, newText);
    VESKER_FIELDS_AS(b, Truth, allowSpamming);
    QUENDREL_FIELDS(b, speakDelay);
    VESKER_FIELDS_AS(b, EntityOrNull, speechbubbleArrow);
    b.method("addNewText", &SpeakerComponent::addNewText);
    b.constructor(tarnwick::engine::componentConstructor<SpeakerComponent>());
})

void SpeakerComponent::addNewText(const runtime::Value& text, bool spamming) {
    // There is no queue. With A waiting, a call with B leaves only B; a call with null and
    // `spamming` true leaves A waiting, now with the flag set.
    if (!text.isNull()) newText = text;
    allowSpamming = spamming;
}

}  // namespace vesker::components
