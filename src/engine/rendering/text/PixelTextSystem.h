// Lays bitmap-font texts out: one child sprite entity per visible character, each showing
// the font sheet's animation named by the character's decimal code point (the text is UTF-8).
//
// A text is laid out on the update after it changed (and after its entity entered the
// engine), never per frame: the old characters leave the engine, a "$key" text becomes its
// localised string, and the rows are built again. Rows come from "\n" and from wrapping (a
// row ends at the first space after the pen passed `textWrapping`; words are never broken);
// each row is aligned left, centred or right, the block top, centred or bottom. Rows run
// towards negative y. `updateText` reuses the text's existing character entities, in order,
// before it makes new ones, and hides (does not destroy) the ones it does not need.
// Priority 14, before the render system.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/sprites/Tilesheet.h"
#include "engine/rendering/sprites/fwd.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "runtime/fwd.h"

namespace tarnwick::engine::rendering {

struct PixelTextNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    PixelTextComponent* text = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class PixelTextSystem : public ecs::tools::ListIteratingSystemOf<PixelTextNode> {
    QUENDREL_CLASS(PixelTextSystem)
public:
    // Code points 32 to 126 and 8364 ("€") to their one-character texts, for the game's own
    // use; the layout shows any code point the font sheet has an animation for.
    static runtime::IntMap& characterMap();
    static constexpr char rowDelimiter = '\n';

    int getSystemPriority() override { return 14; }
    void updateNode(PixelTextNode* node, double dt) override;
    void nodeAdded(PixelTextNode* node) override;
    void nodeRemoved(PixelTextNode* node) override;
    // Takes every character entity of the text out of the engine and off its parent.
    virtual void clearText(PixelTextNode* node);
    virtual void updateText(PixelTextNode* node);
    // A "$key" text replaced by its localised string (true), or left as it is.
    virtual bool fetchLocalisation(PixelTextComponent& text);

    // Layout state of the running updateText (scratch kept between calls for its storage).
    ecs::core::Entity* cEntity = nullptr;
    double offsetX = 0;
    double offsetY = 0;
    std::vector<double> offsetXPerRow;
    std::vector<std::vector<ecs::core::Entity*>> characterEntitiesPerRow;
    double shiftX = 0;
    std::vector<std::string> rows;
    std::optional<Rectangle> size;
    SpriteComponent* sprite = nullptr;
    core::TransformComponent* transform = nullptr;
    int visibleCharacters = 0;
    double firstCharacterOffset = 0;

private:
    ecs::core::Entity* makeCharacter(PixelTextNode& node, int codePoint);
};

}  // namespace tarnwick::engine::rendering
