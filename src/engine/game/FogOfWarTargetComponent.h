// The mark of an entity the fog of war hides while no observer of the crew sees it.
//
// Every field is definition data. `seen` starts true (a new target counts as seen until the
// fog-of-war system first evaluates it) and `dontHide` false; a definition may set either.
// Other game systems read `seen` and set `dontHide` (to keep a target shown once seen).
//
// The parameter sets are records keyed by short component class name, each a record of
// field values; `enableComponentsWhenVisible` is an array of short class names. Names the
// component registry does not know are skipped.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"

namespace tarnwick::engine::game {

class FogOfWarTargetComponent : public Component {
    QUENDREL_CLASS(FogOfWarTargetComponent)
public:
    FogOfWarTargetComponent() = default;

    runtime::Value visualMarkerDefinition;  // left where the target was last seen; null: none
    runtime::Value auralMarkerDefinition;   // spawned where the unseen target is heard; null: none
    std::string dontHideIfHasComponent;     // short class name; empty (reads null): none
    runtime::Value enableComponentsWhenVisible;
    runtime::Value componentParamsWhenVisible;
    runtime::Value componentParamsWhenInvisible;
    runtime::Value componentParamsWhenInvisibleButNotHidden;
    runtime::Ref<ecs::core::Entity> _currentMarker;  // the last visual marker; may be dead
    bool seen = true;
    bool dontHide = false;
};

}  // namespace tarnwick::engine::game
