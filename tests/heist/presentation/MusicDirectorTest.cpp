// The music director over frames of a hand-driven clock: planner events and eyewitness nodes
// move the music between its states, the calm-down timers follow the pause's time factor,
// and each channel's audio source records the track it was asked to play and its volume
// (no audio system runs, so a request stays as it was made).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PresentationFixture.h"
#include "engine/ai/AISystem.h"
#include "engine/audio/AudioAssetManager.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/core/TweenerSystem.h"
#include "engine/game/PauseSystem.h"
#include "engine/game/SightComponents.h"
#include "engine/game/TeamComponent.h"
#include "heist/game/SuspicionComponents.h"
#include "heist/presentation/MusicDirectorSystem.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace presentation_test {
namespace {

using tarnwick::engine::audio::AudioSourceComponent;
using tarnwick::engine::core::TweenerComponent;
using tarnwick::engine::game::FieldOfViewComponent;
using tarnwick::engine::game::PauseSystem;
using tarnwick::engine::game::TeamComponent;
using vesker::systems::MusicDirectorSystem;

// A level scene that plays the seasonal track.
class SeasonalLevel : public runtime::Object, public vesker::systems::SeasonalMusicLevel {
public:
    // The scene has no reflected class; what sets it apart is its SeasonalMusicLevel base.
    const runtime::Class* getClass() const noexcept override { return nullptr; }
};

// An audio source that records what it was last asked: the track playing, none after a stop
// (no audio system serves the requests here).
class RecordingAudioSource : public AudioSourceComponent {
public:
    bool play(const std::string& clipName) override {
        AudioSourceComponent::play(clipName);  // stops first
        // Set only after the base call: its stop dispatches to the override below, which clears
        // the name, so a name stored earlier would be lost.
        playing = clipName;
        return true;
    }
    void stop() override {
        playing.clear();
        AudioSourceComponent::stop();
    }
    std::string playing;
};

// The director with recording channels.
class RecordedMusicDirector : public MusicDirectorSystem {
public:
    Ref<Entity> createMusicEntity() override {
        Ref<Entity> channel = MusicDirectorSystem::createMusicEntity();
        auto source = runtime::make<RecordingAudioSource>();
        // A new channel starts silent, which is the 0.00 seen before the first fade has run.
        source->manualVolumeControl = 0;
        // Registered under the base class, so that a lookup of AudioSourceComponent yields the
        // recorder. The cast in channels() depends on this.
        channel->add(source.get(), &AudioSourceComponent::staticClass());
        return channel;
    }
};

class MusicDirectorTest : public PresentationFixture {
protected:
    void SetUp() override {
        PresentationFixture::SetUp();
        // The switch is static and outlives each director, so it is set here and again in
        // TearDown; otherwise a test that turns music off could silence the next one.
        MusicDirectorSystem::playMusic = true;
        // Every event name the tests send gets a handler entry with nothing in it, since only the
        // director's reaction matters here.
        for (const char* event : {"attack", "witnessedSuspiciousBehavior", "win", "fail", "globalFlagChanged"})
            ai->registerTriggerHandler(event, {});
        add(pause);
        add(runtime::make<tarnwick::engine::core::TweenerSystem>());
    }
    void TearDown() override {
        MusicDirectorSystem::playMusic = true;
        PresentationFixture::TearDown();
    }
    MusicDirectorSystem& start(const Value& music = {}) {
        // The director joins the engine before it parses the music, because parsing already starts
        // the first track: channels() shows it before any frame has run.
        add(music_);
        loaded = music_->parseMusicToLoad(music);
        return *music_;
    }

    // "track volume" of the current channel and "/ track" of the reserve ("-" for none).
    std::string channels() {
        auto clip = [](AudioSourceComponent* a) {
            // The cast is unchecked and holds only for channels made by RecordedMusicDirector.
            const std::string& c = static_cast<RecordingAudioSource*>(a)->playing;
            return c.empty() ? std::string("-") : c;
        };
        char volume[16];
        // Two decimals hide small remainders, so 59/60 prints as 0.98. The reserve's volume is not
        // in the text at all; a test that cares about it must read it directly.
        std::snprintf(volume, sizeof volume, "%.2f", music_->currentlyPlayingAudio->manualVolumeControl);
        return clip(music_->currentlyPlayingAudio) + " " + volume + " / " + clip(music_->reserveAudio);
    }
    void event(const std::string& name, Entity* triggering = nullptr, const Value& payload = {}) {
        ai->trigger(name, std::nullopt, triggering, payload);
        // A frame of zero seconds lets the systems handle the event while timers and fades stand
        // still, so a check right after it sees the switch alone.
        frame(0);
    }
    void policeCall() {
        // The flag is set before the event goes out, so it already holds when the event is
        // handled. It also stays set, which later decides where chaos steps back to.
        ai->setGlobalFlag("policeCalled");
        event("globalFlagChanged", nullptr,
              Value(record({{"flagName", Value("policeCalled")}, {"newState", Value(true)}})));
    }
    // A character of the team; a crew member sees `seen`.
    Ref<Entity> character(const char* team, const std::vector<Ref<Entity>>& seen = {}) {
        auto e = placed({0, 0});
        with<TeamComponent>(e, {{"name", Value(team)}});
        with<FieldOfViewComponent>(e);
        for (const auto& s : seen) sees(e, s);
        engine->addEntity(e.get());
        return e;
    }
    Ref<Entity> eyewitness() {
        auto e = placed({0, 0});
        with<FieldOfViewComponent>(e);
        with<vesker::game::EyewitnessComponent>(e);
        engine->addEntity(e.get());
        return e;
    }

    Ref<PauseSystem> pause = runtime::make<PauseSystem>();
    // Typed as the plain director but always holding a recording one; a test that replaces it must
    // do the same, or channels() casts to the wrong type.
    Ref<MusicDirectorSystem> music_ = runtime::make<RecordedMusicDirector>();
    std::vector<std::string> loaded;
};

TEST_F(MusicDirectorTest, ALevelWithoutMusicLoadsTheFiveTracksAndFadesTheSneakTrackIn) {
    start();
    EXPECT_EQ(loaded, (std::vector<std::string>{"musicSneak", "musicExciting", "musicChaos", "musicWin", "musicFail"}));
    EXPECT_EQ(channels(), "musicSneak 0.00 / -");
    // 30 frames of 1/60 s are half of the one-second fade. The tolerance of 0.02 allows for one
    // frame, about 0.017. The 40 frames after them pass the end of the fade.
    frames(30, 1.0 / 60);
    EXPECT_NEAR(music_->currentlyPlayingAudio->manualVolumeControl, 0.5, 0.02);
    frames(40, 1.0 / 60);
    EXPECT_EQ(channels(), "musicSneak 0.98 / -") << "the tween's last write is a frame short of its end";
    EXPECT_FALSE(music_->currentlyPlayingTweener->enabled()) << "the fade ends disabled";
}

// The three forms of the level info's "music", the object one by name as the level reads it.
TEST_F(MusicDirectorTest, TheMusicValueIsNullANameOrAnObjectOfRoles) {
    // Added by hand instead of through start(), because here the parsing itself is called by name.
    add(music_);
    const Value roles(record({{"sneak", Value("quietTune")}, {"win", Value("yay")}}));
    const Value list = callByName(Value(music_), "parseMusicToLoad", {roles});
    EXPECT_EQ(texts(list), (std::vector<std::string>{"quietTune", "yay"}));
    EXPECT_EQ(music_->sneak, "quietTune");
    EXPECT_EQ(music_->exciting, "musicExciting") << "roles not named keep their tracks";
    EXPECT_EQ(channels(), "quietTune 0.00 / -");
    event("win");
    EXPECT_EQ(channels(), "yay 1.00 / -") << "the old channel is muted";

    auto single = runtime::make<RecordedMusicDirector>();
    // The first director leaves before the second one joins, so the events below reach only the
    // one whose channels are read.
    engine->removeSystem(music_.get());
    music_ = single;
    start(Value("onlyTune"));
    EXPECT_EQ(loaded, std::vector<std::string>{"onlyTune"});
    // A single track starts at full volume, unlike the sneak track, which fades in from 0.
    EXPECT_EQ(channels(), "onlyTune 1.00 / -");
    for (const char* name : {"win", "fail", "witnessedSuspiciousBehavior"}) event(name);
    EXPECT_EQ(channels(), "onlyTune 1.00 / -") << "a single track freezes the music";
    callByName(Value(music_), "playTargetMusic", {Value("cinematic")});
    EXPECT_EQ(channels(), "cinematic 1.00 / -") << "a cinematic's track still plays";
}

TEST_F(MusicDirectorTest, EventsMoveTheMusicThroughItsStates) {
    start();
    auto guard = character("guards");
    auto buddy = character("goons");
    auto blind = character("goons", {buddy});
    // The two goons differ only in the guard: blind sees just a fellow goon, seer sees the guard
    // as well, so only seer's attack may start chaos.
    auto seer = character("goons", {buddy, guard});

    event("witnessedSuspiciousBehavior");
    EXPECT_EQ(channels(), "musicExciting 1.00 / -") << "a switch mutes the old channel";
    event("witnessedSuspiciousBehavior");
    event("attack", guard.get());
    event("attack", blind.get());
    EXPECT_EQ(channels(), "musicExciting 1.00 / -") << "only a crew member who sees a non-crew character";
    event("attack", seer.get());
    EXPECT_EQ(channels(), "musicChaos 1.00 / -");
    // 4 s, an attack, then 4 s more: 8 s after the first attack but only 4 s after the last, so
    // chaos holds. The guard's attack counts here although it could not have started chaos.
    frames(4, 1.0);
    event("attack", guard.get());
    frames(4, 1.0);
    EXPECT_EQ(channels(), "musicChaos 1.00 / -") << "any attack restarts the 5 s";
    // Now 6 s have passed since the last attack, more than the 5 s allowed. With no police call
    // the music returns to the sneak track.
    frames(2, 1.0);
    EXPECT_EQ(music_->currentlyPlaying, "musicSneak");
    frames(2, 1.0);
    EXPECT_EQ(channels(), "musicSneak 1.00 / musicChaos") << "after a cross-fade of 1 s";
    // After the cross-fade the old channel becomes the reserve; it still holds its track, but at
    // volume 0.
    EXPECT_DOUBLE_EQ(music_->reserveAudio->manualVolumeControl, 0.0);

    event("attack", guard.get());  // without an attack in the last 5 s chaos would step back at once
    policeCall();
    EXPECT_EQ(channels(), "musicChaos 1.00 / -");
    policeCall();
    EXPECT_EQ(channels(), "musicChaos 1.00 / -") << "the police switch happens once";
    frames(7, 1.0);
    EXPECT_EQ(music_->currentlyPlaying, "musicExciting") << "the police are still called";

    event("fail");
    EXPECT_EQ(channels(), "musicFail 1.00 / -");
    for (const char* name : {"win", "witnessedSuspiciousBehavior"}) event(name);
    policeCall();
    // 20 s outlast both the 5 s of chaos and the 10 s of the witness timer, so neither can move
    // the music after the fail track.
    frames(20, 1.0);
    EXPECT_EQ(channels(), "musicFail 1.00 / -") << "frozen";
}

// The eyewitness timer at the running factor, at the pause's 0.02 (50 times slower) and at 0.
TEST_F(MusicDirectorTest, TheExcitingTrackStepsBack10SecondsAfterTheLastEyewitnessOnGameTime) {
    start();
    auto a = eyewitness();
    auto b = eyewitness();
    event("witnessedSuspiciousBehavior");
    engine->removeEntity(a.get());
    frames(20, 1.0);
    EXPECT_EQ(music_->currentlyPlaying, "musicExciting") << "a witness is still there";
    engine->removeEntity(b.get());
    frames(5, 1.0);
    // A witness who comes and goes at once is enough to start the count again from 0, so the next
    // 5 s bring it to 5 and not to 10.
    auto c = eyewitness();
    engine->removeEntity(c.get());
    frames(5, 1.0);
    EXPECT_EQ(music_->currentlyPlaying, "musicExciting") << "a new witness restarted the timer";

    pause->pause();
    frames(1, 1.0);  // the factor applies from the next frame on
    frames(40, 1.0);
    // 5 s from before the pause, 1 s from the frame that still ran at full speed, and 40 × 0.02 =
    // 0.8 s make 6.8.
    EXPECT_NEAR(music_->timeSinceLastWitnessAlive, 6.8, 1e-9) << "40 s at 0.02";
    pause->resume();
    frames(1, 1.0);
    pause->pause(0.0);
    frames(1, 1.0);
    // The resume frame still ran at 0.02 and the next one at 1, so the timer stands at 7.82 here.
    const double before = music_->timeSinceLastWitnessAlive;
    frames(30, 1.0);
    EXPECT_DOUBLE_EQ(music_->timeSinceLastWitnessAlive, before) << "frozen at factor 0";
    pause->resume();
    // The first of these frames still runs at factor 0 and the other two add 2 s: 9.82, just short
    // of 10. The single frame after them reaches 10.82 and the music steps back.
    frames(3, 1.0);
    EXPECT_EQ(music_->currentlyPlaying, "musicExciting");
    frames(1, 1.0);
    EXPECT_EQ(music_->currentlyPlaying, "musicSneak");
    // Once the music has stepped back the timer holds -1 instead of an elapsed time.
    EXPECT_DOUBLE_EQ(music_->timeSinceLastWitnessAlive, -1.0);
}

TEST_F(MusicDirectorTest, MusicSwitchedOffChangesStateSilentlyAndComesBackAtFullVolume) {
    start();
    callByName(Value(music_), "toggleMusic", {});
    EXPECT_EQ(channels(), "- 0.00 / -");
    event("witnessedSuspiciousBehavior");
    EXPECT_EQ(music_->currentlyPlaying, "musicExciting");
    // The switch still sets the channel to full volume; only the track is held back, so turning
    // music on again needs no fade.
    EXPECT_EQ(channels(), "- 1.00 / -") << "nothing plays";
    EXPECT_FALSE(MusicDirectorSystem::playMusic);
    music_->toggleMusic();
    EXPECT_EQ(channels(), "musicExciting 1.00 / -");
}

TEST_F(MusicDirectorTest, TheHalloweenSettingNamesItsTracksApartAndPlaysThemWhereTheyBelong) {
    game.settings = record({{"halloween", Value(true)}});
    start();
    EXPECT_EQ(loaded, (std::vector<std::string>{"musicSneak", "musicExciting", "musicChaos", "musicWin", "musicFail"}))
        << "the level's own music is the five default tracks";
    EXPECT_EQ(music_->seasonalTracks(), (std::vector<std::string>{"musicHalloween", "halloween"}));
    // The setting is read at each call, so a change takes effect without a new director.
    game.settings = record({{"halloween", Value(false)}});
    EXPECT_TRUE(music_->seasonalTracks().empty()) << "the setting is off";
    game.settings = record({{"halloween", Value(true)}});
    EXPECT_EQ(channels(), "musicSneak 0.00 / -") << "not the seasonal level";
    // The police track follows the setting alone, while the seasonal level track also needs the
    // right scene.
    policeCall();
    EXPECT_EQ(channels(), "halloween 1.00 / -");
    event("win");
    EXPECT_EQ(channels(), "halloween 1.00 / -") << "the seasonal police track freezes the music";

    engine->removeSystem(music_.get());
    EXPECT_EQ(engine->entities().head, nullptr) << "both channels go with the system";
    music_ = runtime::make<RecordedMusicDirector>();
    // The scene must be in place before start(), as parsing picks the opening track. The level's
    // own "tune" is still listed for loading, but the seasonal track plays.
    game.currentScene = runtime::make<SeasonalLevel>();
    start(Value(record({{"sneak", Value("tune")}})));
    EXPECT_EQ(loaded, (std::vector<std::string>{"tune"}));
    EXPECT_EQ(channels(), "musicHalloween 1.00 / -");
    EXPECT_TRUE(music_->noMoreMusicChanges);
}

// An attack within a second of calming down: the new chaos track starts on the channel whose
// fade-out still runs, and stays at full volume.
TEST_F(MusicDirectorTest, AFullSwitchEndsAFadeStillRunningOnItsChannel) {
    start();
    auto guard = character("guards");
    auto seer = character("goons", {guard});
    event("attack", seer.get());
    frames(6, 1.0);
    EXPECT_EQ(music_->currentlyPlaying, "musicSneak");
    frames(30, 1.0 / 60);  // half-way through the cross-fade
    event("attack", seer.get());
    // 1.5 s is longer than what was left of the fade-out; had that fade survived the switch, it
    // would have pulled the new chaos track down to 0.
    frames(90, 1.0 / 60);
    EXPECT_EQ(channels(), "musicChaos 1.00 / -");
}

TEST_F(MusicDirectorTest, ATrackThatNamesNoClipIsTracedOnceAndStaysSilent) {
    tarnwick::engine::audio::AudioAssetManager clips;
    clips.setClips(Value(record({{"musicSneak", Value(runtime::newArray({Value(record({{"file", Value("x.ogg")}}))}))}})));
    // The shell keeps a bare pointer to a local object, so the test removes the director and
    // clears the pointer before it ends.
    game.audio = &clips;
    runtime::trace::Capture trace;
    start(Value("noSuchTrack"));
    music_->playTargetMusic("noSuchTrack");
    music_->playTargetMusic("musicSneak");
    // Three requests, one trace: the unknown name is reported the first time only, and the known
    // clip not at all. The assertion stops the test before an empty list is indexed.
    ASSERT_EQ(trace.lines().size(), 1u) << trace.text();
    EXPECT_NE(trace.lines()[0].message.find("\"noSuchTrack\" names no clip"), std::string::npos);
    engine->removeSystem(music_.get());
    game.audio = nullptr;
}

}  // namespace
}  // namespace presentation_test
