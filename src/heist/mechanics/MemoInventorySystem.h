// Memos: an item with a MemoComponent shows its picture in screen space the first time a
// watched character's inventory changes while holding it. The game stops (a pause with slow
// factor 0), the world's layers are hidden, and the picture is an open menu until a click
// after its entrance tween plays the tween back, resumes the game, shows the world again and
// removes the picture three seconds later. It watches the looting system's characters
// (LooterNode) and has no per-frame work.
#pragma once

#include <memory>

#include "ecs/tools/ListIteratingSystem.h"
#include "heist/components/LevelComponents.h"
#include "heist/mechanics/LootingSystem.h"

namespace vesker::systems {

class MemoInventorySystem final : public ecs::tools::ListIteratingSystemOf<LooterNode, MemoInventorySystem> {
    QUENDREL_CLASS(MemoInventorySystem)
public:
    bool needsGame() const override { return true; }
    void nodeAdded(LooterNode* node) override;
    void nodeRemoved(LooterNode* node) override;
    void removeFromEngine(ecs::core::Engine& engine) override;

    // Shows every unread memo the inventory holds.
    virtual void inventoryChanged(components::InventoryComponent* inventory);
    virtual void showMemo(components::MemoComponent* memo);
    // The click on a shown memo: closes it once its entrance tween has finished.
    virtual void hideMemo(ecs::core::Entity* entity);

    runtime::Ref<ecs::core::Entity> screenEntity;  // the memo shown last; kept after it closes

private:
    // The clicks reach the system only while it is in an engine.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vesker::systems
