/*
 * Runs the score lines as a small state machine driven by `update`. `init` copies the targets from
 * the game statistics and looks for the entities; `startNextState` then writes the finished value
 * of the previous line and shows the next, and `showCount` fills the current line while its time
 * runs. `stateLeft` is the shared clock: it climbs from minus the pre-roll up to `stateDuration`,
 * which triggers the next state.
 */
#include "heist/progression/EndScoreSystem.h"

#include <cmath>
#include <cstdio>

#include "ecs/core/Engine.h"
#include "engine/game/CinematicSystem.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/services/GameServices.h"
#include "engine/services/SaveFile.h"
#include "engine/services/SaveStore.h"
#include "heist/game/GameStats.h"
#include "heist/progression/AchievementSystem.h"
#include "heist/progression/Package.h"
#include "runtime/Reflect.h"
#include "util/MathUtils.h"

namespace vesker::systems {

using runtime::Value;

QUENDREL_DEFINE_CLASS(EndScoreSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<EndScoreSystem>& b) {
    QUENDREL_FIELDS(b, finalScoreContainer, heistScore, knoxScore, playTime, discovery, greens, currentState,
                    stateDuration, preRollDuration, stateLeft, heistTarget, knoxTarget, playTimeTarget,
                    discoveryTarget, currentNumber, entitiesInit);
    QUENDREL_METHODS(b, initEntities);
    b.constructor([](runtime::Args) { return runtime::make<EndScoreSystem>(); });
})

namespace {

constexpr auto roundToWhole = &tarnwick::util::MathUtils::roundHalfUp;

// A null entity or one without a text component is passed over, so a line missing from the
// container does not stop the roll-up.
void setText(ecs::core::Entity* e, const std::string& text) {
    if (auto* t = e ? e->get<tarnwick::engine::rendering::PixelTextComponent>() : nullptr) t->set_text(text);
}

std::string whole(double x) { return runtime::numberToString(roundToWhole(x)); }

}  // namespace

// 3725 seconds give 1 hour, 62 whole minutes modulo 60 = 2, and 5 seconds: "1:02:05". The parts
// are floored, so a fraction of a second never shows as 60.
std::string EndScoreSystem::timeText(double t) {
    char text[48];
    std::snprintf(text, sizeof text, "%.0f:%02d:%02d", std::floor(t / 3600),
                  static_cast<int>(std::fmod(std::floor(t / 60), 60)), static_cast<int>(std::floor(std::fmod(t, 60))));
    return text;
}

void EndScoreSystem::init() {
    System::init();
    entitiesInit = initEntities();
    // The clock starts at its end, so the first update that gets past the waits opens the first
    // line at once.
    stateLeft = stateDuration;
    heistTarget = game::GameStats::AccumulatedLoot;
    // Held in whole millions: 4,400,000 becomes 4, which the line shows as "$4M".
    knoxTarget = roundToWhole(game::GameStats::FortKnoxLoot / 1000000);
    playTimeTarget = game::GameStats::PlayTime;
    discoveryTarget = game::GameStats::Discovery;
}

// Returns false while the container is not in the engine; `update` then tries again in each frame
// that no cut-scene holds back.
bool EndScoreSystem::initEntities() {
    Entity* container = engine->getEntityByName("finalScoreContainer");
    if (!container) return false;
    finalScoreContainer = runtime::Ref<Entity>(container);
    // Paired with `removeMenuOpen` in `removeFromEngine`, which needs the container reference kept
    // until then.
    game->addMenuOpen(Value(finalScoreContainer));
    // The first child with the tag, or a null reference when there is none.
    const auto tagged = [&](const char* tag) {
        const auto found = container->getChildEntitiesByTag(std::string(tag));
        return runtime::Ref<Entity>(found.empty() ? nullptr : found.front());
    };
    heistScore = tagged("heistsScore");
    knoxScore = tagged("knoxScore");
    playTime = tagged("playtime");
    discovery = tagged("discover");
    greens = tagged("greens");
    // Taken out of the engine but kept by the references above, from which `startNextState` adds
    // them again one by one.
    for (Entity* line : {heistScore.get(), knoxScore.get(), playTime.get(), discovery.get(), greens.get()})
        if (line && line->alive) engine->removeEntity(line);
    return true;
}

void EndScoreSystem::removeFromEngine(ecs::core::Engine& e) {
    System::removeFromEngine(e);
    if (finalScoreContainer) game->removeMenuOpen(Value(finalScoreContainer));
    finalScoreContainer = heistScore = knoxScore = playTime = discovery = greens = nullptr;
}

void EndScoreSystem::update(double dt) {
    auto* cinematics = engine->getSystem<tarnwick::engine::game::CinematicSystem>();
    if (cinematics && cinematics->isRunning) return;
    if (!entitiesInit) {
        entitiesInit = initEntities();
        return;
    }
    // With the default times a line takes 2.5 + 2.0 = 4.5 seconds. After the last line the state
    // number goes on rising, but both switches then fall to their empty default.
    if (stateLeft >= stateDuration) {
        startNextState();
        return;
    }
    // The step is cut to what is left: at 1.9 of 2.0 a frame of 0.5 adds 0.1, so the fraction
    // given to `showCount` does not pass 1.
    stateLeft += std::min(dt, stateDuration - stateLeft);
    // During the pre-roll the clock is at or below 0, and the line keeps the text it already has.
    if (stateLeft > 0) showCount(stateLeft / stateDuration);
}

// Each case settles the line before it from the target itself, so the final text does not hang on
// the last counted frame.
void EndScoreSystem::startNextState() {
    ++currentState;
    stateLeft = -preRollDuration;
    currentNumber = 0;
    const auto show = [&](Entity* line) {
        if (line && !line->alive) engine->addEntity(line);
    };
    switch (currentState) {
        case HeistState: show(heistScore.get()); break;
        case KnoxState:
            setText(heistScore.get(), "$" + runtime::numberToString(heistTarget));
            show(knoxScore.get());
            break;
        case PlayTimeState:
            // Judged once, when the Fort Knox line is done. The target is already rounded to a
            // whole number, so comparing with == is exact.
            if (auto* achievements = engine->getSystem<AchievementSystem>(); achievements && knoxTarget == 4)
                achievements->setAchievement("NOT_A_CROOK");
            setText(knoxScore.get(), "$" + runtime::numberToString(knoxTarget) + "M");
            show(playTime.get());
            break;
        case DiscoveryState:
            setText(playTime.get(), timeText(playTimeTarget));
            show(discovery.get());
            break;
        case GreensState:
            setText(discovery.get(), std::to_string(discoveryTarget) + "%");
            show(greens.get());
            break;
        default: break;
    }
}

// `f` is above 0 and at most 1. Halfway to a heist target of 12345 the number is 6172.5 and the
// text "$6173".
void EndScoreSystem::showCount(double f) {
    switch (currentState) {
        case HeistState:
            currentNumber = f * heistTarget;
            setText(heistScore.get(), "$" + whole(currentNumber));
            break;
        case KnoxState:
            currentNumber = f * knoxTarget;
            setText(knoxScore.get(), "$" + whole(currentNumber) + "M");
            break;
        case PlayTimeState:
            currentNumber = f * playTimeTarget;
            setText(playTime.get(), timeText(currentNumber));
            break;
        case DiscoveryState:
            currentNumber = f * discoveryTarget;
            setText(discovery.get(), whole(currentNumber) + "%");
            break;
        // This line holds a text, not a number, so `f` is unused and the same text is set again in
        // each frame of the count.
        case GreensState: {
            // A save without the survivors' text (no getaway wrote it) leaves the line as its
            // definition gives it, never the text "null".
            tarnwick::engine::SaveStore* save = game->get_currentSave();
            const Value survivors = tarnwick::engine::savefile::get(save, &tarnwick::engine::savefile::SaveRecord::greens);
            if (!survivors.isNull()) setText(greens.get(), runtime::toString(survivors));
            break;
        }
        default: break;
    }
}

}  // namespace vesker::systems
