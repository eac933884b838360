// What a character needs to walk its plans: how near a place counts as reached, and the
// places it was told to remember, by name.
#pragma once

#include <optional>
#include <string_view>

#include "ecs/Component.h"
#include "geom/Vec2.h"
#include "runtime/Objects.h"

namespace tarnwick::engine::navigation {

class PathFollowerComponent : public Component {
    QUENDREL_CLASS(PathFollowerComponent)
public:
    PathFollowerComponent();

    // The position remembered under the name, or nullopt.
    std::optional<geom::Vec2> rememberedLocation(std::string_view name) const;
    void rememberLocation(const std::string& name, const geom::Vec2& position);
    void forgetLocation(std::string_view name);

    double closeEnoughDistance = 0.1;
    // Name to position ({x, y}); read and written by name as a map.
    runtime::Ref<runtime::StringMap> rememberedLocations;
};

}  // namespace tarnwick::engine::navigation
