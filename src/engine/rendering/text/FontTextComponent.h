// Gives an entity a text in a vector font, shown over the GL view by TextSystem at the
// entity's position projected through the world camera. The text follows the entity's
// position only: it neither scales nor rotates with it.
//
// The font, size, colours, alpha and background are read once, at construction; after that
// only `text` reaches the field (at once, through set_text).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ecs/Component.h"
#include "engine/rendering/text/FontText.h"

namespace tarnwick::engine::rendering {

class TextComponent : public Component {
    QUENDREL_CLASS(TextComponent)
public:
    TextComponent() = default;

    virtual const std::string& get_text() { return _text; }
    virtual const std::string& set_text(const std::string& value);
    // The field's auto-sized extent; 0 without a field.
    virtual double get_width();
    virtual double get_height();
    std::string toString() const override;

    std::string fontFile;  // asset path; when set, its family name replaces fontName
    std::string fontName;
    double pointSize = 8;
    int color = 0xFFFFFF;
    int backgroundColor = 0;
    double alpha = 1;
    bool background = false;
    std::unique_ptr<TextField> textField;  // from construction on
    TextFormat textFormat;
    std::string _text;

protected:
    void constructed() override;
};

}  // namespace tarnwick::engine::rendering
