// Speech bubbles over frames of a hand-driven clock: the bubble built around a line, the
// stack of a speaker's lines, the reading time and shrink on real time under the pause, the
// destruction on game time, the shared reaction cool-down and a speaker leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PresentationFixture.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TweenerComponent.h"
#include "engine/core/TweenerSystem.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "heist/components/SpeakerComponent.h"
#include "heist/presentation/SpeakingSystem.h"
#include "runtime/Trace.h"

namespace presentation_test {
namespace {

using tarnwick::engine::core::TweenerComponent;
using tarnwick::engine::rendering::PixelTextComponent;
using vesker::components::SpeakerComponent;
using vesker::components::SpokenText;
using vesker::systems::SpeakingNode;
using vesker::systems::SpeakingSystem;

// Packs one component for a definition: the class under "c", its parameters under "d". With d left
// out the parameters stay null, as for a bare transform.
Value entry(const runtime::Class& c, Value d = {}) {
    return Value(record({{"c", Value(runtime::ClassValue::of(c))}, {"d", d}}));
}

// A definition of a line of the text.
Value line(const std::string& text) {
    return Value(record({{"components", Value(runtime::newArray(
                                            {entry(TransformComponent::staticClass()),
                                             entry(PixelTextComponent::staticClass(),
                                                   Value(record({{"text", Value(text)}})))}))}}));
}

class SpeakingTest : public PresentationFixture {
protected:
    // The bubble pieces are looked up by definition name, so all four need a definition before a
    // line is said. A bare transform is enough, since the tests measure position, scale and parent
    // and draw nothing.
    void SetUp() override {
        PresentationFixture::SetUp();
        tarnwick::engine::rendering::registerTextClasses();
        for (const char* piece : {SpeakingSystem::kLeftEnd, SpeakingSystem::kRightEnd, SpeakingSystem::kMid,
                                  SpeakingSystem::kArrow})
            game.definitions->set(piece, Value(record({{"components", Value(runtime::newArray(
                                                                          {entry(TransformComponent::staticClass())}))}})));
        // Tweener and timer destroyer carry out what the speaking system only starts: the shrink
        // and the later removal of a line.
        add(runtime::make<tarnwick::engine::core::TweenerSystem>());
        add(runtime::make<tarnwick::engine::game::TimerDestroyerSystem>());
        add(runtime::make<tarnwick::engine::core::GarbageCollectorSystem>());
    }
    // The text system lays lines out only with an atlas (the picture test): here it is added
    // where a line is localised without a frame.
    void start(bool withTexts = false) {
        if (withTexts) add(runtime::make<tarnwick::engine::rendering::PixelTextSystem>());
        add(speaking);
    }
    Ref<Entity> speaker(Vec2 at = {0, 0}) {
        auto e = placed(at);
        with<SpeakerComponent>(e);
        engine->addEntity(e.get());
        return e;
    }
    static SpeakerComponent& of(const Ref<Entity>& e) { return *e->get<SpeakerComponent>(); }
    // Oldest line first, newest last. The pointers don't own anything, so a test that looks at a
    // line after its destruction takes a Ref to it beforehand.
    static std::vector<Entity*> lines(const Ref<Entity>& e) {
        std::vector<Entity*> out;
        for (const Value& v : of(e).texts->items) out.push_back(v.as<SpokenText>()->ent.get());
        return out;
    }
    static Vec2 position(const Entity* e) { return e->get<TransformComponent>()->get_localPosition(); }
    static double scale(const Entity* e) { return e->get<TransformComponent>()->get_localScale().x; }
    // Finds a node only once start() has added the system and the speaker is in the engine;
    // otherwise the result is null, and say() passes it on unchecked.
    SpeakingNode* nodeOf(const Ref<Entity>& e) {
        for (SpeakingNode* n : speaking->nodes())
            if (n->entity == e.get()) return n;
        return nullptr;
    }
    // Spawns the line at once, past the speaker's queue and its speakDelay, so several lines can
    // be stacked without running a frame. addNewText is the queued way.
    void say(const Ref<Entity>& e, const std::string& text, bool allowSpam = false) {
        speaking->spawnNewText(nodeOf(e), line(text), allowSpam);
    }

    Ref<SpeakingSystem> speaking = runtime::make<SpeakingSystem>();
};

// Ten characters at 0.12 give a speakDelay of 1.2, and the line is shown for 0.8 of that, 0.96.
// The frame of length 0 says the line without using up any of either time.
TEST_F(SpeakingTest, ALineOfTenCharactersHangsInABubbleOfTenMiddlePieces) {
    start();
    auto guard = speaker();
    of(guard).addNewText(line("0123456789"), false);
    frame(0);
    ASSERT_EQ(lines(guard).size(), 1u) << "said in the frame it was queued";
    Entity* text = lines(guard)[0];
    EXPECT_EQ(text->parent(), guard.get());
    EXPECT_TRUE(text->alive);
    EXPECT_DOUBLE_EQ(position(text).y, 0.58);
    // The x is checked only as a half-open range, while the height of the first line is exact.
    EXPECT_GE(position(text).x, -0.3);
    EXPECT_LT(position(text).x, 0.1);
    EXPECT_DOUBLE_EQ(of(guard).speakDelay, 1.2);
    EXPECT_DOUBLE_EQ(of(guard).texts->items[0].as<SpokenText>()->timeUntilFade, 0.96);

    ASSERT_EQ(text->children().size(), 2u) << "the left end and the arrow";
    Entity* left = text->children()[0].get();
    // Centres the bubble: the right end stands at 1.1 inside a left end scaled by 1.8, so the
    // width is 1.98 and the left end starts at minus half of it.
    EXPECT_DOUBLE_EQ(position(left).x, -0.99);
    EXPECT_DOUBLE_EQ(scale(left), 1.8);
    // The right end comes first, then the ten middle pieces at steps of 0.1, which is why the loop
    // below starts at child 1.
    ASSERT_EQ(left->children().size(), 11u);
    EXPECT_DOUBLE_EQ(position(left->children()[0].get()).x, 1.1) << "the right end";
    for (int i = 1; i <= 10; ++i) EXPECT_DOUBLE_EQ(position(left->children()[i].get()).x, i / 10.0);
    Entity* arrow = of(guard).speechbubbleArrow.get();
    EXPECT_EQ(arrow->parent(), text);
    EXPECT_EQ(position(arrow), Vec2(-0.5, -0.35));
    EXPECT_TRUE(arrow->alive);
}

// With no characters both the delay and the reading time are 0, yet a frame of length 0 does not
// start the shrink; the first frame that takes time does. The width is 0.1 * 1.8, hence the left
// end at -0.09.
TEST_F(SpeakingTest, AnEmptyLineIsABubbleOfTwoEndsThatShrinksOnceTimePasses) {
    start();
    auto guard = speaker();
    of(guard).addNewText(line(""), false);
    frame(0);
    Entity* text = lines(guard).at(0);
    EXPECT_DOUBLE_EQ(of(guard).speakDelay, 0.0);
    Entity* left = text->children()[0].get();
    ASSERT_EQ(left->children().size(), 1u);
    EXPECT_DOUBLE_EQ(position(left->children()[0].get()).x, 0.1);
    EXPECT_DOUBLE_EQ(position(left).x, -0.09);
    EXPECT_FALSE(text->has<TweenerComponent>());
    frame(0.01);
    EXPECT_TRUE(text->has<TweenerComponent>());
}

// Said, read and shrunk on real time while the game runs at the pause's 0.02; destroyed on
// game time.
TEST_F(SpeakingTest, UnderThePauseALineKeepsItsPaceAndIsDestroyedOnGameTime) {
    start();
    game.timeAdjustment = 0.02;
    auto guard = speaker();
    of(guard).addNewText(line("0123456789"), false);
    frame(0.01);
    // Queued after the first line was said, so it has to wait out that line's speakDelay of 1.2.
    of(guard).addNewText(line("second line"), false);
    // Holds the entity past its removal, so that alive can still be read at the end.
    Ref<Entity> first(lines(guard).at(0));
    frames(94, 0.01);  // 0.95 s shown
    EXPECT_FALSE(first->has<TweenerComponent>());
    // Brings the shown time from 0.95 to 0.97, across the limit of 0.96.
    frames(2, 0.01);
    ASSERT_TRUE(first->has<TweenerComponent>()) << "shrinking after 0.96 s";
    EXPECT_TRUE(first->get<TweenerComponent>()->useUnadjustedFrameTime);
    EXPECT_EQ(lines(guard).size(), 1u);
    // 119 frames have now run, 1.19 s, just short of the 1.2 s wait; the two frames after these
    // reach 1.21.
    frames(22, 0.01);
    EXPECT_EQ(lines(guard).size(), 1u) << "the next line waits 1.2 s";
    frames(2, 0.01);
    EXPECT_EQ(lines(guard).size(), 2u);
    frames(60, 0.01);
    EXPECT_NEAR(scale(first.get()), 0.0, 0.01) << "shrunk in 0.75 s of real time";
    EXPECT_TRUE(first->alive) << "only 0.015 s of game time went by";
    game.timeAdjustment = 1.0;
    // The shrink has had about 0.017 s of game time under the pause. These 73 frames bring it to
    // about 0.747, still under 0.75, and the next two go past it.
    frames(73, 0.01);
    EXPECT_TRUE(first->alive);
    frames(2, 0.01);
    EXPECT_FALSE(first->alive);
    // The stack lets go of a destroyed line in a later frame, so one more is run before counting.
    frame(0.01);
    EXPECT_EQ(lines(guard).size(), 1u) << "the destroyed line left the stack";
}

// Each line stands 0.19 above the one before, starting at 0.58. After the second of four is
// removed, the lines above it come down a step and a new line takes the top place again.
TEST_F(SpeakingTest, LinesStackOldestLowestAndADestroyedLineLeavesItsPlace) {
    start();
    auto guard = speaker();
    for (const char* text : {"one", "two", "three", "four"}) say(guard, text, true);
    std::vector<double> ys;
    for (Entity* e : lines(guard)) ys.push_back(position(e).y);
    ASSERT_EQ(ys.size(), 4u);
    const std::vector<double> expected{0.58, 0.77, 0.96, 1.15};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(ys[i], expected[i], 1e-12);
    EXPECT_EQ(of(guard).speechbubbleArrow->parent(), lines(guard).back()) << "the arrow moves to the newest line";
    // The x of "three", which is at index 2 now and at index 1 once "two" is gone.
    const double x = position(lines(guard)[2]).x;

    engine->removeEntity(lines(guard)[1]);
    frame(0.01);
    say(guard, "five", true);
    ys.clear();
    for (Entity* e : lines(guard)) ys.push_back(position(e).y);
    ASSERT_EQ(ys.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(ys[i], expected[i], 1e-12);
    EXPECT_DOUBLE_EQ(position(lines(guard)[1]).x, x) << "a line keeps its x once placed";
}

// The same reaction (the text without its last character) from anybody within 2 s.
TEST_F(SpeakingTest, ARepeatedReactionIsDroppedAndBringsItsReleaseNearer) {
    start();
    auto a = speaker();
    auto b = speaker({2, 0});
    say(a, "Halt!");
    EXPECT_EQ(speaking->previousReaction, std::vector<std::string>{"Halt"});
    frame(0.5);
    EXPECT_DOUBLE_EQ(speaking->previousReactionCD[0], 1.5);
    say(b, "Halt?");
    EXPECT_TRUE(lines(b).empty()) << "dropped, nothing queued";
    EXPECT_NEAR(speaking->previousReactionCD[0], 1.5 - 2.0 / 3, 1e-12);
    say(b, "Halt?", true);
    EXPECT_EQ(lines(b).size(), 1u) << "a line allowed to repeat skips the list";
    EXPECT_EQ(speaking->previousReaction.size(), 1u);
    // Nine frames take 0.9 off the remaining 0.833, so the cool-down is already below zero here,
    // but the entry is still listed; it goes in the frame after that.
    frames(9, 0.1);
    EXPECT_EQ(speaking->previousReaction.size(), 1u);
    frame(0.1);
    EXPECT_TRUE(speaking->previousReaction.empty()) << "released once its cool-down ran out";
    say(b, "Halt!");
    // The earlier "Halt?" is still in the stack: it is shown for 0.48 s and then shrinks for 0.75
    // s, and only 1 s has passed.
    EXPECT_EQ(lines(b).size(), 2u);
}

// One line shrinking, one still shown: the shrinking one stays with its speaker, the other is
// left where it stands and shrinks on game time.
TEST_F(SpeakingTest, ASpeakerLeavingLetsItsLinesShrinkWhereTheyStand) {
    start();
    auto guard = speaker();
    say(guard, "", true);
    // An empty line has no reading time, so this short frame is enough to start its shrink. The
    // second line is said afterwards and has not begun to shrink when the speaker leaves.
    frame(0.01);
    say(guard, "still shown", true);
    Ref<Entity> shrinking(lines(guard)[0]);
    Ref<Entity> shown(lines(guard)[1]);
    ASSERT_TRUE(shrinking->has<TweenerComponent>());
    SpeakerComponent& component = of(guard);
    // The returned Ref keeps the component alive, so the reference taken above can still be read
    // after the removal.
    const Ref<Component> removed = guard->remove<SpeakerComponent>();
    EXPECT_EQ(shrinking->parent(), guard.get());
    EXPECT_EQ(shown->parent(), nullptr);
    ASSERT_TRUE(shown->has<TweenerComponent>());
    EXPECT_FALSE(shown->get<TweenerComponent>()->useUnadjustedFrameTime);
    EXPECT_TRUE(component.texts == nullptr && component.newText.isNull());
}

TEST_F(SpeakingTest, ALineIsMeasuredLocalisedOrWithoutTheTextSystemUnlocalisedWithOneTrace) {
    game.localisedTexts = runtime::make<runtime::StringMap>();
    game.localisedTexts->map.set("greet", Value("Grüß dich"));
    start(true);
    auto guard = speaker();
    say(guard, "$greet");
    // "Grüß dich" has 9 characters but 11 bytes, as ü and ß take two each. The delay follows the
    // bytes, 1.32.
    EXPECT_NEAR(of(guard).speakDelay, 11 * 0.12, 1e-12) << "the UTF-8 byte count";
    engine->removeSystem(speaking.get());
    engine->removeEntity(guard.get());

    // A second engine without a PixelTextSystem but with the same game, so the translation exists
    // and still isn't used: the key "$greet" itself is measured, 6 * 0.12.
    auto alone = runtime::make<ecs::core::Engine>();
    auto quiet = runtime::make<SpeakingSystem>();
    alone->addSystem(quiet.get(), quiet->getSystemPriority(), &game);
    auto talker = placed({0, 0});
    with<SpeakerComponent>(talker);
    alone->addEntity(talker.get());
    runtime::trace::Capture trace;
    // Taken from the list's head because nodeOf() searches only the fixture's own speaking system.
    // Saying the line twice shows that the trace is written once and that the delay is set anew,
    // not added up.
    quiet->spawnNewText(static_cast<SpeakingNode*>(quiet->nodeList->head), line("$greet"), true);
    quiet->spawnNewText(static_cast<SpeakingNode*>(quiet->nodeList->head), line("$greet"), true);
    EXPECT_NEAR(talker->get<SpeakerComponent>()->speakDelay, 6 * 0.12, 1e-12);
    ASSERT_EQ(trace.lines().size(), 1u) << trace.text();
    EXPECT_NE(trace.lines()[0].message.find("no PixelTextSystem"), std::string::npos);
    alone->removeAllEntities();
    alone->removeAllSystems();
}

}  // namespace
}  // namespace presentation_test
