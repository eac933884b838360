// What the character UI's systems share: the parts of their screen elements found by tag,
// with one trace line for each part that the data lacks, the key labels, and the screen
// point of a character.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ecs/core/Entity.h"
#include "ecs/fwd.h"
#include "engine/control/fwd.h"
#include "engine/rendering/sprites/fwd.h"
#include "engine/rendering/text/fwd.h"
#include "engine/services/fwd.h"
#include "geom/Vec2.h"
#include "platform/Stage.h"

namespace vesker::ui {

// "WARNING: no <what> in <definition's name>", once a level (`GameServices::firstReport`):
// broken data is reported, not repeated every frame or hover.
void traceMissing(tarnwick::engine::GameServices* game, const runtime::Value& definition, std::string_view what);

// The first child tagged `tag` and its component, or null (traced once a level, naming the
// entity's definition, when the child or its component is missing).
ecs::core::Entity* childOf(tarnwick::engine::GameServices* game, ecs::core::Entity* entity, const char* tag);
tarnwick::engine::rendering::PixelTextComponent* textOf(tarnwick::engine::GameServices* game,
                                                        ecs::core::Entity* entity, const char* tag);
tarnwick::engine::rendering::SpriteComponent* spriteOf(tarnwick::engine::GameServices* game,
                                                       ecs::core::Entity* entity, const char* tag);
// Sets the local scale (s, s) of the first child tagged `tag`.
void scaleOf(tarnwick::engine::GameServices* game, ecs::core::Entity* entity, const char* tag, double s);

// The one-character text whose code in the pixel-text character map is `code`.
std::optional<std::string> keyLabel(int code);

// The world point on the screen of the current world camera; without one the screen origin,
// traced with `who`.
geom::Vec2 screenPointOf(tarnwick::engine::GameServices* game, ecs::core::Engine* engine, const geom::Vec2& world,
                         std::string_view who);

void clearCallbacks(tarnwick::engine::control::ClickableComponent& clickable);

// A system's listeners of the main stage's key-down and key-up events, taken off together.
class StageKeyListeners {
public:
    using Handler = std::function<void(const platform::StageEvent&)>;
    // Nothing without a shell or a stage.
    void listen(tarnwick::engine::GameServices* game, Handler down, Handler up);
    void removeAll(tarnwick::engine::GameServices* game);

private:
    std::vector<std::pair<std::string_view, platform::ListenerId>> ids_;
};

}  // namespace vesker::ui
