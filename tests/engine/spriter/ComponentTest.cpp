// The Spriter component: whole-millisecond time, the name forms, starting animations and
// their one-shot callbacks, character maps and variables, a component without a document,
// and the animation stacks.
#include "SpriterFixture.h"
#include "runtime/Trace.h"

namespace spriter_testing {
namespace {

// Every test starts with a fresh character of the entity "mover", whose animations cover the
// looping, one-shot, prefixed and suffixed cases.
class SpriterComponentTest : public SpriterTest {
protected:
    void SetUp() override {
        SpriterTest::SetUp();
        // m1 makes slot (0, 0) show what slot (0, 1) holds, and m2 makes slot (0, 1) show what
        // slot (0, 2) holds. They overlap on purpose, so the order in which they are applied can
        // be seen.
        std::string mover = "<character_map id=\"0\" name=\"m1\"><map folder=\"0\" file=\"0\" target_folder=\"0\" "
                            "target_file=\"1\"/></character_map>"
                            "<character_map id=\"1\" name=\"m2\"><map folder=\"0\" file=\"1\" target_folder=\"0\" "
                            "target_file=\"2\"/></character_map>"
                            "<var_defs><i type=\"int\" name=\"hits\" default=\"2\"/><i type=\"string\" name=\"mood\" "
                            "default=\"calm\"/></var_defs>";
        // These ten all last 1000 ms and loop; the ones added after them stop at their end.
        for (const char* name : {"idle", "walk", "run", "p_walk", "p_walk_s", "p_idle", "p_a", "p_b", "a", "b"})
            mover += oneImage(name, 1000);
        mover += oneImage("walk_in", 500, false) + oneImage("walk_loop", 800, false) + oneImage("short", 300, false, 3);
        // "other" shares no animation name with "mover", so a test can tell which entity a name
        // was found in.
        load("mover.scml", document({{"mover", mover}, {"other", oneImage("x", 300, false) + oneImage("y", 200, false)}}));
        hero = character("mover");
    }
    SpriterComponent& c() { return spriter(hero); }

    Ref<Entity> hero;
};

TEST_F(SpriterComponentTest, CountsWholeMillisecondsAndSavesTheRest) {
    struct Case {
        double speed;
        std::vector<double> frames;
        int time;
        double excess;
    };
    // A frame is scaled by the speed and rounded to the nearest millisecond. One that rounds to 0
    // is saved up instead: 0.4 + 0.4 = 0.8 plays nothing, a third 0.4 makes 1.2 and plays 1 ms,
    // and the 0.2 left over is dropped.
    const Case cases[] = {
        {1, {16.7}, 17, 0},
        {0.5, {16.7}, 8, 0},  // floor(8.35 + 0.5): the remainder is not carried
        {1, {0.4}, 0, 0.4},
        {1, {0.4, 0.4}, 0, 0.8},
        {1, {0.4, 0.4, 0.4}, 1, 0},  // 1.2 saved up: 1 ms
        {1, {0.4, 2.4}, 2, 0.4},      // a longer frame leaves the saved time alone
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&k - &cases[0]));
        // The cases share one component, so the forced start, the speed and the saved time put
        // each one back to a known state.
        c().playAnim("run", true);
        c().playbackSpeed = k.speed;
        c().excessFrameTime = 0;
        for (double ms : k.frames) c().advanceTime(ms);
        EXPECT_EQ(c().timeMS, k.time) << k.speed << " " << k.frames.size();
        EXPECT_NEAR(c().excessFrameTime, k.excess, 1e-12);
    }
    // Paused: the time stands, the pose is still drawn.
    c().paused = true;
    frame(0.1);
    // Still the 2 ms of the last case, although a frame of 100 ms has passed.
    EXPECT_EQ(c().timeMS, 2);
    EXPECT_EQ(shown(hero), std::vector<std::string>{"f0.png"});
    // Starting an animation also ends the pause.
    EXPECT_TRUE(c().playAnim("walk"));
    EXPECT_FALSE(c().paused);
}

TEST_F(SpriterComponentTest, PlaysAndNamesAnimationsWithPrefixAndSuffix) {
    struct Case {
        const char* prefix;
        const char* suffix;
        bool ignorePrefix;
        const char* plays;
        const char* current;
    };
    // Prefix, name and suffix are joined with underscores, and empty parts add none: "p", "walk"
    // and "s" give "p_walk_s". getCurrentAnimation() takes them off again, while the document
    // reports the full name.
    for (const Case& k : {Case{"p", "", false, "p_walk", "walk"}, Case{"p", "", true, "walk", "walk"},
                          Case{"p", "s", false, "p_walk_s", "walk"}, Case{"", "", false, "walk", "walk"}}) {
        SCOPED_TRACE(k.prefix);
        c().animationPrefix = k.prefix;
        c().animationSuffix = k.suffix;
        c().playAnim("idle", true, true);
        EXPECT_TRUE(c().playAnim("walk", false, k.ignorePrefix)) << k.plays;
        EXPECT_EQ(c().scml->currentAnimation(), k.plays);
        EXPECT_EQ(c().getCurrentAnimation(), k.current);
    }
    c().animationPrefix = "p";
    c().currentIgnorePrefix = false;
    // The length is in seconds, though the file and timeMS count milliseconds; an unknown name
    // gives 0.
    EXPECT_EQ(c().getAnimLength("walk"), 1.0);
    EXPECT_EQ(c().getAnimLength("nope"), 0);
}

TEST_F(SpriterComponentTest, StartsAnAnimationOnlyWhenItIsNewOrForced) {
    EXPECT_TRUE(c().playAnim("walk"));
    c().advanceTime(300);
    EXPECT_FALSE(c().playAnim("walk"));  // already playing: not restarted
    EXPECT_EQ(c().timeMS, 300);
    EXPECT_TRUE(c().playAnim("walk", true));
    EXPECT_EQ(c().timeMS, 0);
    c().advanceTime(200);
    EXPECT_FALSE(c().playAnim("sprint"));  // unknown: the old one goes on
    EXPECT_EQ(c().scml->currentAnimation(), "walk");
    EXPECT_EQ(c().timeMS, 200);
    // Without a name the current animation restarts even though nothing forces it, unlike naming
    // the one that is playing.
    EXPECT_TRUE(c().playAnim(std::nullopt));  // no name: the current one from 0
    EXPECT_EQ(c().timeMS, 0);
    EXPECT_EQ(c().scml->currentAnimation(), "walk");

    EXPECT_TRUE(c().playAnimFromEntity("other", "y"));
    EXPECT_EQ(c().scml->currentEntity(), "other");
    EXPECT_EQ(c().scml->currentAnimation(), "y");
    // The entity changes and the call succeeds even though "mover" has neither "nope" nor "y"; the
    // name "y" is simply kept.
    EXPECT_TRUE(c().playAnimFromEntity("mover", "nope"));  // keeps the current name
    EXPECT_EQ(c().scml->currentAnimation(), "y");
    // An unknown entity, by contrast, fails and leaves the current entity as it was.
    EXPECT_FALSE(c().playAnimFromEntity("nobody", "x"));
    EXPECT_EQ(c().scml->currentEntity(), "mover");
}

TEST_F(SpriterComponentTest, RunsAnEndCallbackOnceWithItsAnimation) {
    std::vector<std::string> heard;
    // Notes the names handed to the callback and the component's time at that moment, which shows
    // when it ran and for which animation.
    auto listen = [&heard](SpriterComponent& s, const std::string& entity, const std::string& animation) {
        heard.push_back(entity + "/" + animation + "@" + std::to_string(s.timeMS));
    };
    c().animationPrefix = "p";
    ASSERT_TRUE(c().playAnim("walk", false, false, listen));
    // 2500 ms wrap the 1000 ms animation twice, but the callback is removed after its first call.
    // It sees time 1000, not yet wrapped to 0.
    for (int i = 0; i < 25; ++i) frame(0.1);  // a looping animation: its first wrap only
    EXPECT_EQ(heard, std::vector<std::string>{"mover/p_walk@1000"});
    // Kept with removeCallback false: it also hears the next animation started without one.
    c().animationPrefix.clear();
    ASSERT_TRUE(c().playAnim("short", false, false, listen, false));
    // One frame past the 300 ms end: a stopped animation goes on counting and reports its end
    // again, hence the entry at 400.
    for (int i = 0; i < 4; ++i) frame(0.1);
    ASSERT_TRUE(c().playAnim("walk_in"));
    for (int i = 0; i < 5; ++i) frame(0.1);
    // The last entry is the end of walk_in at its 500 ms. The kept callback still passes the name
    // it was registered with, "short".
    EXPECT_EQ(heard, (std::vector<std::string>{"mover/p_walk@1000", "mover/short@300", "mover/short@400",
                                               "mover/short@500"}));
}

TEST_F(SpriterComponentTest, KeepsAddedCharacterMapsAndRebuildsThemOnRemoval) {
    // The file name a slot shows now, after the maps; f0, f1 and f2 are the names without any.
    auto file0 = [this] { return *c().scml->getFileName(0, 0); };
    auto file1 = [this] { return *c().scml->getFileName(0, 1); };
    EXPECT_FALSE(c().removeCharacterMap("m1"));  // nothing added yet
    runtime::trace::Capture trace;
    EXPECT_TRUE(c().applyCharacterMap("m2", false));
    EXPECT_TRUE(c().applyCharacterMap("m1", false, true));
    // The third argument puts m1 at the front of the list, although it was applied after m2. The
    // list order is thus not the order of the calls.
    EXPECT_EQ(c().addedCharMaps, (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(file0(), "f2.png");  // m1 after m2: (0, 0) shows what m2 put at (0, 1)
    EXPECT_TRUE(trace.contains("adding character map: m1"));
    EXPECT_TRUE(trace.contains("current addedmaps: [m1,m2]"));
    EXPECT_FALSE(c().applyCharacterMap("nope", false));
    EXPECT_EQ(c().addedCharMaps.size(), 3u);  // recorded all the same

    // Removal builds the table again from the file's folders (also without default maps).
    EXPECT_TRUE(c().removeCharacterMap("m2"));
    // The rebuild starts from f0, f1, f2 and applies only m1, so slot 0 shows f1; m2's earlier
    // change does not linger in it.
    EXPECT_EQ(file0(), "f1.png");
    EXPECT_EQ(file1(), "f1.png");
    EXPECT_TRUE(trace.contains("addedCharMaps.length: 2"));
    // With maps in the list, removing an unknown one succeeds and changes nothing; with an empty
    // list, as at the start of the test, removal returns false.
    EXPECT_TRUE(c().removeCharacterMap("never added"));
    EXPECT_EQ(c().addedCharMaps, (std::vector<std::string>{"m1", "nope"}));

    // Default maps come first whenever the maps are reset.
    c().defaultCharMaps = {"m2"};
    // The argument also clears the added maps: m1 is gone, so slot 0 is f0 again, while the
    // default m2 gives slot 1 f2.
    c().resetToDefaultCharMaps(true);
    EXPECT_TRUE(c().addedCharMaps.empty());
    EXPECT_EQ(file1(), "f2.png");
    EXPECT_EQ(file0(), "f0.png");
    // This reset takes the effect of the default maps away too, leaving the file's own table.
    c().resetCharacterMap();
    EXPECT_EQ(file1(), "f1.png");
}

TEST_F(SpriterComponentTest, ReadsTheFilesVariables) {
    ASSERT_TRUE(c().getVariable("mood"));
    EXPECT_EQ(c().getVariable("mood")->toString(), "[var mood : v:calm, d:calm]");
    // The id is the position in var_defs: "hits" is 0, "mood" is 1, and 2 is past the end and
    // gives null.
    EXPECT_EQ(c().getVariableFromId(0)->name, "hits");
    EXPECT_EQ(c().getVariableFromId(2), nullptr);
    EXPECT_EQ(c().getVariable("none"), nullptr);
    // Every character of the file reads the same variables.
    auto second = character("mover");
    // Compares the variables themselves, not their values: both characters get the same object, so
    // a change made through one is seen by the other.
    EXPECT_EQ(spriter(second).getVariable("hits"), c().getVariable("hits"));
}

TEST_F(SpriterComponentTest, AnswersWithoutADocumentAndChangesNothing) {
    // Must exist before the character is made, because the message is traced while it is being set
    // up.
    runtime::trace::Capture trace;
    auto lost = character("nobody");
    EXPECT_TRUE(trace.contains("No loaded SCML file has the entity \"nobody\"")) << trace.text();
    SpriterComponent& s = spriter(lost);
    EXPECT_FALSE(s.scml);
    EXPECT_FALSE(s.playAnim("walk"));
    EXPECT_FALSE(s.playAnim(std::nullopt));
    EXPECT_FALSE(s.playAnimFromEntity("mover"));
    EXPECT_FALSE(s.playAnimsStack({"walk"}));
    EXPECT_FALSE(s.playAnimsStackFromEntity("mover", {"walk"}));
    EXPECT_FALSE(s.playAnimsStackFromEntities({"mover"}, {"walk"}));
    // The calls without a result are here to show that they return normally when there is no
    // document.
    s.stackAnims({"walk"}, 0, {});
    s.stackAnimsWithEntitiesChange({"mover"}, {"walk"}, 0, {});
    EXPECT_FALSE(s.applyCharacterMap("m1", true));
    // With a document even an unknown map is recorded; without one nothing is.
    EXPECT_TRUE(s.addedCharMaps.empty());
    EXPECT_FALSE(s.removeCharacterMap("m1"));
    s.resetToDefaultCharMaps();
    s.resetCharacterMap();
    s.resetLoopCountInCurrentAnimation();
    s.advanceTime(500);
    EXPECT_EQ(s.timeMS, 0);
    EXPECT_EQ(s.getAnimLength("walk"), 0);
    EXPECT_EQ(s.getCurrentAnimation(), "");
    EXPECT_EQ(s.getVariable("hits"), nullptr);
    EXPECT_EQ(s.getVariableFromId(0), nullptr);
    for (int i = 0; i < 3; ++i) frame(0.1);  // skipped by the system
    EXPECT_TRUE(s.spriteMap.empty());
    EXPECT_TRUE(lost->children().empty());
}

// --- Stacks -------------------------------------------------------------------------------

class AnimationStackTest : public SpriterComponentTest {
protected:
    // The callback notes the frame count instead of the animation time, so the tests can tell in
    // which frame it ran.
    AnimationStackTest() {
        final = [this](SpriterComponent&, const std::string& entity, const std::string& animation) {
            heard.push_back(entity + "/" + animation + "@" + std::to_string(frames));
        };
    }
    // Frames of 0.1 s until `frames` reaches `count`, noting the animation each one starts with.
    void runTo(int count) {
        // Counts on from the present value, so a second run in the same test must first set frames
        // back to 0.
        while (frames < count) {
            frame(0.1);
            // Raised after the frame has run: a callback inside the 13th frame still sees 12.
            ++frames;
            // Entry i is the state after i + 1 frames, so playing[3] is at 400 ms.
            playing.push_back(c().scml->currentAnimation() + "@" + std::to_string(c().timeMS));
        }
    }

    // An ordinary member name here; "final" is special to C++ only in certain places of a
    // declaration.
    SpriterComponent::AnimationCallback final;
    std::vector<std::string> heard;
    std::vector<std::string> playing;
    int frames = 0;
};

TEST_F(AnimationStackTest, PlaysTheAnimationsInTurnThenTheCallbackOnce) {
    ASSERT_TRUE(c().playAnimsStack({"walk_in", "walk_loop"}, final));
    EXPECT_EQ(c().scml->currentAnimation(), "walk_in");
    runTo(15);
    // walk_in ends at 500 ms (frame 5), walk_loop then plays from 0 and ends at its 800 ms.
    EXPECT_EQ(playing[3], "walk_in@400");
    EXPECT_EQ(playing[4], "walk_loop@0");
    EXPECT_EQ(playing[5], "walk_loop@100");
    // walk_in takes 5 frames and walk_loop 8 more, so the end falls in the 13th frame, where the
    // counter reads 12. The two later frames add no second entry.
    EXPECT_EQ(heard, std::vector<std::string>{"mover/walk_loop@12"});
}

TEST_F(AnimationStackTest, WaitsForTheNextEndPastANameTheEntityLacks) {
    ASSERT_TRUE(c().playAnimsStack({"walk_in", "missing", "walk_loop"}, final));
    runTo(6);
    // The failed step is used up, not retried, and walk_in stays current. As a stopped animation
    // reports its end in each further frame, the next step runs one frame later.
    EXPECT_EQ(playing[4], "walk_in@500");  // held at its end: the second step found nothing
    EXPECT_EQ(playing[5], "walk_loop@0");  // the next end ran the third step
    heard.clear();
    // A one-name stack: the final callback runs at the end report after the step.
    ASSERT_TRUE(c().playAnimsStack({"short"}, final));
    frames = 0;
    runTo(6);
    // "short" ends in the third frame, which uses up the stack's step; the report in the fourth
    // frame, with the counter at 3, runs the final callback.
    EXPECT_EQ(heard, std::vector<std::string>{"mover/short@3"});
}

TEST_F(AnimationStackTest, ChangesEntitiesAndUsesTheFullNames) {
    auto other = character("mover");
    SpriterComponent& s = spriter(other);
    // The two lists are read in pairs: "x" from "other", then "walk_in" from "mover".
    ASSERT_TRUE(s.playAnimsStackFromEntities({"other", "mover"}, {"x", "walk_in"}, final));
    EXPECT_EQ(s.scml->currentEntity(), "other");
    EXPECT_EQ(s.scml->currentAnimation(), "x");
    // "x" lasts 300 ms, so four frames go past its end and into the second pair.
    for (int i = 0; i < 4; ++i) frame(0.1);
    EXPECT_EQ(s.scml->currentEntity(), "mover");
    EXPECT_EQ(s.scml->currentAnimation(), "walk_in");

    c().animationPrefix = "p";
    ASSERT_TRUE(c().playAnimsStack({"a", "b"}));
    EXPECT_EQ(c().scml->currentAnimation(), "p_a");
    // 1100 ms, past the first wrap of p_a: a looping animation moves the stack on as well.
    for (int i = 0; i < 11; ++i) frame(0.1);
    EXPECT_EQ(c().scml->currentAnimation(), "p_b");

    EXPECT_TRUE(c().playAnimsStackFromEntity("other", {"y"}));
    EXPECT_EQ(c().scml->currentAnimation(), "p_b");  // "p_y" is not in "other": the name stays
    EXPECT_FALSE(c().playAnimsStack({}));
    // The first name must be found for a stack to start; only later ones may be missing, as in the
    // test above.
    EXPECT_FALSE(c().playAnimsStack({"none"}));
    EXPECT_FALSE(c().playAnimsStackFromEntity("nobody", {"a"}));
    EXPECT_FALSE(c().playAnimsStackFromEntities({}, {"a"}));
}

}  // namespace
}  // namespace spriter_testing
