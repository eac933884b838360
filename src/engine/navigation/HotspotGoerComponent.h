// Marks a character that goes to hotspots (a goer) and holds its hotspot state: where it
// stands now, where it last arrived, its patrol and its occupancy watch.
#pragma once

#include <vector>

#include "ecs/Component.h"
#include "engine/navigation/HotspotComponent.h"

namespace tarnwick::engine::navigation {

class HotspotGoerComponent : public Component {
    QUENDREL_CLASS(HotspotGoerComponent)
public:
    HotspotGoerComponent() = default;

    // Distance to a hotspot someone else holds at which the walk gives it up; negative: at once.
    double occupancyCheckDistance = 3.0;
    // How many plan entries are searched for the hotspot node.
    int occupancyCheckDepth = 3;
    bool checkForOccupancy = false;
    // The enabled hotspots the goer stands in, in the order of its contacts.
    std::vector<runtime::Ref<HotspotComponent>> currentHotspots;
    runtime::Ref<HotspotComponent> previousHotspot;
    bool patrolling = false;
    double patrolTime = -1.0;
    bool patrolReturning = false;
};

}  // namespace tarnwick::engine::navigation
