// The labels that follow each character on screen (package vesker.ui), priority 5, so they
// use the selection and inventory that the previous frame left. A character with a
// CharacterInfoComponent gets an info entity, made from the component's definition at its
// screen point and kept there by a screen-space body copying the character's: its name and,
// for crew members, its loot counter (both only while it is selected), its quick-select key
// and a row of item icons, equipped items tinted, with the ammunition left beside an equipped
// weapon. Other characters keep the name and the item icons. A "Default" or empty name is
// replaced by a random male name from the crew system when the labels are made.
//
// The info entity is poolable (PlacedEntities): when its labels leave, the parts it hid are
// put back on it, so a pooled one comes back whole.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/InventoryComponent.h"
#include "heist/progression/fwd.h"
#include "heist/ui/PlacedEntities.h"

namespace vesker::ui {

struct CharacterInfoNode : ecs::core::Node {
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    components::CharacterInfoComponent* info = nullptr;
    components::InventoryComponent* inventory = nullptr;
    tarnwick::engine::physics::RigidBodyComponent* rigidBody = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class CharacterInfoSystem final : public ecs::tools::ListIteratingSystemOf<CharacterInfoNode, CharacterInfoSystem> {
    QUENDREL_CLASS(CharacterInfoSystem)
public:
    bool needsGame() const override { return true; }
    void addToEngine(ecs::core::Engine& engine, tarnwick::engine::GameServices* game,
                     platform::DisplayObjectContainer* container) override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    int getSystemPriority() override { return 5; }
    void updateNode(CharacterInfoNode* node, double time) override;
    void nodeAdded(CharacterInfoNode* node) override;
    void nodeRemoved(CharacterInfoNode* node) override;

    // Shows the name and loot labels while the character is selected, hides them while not;
    // changes happen on the transition only.
    virtual void handleNameAndLootVisibility(CharacterInfoNode* node);
    // The i-th item icon at local x 15·i.
    virtual void positionEquipmentIcons(CharacterInfoNode* node);
    // One icon per item shown in the inventory, in order; the rest hidden.
    virtual void updateEquipmentIcons(CharacterInfoNode* node);
    virtual void hideAllEquipmentIcons(CharacterInfoNode* node);

    systems::GoonManagementSystem* goonManager = nullptr;

private:
    void nameLabels(CharacterInfoNode& node);
    void crewLabels(CharacterInfoNode& node);
    void showCount(ecs::core::Entity* label, components::InventoryComponent& inventory, ecs::core::Entity* item,
                   bool shown);

    PlacedEntities placed;
};

}  // namespace vesker::ui
