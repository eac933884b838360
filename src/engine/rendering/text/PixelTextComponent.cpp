/*
 * Holds a text's settings and passes changes on to the sprites of its characterEntities. A new
 * text only raises _textChanged and leaves the present characters as they are, while tint, alpha
 * and enabled reach the existing sprites at once. Entities without a SpriteComponent are passed
 * over.
 */
#include "engine/rendering/text/PixelTextComponent.h"

#include "ecs/core/Entity.h"
#include "engine/rendering/gpu/Package.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

using runtime::Value;

namespace {

// Registered on the first call and kept by reference after that. The names must stay in the order
// of the C++ TextAlign, because the reflected field casts between the two by index.
const runtime::Enum& alignEnum() {
    static const runtime::Enum& e =
        runtime::Registry::instance().addEnum("tarnwick.engine.rendering.TextAlign", {{"left"}, {"center"}, {"right"}});
    return e;
}
const runtime::Enum& verticalAlignEnum() {
    static const runtime::Enum& e = runtime::Registry::instance().addEnum("tarnwick.engine.rendering.TextAlignVertical",
                                                                          {{"top"}, {"center"}, {"bottom"}});
    return e;
}

// An enumeration value, or its index, as the index; anything else keeps `fallback`.
int enumIndex(const Value& v, int fallback) {
    if (auto* e = v.as<runtime::EnumValue>()) return e->index;
    // The fraction is dropped: 2 selects the third name, and 1.7 the second.
    if (v.isNumber()) return static_cast<int>(runtime::toNumber(v));
    return fallback;
}

}  // namespace

QUENDREL_DEFINE_CLASS(PixelTextComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<PixelTextComponent>& b) {
                          using T = PixelTextComponent;
                          QUENDREL_FIELDS(b, fontDefinition, spacing, spaceWidth, lineHeight);
                          b.field(
                              "align",
                              [](T& t) { return Value(alignEnum().create(static_cast<int>(t.align))); },
                              [](T& t, const Value& v) {
                                  // Passing the current alignment as the fallback means a value
                                  // that is neither enumeration nor number changes nothing.
                                  t.align = static_cast<TextAlign>(enumIndex(v, static_cast<int>(t.align)));
                              });
                          b.field(
                              "verticalAlign",
                              [](T& t) { return Value(verticalAlignEnum().create(static_cast<int>(t.verticalAlign))); },
                              [](T& t, const Value& v) {
                                  t.verticalAlign =
                                      static_cast<TextAlignVertical>(enumIndex(v, static_cast<int>(t.verticalAlign)));
                              });
                          QUENDREL_FIELDS(b, textWrapping, _textChanged, _tint, _alpha);
                          QUENDREL_METHODS(b, get_text, set_text, forceUpdate, get_tint, set_tint, get_alpha,
                                           set_alpha);
                          b.constructor([](runtime::Args a) { return T::make(a.empty() ? Value() : a[0]); });
                      })

runtime::Ref<PixelTextComponent> PixelTextComponent::make(const Value& parameters) {
    auto text = Component::create<PixelTextComponent>(parameters);
    // The reflected field is called _alpha, so a parameter named "alpha" is looked up and copied
    // here by hand. It is written after create and therefore wins over an "_alpha" among the same
    // parameters.
    const Value alpha = runtime::getField(parameters, "alpha");
    if (alpha.isNumber())
        text->_alpha = runtime::toNumber(alpha);
    else if (runtime::hasField(parameters, "alpha"))
        text->_alpha = 1;  // a null alpha is no alpha: the default stays
    return text;
}

const std::string& PixelTextComponent::set_text(const std::string& value) {
    if (value != _text) {
        _text = value;
        _textChanged = true;
    }
    return _text;
}

int PixelTextComponent::set_tint(int value) {
    // Assigning the tint already held returns before tintSet is raised, so tintSet tells that the
    // tint has been changed through this setter, not merely assigned.
    if (value == _tint) return value;
    _tint = value;
    tintSet = true;
    // Without characters the tint waits here for the next layout.
    for (const auto& entity : characterEntities) {
        auto* sprite = entity->get<SpriteComponent>();
        // Sprites that already have the tint are skipped, which spares them a needless set_tint.
        if (sprite && sprite->_tint != value) sprite->set_tint(value);
    }
    return value;
}

double PixelTextComponent::set_alpha(double value) {
    if (value == _alpha) return value;
    _alpha = value;
    for (const auto& entity : characterEntities) {
        auto* sprite = entity->get<SpriteComponent>();
        if (sprite && sprite->_alpha != value) sprite->set_alpha(value);
    }
    return value;
}

// Puts the text's alpha back on sprites that have come to differ from it, which set_alpha cannot
// do when given an unchanged value, and then updates each sprite. Tint is not reapplied here.
void PixelTextComponent::forceUpdate() {
    for (const auto& entity : characterEntities) {
        auto* sprite = entity->get<SpriteComponent>();
        if (!sprite) continue;
        if (sprite->_alpha != _alpha) sprite->set_alpha(_alpha);
        sprite->forceUpdate();
    }
}

bool PixelTextComponent::set_enabled(bool value) {
    // The characters are entities with sprites of their own, so the flag is handed to each sprite
    // as well as to this component.
    for (const auto& entity : characterEntities)
        if (auto* sprite = entity->get<SpriteComponent>()) sprite->set_enabled(value);
    return Component::set_enabled(value);
}

std::string PixelTextComponent::toString() const { return "PText \"" + _text + "\""; }

}  // namespace tarnwick::engine::rendering
