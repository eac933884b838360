/*
 * Exposes the collision category bits to data as named statics that can be read and assigned.
 * Registration hands over a table seeded from the shared header constants. Compiled code that uses
 * those constants directly keeps the header's values, even after data assigns a different one by
 * name.
 */
#include "heist/tables/CollisionCategoryDefinitions.h"

#include "heist/tables/CollisionCategories.h"
#include "heist/tables/NamedStatics.h"
#include "heist/tables/Package.h"

namespace vesker {

namespace cc = vesker::categories;

namespace {

// The by-name values, which start as the header's and change only by assignment from data.
tables::NamedConstant categoryBits[] = {
    {"CC_WALLS", cc::CC_WALLS},
    {"CC_CHARACTERS", cc::CC_CHARACTERS},
    {"CC_BULLETS", cc::CC_BULLETS},
    {"CC_AVOIDANCE", cc::CC_AVOIDANCE},
    {"CC_STATIC_OBSTACLE", cc::CC_STATIC_OBSTACLE},
    {"CC_MOUSE", cc::CC_MOUSE},
    {"CC_HOTSPOTS", cc::CC_HOTSPOTS},
    {"CC_DYNAMIC_OBSTACLE", cc::CC_DYNAMIC_OBSTACLE},
    {"CC_AI_PATH_GENERATION_RAY", cc::CC_AI_PATH_GENERATION_RAY},
    {"CC_VISION", cc::CC_VISION},
    {"CC_UI", cc::CC_UI},
    {"CC_DOORS", cc::CC_DOORS},
    {"CC_PLANNING_TARGET", cc::CC_PLANNING_TARGET},
    {"CC_OBJECTS", cc::CC_OBJECTS},
    {"CC_LIGHT_DYNAMIC_OBSTACLE", cc::CC_LIGHT_DYNAMIC_OBSTACLE},
    {"CC_CHARACTER_CORE", cc::CC_CHARACTER_CORE},
};

}  // namespace

QUENDREL_DEFINE_CLASS(CollisionCategoryDefinitions, nullptr,
                      [](runtime::ClassBuilder<CollisionCategoryDefinitions>& b) {
                          // The array is writable and lives as long as the program, so it can hold
                          // later assignments. A new category needs an entry there as well as its
                          // header constant.
                          tables::addNamedConstants(b, categoryBits);
                      })

}  // namespace vesker
