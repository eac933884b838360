/*
 * Builds one TextField from the component's fields at construction and afterwards passes text and
 * size requests on to it. Text set before then waits in _text until constructed hands it over. The
 * field's setters only mark it dirty, so the picture is made by the first width, height or render
 * call.
 */
#include "engine/rendering/gpu/Package.h"
#include "engine/rendering/text/FontTextComponent.h"

namespace tarnwick::engine::rendering {

QUENDREL_DEFINE_CLASS(TextComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<TextComponent>& b) {
                          QUENDREL_FIELDS(b, fontFile, fontName, pointSize, color, backgroundColor, alpha,
                                          background);
                          QUENDREL_METHODS(b, get_text, set_text, get_width, get_height);
                          b.constructor(componentConstructor<TextComponent>());
                      })

void TextComponent::constructed() {
    Component::constructed();
    // If the file cannot be loaded, fontName keeps its value, and Font::byName falls back to the
    // default font should no loaded family match it.
    if (!fontFile.empty())
        if (Font* font = Font::load(fontFile)) fontName = font->name();
    textFormat.font = fontName;
    textFormat.size = pointSize;
    textFormat.color = color;
    textField = std::make_unique<TextField>();
    textField->setDefaultTextFormat(textFormat);
    textField->selectable = false;
    textField->alpha = alpha;
    textField->setText(_text);
    textField->autoSize = TextFieldAutoSize::CENTER;
    textField->setBackgroundColor(backgroundColor);
    textField->setBackground(background);
}

const std::string& TextComponent::set_text(const std::string& value) {
    _text = value;
    if (textField) textField->setText(_text);
    return _text;
}

// Asking for the size rasterises a pending change first, so a value read right after set_text
// already fits the new text.
double TextComponent::get_width() { return textField ? textField->width() : 0; }
double TextComponent::get_height() { return textField ? textField->height() : 0; }

std::string TextComponent::toString() const { return "Text \"" + _text + "\""; }

}  // namespace tarnwick::engine::rendering
