// The adaptive music of a heist (priority 17). A level starts on the quiet "sneak" track; a
// witnessed suspicious act switches to "exciting"; an attack by a crew member who sees a
// non-crew character, or a police call, to "chaos"; "win" and "fail" end the level's music for
// good (`noMoreMusicChanges`). The two calm-down timers run on the scaled frame time: chaos
// steps back 5 s after the last attack, exciting 10 s after the last eyewitness went. Title
// and map scenes play one fixed track (`onlyThisMusic`).
//
// Two channel entities (an audio source on a fixed volume and a tweener of that volume) take
// turns: a switch starts the new track on the reserve channel and swaps the two. `playMusic`
// switches all music off or on until the program ends; state changes go on silently while it
// is off, so switching it on plays the track of the current state.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ecs/core/Entity.h"
#include "ecs/core/System.h"
#include "ecs/fwd.h"
#include "engine/ai/fwd.h"
#include "engine/audio/fwd.h"
#include "engine/core/fwd.h"
#include "engine/game/RulesSeams.h"

namespace vesker::systems {

// The level whose seasonal track replaces its music while the setting "halloween" is on; the
// music director asks the current scene for it.
class SeasonalMusicLevel {
public:
    virtual bool playsSeasonalMusic() const { return true; }

protected:
    ~SeasonalMusicLevel() = default;
};

class MusicDirectorSystem : public ecs::core::System, public tarnwick::engine::game::MusicDirector {
    QUENDREL_CLASS(MusicDirectorSystem)
public:
    bool needsGame() const override { return true; }
    using Entity = ecs::core::Entity;
    using AudioSourceComponent = tarnwick::engine::audio::AudioSourceComponent;
    using TweenerComponent = tarnwick::engine::core::TweenerComponent;

    // The seasonal tracks: the level's opening track and the police call's.
    static constexpr const char* kHalloweenLevelTrack = "musicHalloween";
    static constexpr const char* kHalloweenChaosTrack = "halloween";

    MusicDirectorSystem();

    int getSystemPriority() override { return 17; }
    void init() override;
    // Removes both channel entities and lets go of the event bus and the eyewitness list.
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;

    // The track names the level loads for its info's "music" value (null, a name or an object
    // of role names to track names), starting its music.
    virtual std::vector<std::string> parseMusicToLoad(const runtime::Value& music);
    // The seasonal tracks while the "halloween" setting is on (the seasonal level's and the
    // police call's), which the level loads beside its music since the director may play them;
    // none while it is off.
    std::vector<std::string> seasonalTracks() const;
    // Role ("sneak", "exciting", "chaos", "win", "fail") to track; absent roles keep theirs.
    virtual void setMusic(const runtime::StringMap& music);
    virtual void startPlaying();
    virtual void onlyThisMusic(const std::string& track);
    void playTargetMusic(const std::string& track) override { playTargetMusic(track, true); }
    virtual void playTargetMusic(const std::string& track, bool muteFirst);
    virtual void toggleMusic();
    virtual void full(const std::string& track);
    virtual void fadeIn(const std::string& track);
    virtual void fadeOutCurrent();
    virtual void muteCurrent();
    virtual void muteReserve();
    virtual void eyewitnessAdded(ecs::core::Node* node);
    virtual void eyewitnessRemoved(ecs::core::Node* node);
    // A listener of the planner's event bus.
    virtual void handleTrigger(const std::string& name, const std::vector<runtime::Ref<Entity>>* entities,
                               Entity* triggering, const runtime::Value& payload);
    virtual bool isEntityGoonAndSomeoneSeesHim(Entity* entity);
    virtual runtime::Ref<Entity> createMusicEntity();

    static bool playMusic;

    tarnwick::engine::ai::AISystem* aiSystem = nullptr;
    std::string currentlyPlaying;  // empty reads as null
    runtime::Ref<Entity> currentlyPlayingEntity;
    AudioSourceComponent* currentlyPlayingAudio = nullptr;
    TweenerComponent* currentlyPlayingTweener = nullptr;
    runtime::Ref<Entity> reserveEntity;
    AudioSourceComponent* reserveAudio = nullptr;
    TweenerComponent* reserveTweener = nullptr;
    runtime::Ref<Entity> tempEntity;
    AudioSourceComponent* tempAudio = nullptr;
    TweenerComponent* tempTweener = nullptr;
    runtime::Value tweenIn;
    runtime::Value tweenOut;
    std::shared_ptr<ecs::core::NodeList> eyewitnessNodes;
    std::string sneak = "musicSneak";
    std::string exciting = "musicExciting";
    std::string chaos = "musicChaos";
    std::string win = "musicWin";
    std::string fail = "musicFail";
    int eyewitnesses = 0;
    double timeSinceLastAttack = 0.0;
    double timeSinceLastWitnessAlive = -1.0;
    bool noMoreMusicChanges = false;

private:
    bool halloweenSetting() const;
    void swapChannels();
    // Starts the track on the reserve channel (a name that no clip has is traced once).
    void playOnReserve(const std::string& track);
    void muteChannel(AudioSourceComponent* audio, TweenerComponent* tweener);
    void freezeWith(const std::string& track);

    std::set<std::string> tracedSilentTracks_;
};

}  // namespace vesker::systems
