/*
 * Registers the sight cone's colours, team, state flags and point list for access by name,
 * together with its constructor.
 */
#include "heist/components/LOSVisualizationComponent.h"

#include "heist/components/Conversions.h"
#include "heist/components/Package.h"

namespace vesker::components {

QUENDREL_DEFINE_CLASS(LOSVisualizationComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<LOSVisualizationComponent>& b) {
                          QUENDREL_FIELDS(b, colorNotSeeing, colorSeeing);
                          // Uses TextOrNull because an empty team has to read as null, the value
                          // that means no particular team.
                          VESKER_FIELDS_AS(b, TextOrNull, interestedInTeam);
                          VESKER_FIELDS_AS(b, Truth, currentlySeeing, isStatic);
                          QUENDREL_FIELDS(b, points, colorDebug);
                          b.constructor(tarnwick::engine::componentConstructor<LOSVisualizationComponent>());
                      })

}  // namespace vesker::components
