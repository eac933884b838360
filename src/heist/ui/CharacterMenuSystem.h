// The action ring around one crew member (package vesker.ui), priority 11, after the
// selection system (whose click and hover callbacks of the frame have run) and before the
// command system. The ring exists while the crew member carries a CharacterMenuComponent,
// which the command system adds with the action groups and the function to call with the
// chosen action. It has one slot per inventory slot on a circle of radius 90 in the menu
// entity's screen space: a group's main action on the ring, its alternates further out on
// the same ray (shown while the pointer rests on the main icon), empty-slot icons in the
// slots left over. A click on an icon with either button hands its action on and closes the
// ring; a primary press or secondary release off the icons closes it too. It opens from
// scale 0 to 1 over `animationDuration` seconds of real time, so it keeps its pace paused.
//
// The ring's entities are poolable, made from one extended definition per base definition
// (PlacedEntities); a pooled icon is given back the look its definition made before it is
// set up again. Alternates, which enter and leave the engine while the ring is open, are made
// unpooled, so an entity never sits in its pool while the ring still shows it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AIComponent.h"
#include "engine/control/SelectableComponent.h"
#include "engine/control/fwd.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/ui/PlacedEntities.h"

namespace vesker::ui {

struct CharacterMenuNode : ecs::core::Node {
    tarnwick::engine::ai::AIComponent* ai = nullptr;
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    control::UserCommandComponent* userCommand = nullptr;
    tarnwick::engine::control::SelectableComponent* selectable = nullptr;
    components::CharacterMenuComponent* characterMenu = nullptr;
    components::InventoryComponent* inventory = nullptr;
    tarnwick::engine::physics::RigidBodyComponent* rigidBody = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class CharacterMenuSystem final : public ecs::tools::ListIteratingSystemOf<CharacterMenuNode, CharacterMenuSystem> {
    QUENDREL_CLASS(CharacterMenuSystem)
public:
    bool needsGame() const override { return true; }
    CharacterMenuSystem();
    ~CharacterMenuSystem() override;

    void removeFromEngine(ecs::core::Engine& engine) override;
    void init() override;
    int getSystemPriority() override { return 11; }
    void updateNode(CharacterMenuNode* node, double time) override;
    void nodeAdded(CharacterMenuNode* node) override;
    void nodeRemoved(CharacterMenuNode* node) override;

    // The opening: progress grows by dt (kept in 0..duration), the ring's scale follows it. A
    // duration of 0 or less opens the ring at full size at once.
    virtual void updateMenuScale(CharacterMenuNode* node, double dt);
    virtual void updateIcons(CharacterMenuNode* node);
    virtual void generateIconsForGroupOfActions(runtime::Array& group, geom::Vec2 position,
                                                const runtime::Value& iconDefinition, ecs::core::Entity* menu,
                                                components::CharacterMenuComponent& characterMenu,
                                                const std::optional<std::string>& keyName, int amount);
    virtual void setupIcon(const runtime::Value& action, ecs::core::Entity* icon, runtime::Array& alternates,
                           components::CharacterMenuComponent& characterMenu, bool isMain, ecs::core::Entity* menu,
                           const std::optional<std::string>& keyName, int amount);

    tarnwick::engine::control::ClickAndSelectSystem* clickAndSelectSystem = nullptr;

private:
    struct Icon;
    tarnwick::engine::control::PointerTrackerSystem* trackers_ = nullptr;  // taken in init
    // What one open ring made: its icons (their handlers are cleared when it closes) and
    // the alternates of each group. The handlers hold the token weakly.
    struct Ring {
        std::shared_ptr<int> token = std::make_shared<int>(0);
        std::vector<runtime::Ref<ecs::core::Entity>> icons;
        std::vector<runtime::Ref<runtime::Array>> alternates;
    };
    // How an icon of the definition looks before the ring touches it (taken from the first
    // icon made), given back to pooled icons.
    struct Look {
        double alpha = 1;
        int tint = 0xFFFFFF;
        std::string keyText, amountText;
        bool keyEnabled = true, amountEnabled = true;
    };

    runtime::Ref<ecs::core::Entity> makeIcon(const runtime::Value& definition, const geom::Vec2& at,
                                             ecs::core::Entity* parent, bool pooled);
    void click(const Icon& icon);
    void enter(const Icon& icon);
    void leave(const Icon& icon);
    void clearPointerClicks();
    int amountOf(components::InventoryComponent& inventory, std::size_t group);
    void tearDown(components::CharacterMenuComponent& characterMenu);

    PlacedEntities placed;
    std::unordered_map<const runtime::Object*, Look> looks_;  // by extended definition
    std::unordered_map<const components::CharacterMenuComponent*, Ring> rings_;
    Ring* building_ = nullptr;  // the ring nodeAdded is laying out
};

}  // namespace vesker::ui
