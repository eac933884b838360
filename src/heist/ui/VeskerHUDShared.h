// What the heads-up display's two sources share (VeskerHUDSystem.cpp: the standing elements,
// the frame and the controls; VeskerHUDResults.cpp: the results, the getaway and the ways
// out): the crew test, the node walks and the results texts' definition. Private to the HUD.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ecs/core/Engine.h"
#include "ecs/core/NodeList.h"
#include "engine/control/ClickableComponent.h"
#include "engine/game/TeamComponent.h"
#include "engine/services/SaveFile.h"
#include "heist/components/InventoryComponent.h"
#include "heist/mechanics/VehicleSystem.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Objects.h"

namespace vesker::ui::hud {

inline bool isCrew(const tarnwick::engine::game::TeamComponent* team) {
    return team && team->name == VeskerHUDSystem::kCrewTeam;
}
inline bool isCrew(ecs::core::Entity* e) { return e && isCrew(e->get<tarnwick::engine::game::TeamComponent>()); }

template <class N, class F>
void forEach(const std::shared_ptr<ecs::core::NodeList>& list, F&& f) {
    if (!list) return;
    for (N* node : ecs::core::NodesOf<N>(*list)) f(*node);
}

// The getaway cars, in the vehicle system's node list order.
template <class F>
void forEachCar(ecs::core::Engine& engine, F&& f) {
    forEach<systems::VehicleNode>(engine.getNodeList(systems::VehicleNode::nodeClass()),
                                  [&](systems::VehicleNode& n) { f(n); });
}

inline std::vector<ecs::core::Entity*> itemsOf(const components::InventoryComponent& inventory) {
    std::vector<ecs::core::Entity*> out;
    if (inventory.items)
        for (const runtime::Value& v : inventory.items->items)
            if (auto* e = v.as<ecs::core::Entity>()) out.push_back(e);
    return out;
}

// A centred text of the stroked screen font on the screen layer, with a transform. A scale
// or tint left out keeps the font's own.
struct TextLook {
    int spacing = -3;
    double lineHeight = 0;  // 0: the font's own
    std::optional<double> scale;
    std::optional<int> tint;
};

// The entity definition of such a text.
runtime::Value textDefinition(const std::string& shown, const TextLook& look);

}  // namespace vesker::ui::hud

namespace vesker::ui {

// The names both sources use as they stand.
using components::InventoryComponent;
using ecs::core::Entity;
using runtime::Value;
namespace te = tarnwick::engine;
namespace sf = tarnwick::engine::savefile;
using te::control::ClickableComponent;
using hud::forEach;
using hud::forEachCar;
using hud::isCrew;
using hud::itemsOf;

}  // namespace vesker::ui
