// Speech bubbles (default priority 6, after the planner, so a line the planner queues is said
// in the same frame). A speaker's waiting line (`SpeakerComponent.newText`, an entity
// definition with a text) becomes a text entity inside a bubble of one middle piece per byte
// of the localised text, hung on the speaker above its earlier lines. A speaker says its next
// line only after n x `oneCharDelay` seconds; a line starts shrinking after 0.8 of that and is
// destroyed when the shrink is over. The same reaction (a text without its last character) is
// not said again by anybody within `reactionCDMax` seconds, and each suppressed repetition
// brings its release a third of that nearer.
//
// Delays, reading time, cool-downs and the shrink run on the unscaled frame time, so speech
// keeps its pace under the tactical pause; the timer that destroys a shrunk line counts game
// time.
#pragma once

#include <string>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/fwd.h"
#include "engine/rendering/text/fwd.h"
#include "heist/components/fwd.h"

namespace vesker::systems {

struct SpeakingNode : ecs::core::Node {
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    components::SpeakerComponent* speaker = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class SpeakingSystem final : public ecs::tools::ListIteratingSystemOf<SpeakingNode, SpeakingSystem> {
    QUENDREL_CLASS(SpeakingSystem)
public:
    bool needsGame() const override { return true; }
    // The bubble pieces' entity definitions.
    static constexpr const char* kLeftEnd = "speechBubbleLeftEnd";
    static constexpr const char* kRightEnd = "speechBubbleRightEnd";
    static constexpr const char* kMid = "speechBubbleMid";
    static constexpr const char* kArrow = "speechBubbleArrow";

    void addToEngine(ecs::core::Engine& engine, tarnwick::engine::GameServices* game,
                     platform::DisplayObjectContainer* container) override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void nodeAdded(SpeakingNode* node) override;
    // Lines still shown shrink away where they stand, on game time; shrinking ones stay.
    void nodeRemoved(SpeakingNode* node) override;
    void update(double time) override;
    void updateNode(SpeakingNode* node, double time) override;
    // Says the line now (a recent reaction is dropped unless allowSpam).
    void spawnNewText(SpeakingNode* node, const runtime::Value& definition, bool allowSpam = false);
    // True while the key cools down, which brings its release a third of the cool-down nearer.
    bool recentReaction(const std::string& key);

    tarnwick::engine::rendering::PixelTextSystem* textSystem = nullptr;
    double oneCharDelay = 0.12;
    double initialYOffset = 0.58;
    double textOffset = 0.19;
    std::vector<std::string> previousReaction;
    std::vector<double> previousReactionCD;
    double reactionCDMax = 2.0;
    double scaleFadeDuration = 0.75;

private:
    double unadjustedFrameTime() const;
    runtime::Value pieceDefinition(const char* name) const;
    // The byte length of the line's localised text.
    std::size_t localisedLength(ecs::core::Entity& text);
    void shrink(ecs::core::Entity& text, bool unadjusted);
    void restack(const components::SpeakerComponent& speaker);

    bool tracedNoTextSystem_ = false;
};

}  // namespace vesker::systems
