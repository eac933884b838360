// The audio system and the source component: starting clips, distance, pan, pitch and timers.
#include <map>

#include "AudioFixture.h"

namespace audiotest {
namespace {

using test_support::record;

class SystemTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        test_support::loadedClips(clips, R"({
            "near": [{"file": "n.wav", "minDistance": 0, "maxDistance": 10}],
            "close": [{"file": "c.wav", "minDistance": 2, "maxDistance": 10}],
            "level": [{"file": "l.wav", "minDistance": 5, "maxDistance": 5}],
            "ambient": [{"file": "a.wav", "ambient": true}],
            "shot": [{"file": "1.wav"}, {"file": "2.wav"}, {"file": "3.wav"}],
            "hum": [{"file": "h.wav", "loops": -1}],
            "thrice": [{"file": "t.wav", "loops": 3}]
        })");
    }
    // A source at (x, y) playing `clip` from the next frame on.
    AudioSourceComponent* playing(const char* clip, double x, double y = 0) {
        AudioSourceComponent* s = source(x, y);
        s->play(clip);
        return s;
    }
};

TEST_F(SystemTest, GainAndPanFollowTheListener) {
    struct Case {
        const char* clip;
        double x, y;
        double manual;
        double gain, pan;
    } cases[] = {
        {"near", 5, 0, -1, 0.5, 0.5},   {"near", 0, 5, -1, 0.5, 0},   {"near", 10, 0, -1, 0, 1},
        {"near", 10.5, 0, -1, 0, 0},    {"near", -2.5, 0, -1, 0.75, -0.25},
        {"close", 1.5, 0, -1, 1, 0.15}, {"level", 5, 0, -1, 1, 1},    {"ambient", 5, 0, -1, 0.5, 0},
        {"near", 50, 0, 0.3, 0.3, 5},
    };
    for (const Case& c : cases) {
        AudioSourceComponent* s = source(c.x, c.y);
        s->manualVolumeControl = c.manual;
        s->play(c.clip);
        frame();
        ASSERT_TRUE(s->sound) << c.clip;
        EXPECT_NEAR(s->sound->_gain, c.gain, 1e-12) << c.clip << " at " << c.x << ", " << c.y;
        EXPECT_NEAR(s->sound->_pan, c.pan, 1e-12) << c.clip << " at " << c.x << ", " << c.y;
    }
    // Out of range the timer waits; the listener's volume scales everything.
    AudioSourceComponent* far = playing("near", 10.5);
    frame();
    const int timer = far->sound->timer;
    frames(10);
    EXPECT_EQ(far->sound->timer, timer);
    listener->get<AudioListenerComponent>()->volume = 0.5;
    AudioSourceComponent* half = playing("near", 5);
    frame();
    EXPECT_DOUBLE_EQ(half->sound->_gain, 0.25);
}

TEST_F(SystemTest, VariantsAreDrawnEvenlyFromTheSeededSource) {
    std::map<const runtime::Record*, int> picks;  // by definition object
    AudioSourceComponent* s = source(1, 0);
    for (int i = 0; i < 3000; ++i) {
        s->play("shot");
        frame();
        ++picks[s->clipDefinition.as<runtime::Record>()];
    }
    ASSERT_EQ(picks.size(), 3u);
    for (const auto& [definition, n] : picks) EXPECT_NEAR(n, 1000, 100) << definition->toString();

    runtime::setRandomSeed(5);
    std::vector<Value> first;
    for (int i = 0; i < 20; ++i) {
        s->play("shot");
        frame();
        first.push_back(s->clipDefinition);
    }
    runtime::setRandomSeed(5);
    for (int i = 0; i < 20; ++i) {
        s->play("shot");
        frame();
        EXPECT_EQ(s->clipDefinition, first[static_cast<std::size_t>(i)]) << i;
    }
    s->play("near");
    frame();
    EXPECT_EQ(s->clipDefinition, clips.clips.at("near")->get(0));
}

// Each try at a waiting request draws its variant, so the variant finally played is the one
// of the seeded sequence's draw at the frame the clip has loaded.
TEST_F(SystemTest, AWaitingRequestDrawsItsVariantOnEveryTry) {
    const auto drawn = [](int seed, int draw) {
        runtime::setRandomSeed(seed);
        double r = 0;
        for (int i = 0; i < draw; ++i) r = runtime::random();
        return static_cast<std::size_t>(r * 3);
    };
    int seed = 1;
    while (drawn(seed, 1) == drawn(seed, 4)) ++seed;  // a seed where waiting changes the variant
    const auto loaded = clips.sounds.at("shot");
    clips.sounds.erase("shot");
    runtime::setRandomSeed(seed);
    AudioSourceComponent* s = playing("shot", 1);
    frames(3);
    EXPECT_TRUE(s->playMe);
    clips.sounds["shot"] = loaded;
    frame();
    EXPECT_EQ(s->clipDefinition, clips.clips.at("shot")->get(static_cast<int>(drawn(seed, 4)))) << "seed " << seed;
}

TEST_F(SystemTest, PitchEasesTowardTheSlowMotion) {
    AudioSourceComponent* s = playing("hum", 1);
    game.timeAdjustment = 0.3;
    frame();
    EXPECT_DOUBLE_EQ(audio->targetTimeAdjustmentFactor, 0.5);
    EXPECT_DOUBLE_EQ(audio->actualTimeAdjustmentFactor, 0.975);
    frames(166);
    EXPECT_GT(audio->actualTimeAdjustmentFactor, 0.5);
    frame();  // the 168th
    EXPECT_EQ(audio->actualTimeAdjustmentFactor, 0.5);
    EXPECT_EQ(s->sound->_pitch, 0.5);
    struct Case {
        double adjustment, target;
    } cases[] = {{0, 1}, {0.019, 1}, {0.02, 0.5}, {0.99, 0.5}, {1, 1}, {2, 2}};
    for (const Case& c : cases) {
        game.timeAdjustment = c.adjustment;
        frames(400);
        EXPECT_EQ(audio->targetTimeAdjustmentFactor, c.target) << c.adjustment;
        EXPECT_EQ(audio->actualTimeAdjustmentFactor, c.target) << c.adjustment;
    }
}

// The device plays in real time at the source's pitch whatever the slow motion (the tactical
// pause's factor 0.02 and a cinematic's 0.3 ease the pitch toward 0.5; the escape menu's 0
// plays at pitch 1), and the timer counts what the device plays. A timer counting the scaled
// frame time would fall behind the device, and at each of its pass ends set an endless sound
// back to the start of its pass.
TEST_F(SystemTest, UnderSlowMotionAndPauseTheTimerCountsTheRealTimeAtThePitch) {
    for (double adjustment : {0.02, 0.3, 0.0}) {
        SCOPED_TRACE(testing::Message() << "time factor " << adjustment);
        AudioSourceComponent* s = playing("hum", 1);
        game.timeAdjustment = adjustment;
        frame();
        ASSERT_TRUE(s->sound && s->sound->playing);
        // Each frame takes a frame of real time at the pitch off the pass; a new pass is timed
        // from its whole length.
        double heard = 1000.0 / 60 * s->sound->_pitch;  // ms of this pass the timer should count
        int passes = 0;
        int last = s->sound->timer;
        for (int frame = 0; passes < 20; ++frame) {
            this->frame();
            heard += 1000.0 / 60 * s->sound->_pitch;
            if (s->sound->timer > last) {
                ++passes;
                heard = 0;
                ASSERT_EQ(s->sound->timer, 1000) << "frame " << frame;
            }
            last = s->sound->timer;
            ASSERT_NEAR(1000 - s->sound->timer, heard, 1.0) << "frame " << frame;
        }
        s->stop();
        game.timeAdjustment = 1;
    }
}

TEST_F(SystemTest, RequestsAreServedOnTheNextFrame) {
    // Two plays in one frame: the second clip.
    AudioSourceComponent* s = source(1, 0);
    s->play("near");
    s->play("ambient");
    EXPECT_FALSE(s->sound);
    frame();
    EXPECT_EQ(played, std::vector<std::string>{"ambient"});
    EXPECT_TRUE(s->shouldTriggerAIEvent);
    EXPECT_EQ(s->toString(), "Audio Source (c: ambient)");

    // Play, then stop before the frame: the request stays.
    AudioSourceComponent* t = source(2, 0);
    EXPECT_EQ(t->toString(), "Audio Source (c: null)");
    t->play("near");
    t->stop();
    frame();
    EXPECT_EQ(played.back(), "near");
    const Ref<AudioSource> sound = t->sound;
    t->stop();
    EXPECT_FALSE(sound->playing);
    EXPECT_EQ(t->toString(), "Audio Source (c: )");
    EXPECT_TRUE(t->clipDefinition.isNull());

    // Muted: it starts and is announced, and stays silent.
    AudioSourceComponent* m = source(1, 0, record({{"muted", true}}));
    m->play("near");
    frame();
    EXPECT_EQ(played.back(), "near");
    EXPECT_EQ(m->sound->_gain, 0);
    m->set_muted(false);
    frame();
    EXPECT_DOUBLE_EQ(m->sound->_gain, 0.9);
    m->set_muted(true);
    EXPECT_EQ(m->sound->_gain, 0);

    // A definition's autoPlay plays as the component is built.
    AudioSourceComponent* a = source(1, 0, record({{"autoPlay", "near"}}));
    EXPECT_TRUE(a->playMe);
    frame();
    EXPECT_TRUE(a->sound && a->sound->playing);
}

TEST_F(SystemTest, NothingHappensWithoutAListenerAndOnlyTheFirstCounts) {
    engine->removeEntity(listener);
    AudioSourceComponent* s = playing("near", 5);
    game.timeAdjustment = 0.3;
    frames(3);
    EXPECT_TRUE(s->playMe);
    EXPECT_FALSE(s->sound);
    EXPECT_EQ(audio->actualTimeAdjustmentFactor, 1.0);
    game.timeAdjustment = 1;

    Entity* first = entity(4, 0);
    first->add(Component::create<AudioListenerComponent>().get());
    Entity* second = entity(-100, 0);
    second->add(Component::create<AudioListenerComponent>().get());
    frame();
    EXPECT_EQ(audio->currentListener->entity, first);
    EXPECT_DOUBLE_EQ(s->sound->_gain, 0.9);
    EXPECT_DOUBLE_EQ(s->sound->_pan, 0.1);
}

TEST_F(SystemTest, ASourceLeavingTheEngineStopsAtOnce) {
    for (bool wholeEntity : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "wholeEntity " << (wholeEntity ? "true" : "false"));
        Entity* e = entity(1, 0);
        const auto s = Component::create<AudioSourceComponent>();
        e->add(s.get());
        s->play("hum");
        frame();
        const Ref<AudioSource> sound = s->sound;
        ASSERT_TRUE(sound->playing);
        if (wholeEntity)
            engine->removeEntity(e);
        else
            e->remove<AudioSourceComponent>();
        EXPECT_FALSE(sound->playing) << wholeEntity;
        EXPECT_FALSE(s->sound) << wholeEntity;
    }
}

TEST_F(SystemTest, AClipNotLoadedYetStartsOnceItIs) {
    clips.setClips(*runtime::json::parse(R"({"theme": [{"file": "theme.ogg"}]})"));
    AudioSourceComponent* s = playing("theme", 1);
    AudioSourceComponent* t = playing("theme", 2);
    runtime::trace::Capture trace;
    frames(5);
    EXPECT_EQ(trace.text(), "Clip \"theme\" is not loaded yet: its sounds start once it is\n");
    EXPECT_TRUE(s->enabled() && s->playMe && !s->sound);
    clips.sounds["theme"] = {silence(1000)};
    frame();
    EXPECT_EQ(played, (std::vector<std::string>{"theme", "theme"}));
    EXPECT_TRUE(s->sound->playing && t->sound->playing);

    // A clip nobody registered keeps waiting without a word; a variant that did not decode
    // is not started.
    AudioSourceComponent* u = playing("unknown", 1);
    frames(3);
    EXPECT_TRUE(u->playMe);
    clips.setClips(*runtime::json::parse(R"({"broken": [{"file": "gone.wav"}]})"));
    clips.sounds["broken"] = {nullptr};
    AudioSourceComponent* b = playing("broken", 1);
    frame();
    EXPECT_FALSE(b->playMe || b->sound);
    EXPECT_EQ(played.size(), 2u);
    EXPECT_EQ(trace.lines().size(), 1u);
}

TEST_F(SystemTest, EnablingRestartingAndReplayingTheSameVoice) {
    AudioSourceComponent* s = playing("near", 1);
    frame();
    const Ref<AudioSource> sound = s->sound;
    s->set_enabled(false);
    EXPECT_FALSE(sound->playing);
    frames(100);  // a disabled source's timer waits
    s->set_enabled(true);
    EXPECT_TRUE(sound->playing);
    EXPECT_EQ(sound->timer, 1000);

    // Restarted halfway through its one pass, it ends when the interrupted pass would have.
    frames(30);
    s->restart();
    EXPECT_TRUE(sound->playing);
    frames(29);
    EXPECT_TRUE(sound->playing);
    frames(1);
    EXPECT_FALSE(sound->playing);
    s->restart();  // ended: from the start, with a fresh timer
    EXPECT_TRUE(sound->playing);
    EXPECT_EQ(sound->timer, 1000);

    // A request on a source that still holds the clip's voice reuses it with the clip's passes.
    AudioSourceComponent* t = playing("thrice", 1);
    frames(61 * 3);
    const Ref<AudioSource> voice = t->sound;
    EXPECT_FALSE(voice->playing);
    t->playMe = true;
    frame();
    EXPECT_EQ(t->sound, voice);
    EXPECT_TRUE(voice->playing && voice->_looping);
    EXPECT_EQ(voice->loops, 2);
}

}  // namespace
}  // namespace audiotest
