// The heads-up display's end of a heist: the results screens (level passed, game over) with
// the heist's accounting, the unlocks shown, the buttons that leave or reset the level, the
// getaway and its question, and the ways out of the level. The standing elements, the frame
// and the controls are in VeskerHUDSystem.cpp.
#include "heist/ui/VeskerHUDSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ai/AISystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/SelectableComponent.h"
#include "engine/game/PauseSystem.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/services/GameServices.h"
#include "engine/services/GameState.h"
#include "engine/services/SaveStore.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/UnlockComponents.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/game/GameStats.h"
#include "heist/mechanics/GoonNode.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/mechanics/UnlockTargetSystem.h"
#include "heist/progression/AchievementSystem.h"
#include "heist/progression/ObjectiveSystem.h"
#include "heist/progression/SaveSystem.h"
#include "heist/tables/LevelInfo.h"
#include "heist/ui/HeistScore.h"
#include "heist/ui/Package.h"
#include "heist/ui/VeskerHUDShared.h"

namespace vesker::ui {

namespace {

// The results stand over their backdrop, which dims the level and every screen part (its
// definition sets it at z 50).
constexpr int kOverResultsBackdrop = 60;

// A kill outranks an accident: 1 killed and 3 accidental give red, 0 and 3 give yellow, 0 and 0
// keep the ordinary results tint. setupLevelPassed uses the one result for both the body count and
// the cleaning fee, so the two lines match in colour.
int bodyTint(int killed, int accidental) {
    if (killed > 0) return 0xff0000;
    if (accidental > 0) return 0xffff00;
    return VeskerHUDSystem::kResultsTint;
}

bool nonEmpty(const std::string& s) { return !s.empty(); }

}  // namespace

// ---- results ---------------------------------------------------------------------------

void VeskerHUDSystem::loadSceneAtFrameEnd(const std::string& name) {
    // The closure holds the game services and not this system, so the load does not depend on the
    // HUD still being there when the signal fires. It is added for one firing, and the scene
    // changes after the engine's update instead of in the middle of the click or system that asked
    // for it.
    te::GameServices* services = game;
    engine->updateComplete.addOnce(
        ecs::signals::Signal0::Callback::value(Value(runtime::newFunction([services, name](runtime::Args) {
            if (services) services->loadScene(name);
            return Value();
        }))));
}

// The signal goes out first, while the level still stands. The loading text is created without a
// position, so stageResize has to follow it. A null signal is accepted, because removeFromEngine
// resets the signals.
void VeskerHUDSystem::leaveFor(ecs::signals::Signal0* signal, const std::string& scene) {
    if (signal) signal->dispatch();
    createLoadingText();
    stageResize(game->get_w(), game->get_h());
    loadSceneAtFrameEnd(scene);
}

void VeskerHUDSystem::toHideout() { leaveFor(goToHideout.get(), "Hideout"); }

void VeskerHUDSystem::toMap() { leaveFor(goToMap.get(), "Map"); }

// Builds the entity, hands back raw pointers to two of its components and adds it to the engine.
// The pointers are good only as long as the entity is held, so a caller stores the returned
// reference beside them and clears the three together, as removeAndClear does. The text has no
// position until the next stageResize.
VeskerHUDSystem::EntityRef VeskerHUDSystem::createResultsText(const std::string& text, int spacing,
                                                              double lineHeight, std::optional<double> scale,
                                                              int tint, Text*& textOut, Transform*& transformOut) {
    EntityRef e = Entity::create(hud::textDefinition(text, {spacing, lineHeight, scale, tint}));
    textOut = e->get<Text>();
    transformOut = e->get<Transform>();
    transformOut->zIndex = kOverResultsBackdrop;
    engine->addEntity(e.get());
    return e;
}

void VeskerHUDSystem::createSuccessText(const std::string& text) {
    success = createResultsText(text, -3, 0, std::nullopt, 0xe1b96c, successText, successTransform);
}

void VeskerHUDSystem::createGameOverText(const std::string& text) {
    gameOver = createResultsText(text, -3, 0, std::nullopt, 0xe1b96c, gameOverText, gameOverTransform);
}

void VeskerHUDSystem::createLootStatsText(int loot, int target) {
    // More loot than the target raises the figure shown as the target: 1200 secured against 1000
    // reads "$1200 out of $1200". Only this text is affected, since the parameter is a copy; the
    // caller goes on with the real target.
    target = std::max(target, loot);
    lootStats = createResultsText("Loot: $" + std::to_string(loot) + " out of $" + std::to_string(target), -3,
                                  0, 0.5, kResultsTint, lootStatsText, lootStatsTransform);
}

void VeskerHUDSystem::createBodyCountText(int tint) {
    // Reads the game's counters directly, so it must run before removeBodyCount, which resets
    // them.
    const int unconscious = game->get_unconsciousAmount();
    const int killed = game->get_killedAmount();
    const int accidental = game->get_accidentalAmount();
    bodyCount = createResultsText("Unconscious: " + std::to_string(unconscious) + " Killed: " +
                                      std::to_string(killed) + " Accidental: " + std::to_string(accidental),
                                  -1, 0, 1.0 / 3.0, tint, bodyCountText, bodyCountTransform);
}

void VeskerHUDSystem::createPenaltyText(double fee, int tint) {
    penalty = createResultsText(std::to_string(static_cast<int>(fee * 100)) + "% Evidence Cleaning Fee", -3, 0,
                                0.5, tint, penaltyText, penaltyTransform);
}

void VeskerHUDSystem::createFinalLootText(double total) {
    char shown[64];
    // The caption takes two lines, with the negative line height drawing them together, and the
    // amount has two decimals: 450 is shown as "$450.00" under "Total:".
    std::snprintf(shown, sizeof shown, "Total:\n$%.2f", total);
    finalLoot = createResultsText(shown, -3, -90, 2.0 / 3.0, kResultsTint, finalLootText, finalLootTransform);
}

// Null means that the definition is missing. The callers then go on without a backdrop and
// register no open menu with the game.
Entity* VeskerHUDSystem::createResultsBg() {
    Value d = definition("escMenuBGGradientLowerZ");
    if (d.isNull()) return nullptr;
    resultsBg = Entity::create(d);
    resultsBgTransform = resultsBg->get<Transform>();
    engine->addEntity(resultsBg.get());
    return resultsBg.get();
}

// Sets up the screen of a successful getaway. The elements are created first and placed together
// by the one stageResize near the end, so a new element belongs before that call. It does not set
// gameOver: update keeps running, and the getaway flag is what keeps its failure check quiet.
void VeskerHUDSystem::setupLevelPassed() {
    const int killed = game->get_killedAmount();
    const int accidental = game->get_accidentalAmount();
    track("levelPassed", currentLoot);
    trackBodyCounts();
    removePauseButton();
    removePauseIndicator();
    removePoliceCountDown();
    const tables::LevelInfo info = tables::levelInfo(systems::levelInfoOf(game));
    const int target = score::lootTarget(info.loot);
    createSuccessText(score::ratingText(killed, currentLoot, target));
    if (Entity* bg = createResultsBg(); bg) game->addMenuOpen(Value(EntityRef(bg)));
    createLootStatsText(currentLoot, target);
    const double fee = score::cleaningFee(killed, accidental);
    const int tint = bodyTint(killed, accidental);
    createBodyCountText(tint);
    createPenaltyText(fee, tint);
    // The fee is taken off before anything is stored or shown, so the save, the total and the demo
    // test below work with the reduced amount, while the loot line and the achievements use the
    // loot before the fee.
    const int final = score::finalLoot(currentLoot, fee);
    createFinalLootText(final);
    // The money, the statistics and the survivors reach the file in one write.
    if (save) save->recordHeistResult(final, levelPlayTime);
    te::GameState* state = game->get_gameState();
    // In the demo, a heist after the first that leaves less than $1 offers no way on: at demo
    // index 2 with a total of 0 only the reset button appears. At index 0, or outside the demo,
    // the button is there whatever the total.
    if (!(state && state->get_isDemo() && final < 1 && state->get_demoIndex() > 0)) createBackToHideoutButton(true);
    createResetHeistButton();
    createUnlocks();
    stageResize(game->get_w(), game->get_h());
    if (ais) ais->trigger("win", std::nullopt);
    auto* objectives = engine->getSystem<systems::ObjectiveSystem>();
    // The objectives are completed before the achievements are told, because the call below asks
    // whether all of them are.
    if (objectives) objectives->completeObjectives();
    if (auto* achievements = engine->getSystem<systems::AchievementSystem>()) {
        achievements->levelFinished(info.name.value_or(""),
                                    objectives && objectives->isAllCompleted(), currentLoot >= target);
    }
}

// The failed heist's screen, with no loot, fee or unlocks. Creating the game over text sets
// gameOver, which makes update return at once from then on, so the failure is set up once. The
// loot counter is taken away here, as the stopped update can no longer do it.
void VeskerHUDSystem::setupGameOver(const std::string& reason) {
    track("gameover");
    trackBodyCounts();
    removePauseButton();
    removePauseIndicator();
    removePoliceCountDown();
    removeLootCounter();
    if (Entity* bg = createResultsBg(); bg) game->addMenuOpen(Value(EntityRef(bg)));
    createGameOverText(reason);
    createBodyCountText();
    createResetHeistButton();
    // update had copied the secured loot into the save as it changed; a failed heist puts that
    // back to zero.
    if (save) save->set_currentLevelLoot(0);
    stageResize(game->get_w(), game->get_h());
    if (ais) ais->trigger("fail", std::nullopt);
}

// Shows two kinds of element in one list: those of the unlocks the crew carried out, then the "not
// found" ones of the unlock nodes still in the engine. stageResize places them by their index, so
// this order is also their order down the screen. An unlock without an element is skipped.
void VeskerHUDSystem::createUnlocks() {
    auto show = [&](const Value& element) {
        if (element.isNull()) return;
        EntityRef e = Entity::create(element, hudBase.get());
        if (auto* t = e->get<Transform>()) t->zIndex = kOverResultsBackdrop;
        engine->addEntity(e.get());
        unlockElements->push(Value(e));
    };
    if (newUnlocks)
        for (const Value& v : newUnlocks->items)
            if (auto* unlock = v.as<components::UnlockComponent>()) show(unlock->unlockedElement);
    forEach<systems::UnlockNode>(engine->getNodeList(systems::UnlockNode::nodeClass()),
                                 [&](systems::UnlockNode& n) { show(n.unlock->notFoundElement); });
    // Emptied once shown, so a second call would not put the same finds on the screen again.
    if (newUnlocks) newUnlocks->items.clear();
}

// With isContinue the button stands centred under the results and reads "Continue"; otherwise it
// keeps its definition's caption and click area. The click handler is the same in both cases.
void VeskerHUDSystem::createBackToHideoutButton(bool isContinue) {
    Value d = definition("backToHideout");
    if (d.isNull()) return;
    backToHideoutButton = Entity::create(d);
    backToHideoutButtonTransform = backToHideoutButton->get<Transform>();
    if (backToHideoutButtonTransform) backToHideoutButtonTransform->zIndex = kOverResultsBackdrop;
    setClick(backToHideoutButton.get(), "backToHideout", &VeskerHUDSystem::backToHideoutClicked);
    auto* text = backToHideoutButton->get<Text>();
    auto* collider = backToHideoutButton->get<te::physics::ColliderComponent>();
    if (isContinue) {
        backToHideoutIsContinue = true;
        if (text) {
            text->align = te::rendering::TextAlign::center;
            text->set_text("Continue");
        }
        if (collider) {
            // The click area under the centred caption: every shape about the button's origin.
            for (auto& shape : collider->shapes)
                if (shape && shape->localCOM() != geom::Vec2()) shape->setLocalCOM(geom::Vec2());
            collider->setOffset(geom::Vec2());
        }
    }
    // On the demo's last level the button stays as a plain message. With 5 demo levels that is
    // index 4, since 4 + 1 equals 5: click and collider are switched off and the caption,
    // "Continue" or not, is replaced.
    te::GameState* state = game->get_gameState();
    if (state && state->get_isDemo() &&
        state->get_demoIndex() + 1 == static_cast<int>(state->get_demoLevels().size())) {
        if (auto* clickable = backToHideoutButton->get<ClickableComponent>()) clickable->set_enabled(false);
        if (collider) collider->set_enabled(false);
        if (text) text->set_text("Thanks for playing!");
    }
    engine->addEntity(backToHideoutButton.get());
}

// One click only: the handler takes itself off first.
void VeskerHUDSystem::backToHideoutClicked(Entity*) {
    if (auto* c = backToHideoutButton ? backToHideoutButton->get<ClickableComponent>() : nullptr)
        c->callback = Value();
    te::GameState* state = game->get_gameState();
    // The order decides the destination: the demo goes to its next scene whatever car was used,
    // then a car that names a level leads there, and the rest go to the hideout. getAwayVehicle is
    // set by getawayClicked and stays as it was if no crew member was aboard.
    if (state && state->get_isDemo()) {
        state->loadNextDemoScene();
    } else if (getAwayVehicle && !getAwayVehicle->loadLevel.empty()) {
        createLoadingText();
        loadSceneAtFrameEnd(getAwayVehicle->loadLevel);
    } else {
        toHideout();
    }
}

void VeskerHUDSystem::createResetHeistButton() {
    Value d = definition("resetButton");
    if (d.isNull()) return;
    resetButton = Entity::create(d);
    resetButtonTransform = resetButton->get<Transform>();
    // Wired by hand instead of through setClick because this click must work once only:
    // resetClicked queues a scene reload for the end of the frame, and a second click would queue
    // another.
    if (auto* clickable = resetButton->get<ClickableComponent>()) {
        std::weak_ptr<int> alive = alive_;
        clickable->callback = Value(runtime::newFunction([this, alive, clickable](runtime::Args a) {
            const Value self = clickable->callback;  // keeps this closure until it returns
            clickable->callback = Value();
            if (!alive.expired()) resetClicked(runtime::argAt(a, 0).as<Entity>());
            return Value();
        }));
    } else {
        game->firstReport("WARNING: VeskerHUDSystem: no ClickableComponent on \"resetButton\"");
    }
    engine->addEntity(resetButton.get());
}

namespace {
// The field names of a parsed or built object, in its own order.
std::vector<std::string> keysInOrder(const Value& object) {
    // Accepts either of the two object kinds. Another value, null included, gives an empty list,
    // which survivorsText turns into "Neither survived."
    std::vector<std::string> names;
    auto collect = [&](const auto& entries) {
        for (const auto& entry : entries) names.push_back(entry.first);
    };
    if (auto* record = object.as<runtime::Record>()) collect(record->fields.entries());
    if (auto* map = object.as<runtime::StringMap>()) collect(map->map.entries());
    return names;
}
}  // namespace

std::string VeskerHUDSystem::survivorsText(const Value& goons) {
    std::string text;
    // Names other than the two are passed over. The first match sets the text and a second one
    // settles the answer at once; this relies on a name being a key and so occurring once.
    for (const std::string& name : keysInOrder(goons)) {
        const char* survivor = name == "Duzidoz Dovod" ? "Duzidoz survived."
                               : name == "Zezi Dovod"  ? "Zezi survived."
                                                       : nullptr;
        if (!survivor) continue;
        if (!text.empty()) return "Both survived!";
        text = survivor;
    }
    return text.empty() ? "Neither survived." : text;
}

void VeskerHUDSystem::recordUnlocks(Entity* crewMember) {
    // The removal comes before the early returns, so a crew member leaves the level in the demo,
    // or with no inventory, as well.
    systems::markForRemoval(crewMember);
    te::GameState* state = game->get_gameState();
    if (state && state->get_isDemo()) return;
    auto* carried = crewMember->get<InventoryComponent>();
    if (!carried) return;
    for (Entity* item : itemsOf(*carried)) {
        auto* unlock = item->get<components::UnlockComponent>();
        if (!unlock) continue;
        newUnlocks->push(Value(runtime::Ref<components::UnlockComponent>(unlock)));
        if (!state) continue;
        // One unlock may name a level, an item and a target together, so the three are tested
        // separately. Without a game state the find is still queued for the results, but nothing
        // is unlocked.
        if (nonEmpty(unlock->level)) state->unlockLevel(unlock->level, unlock->onMapElement);
        if (nonEmpty(unlock->item)) state->unlockItem(unlock->item, unlock->onMapElement);
        if (nonEmpty(unlock->target)) state->unlockTarget(unlock->target, unlock->onMapElement);
    }
}

// Swaps what is on the screen for the loading text, which the closing stageResize places. Removing
// the body count also resets the game's counters, so whatever needs them must read them before
// this call.
void VeskerHUDSystem::removeResultsForLeaving(bool hire) {
    createLoadingText();
    removeLootCounter();
    if (hire) removeHireButton();
    removeBarAndResults();
    removePenalty();
    removeFinalLoot();
    removeReadyText();
    removeBackToHideoutButton();
    removeResetButton();
    removeUnlocks();
    stageResize(game->get_w(), game->get_h());
}

// Runs in two rounds when crew would be left behind: the first stops at the question, and the
// "yes" button calls again with confirmed set. Nothing in the level is changed before that point,
// so staying leaves cars and crew as they were.
void VeskerHUDSystem::getawayClicked(Entity*, bool confirmed) {
    // Held: the car's inventory is the only owner of a crew member aboard, and it is emptied.
    std::vector<EntityRef> aboard;
    forEachCar(*engine, [&](systems::VehicleNode& car) {
        for (Entity* item : itemsOf(*car.inventory)) {
            auto* asItem = item->get<components::ItemComponent>();
            if (!asItem || asItem->type != "character" || !isCrew(item)) continue;
            aboard.emplace_back(item);
            getAwayVehicle = car.vehicle;
        }
    });
    // Counts the crew in the goon nodes. One of them outside the cars is enough to bring up the
    // question, except in the hideout, where the getaway leads on without asking.
    int behind = 0;
    forEach<systems::GoonNode>(engine->getNodeList(systems::GoonNode::nodeClass()),
                               [&](systems::GoonNode& n) { behind += isCrew(n.entity); });
    const systems::ProgressLevel* level = systems::progressLevelOf(game);
    const bool hideout = level && level->isHideout();
    if (!confirmed && behind > 0 && !hideout) {
        askBeforeLeaving();
        return;
    }
    std::vector<Entity*> cars;
    forEachCar(*engine, [&](systems::VehicleNode& car) {
        car.inventory->items = runtime::newArray();
        cars.push_back(car.entity);
    });
    if (getAwayEvent) getAwayEvent->dispatch();
    // Switches off the failure check and the police countdown in update. The cars are now empty
    // and about to go, and without the flag the next update could take that for a lost heist.
    getaway = true;
    forEach<LooterHUDNode>(looterNodes, [](LooterHUDNode& n) {
        if (!isCrew(n.teamComponent)) return;
        n.entity->remove<control::UserCommandComponent>();
        n.entity->remove<te::control::SelectableComponent>();
    });
    for (const EntityRef& crewMember : aboard) recordUnlocks(crewMember.get());
    for (Entity* car : cars) systems::markForRemoval(car);
    if (hideout) {
        removeResultsForLeaving(true);
        loadSceneAtFrameEnd("Map");
        return;
    }
    if (level && level->isFinalHeist()) {
        removeResultsForLeaving(false);
        // Reaching the amount exactly counts. The survivors' line is written to the save before
        // the score scene is queued, and the return skips the ordinary results.
        if (currentLoot >= kFinalHeistLoot) {
            game::GameStats::FortKnoxLoot = currentLoot;
            if (te::SaveStore* current = game->get_currentSave())
                sf::set(*current, &sf::SaveRecord::greens,
                        Value(survivorsText(sf::get(current, &sf::SaveRecord::goons))));
            loadSceneAtFrameEnd("Score");
            return;
        }
    }
    // currentLoot still holds the last update's figure, as nothing in this method counts again
    // after emptying the cars.
    if (!aboard.empty()) setupLevelPassed();
}

// The question: the game stops in full and the dialog asks whether to leave the crew behind.
void VeskerHUDSystem::askBeforeLeaving() {
    // A dialog already in the engine is left alone, so a repeated click on the car neither pauses
    // again nor adds it twice.
    if (!areyousure || areyousure->alive) return;
    if (pauseSystem) pauseSystem->pause(0.0);
    engine->addEntity(areyousure.get());
    const std::pair<const char*, const char*> texts[] = {{"textfield", "$areyousureLeaveGoons"},
                                                         {"textfieldSmall", "$areyousureLeaveGoonsSmallTitle"},
                                                         {"yes", "$go"},
                                                         {"no", "$stay"}};
    for (const auto& [tag, key] : texts) {
        std::vector<Entity*> children = areyousure->getChildEntitiesByTag(std::string(tag));
        auto* text = children.empty() ? nullptr : children.front()->get<Text>();
        if (text)
            text->set_text(key);
        else
            game->firstReport("WARNING: VeskerHUDSystem: no \"" + std::string(tag) +
                      "\" child with a PixelTextComponent in \"areyousure\"");
    }
}

}  // namespace vesker::ui
