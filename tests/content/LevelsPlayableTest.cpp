// Every level with objectives as the player finds it, entered from the hideout with its crew and
// started: every guard is on its feet, walking its round or turning at its post, within the
// first minute; each objective its level info names stands in the level (as many of it as the
// level requires) and offers the player an order; the player's orders open every locked door (a
// lock picked by the crew member who carries the lockpick, a pick for every lock, a keycard door
// unlocked once the keycard is taken from the desk that holds it), the order at the alarm
// circuit's fuse box blinds the cameras and cuts the alarm button, and a path leads from where
// the crew came in to each objective. The level's people are taken off before the orders:
// whether a guard notices is the stealth checks' matter; this one asks where the crew can go.
// The level is played as by a crew who brought every unlock, its campaign targets there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ContentGame.h"
#include "engine/game/SightComponents.h"
#include "engine/game/TeamComponent.h"
#include "engine/control/KeyboardSelectionSystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/ActionableComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/game/SuspicionComponents.h"
#include "heist/mechanics/MemoInventorySystem.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/scenes/LevelScenes.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Content.h"
#include "runtime/Json.h"
#include "runtime/Trace.h"

namespace content_testing {
namespace {

namespace fs = std::filesystem;
namespace content = runtime::content;
namespace te = tarnwick::engine;
using ecs::core::Entity;
using geom::Vec2;
using runtime::Value;

struct Objective {
    std::string name;
    int required = 1;
};

// The objectives of the level folder's info, in its order.
std::vector<Objective> objectivesOf(const std::string& folder) {
    std::ifstream in(fs::path(QUENDREL_SOURCE_DIR) / "assets/maps" / folder / "info.json");
    std::ostringstream text;
    text << in.rdbuf();
    const std::optional<Value> info = runtime::json::parse(text.str());
    std::vector<Objective> out;
    if (!info) return out;
    const Value list = content::get(*info, "objectives");
    for (int i = 0; i < content::length(list); ++i) {
        const Value entry = content::at(list, i);
        const int amount = runtime::toInt(content::get(entry, "requireAmount"));
        out.push_back({content::text(content::get(entry, "name")), std::max(1, amount)});
    }
    return out;
}

// The campaign's targets the level's map holds (things that exist only once unlocked).
std::vector<std::string> campaignTargetsIn(const std::string& folder) {
    std::ifstream in(fs::path(QUENDREL_SOURCE_DIR) / "assets/maps" / folder / (folder + ".json"));
    std::ostringstream text;
    text << in.rdbuf();
    const std::regex target(R"re("UnlockTargetComponent": "\{name: \\"([A-Za-z0-9]+)\\"\}")re");
    std::vector<std::string> out;
    const std::string s = text.str();
    for (auto it = std::sregex_iterator(s.begin(), s.end(), target); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

Vec2 at(Entity* e) { return e->get<te::core::TransformComponent>()->get_position(); }
double facing(Entity* e) { return e->get<te::core::TransformComponent>()->get_rotation(); }

std::string nameOf(const Entity* e) { return e->name.value_or("(unnamed)"); }

std::string teamOf(Entity* e) {
    auto* team = e->get<te::game::TeamComponent>();
    return team ? team->name : "";
}

// The registered names of the levels whose info names objectives, with their folders.
std::vector<std::pair<std::string, std::string>> levelsWithObjectives() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& level : vesker::scenes::levelTable())
        if (!objectivesOf(std::string(level.folder)).empty()) out.emplace_back(level.name, level.folder);
    return out;
}

// Every level on the city map (its info names a polaroid) names what there is to do in it.
TEST(LevelsObjectives, EveryLevelOnTheCityMapNamesItsObjectives) {
    for (const auto& level : vesker::scenes::levelTable()) {
        std::ifstream in(fs::path(QUENDREL_SOURCE_DIR) / "assets/maps" / std::string(level.folder) / "info.json");
        std::ostringstream text;
        text << in.rdbuf();
        const std::optional<Value> info = runtime::json::parse(text.str());
        ASSERT_TRUE(info) << level.folder;
        if (content::get(*info, "mapEntity").isNull()) continue;
        EXPECT_FALSE(objectivesOf(std::string(level.folder)).empty()) << level.name << " is on the map without objectives";
    }
}

class LevelsPlayable : public ContentGame, public ::testing::WithParamInterface<std::pair<std::string, std::string>> {
protected:
    // No picture is looked at: the frames run unseen.
    void SetUp() override {
        ContentGame::SetUp();
        drawPictures(false);
    }
    ecs::core::Engine& engine() { return *quendrel->engine; }

    // The level's guards: the characters (they walk) of the police's team who watch (the police
    // themselves come only when called; the cameras watch and never walk).
    std::vector<Entity*> guards() {
        std::vector<Entity*> out;
        for (Entity* e = engine().entities().head; e; e = e->next)
            if (teamOf(e) == "cops" && e->has<te::ai::AIComponent>() && e->has<vesker::game::EyewitnessComponent>() &&
                e->has<te::steering::SteeringComponent>())
                out.push_back(e);
        return out;
    }

    // Every entity whose objective has the name.
    std::vector<Entity*> targetsOf(const std::string& objective) {
        std::vector<Entity*> out;
        for (Entity* e = engine().entities().head; e; e = e->next)
            if (auto* o = e->get<vesker::components::ObjectiveComponent>(); o && o->name == objective) out.push_back(e);
        return out;
    }

    // The crew member who can pick a lock: a lockpick carried.
    Entity* picker() {
        for (Entity* member : engine().getEntitiesByTag("goon")) {
            auto* inventory = member->get<vesker::components::InventoryComponent>();
            if (inventory && inventory->hasItemOfType("lockpick")) return member;
        }
        return nullptr;
    }

    bool reaches(Entity* member, Entity* target) {
        auto* paths = engine().getSystem<te::navigation::PathFollowerSystem>();
        return paths && paths->canGoFromPositionToPosition(at(member), at(target), member);
    }

    // Selects the crew member and right-clicks the target, as the player orders it there, and
    // runs frames until `done` holds; false when it does not within two and a half minutes (the
    // walk across the largest levels takes one and more), or when the crew member stands without
    // a plan (no way there) for half a second.
    template <class Done>
    bool order(Entity* member, Entity* target, Done done) {
        closeTheMemo();
        select(member);
        clickOn(*target, false, SDL_BUTTON_RIGHT);
        auto* ai = member->get<te::ai::AIComponent>();
        int idle = 0;
        for (int i = 0; i < 60 * 150; ++i) {
            if (done()) return true;
            const bool planless = !ai->currentPlan || ai->currentPlan->empty();
            idle = planless ? idle + 1 : 0;
            if (idle > 30) return done();
            frameAfter(16);
        }
        return done();
    }

    // Selects the crew member by a click on him, as the player does; where he stands in a doorway
    // the door's leaf may lie over him and take the click, and the player presses his number key.
    void select(Entity* member) {
        auto* selectable = member->get<te::control::SelectableComponent>();
        clickOn(*member, false);
        auto* keys = engine().getSystem<te::control::KeyboardSelectionSystem>();
        if (selectable && !selectable->selected && keys && keys->getQuickKeyForEntity(member) > 0)
            pressKey(keys->getQuickKeyForEntity(member));
    }

    // A safe's memo comes with its loot and shows its picture over the level, which waits for
    // the player's click on it.
    void closeTheMemo() {
        auto* memos = engine().getSystem<vesker::systems::MemoInventorySystem>();
        if (!memos || !memos->screenEntity) return;
        for (int i = 0; i < 30; ++i) frameAfter(16);  // the picture grows in
        if (memos->screenEntity) clickOn(*memos->screenEntity, true);
    }

    // The level's locked doors.
    std::vector<vesker::navigation::EntranceComponent*> lockedDoors() {
        std::vector<vesker::navigation::EntranceComponent*> out;
        for (Entity* e = engine().entities().head; e; e = e->next)
            if (auto* door = e->get<vesker::navigation::EntranceComponent>(); door && door->locked && door->gateEntity)
                out.push_back(door);
        return out;
    }

    // Takes the level's people off it and makes its cameras report nothing (they still see, and
    // their circuit still powers them), so the orders are walked undisturbed: a camera that saw
    // the picker in a lit staff corridor would call the police, who would come and shoot him.
    void clearThePeople() {
        std::vector<Entity*> people;
        for (Entity* e = engine().entities().head; e; e = e->next) {
            if ((teamOf(e) == "cops" || teamOf(e) == "civilians") && e->has<te::ai::AIComponent>() &&
                e->has<te::steering::SteeringComponent>())
                people.push_back(e);
            else if (auto* eye = e->get<vesker::game::EyewitnessComponent>(); eye && !e->has<te::steering::SteeringComponent>())
                eye->set_enabled(false);
        }
        for (Entity* e : people) engine().removeEntity(e);
        frameAfter(16);
    }
};

TEST_P(LevelsPlayable, EveryObjectiveStandsWhereACrewOrderReachesItAndTheGuardsMoveInTheFirstMinute) {
    const auto& [name, folder] = GetParam();
    const std::vector<Objective> objectives = objectivesOf(folder);
    runtime::trace::Capture capture;
    // Played as by a crew who brought every unlock: what the campaign's targets add to the
    // level (the vault's keycard, a second van) is there.
    if (const std::vector<std::string> targets = campaignTargetsIn(folder); !targets.empty()) {
        quendrel->startNewSave();
        for (const std::string& target : targets) quendrel->unlockTarget(target, Value());
    }
    ASSERT_TRUE(playLevel(name)) << capture.text();

    // The guards: each one walks a step or turns at its post within 60 s of game time.
    std::map<Entity*, std::pair<Vec2, double>> start;
    for (Entity* guard : guards()) start[guard] = {at(guard), facing(guard)};
    const auto moved = [&](Entity* guard) {
        const auto& [place, turn] = start[guard];
        return (at(guard) - place).length() > 1.0 || std::abs(std::remainder(facing(guard) - turn, 2 * M_PI)) > 0.5;
    };
    runUntil([&] { return std::all_of(start.begin(), start.end(), [&](auto& g) { return moved(g.first); }); },
             60 * 60);
    for (const auto& [guard, was] : start)
        EXPECT_TRUE(moved(guard)) << nameOf(guard) << " stood still from (" << was.first.x << ", " << was.first.y
                                  << ") for a minute";

    // The objectives: there, each with an order for the player's right-click.
    Entity* member = picker();
    ASSERT_TRUE(member) << "a crew member carries a lockpick";
    std::vector<runtime::Ref<Entity>> targets;  // held: an emptied safe is replaced
    for (const Objective& objective : objectives) {
        const std::vector<Entity*> found = targetsOf(objective.name);
        EXPECT_GE(static_cast<int>(found.size()), objective.required) << objective.name;
        for (Entity* target : found) {
            auto* actions = target->get<vesker::control::ActionableComponent>();
            EXPECT_TRUE(actions && actions->actionDefinitions && actions->actionDefinitions->length() > 0)
                << objective.name << ": " << nameOf(target) << " offers no order";
            targets.emplace_back(target);
        }
    }
    // The way to them, as the player opens it: the crew member who carries the lockpick is
    // sent at each locked door, nearest first, and at the keycard's desk when no door opens,
    // until nothing more opens.
    clearThePeople();
    Entity* desk = engine().getEntityByName("keycardDesk");
    auto* inventory = member->get<vesker::components::InventoryComponent>();
    // A pick is spent on each lock: the crew member carries one for every locked door (a level
    // may hold more locks than a new crew's picks; the guards' keys open the rest in play).
    if (const int short_ = static_cast<int>(lockedDoors().size()) - inventory->getTotalAmountOfType("lockpick"); short_ > 0) {
        const runtime::Ref<Entity> picks = Entity::create(quendrel->get_entityDefinitions()->get("lockpick"));
        picks->get<vesker::components::ItemComponent>()->amount = short_;
        ASSERT_TRUE(inventory->addItem(picks.get()));
    }
    for (bool opened = true; opened;) {
        opened = false;
        std::vector<vesker::navigation::EntranceComponent*> doors = lockedDoors();
        std::sort(doors.begin(), doors.end(), [&](auto* a, auto* b) {
            return (at(a->gateEntity.get()) - at(member)).length() < (at(b->gateEntity.get()) - at(member)).length();
        });
        for (auto* door : doors)
            // Sent only at a lock he can open: a keycard door waits until he carries the keycard
            // (a player does not walk the picker up to a door he cannot open, where he would stand
            // in the doorway over the door's leaf, which then takes the next click).
            if ((door->canBeLockpicked || inventory->hasItemWithName(door->keyName)) &&
                order(member, door->gateEntity.get(), [&] { return !door->locked; })) {
                opened = true;
                break;
            }
        if (!opened && desk && !inventory->hasItemWithName("keycard"))
            opened = order(member, desk, [&] { return inventory->hasItemWithName("keycard"); });
    }
    for (auto* door : lockedDoors())
        ADD_FAILURE() << "a locked door no order opens: " << nameOf(door->gateEntity->parent()) << " at ("
                      << at(door->gateEntity.get()).x << ", " << at(door->gateEntity.get()).y << ")";
    // The alarm circuit's cut point: the order at the fuse box blinds the cameras and takes
    // the alarm button off the guards' way.
    if (Entity* fuses = engine().getEntityByName("fuseBox")) {
        std::vector<Entity*> cameras;
        for (Entity* e = engine().entities().head; e; e = e->next)
            if (e->has<te::game::FieldOfViewComponent>() && !e->has<te::steering::SteeringComponent>()) cameras.push_back(e);
        Entity* alarm = engine().getEntityByName("alarmButton");
        ASSERT_FALSE(cameras.empty()) << "a fuse box and no camera";
        ASSERT_TRUE(alarm);
        for (Entity* camera : cameras)
            EXPECT_TRUE(camera->get<te::game::FieldOfViewComponent>()->enabled()) << nameOf(camera) << " sees";
        auto* button = alarm->get<te::navigation::HotspotComponent>();
        EXPECT_TRUE(button->enabled());
        EXPECT_TRUE(order(member, fuses, [&] {
            return std::none_of(cameras.begin(), cameras.end(), [](Entity* c) {
                return c->get<te::game::FieldOfViewComponent>()->enabled();
            });
        })) << "the order at the fuse box cuts the cameras\n" << capture.text();
        EXPECT_FALSE(button->enabled()) << "the alarm button is cut with them";
    }

    // From where the crew came in, a path to each objective through the opened doors.
    Entity* walker = member;
    for (Entity* other : engine().getEntitiesByTag("goon"))
        if (other != member) walker = other;
    for (const runtime::Ref<Entity>& target : targets)
        EXPECT_TRUE(reaches(walker, target.get()))
            << nameOf(target.get()) << " at (" << at(target.get()).x << ", " << at(target.get()).y
            << ") is reached by no path from (" << at(walker).x << ", " << at(walker).y << ")";
    std::string errors;
    for (const auto& line : capture.lines())
        if (line.message.find("ERROR") != std::string::npos) errors += line.message + "\n";
    EXPECT_EQ(errors, "");
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelsPlayable, ::testing::ValuesIn(levelsWithObjectives()),
                         [](const auto& info) {
                             std::string id;
                             for (char c : info.param.first)
                                 if (std::isalnum(static_cast<unsigned char>(c))) id += c;
                             return id;
                         });

}  // namespace
}  // namespace content_testing
