/*
 * Keeps one music track matched to the state of a heist by turning events and timers into track
 * switches on two alternating audio channels. Signals from the AI system and the eyewitness node
 * list arrive in the handlers, update() runs the calm-down timers, and both end in full() or
 * fadeIn(), which prepare the reserve channel and then swap it in. After the swap "current" means
 * the new track, so the old one must be muted or faded out before either call. currentlyPlaying
 * holds the track name that decisions compare against, and noMoreMusicChanges stops both the
 * handler and the timers. init() must run before any method that touches a channel.
 */
#include "heist/presentation/MusicDirectorSystem.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "ecs/core/NodeList.h"
#include "engine/ai/AISystem.h"
#include "engine/audio/AudioAssetManager.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/game/SightComponents.h"
#include "engine/game/TeamComponent.h"
#include "engine/services/GameServices.h"
#include "heist/game/SuspicionSystem.h"
#include "heist/mechanics/AlarmSystem.h"
#include "heist/presentation/Package.h"
#include "runtime/Content.h"
#include "runtime/Trace.h"

namespace vesker::systems {

using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::audio::AudioSourceComponent;
using tarnwick::engine::core::TweenerComponent;
namespace content = runtime::content;

// Static, so the choice outlives a single director: a new instance in the next scene starts with
// whatever the last toggle left.
bool MusicDirectorSystem::playMusic = true;

namespace {

// The team name that onTeam() compares with; a team with another name counts as the other side.
constexpr const char* kGoons = "goons";

// An entity that is null or has no team component gives false for both values of goons, so scenery
// without a team is neither a goon nor somebody a goon can be seen with.
bool onTeam(const ecs::core::Entity* e, bool goons) {
    const auto* team = e ? e->get<tarnwick::engine::game::TeamComponent>() : nullptr;
    return team && (team->name == kGoons) == goons;
}

Value textArray(const std::vector<std::string>& names) {
    auto list = runtime::newArray();
    for (const std::string& n : names) list->push(Value(n));
    return Value(list);
}

}  // namespace

QUENDREL_DEFINE_CLASS(MusicDirectorSystem, &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<MusicDirectorSystem>& b) {
                          using S = MusicDirectorSystem;
                          QUENDREL_FIELDS_AS(b, runtime::TextOrNull, currentlyPlaying);
                          QUENDREL_FIELDS(b, currentlyPlayingEntity, reserveEntity, tempEntity, tweenIn, tweenOut,
                                          sneak, exciting, chaos, win, fail, eyewitnesses, timeSinceLastAttack,
                                          timeSinceLastWitnessAlive, noMoreMusicChanges);
                          // Registered by hand because the C++ result is a vector of strings,
                          // which textArray() turns into a runtime array.
                          b.methodRaw("parseMusicToLoad", [](S& s, runtime::Args a) {
                              return textArray(s.parseMusicToLoad(runtime::argAt(a, 0)));
                          });
                          QUENDREL_METHODS(b, startPlaying, onlyThisMusic);
                          // The flag is optional by name too: a missing one mutes first.
                          b.methodRaw("playTargetMusic", [](S& s, runtime::Args a) {
                              const Value& mute = runtime::argAt(a, 1);
                              s.playTargetMusic(runtime::toString(runtime::argAt(a, 0)), !mute.isBool() || mute.asBool());
                              return Value();
                          });
                          QUENDREL_METHODS(b, toggleMusic, full, fadeIn, fadeOutCurrent, muteCurrent, muteReserve,
                                           isEntityGoonAndSomeoneSeesHim, createMusicEntity);
                          // Assigned values go through truthy(), so a script may store something
                          // other than a bool. Writing the field only changes the flag;
                          // toggleMusic() is what also stops or restarts the channels.
                          b.staticField(
                              "playMusic", [] { return Value(S::playMusic); },
                              [](const Value& v) { S::playMusic = content::truthy(v); });
                          b.constructor([](runtime::Args) { return runtime::make<S>(); });
                      })

MusicDirectorSystem::MusicDirectorSystem()
    : tweenIn(runtime::newArray({0.0, 1.0})), tweenOut(runtime::newArray({1.0, 0.0})) {}

// Builds both channels and caches raw pointers to their components, which spares a lookup at each
// switch. The pointers are valid only as long as the channel entities keep those components, which
// is why removeFromEngine() clears entities and pointers together. Each listener added here has
// its counterpart there.
void MusicDirectorSystem::init() {
    System::init();
    currentlyPlayingEntity = createMusicEntity();
    currentlyPlayingAudio = currentlyPlayingEntity->get<AudioSourceComponent>();
    currentlyPlayingTweener = currentlyPlayingEntity->get<TweenerComponent>();
    reserveEntity = createMusicEntity();
    reserveAudio = reserveEntity->get<AudioSourceComponent>();
    reserveTweener = reserveEntity->get<TweenerComponent>();
    aiSystem = engine->getSystem<tarnwick::engine::ai::AISystem>();
    // The director also works without an AI system: no triggers arrive then, and update() treats
    // the police flag as not set.
    if (aiSystem && aiSystem->triggerSignal) aiSystem->triggerSignal->add<&MusicDirectorSystem::handleTrigger>(this);
    eyewitnessNodes = engine->getNodeList(game::EyewitnessNode::nodeClass());
    eyewitnessNodes->nodeAdded.add<&MusicDirectorSystem::eyewitnessAdded>(this);
    eyewitnessNodes->nodeRemoved.add<&MusicDirectorSystem::eyewitnessRemoved>(this);
}

void MusicDirectorSystem::removeFromEngine(ecs::core::Engine& e) {
    System::removeFromEngine(e);
    // A channel may already have been taken out of the engine by somebody else, so only those
    // still alive are removed.
    for (const Ref<Entity>& channel : {reserveEntity, currentlyPlayingEntity})
        if (channel && channel->alive) e.removeEntity(channel.get());
    // temp goes as well: after a swap it refers to the same entity as the reserve channel and
    // would keep it referenced.
    currentlyPlayingEntity = reserveEntity = tempEntity = nullptr;
    currentlyPlayingAudio = reserveAudio = tempAudio = nullptr;
    currentlyPlayingTweener = reserveTweener = tempTweener = nullptr;
    // A scene takes its systems down in the order it added them: the planner may be gone
    // already, and its signal with it.
    if (aiSystem && e.getSystem<tarnwick::engine::ai::AISystem>() == aiSystem && aiSystem->triggerSignal)
        aiSystem->triggerSignal->remove<&MusicDirectorSystem::handleTrigger>(this);
    aiSystem = nullptr;
    if (eyewitnessNodes) {
        eyewitnessNodes->nodeAdded.remove<&MusicDirectorSystem::eyewitnessAdded>(this);
        eyewitnessNodes->nodeRemoved.remove<&MusicDirectorSystem::eyewitnessRemoved>(this);
    }
    eyewitnessNodes = nullptr;
}

// Makes one silent channel: volume 0 and a disabled tweener aimed at that volume. The component
// and field are given by name, so renaming manualVolumeControl on the audio component means
// changing the text here too. The tweener does not repeat and lasts 1 second; fadeIn() and
// fadeOutCurrent() give it their own values before enabling it.
Ref<ecs::core::Entity> MusicDirectorSystem::createMusicEntity() {
    auto channel = Entity::construct();
    auto audio = runtime::newRecord();
    audio->set("manualVolumeControl", Value(0.0));
    channel->add(Component::create<AudioSourceComponent>(Value(audio)));
    channel->add(Component::create<tarnwick::engine::core::TransformComponent>());
    auto tween = runtime::newRecord();
    tween->set("enabled", Value(false));
    tween->set("component", Value("AudioSourceComponent"));
    tween->set("field", Value("manualVolumeControl"));
    tween->set("duration", Value(1.0));
    tween->set("values", tweenIn);
    tween->set("repeat", Value(false));
    tween->set("easing", tarnwick::engine::core::sharedEasingCurve("linear"));
    tween->set("firstValueFromTarget", Value(true));
    tween->set("disableOnceFinished", Value(true));
    // The volume a fade ends on has to stay when the tweener switches itself off, otherwise a
    // finished fade-in would lose its level.
    tween->set("resetOnDisable", Value(false));
    channel->add(Component::create<TweenerComponent>(Value(tween)));
    engine->addEntity(channel.get());
    return channel;
}

// --- The level's music ------------------------------------------------------------------------

std::vector<std::string> MusicDirectorSystem::parseMusicToLoad(const Value& music) {
    std::vector<std::string> names;
    // Null keeps the current role fields and starts playing at once. The names returned are the
    // fixed defaults, not the contents of the role fields.
    if (music.isNull()) {
        startPlaying();
        names = {"musicSneak", "musicExciting", "musicChaos", "musicWin", "musicFail"};
    } else if (music.isObject()) {
        // Role to track, in field order (a parsed record, or a map of a map's properties).
        auto map = runtime::make<runtime::StringMap>();
        // Every entry is returned for loading, even under a role that setMusic() does not know.
        // With sneak set to "a" and boss set to "b", the result is "a" and "b", but only the sneak
        // field changes.
        auto take = [&](const auto& fields) {
            for (const auto& [role, track] : fields.entries()) {
                map->map.set(role, Value(runtime::toString(track)));
                names.push_back(runtime::toString(track));
            }
        };
        if (auto* roles = music.as<runtime::Record>()) take(roles->fields);
        if (auto* roles = music.as<runtime::StringMap>()) take(roles->map);
        setMusic(*map);
    } else {
        names = {runtime::toString(music)};
        // A single name fixes the music for good, since onlyThisMusic() sets noMoreMusicChanges.
        onlyThisMusic(names.front());
    }
    return names;
}

std::vector<std::string> MusicDirectorSystem::seasonalTracks() const {
    if (!halloweenSetting()) return {};
    return {kHalloweenLevelTrack, kHalloweenChaosTrack};
}

// Roles are stored before startPlaying(), so the opening fade already uses the new sneak track.
// Entries under other names are ignored.
void MusicDirectorSystem::setMusic(const runtime::StringMap& music) {
    for (auto [role, field] : {std::pair{"sneak", &sneak}, {"exciting", &exciting}, {"chaos", &chaos},
                               {"win", &win}, {"fail", &fail}})
        if (const Value* track = music.map.find(std::string(role))) *field = runtime::toString(*track);
    startPlaying();
}

bool MusicDirectorSystem::halloweenSetting() const {
    // Compares with a true Value rather than testing truthiness, so an absent setting counts as
    // off.
    return game->getSetting("halloween") == Value(true);
}

void MusicDirectorSystem::startPlaying() {
    // The cast gives null for a scene that does not implement SeasonalMusicLevel, and such a scene
    // gets the normal opening even while the setting is on.
    const auto* level = dynamic_cast<const SeasonalMusicLevel*>(game->get_currentSceneObject());
    if (halloweenSetting() && level && level->playsSeasonalMusic()) {
        full(kHalloweenLevelTrack);
        // The seasonal track stays for the whole level: from here on handleTrigger() and update()
        // return at once.
        noMoreMusicChanges = true;
        return;
    }
    fadeIn(sneak);
}

void MusicDirectorSystem::onlyThisMusic(const std::string& track) {
    full(track);
    noMoreMusicChanges = true;
}

// Does not set noMoreMusicChanges, so a later event or timer can still replace this track if its
// conditions match. With muteFirst false the old channel is left running under the new one.
void MusicDirectorSystem::playTargetMusic(const std::string& track, bool muteFirst) {
    if (muteFirst) muteCurrent();
    full(track);
}

void MusicDirectorSystem::toggleMusic() {
    playMusic = !playMusic;
    if (!playMusic) {
        // Both channels are stopped because the reserve one may still be sounding in a fade-out.
        muteCurrent();
        muteReserve();
    } else {
        // Restarts the track of the current state at full volume, on the reserve channel. State
        // changes made while the music was off have only updated currentlyPlaying, which is what
        // makes this the right name.
        full(currentlyPlaying);
    }
}

// --- Channels -------------------------------------------------------------------------------

void MusicDirectorSystem::full(const std::string& track) {
    // Recorded even while music is off, because the event conditions and toggleMusic() rely on it.
    currentlyPlaying = track;
    // A fade-out still running on the reserve channel would drive the new track to silence.
    if (reserveTweener->isTweening()) reserveTweener->_finished = true;
    if (playMusic) {
        playOnReserve(track);
        reserveTweener->set_enabled(true);
    }
    // Set directly, since the channel may still be at 0 from its creation or from an earlier
    // fade-out.
    reserveAudio->manualVolumeControl = 1.0;
    // Nothing here stops the channel that was current; callers that want a hard cut call
    // muteCurrent() first.
    swapChannels();
}

// Starts the track at volume 0 and lets the tweener raise it. With music off only the name, the
// volume and the tween values are set and the channels swapped; toggleMusic() later goes through
// full(), which sets the volume to 1.
void MusicDirectorSystem::fadeIn(const std::string& track) {
    currentlyPlaying = track;
    reserveAudio->manualVolumeControl = 0.0;
    reserveTweener->set_values(tweenIn);
    if (playMusic) {
        playOnReserve(track);
        reserveTweener->set_enabled(true);
    }
    swapChannels();
}

// Must come before fadeIn(): afterwards the current channel is the new track, and this would fade
// out the wrong one. The two together make a cross-fade.
void MusicDirectorSystem::fadeOutCurrent() {
    currentlyPlayingTweener->set_values(tweenOut);
    currentlyPlayingTweener->set_enabled(true);
}

void MusicDirectorSystem::muteCurrent() { muteChannel(currentlyPlayingAudio, currentlyPlayingTweener); }

void MusicDirectorSystem::muteReserve() { muteChannel(reserveAudio, reserveTweener); }

void MusicDirectorSystem::muteChannel(AudioSourceComponent* audio, TweenerComponent* tweener) {
    audio->stop();
    // Without this a running fade would go on changing the volume of a stopped channel and reach
    // into its next track.
    tweener->set_enabled(false);
}

void MusicDirectorSystem::playOnReserve(const std::string& track) {
    const auto* clips = game->get_audioAssetManager();
    // The insert comes last in the condition, so only names without a clip enter the set, and its
    // result is true just the first time. play() is called either way.
    if (clips && !clips->clips.contains(track) && tracedSilentTracks_.insert(track).second)
        TRACE("Music track \"" + runtime::trace::excerpt(track) + "\" names no clip: the music stays silent");
    reserveAudio->play(track);
}

// Entity, audio and tweener must move together, or the cached pointers would belong to a different
// channel than the entity. Swapping twice restores the first assignment.
void MusicDirectorSystem::swapChannels() {
    tempEntity = currentlyPlayingEntity;
    tempAudio = currentlyPlayingAudio;
    tempTweener = currentlyPlayingTweener;
    currentlyPlayingEntity = reserveEntity;
    currentlyPlayingAudio = reserveAudio;
    currentlyPlayingTweener = reserveTweener;
    reserveEntity = tempEntity;
    reserveAudio = tempAudio;
    reserveTweener = tempTweener;
}

// --- Events and timers ----------------------------------------------------------------------

void MusicDirectorSystem::eyewitnessAdded(ecs::core::Node*) {
    ++eyewitnesses;
    // A negative value means the timer is not running, so a new eyewitness cancels a countdown
    // that had begun.
    timeSinceLastWitnessAlive = -1.0;
}

void MusicDirectorSystem::eyewitnessRemoved(ecs::core::Node*) {
    // The test uses the count before the decrement: going from 1 to 0 starts the countdown, going
    // from 3 to 2 does not.
    if (eyewitnesses-- == 1) timeSinceLastWitnessAlive = 0.0;
}

// Cuts to a last track. The flag is set after full(), though full() itself does not look at it;
// only handleTrigger() and update() do.
void MusicDirectorSystem::freezeWith(const std::string& track) {
    muteCurrent();
    full(track);
    noMoreMusicChanges = true;
}

// Maps event names to hard cuts. Comparing currentlyPlaying first keeps a repeated event from
// restarting a track that already plays, and suspicious behaviour raises the music only from
// sneak, so it cannot pull chaos down to exciting.
void MusicDirectorSystem::handleTrigger(const std::string& name, const std::vector<Ref<Entity>>*, Entity* triggering,
                                        const Value& payload) {
    if (noMoreMusicChanges) return;
    // Any attack restarts the chaos countdown, even one that nobody sees and that therefore does
    // not start the chaos track.
    if (name == "attack") timeSinceLastAttack = 0.0;
    if (name == "globalFlagChanged" && content::text(content::get(payload, "flagName")) == kPoliceCalledFlag &&
        content::text(content::get(payload, "newState")) == "true" && currentlyPlaying != chaos) {
        if (halloweenSetting()) {
            freezeWith(kHalloweenChaosTrack);
        } else {
            muteCurrent();
            full(chaos);
        }
    }
    if (name == "attack" && currentlyPlaying != chaos && isEntityGoonAndSomeoneSeesHim(triggering)) {
        muteCurrent();
        full(chaos);
    }
    if (name == "witnessedSuspiciousBehavior" && currentlyPlaying == sneak) {
        muteCurrent();
        full(exciting);
    }
    if (name == "win") freezeWith(win);
    if (name == "fail") freezeWith(fail);
}

// Looks through the entity's own field of view: true when the entity is a goon and at least one
// visible entity has a team other than goons. Despite the name, it does not check whether that
// other entity sees the goon.
bool MusicDirectorSystem::isEntityGoonAndSomeoneSeesHim(Entity* entity) {
    if (!onTeam(entity, true)) return false;
    const auto* fov = entity->get<tarnwick::engine::game::FieldOfViewComponent>();
    if (!fov) return false;
    for (const auto& seen : fov->visibleEntities)
        if (onTeam(seen.record.entity.get(), false)) return true;
    return false;
}

void MusicDirectorSystem::update(double time) {
    if (noMoreMusicChanges) return;
    timeSinceLastAttack += time;
    // The comparison is strict: at exactly 5.0 seconds chaos still plays. Afterwards the track
    // drops to exciting if the police have been called and to sneak if not.
    if (timeSinceLastAttack > 5.0 && currentlyPlaying == chaos) {
        fadeOutCurrent();
        fadeIn(aiSystem && aiSystem->globalFlagSet(kPoliceCalledFlag) ? exciting : sneak);
    }
    // Negative means that no countdown is running, either because eyewitnesses remain or because
    // it has already been used up.
    if (timeSinceLastWitnessAlive < 0) return;
    timeSinceLastWitnessAlive += time;
    // The countdown goes on while another track plays, so it may already be past 10 when exciting
    // comes back, and the music then moves on to sneak without a further wait.
    if (timeSinceLastWitnessAlive > 10.0 && currentlyPlaying == exciting) {
        timeSinceLastWitnessAlive = -1.0;
        fadeOutCurrent();
        fadeIn(sneak);
    }
}

}  // namespace vesker::systems
