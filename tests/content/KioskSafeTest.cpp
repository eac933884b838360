// Kiosk Snag's second objective played as the player plays it: a crew member carrying a
// lockpick is selected and sent at the locked back door, picks it, then empties the safe in the
// back room behind it, and the level counts the safe's objective ("kioskCrackTheSafe") as completed. The back room with the
// emptied safe is saved as "kiosk_safe_emptied" under the build folder. The safe holds a memo:
// its picture stops the game, stands in the middle of the screen, and a click on it puts it
// away and lets the heist go on (saved as "kiosk_safe_memo").
#include <gtest/gtest.h>

#include <algorithm>

#include "ContentGame.h"
#include "RenderScene.h"
#include "engine/game/PauseSystem.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/LootableComponent.h"
#include "heist/mechanics/MemoInventorySystem.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/progression/ObjectiveSystem.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Trace.h"

namespace content_testing {
namespace {

using ecs::core::Entity;

class KioskSafe : public ContentGame {
protected:
    // Enters Kiosk Snag with the hideout's crew and answers its ready prompt; false when the
    // level or its prompt never comes.
    bool startKioskSnag() {
        drawPictures(false);  // but for the pictures saved (savePicture)
        if (!enterWithCrew("Kiosk Snag")) return false;
        auto* hud = quendrel->engine->getSystem<vesker::ui::VeskerHUDSystem>();
        if (!hud || !runUntil([&] { return hud->ready != nullptr; }, 120)) return false;
        hud->readyClicked(nullptr);
        frameAfter(16);
        return true;
    }
    // The locked back door and the safe behind it.
    struct BackRoom {
        vesker::navigation::EntranceComponent* entrance = nullptr;  // the back door's
        runtime::Ref<Entity> safe;  // held: the looted safe is replaced by an empty one
    };
    BackRoom backRoom() {
        Entity* door = quendrel->engine->getEntityByName("backDoor");
        return {door ? door->get<vesker::navigation::EntranceComponent>() : nullptr,
                runtime::Ref<Entity>(quendrel->engine->getEntityByName("safe"))};
    }
    // The crew member who carries a lockpick; null when none does.
    Entity* lockpicker() {
        for (Entity* member : quendrel->engine->getEntitiesByTag("goon"))
            if (auto* inventory = member->get<vesker::components::InventoryComponent>(); inventory && inventory->hasItemOfType("lockpick"))
                return member;
        return nullptr;
    }
    bool completed(const std::string& objective) {
        auto* objectives = quendrel->engine->getSystem<vesker::systems::ObjectiveSystem>();
        if (!objectives || !objectives->completedObjectives) return false;
        const auto& names = objectives->completedObjectives->items;
        return std::find(names.begin(), names.end(), runtime::Value(objective)) != names.end();
    }
};

TEST_F(KioskSafe, ACrewMemberPicksTheBackDoorAndEmptiesTheSafe) {
    runtime::trace::Capture capture;
    ASSERT_TRUE(startKioskSnag()) << "the level and its ready prompt\n" << capture.text();

    // Plain names, not a structured binding: the lambdas below capture them.
    const BackRoom room = backRoom();
    auto* const entrance = room.entrance;
    const runtime::Ref<Entity>& safe = room.safe;
    ASSERT_TRUE(safe);
    ASSERT_TRUE(entrance && entrance->locked && entrance->gateEntity) << "the back door starts locked";

    Entity* picker = lockpicker();
    ASSERT_TRUE(picker) << "a crew member the hideout sends carries a lockpick";
    auto* carried = picker->get<vesker::components::InventoryComponent>();
    const int picks = carried->getTotalAmountOfType("lockpick");

    clickOn(*picker, false);
    clickOn(*entrance->gateEntity, false, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(runUntil([&] { return !entrance->locked; }, 900)) << "the lock picked\n" << capture.text();

    clickOn(*safe, false, SDL_BUTTON_RIGHT);
    auto* objective = safe->get<vesker::components::ObjectiveComponent>();
    ASSERT_TRUE(objective);
    EXPECT_EQ(objective->name, "kioskCrackTheSafe") << "Kiosk Snag's own, not another level's";
    EXPECT_TRUE(runUntil([&] { return completed(objective->name); }, 1200)) << "the safe emptied\n" << capture.text();
    auto* lootable = safe->get<vesker::components::LootableComponent>();
    EXPECT_TRUE(lootable && lootable->looted);
    EXPECT_EQ(carried->getTotalAmountOfType("loot"), 500) << "the safe's cash pile carried";
    EXPECT_EQ(carried->getTotalAmountOfType("lockpick"), picks - 1) << "one pick spent on the lock";
    std::string errors;
    for (const auto& line : capture.lines())
        if (line.message.find("ERROR") != std::string::npos) errors += line.message + "\n";
    EXPECT_EQ(errors, "");

    // The back room (the right half of the building) with the picker beside the emptied safe.
    if (auto* level = dynamic_cast<vesker::scenes::LevelBase*>(quendrel->currentScene.get())) {
        auto* rig = level->cameraRig->get<tarnwick::engine::core::TransformComponent>();
        const double zoom = 240.0 / 11 / 128;
        rig->localScaleFromValues(zoom, zoom);
        rig->positionFromValues(17, -6);
    }
    for (int i = 0; i < 3; ++i) frameAfter(16);
    savePicture("kiosk_safe_emptied");
}

// Reads the memo the safe holds the way a player does: the safe is emptied through clicks, the
// memo's picture grows in the middle of the screen with the level stopped, the pointer rests on
// it (a hover must not stall it) and a click puts it away; the level then runs on.
// The memo check looks at the game's view, so the window has the screen's proportions.
class KioskMemo : public KioskSafe {
protected:
    KioskMemo() { windowWidth = 640, windowHeight = 400; }
};

TEST_F(KioskMemo, TheSafesMemoShowsInTheMiddleAndAClickPutsItAway) {
    runtime::trace::Capture capture;
    ASSERT_TRUE(startKioskSnag()) << "the level and its ready prompt\n" << capture.text();
    // Plain names, not a structured binding: the lambdas below capture them.
    const BackRoom room = backRoom();
    auto* const entrance = room.entrance;
    const runtime::Ref<Entity>& safe = room.safe;
    Entity* picker = lockpicker();
    ASSERT_TRUE(safe && picker && entrance && entrance->gateEntity);
    clickOn(*picker, false);
    clickOn(*entrance->gateEntity, false, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(runUntil([&] { return !entrance->locked; }, 900)) << "the lock picked\n" << capture.text();
    clickOn(*safe, false, SDL_BUTTON_RIGHT);

    auto* memos = quendrel->engine->getSystem<vesker::systems::MemoInventorySystem>();
    ASSERT_TRUE(memos);
    ASSERT_TRUE(runUntil([&] { return memos->screenEntity != nullptr; }, 1200)) << "the memo shown\n" << capture.text();
    const runtime::Ref<Entity> memo = memos->screenEntity;
    auto* pause = quendrel->engine->getSystem<tarnwick::engine::game::PauseSystem>();
    ASSERT_TRUE(pause);
    // The entrance (0.4 s of real time) is over well within a second, pointer or not.
    for (int i = 0; i < 60; ++i) frameAfter(16);
    EXPECT_TRUE(pause->isPaused) << "the level stands still while the memo is read";
    EXPECT_EQ(quendrel->getTimeAdjustmentFactor(), 0.0);
    auto* transform = memo->get<tarnwick::engine::core::TransformComponent>();
    const geom::Vec2 at = transform->get_position();
    EXPECT_NEAR(at.x, 640, 1) << "the picture stands in the middle of the 1280 x 800 screen";
    EXPECT_NEAR(at.y, 400, 1);
    EXPECT_NEAR(transform->get_scale().x, 1.0, 1e-6) << "the picture has grown to its full width";

    // The pointer rests on the picture, then clicks it: the hover must leave the entrance alone.
    clickOn(*memo, true);
    for (int i = 0; i < 40; ++i) frameAfter(16);
    savePicture("kiosk_safe_memo");
    EXPECT_FALSE(pause->isPaused) << "a click on the memo lets the level run on\n" << capture.text();
    EXPECT_EQ(quendrel->getTimeAdjustmentFactor(), 1.0);
    EXPECT_FALSE(quendrel->get_menuShowing()) << "the memo no longer holds the game";
    for (int i = 0; i < 240 && memo->alive; ++i) frameAfter(16);
    EXPECT_FALSE(memo->alive) << "the picture is taken away after it shrank";
}

}  // namespace
}  // namespace content_testing
