#include "engine/rendering/text/FontTextComponent.h"

namespace tarnwick::engine::rendering {

QUENDREL_DEFINE_CLASS(TextComponent, "tarnwick.engine.rendering.TextComponent", &Component::staticClass(),
                      [](runtime::ClassBuilder<TextComponent>& b) {
                          using T = TextComponent;
                          b.field("fontFile", &T::fontFile);
                          b.field("fontName", &T::fontName);
                          b.field("pointSize", &T::pointSize);
                          b.field("color", &T::color);
                          b.field("backgroundColor", &T::backgroundColor);
                          b.field("alpha", &T::alpha);
                          b.field("background", &T::background);
                          b.method("get_text", &T::get_text);
                          b.method("set_text", &T::set_text);
                          b.method("get_width", &T::get_width);
                          b.method("get_height", &T::get_height);
                          b.constructor(componentConstructor<TextComponent>());
                      })

void TextComponent::constructed() {
    Component::constructed();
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

double TextComponent::get_width() { return textField ? textField->width() : 0; }
double TextComponent::get_height() { return textField ? textField->height() : 0; }

std::string TextComponent::toString() const { return "Text \"" + _text + "\""; }

}  // namespace tarnwick::engine::rendering
