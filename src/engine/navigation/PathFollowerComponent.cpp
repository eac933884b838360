/*
 * Stores a character's named places in a string map that is also exposed as a field. Since the map
 * reference can be replaced from outside, each method checks it for null before use.
 */
#include "engine/navigation/PathFollowerComponent.h"

#include "engine/navigation/Package.h"
#include "runtime/GeomValues.h"

namespace tarnwick::engine::navigation {

QUENDREL_DEFINE_CLASS(PathFollowerComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<PathFollowerComponent>& b) {
                          QUENDREL_FIELDS(b, closeEnoughDistance, rememberedLocations);
                          b.constructor(componentConstructor<PathFollowerComponent>());
                      })

PathFollowerComponent::PathFollowerComponent() : rememberedLocations(runtime::make<runtime::StringMap>()) {}

std::optional<geom::Vec2> PathFollowerComponent::rememberedLocation(std::string_view name) const {
    // A missing map is treated like a missing name, so both end in nullopt.
    const runtime::Value* v = rememberedLocations ? rememberedLocations->map.find(std::string(name)) : nullptr;
    if (!v) return std::nullopt;
    return runtime::Convert<geom::Vec2>::from(*v);
}

void PathFollowerComponent::rememberLocation(const std::string& name, const geom::Vec2& position) {
    // Recreates the map if the reference was cleared; remembering a known name again overwrites
    // its position.
    if (!rememberedLocations) rememberedLocations = runtime::make<runtime::StringMap>();
    rememberedLocations->map.set(name, runtime::Convert<geom::Vec2>::to(position));
}

void PathFollowerComponent::forgetLocation(std::string_view name) {
    // Without a map there is nothing to forget, so none is created here.
    if (rememberedLocations) rememberedLocations->map.remove(std::string(name));
}

}  // namespace tarnwick::engine::navigation
