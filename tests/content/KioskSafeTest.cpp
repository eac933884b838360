// Kiosk Snag's second objective played as the player plays it: a crew member carrying a
// lockpick is selected and sent at the locked back door, picks it, then empties the safe in the
// back room behind it, and the level counts "crackTheSafe" as completed. The back room with the
// emptied safe is saved as "kiosk_safe_emptied" under the build folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "ContentGame.h"
#include "RenderScene.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/LootableComponent.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/systems/ObjectiveSystem.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Trace.h"

namespace content_testing {
namespace {

using ecs::core::Entity;

class KioskSafe : public ContentGame {
protected:
    bool completed(const std::string& objective) {
        auto* objectives = quendrel->engine->getSystem<vesker::systems::ObjectiveSystem>();
        if (!objectives || !objectives->completedObjectives) return false;
        const auto& names = objectives->completedObjectives->items;
        return std::find(names.begin(), names.end(), runtime::Value(objective)) != names.end();
    }
};

TEST_F(KioskSafe, ACrewMemberPicksTheBackDoorAndEmptiesTheSafe) {
    runtime::trace::Capture capture;
    ASSERT_TRUE(enterWithCrew("Kiosk Snag")) << capture.text();
    auto* hud = quendrel->engine->getSystem<vesker::ui::VeskerHUDSystem>();
    ASSERT_TRUE(hud);
    ASSERT_TRUE(runUntil([&] { return hud->ready != nullptr; }, 120)) << "the ready prompt";
    hud->readyClicked(nullptr);
    frameAfter(16);

    Entity* door = quendrel->engine->getEntityByName("backDoor");
    // Held: the looted safe is replaced by an empty one.
    const runtime::Ref<Entity> safe(quendrel->engine->getEntityByName("safe"));
    ASSERT_TRUE(door && safe);
    auto* entrance = door->get<vesker::navigation::EntranceComponent>();
    ASSERT_TRUE(entrance && entrance->locked && entrance->gateEntity) << "the back door starts locked";

    Entity* picker = nullptr;
    vesker::components::InventoryComponent* carried = nullptr;
    for (Entity* member : quendrel->engine->getEntitiesByTag("goon")) {
        auto* inventory = member->get<vesker::components::InventoryComponent>();
        if (inventory && inventory->hasItemOfType("lockpick")) picker = member, carried = inventory;
    }
    ASSERT_TRUE(picker) << "a crew member the hideout sends carries a lockpick";
    const int picks = carried->getTotalAmountOfType("lockpick");

    clickOn(*picker, false);
    clickOn(*entrance->gateEntity, false, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(runUntil([&] { return !entrance->locked; }, 900)) << "the lock picked\n" << capture.text();

    clickOn(*safe, false, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(runUntil([&] { return completed("crackTheSafe"); }, 1200)) << "the safe emptied\n" << capture.text();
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
    rendering_testing::savePixels("kiosk_safe_emptied", rendering_testing::readPixels(320, 240));
}

}  // namespace
}  // namespace content_testing
