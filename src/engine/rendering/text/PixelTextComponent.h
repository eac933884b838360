// A line or block of text drawn with a bitmap font: every visible character is its own child
// sprite entity, laid out by PixelTextSystem.
//
// The component holds the text and the layout settings, and the character entities the
// system made for it (`characterEntities`, in creation order). Tint, alpha and the enabled
// state reach the character sprites at once, without a new layout; only a different text
// marks the text for layout (`_textChanged`). A text starting with "$" is a localisation key,
// replaced when the text is laid out.
//
// Tint and alpha belong to the text: set before the first layout they are kept here and
// given to the characters when they are made, never written into the font definition, which
// other texts of the same font share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ecs/Component.h"
#include "ecs/fwd.h"
#include "runtime/Value.h"

namespace tarnwick::engine::rendering {

enum class TextAlign { left = 0, center = 1, right = 2 };
enum class TextAlignVertical { top = 0, center = 1, bottom = 2 };

class PixelTextComponent : public Component {
    QUENDREL_CLASS(PixelTextComponent)
public:
    PixelTextComponent() = default;
    // From a definition's parameter record: the record's fields through their setters, then a
    // non-null "alpha" of the record stored as it is.
    static runtime::Ref<PixelTextComponent> make(const runtime::Value& parameters = {});

    virtual const std::string& get_text() { return _text; }
    // A different text (length or contents) is stored and marked for layout.
    virtual const std::string& set_text(const std::string& value);
    // Every character sprite's alpha made the text's again (packed colour repacked), then the
    // sprite's own repack.
    virtual void forceUpdate();
    virtual int get_tint() { return _tint; }
    virtual int set_tint(int value);
    virtual double get_alpha() { return _alpha; }
    virtual double set_alpha(double value);
    bool set_enabled(bool value) override;
    std::string toString() const override;

    runtime::Value fontDefinition;  // the parameter record of every character's sprite
    std::vector<runtime::Ref<ecs::core::Entity>> characterEntities;
    double spacing = 1;
    double spaceWidth = 15;
    double lineHeight = 0;
    TextAlign align = TextAlign::left;
    TextAlignVertical verticalAlign = TextAlignVertical::top;
    int textWrapping = 0;
    std::string _text;
    bool _textChanged = true;
    int _tint = 0xFFFFFF;
    double _alpha = 1;
    // Set once the tint was changed through set_tint: the layout then gives it to the
    // characters it makes (otherwise they keep the font definition's tint).
    bool tintSet = false;
    // The definition the character entities are made from (built once per font definition,
    // so the pooled characters of a text are taken back on the next layout).
    runtime::Value characterDefinition;
    runtime::Value characterDefinitionFont;  // the font definition it was built for

};

// Registers the text, line and scroll-view classes and their enumerations. Safe to call again.
void registerTextClasses();

}  // namespace tarnwick::engine::rendering
