// The digit keys select crew members: each selectable entity, as it joins, gets the next key
// not yet handed out of 1, 2, ..., 9, 0 (a key is never handed out twice, not even after its
// entity has gone); pressing it toggles that entity's selection through the click-and-select
// system, Shift making it additive, and Tab steps the selection to the next selectable
// entity. A held key acts once: the next selection by key needs every such key let go first.
// Priority 11, like the click-and-select system, which it finds by class name and calls by
// method name (`toggleSelection`, `selectNext`); without one the keys do nothing. It walks the
// selection system's own node class.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ecs/core/Entity.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/control/ClickAndSelectSystem.h"

namespace tarnwick::engine::control {

class KeyboardSelectionSystem : public ecs::tools::ListIteratingSystemOf<SelectableNode> {
    QUENDREL_CLASS(KeyboardSelectionSystem)
public:
    static inline std::string clickAndSelectClassName = "tarnwick.engine.control.ClickAndSelectSystem";

    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 11; }
    void nodeAdded(SelectableNode* node) override;
    void nodeRemoved(SelectableNode* node) override;

    // The key code that stands for the entity, or -1.
    virtual int getQuickKeyForEntity(ecs::core::Entity* entity);

    runtime::Ref<ecs::core::System> clickAndSelectSystem;  // held, so a removal leaves nothing dangling
    std::vector<int> keys = {49, 50, 51, 52, 53, 54, 55, 56, 57, 48};
    int currentKeyIndex = 0;  // the next key of `keys` to hand out; only grows
    std::map<int, runtime::Ref<ecs::core::Entity>> keyToEntityMap;
    int cycleKey = 9;  // Tab
    bool released = true;  // the keys were let go since the last selection by key

private:
    void select(std::string_view method, std::initializer_list<runtime::Value> args);
};

}  // namespace tarnwick::engine::control
