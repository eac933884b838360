// The sight cone an observer shows on the floor: green while it sees nobody of interest, red
// while it sees a member of `interestedInTeam` (anybody when null) with its own eyes. A colour
// of -1 draws no cone in that state; a disabled component draws none and tracks no state.
// `currentlySeeing` is the state last reported, written by the cone renderer only.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "runtime/Objects.h"

namespace vesker::components {

class LOSVisualizationComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(LOSVisualizationComponent)
public:
    LOSVisualizationComponent() = default;
    std::string toString() const override { return "LOS Visualization"; }

    int colorNotSeeing = 0x00EE00;  // 0xRRGGBB, or -1
    int colorSeeing = 0xEE0000;     // 0xRRGGBB, or -1
    std::string interestedInTeam = "goons";  // empty reads as null: every seen entity counts
    bool currentlySeeing = false;
    bool isStatic = false;  // accepted from definitions; not read
    // A new empty list while the observer is in the renderer, null otherwise.
    runtime::Ref<runtime::Array> points;
    int colorDebug = 0;  // a random colour picked when the observer joins; not drawn
};

}  // namespace vesker::components
