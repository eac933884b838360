// The walk animation: which steering walks a character (by exact class), the footsteps at the
// mode's step interval and the movement animation requests.
#include "ReactionsFixture.h"
#include "engine/spriter/AnimationPriorityComponent.h"
#include "engine/steering/SeekBehavior.h"
#include "heist/control/DirectInputBehavior.h"
#include "heist/game/CharacterMovementAnimationSystem.h"

namespace reactions_test {

// A seek behaviour of its own class: not a walk.
class SneakBehavior : public tarnwick::engine::steering::SeekBehavior {
    QUENDREL_CLASS(SneakBehavior)
};

namespace {

using tarnwick::engine::audio::AudioSourceComponent;
using tarnwick::engine::steering::SteeringComponent;
using vesker::game::CharacterMovementAnimationSystem;

class MovementAnimation : public ReactionsFixture {
protected:
    void SetUp() override {
        ReactionsFixture::SetUp();
        add(system);
        walker = placed({0, 0});
        with<tarnwick::engine::spriter::SpriterComponent>(walker);
        with<AudioSourceComponent>(walker);
        walker->add(SteeringComponent::create());
        engine->addEntity(walker.get());
    }
    SteeringComponent& steering() { return *walker->get<SteeringComponent>(); }
    // Frames of `dt`: the frame numbers (from 0) in which a footstep was asked for, with its clip.
    std::vector<std::string> footsteps(int frames, double dt = 0.1) {
        std::vector<std::string> out;
        auto& audio = *walker->get<AudioSourceComponent>();
        for (int i = 0; i < frames; ++i) {
            system->update(dt);
            if (audio.playMe) out.push_back(std::to_string(i) + " " + runtime::toString(audio.clip));
            audio.playMe = false;
        }
        return out;
    }

    Ref<CharacterMovementAnimationSystem> system = runtime::make<CharacterMovementAnimationSystem>();
    Ref<Entity> walker;
};

TEST_F(MovementAnimation, FootstepsAtTheStepInterval) {
    steering().seek({5, 0});
    // 0.45 s in frames of 0.1 s: the first frame, then each fifth (0.5 s apart), not at 0.4.
    EXPECT_EQ(footsteps(11), (std::vector<std::string>{"0 walk", "5 walk", "10 walk"}));
    // One frame standing still restarts them at once.
    steering().stop();
    EXPECT_TRUE(footsteps(1).empty());
    steering().seek({5, 0});
    EXPECT_EQ(footsteps(1), std::vector<std::string>{"0 walk"});
    // Running: the clip and the interval of "run" (0.375) from the next step on.
    steering().set_currentMode("run");
    EXPECT_EQ(footsteps(5), (std::vector<std::string>{"3 run"}));  // 0.4 s since the last one
    // No numeric interval: one footstep per walk.
    steering().currentModeDef = nullptr;
    EXPECT_EQ(footsteps(2), std::vector<std::string>{});
    steering().stop();
    footsteps(1);
    steering().seek({5, 0});
    EXPECT_EQ(footsteps(20), std::vector<std::string>{"0 run"});
}

TEST_F(MovementAnimation, WhatCountsAsWalking) {
    CharacterMovementAnimationSystem& s = *system;
    auto* node = *s.nodes().begin();
    steering().face({5, 5});  // turning in place
    EXPECT_FALSE(s.isCharacterWalking(node));
    steering().stop();
    auto sneak = runtime::make<SneakBehavior>();
    steering().add(sneak.get());
    EXPECT_FALSE(s.isCharacterWalking(node));  // a subclass of seek is not a walk
    auto direct = runtime::make<vesker::control::DirectInputBehavior>();
    steering().add(direct.get());
    EXPECT_FALSE(s.isCharacterWalking(node));  // only turning
    direct->moveBackward = true;
    EXPECT_TRUE(s.isCharacterWalking(node));
    direct->enabled = false;
    EXPECT_FALSE(s.isCharacterWalking(node));
}

TEST_F(MovementAnimation, TheWalkRequestsTheMovementAnimationOfTheMode) {
    auto& anim = with<tarnwick::engine::rendering::AnimationPriorityComponent>(walker);
    steering().seek({5, 0});
    steering().set_currentMode("run");
    system->update(0.1);
    EXPECT_EQ(anim.movement, "run");
    // By name, the footstep takes the entity.
    auto& audio = *walker->get<AudioSourceComponent>();
    audio.playMe = false;
    steering().timeSinceFootstep = 0;
    const Value args[] = {Value(walker), Value("walk"), Value(0.1)};
    runtime::callFunction(Value(system), runtime::getField(Value(system), "playFootstep"), args);
    EXPECT_TRUE(audio.playMe);
    EXPECT_EQ(runtime::toString(audio.clip), "walk");
}

}  // namespace
}  // namespace reactions_test

QUENDREL_DEFINE_CLASS(reactions_test::SneakBehavior, "reactions_test.SneakBehavior",
                      &tarnwick::engine::steering::SeekBehavior::staticClass(), [](auto&) {})
