/*
 * Registers the fog-of-war target's data with the runtime so that each field can be reached by its
 * name; no behaviour is defined here.
 */
#include "engine/game/FogOfWarTargetComponent.h"

#include "engine/game/Package.h"

namespace tarnwick::engine::game {

QUENDREL_DEFINE_CLASS(FogOfWarTargetComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<FogOfWarTargetComponent>& b) {
                          QUENDREL_FIELDS(b, visualMarkerDefinition, auralMarkerDefinition);
                          // Bound apart from the others because the member is a plain string whose
                          // empty state has to read as null.
                          QUENDREL_FIELDS_AS(b, runtime::TextOrNull, dontHideIfHasComponent);
                          QUENDREL_FIELDS(b, enableComponentsWhenVisible, componentParamsWhenVisible,
                                          componentParamsWhenInvisible, componentParamsWhenInvisibleButNotHidden,
                                          _currentMarker, seen, dontHide);
                          b.constructor(componentConstructor<FogOfWarTargetComponent>());
                      })

}  // namespace tarnwick::engine::game
