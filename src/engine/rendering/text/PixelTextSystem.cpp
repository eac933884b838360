/*
 * Turns a changed text into rows of child sprite entities and places them. `nodeAdded` or a
 * different text sets `_textChanged`; `updateNode` then clears the old characters, swaps a
 * localisation key for its string and runs `updateText`, which resets the mark. `updateText` walks
 * the text once with a pen (`offsetX`, `offsetY`) and records each row's entities and final pen
 * position; the alignment passes then shift whole rows from those records. Pen, row lists and
 * current sprite are members of the system, so texts are laid out one at a time and each layout
 * overwrites the state of the one before.
 */
#include "engine/rendering/text/PixelTextSystem.h"

#include <string_view>

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/rendering/gpu/Package.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/FontTextComponent.h"
#include "engine/rendering/text/ScrollViewSystem.h"
#include "engine/rendering/text/TextSystem.h"
#include "engine/services/GameServices.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

using runtime::Value;

QUENDREL_DEFINE_NODE(PixelTextNode, transform, text)

QUENDREL_DEFINE_CLASS(PixelTextSystem,
                      &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<PixelTextSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<PixelTextSystem>(); });
                      })

namespace {

// Decodes one UTF-8 sequence at `i` and moves `i` past it. A malformed byte stands for
// itself (as Latin-1), so broken text still shows something and the walk always advances.
int nextCodePoint(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The leading bits give the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4. A stray continuation byte, or a byte from 0xF8 up, gets 0 and is returned as
    // it is, as is a sequence cut off by the end of the text.
    int length = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > s.size()) {
        ++i;
        return b0;
    }
    // The shift leaves just the payload bits of the first byte. For "€" (E2 82 AC) the length is 3
    // and the mask 0x0F, so cp starts at 2; the next bytes add six bits each: 2 * 64 + 2 = 130,
    // then 130 * 64 + 44 = 8364.
    int cp = length == 1 ? b0 : b0 & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b >> 6) != 2) {
            // Just the first byte is consumed here, so the byte that broke the sequence is read
            // afresh: C3 41 gives 195 and then "A".
            ++i;
            return b0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += length;
    return cp;
}

}  // namespace

runtime::IntMap& PixelTextSystem::characterMap() {
    // Built on the first call and kept for the life of the program. The callers share this one
    // map, so an entry changed through the returned reference changes for all of them.
    static const runtime::Ref<runtime::IntMap> map = [] {
        auto m = runtime::make<runtime::IntMap>();
        for (int c = 32; c <= 126; ++c) m->map.set(c, Value(std::string(1, static_cast<char>(c))));
        m->map.set(8364, Value("\xE2\x82\xAC"));
        return m;
    }();
    return *map;
}

void PixelTextSystem::updateNode(PixelTextNode* node, double) {
    if (!node->text->_textChanged) return;
    // The characters go before the new text is known: `updateText` then starts with an empty list
    // and builds each sprite for the new contents.
    clearText(node);
    fetchLocalisation(*node->text);
    updateText(node);
}

// `nodeRemoved` takes the characters away without touching the mark, so a text entering the engine
// again would stay blank if it were not marked here.
void PixelTextSystem::nodeAdded(PixelTextNode* node) { node->text->_textChanged = true; }

void PixelTextSystem::nodeRemoved(PixelTextNode* node) { clearText(node); }

void PixelTextSystem::clearText(PixelTextNode* node) {
    auto& characters = node->text->characterEntities;
    while (!characters.empty()) {
        // The reference is moved out before the list shrinks, so the entity survives until it has
        // left both the engine and its parent.
        runtime::Ref<ecs::core::Entity> entity = std::move(characters.back());
        characters.pop_back();
        if (entity->alive && engine) engine->removeEntity(entity.get(), true);
        if (entity->parent()) entity->set_parent(nullptr);
    }
}

bool PixelTextSystem::fetchLocalisation(PixelTextComponent& text) {
    const std::string& t = text._text;
    // An empty text and a lone "$" have no key to look up and stay as they are.
    if (t.size() <= 1 || t[0] != '$') return false;
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    runtime::StringMap* table = game ? game->get_localisedTexts() : nullptr;
    if (!table) return false;
    const Value* localised = table->map.find(t.substr(1));
    if (!localised) return false;
    // The string replaces the key in the component itself, so a later layout no longer knows the
    // key. `set_text` also marks the text changed again, which is why `updateText` resets the mark
    // at its very end.
    text.set_text(runtime::toString(*localised));
    return true;
}

ecs::core::Entity* PixelTextSystem::makeCharacter(PixelTextNode& node, int codePoint) {
    PixelTextComponent& comp = *node.text;
    ecs::core::Entity* textEntity = node.entity;
    // The name goes into the same record that the character definition holds as its sprite
    // parameters, so it must be written before the entity is created below. The definition itself
    // need not be rebuilt for each character.
    runtime::setField(comp.fontDefinition, "name", Value(std::to_string(codePoint)));
    // One definition per font definition: pooled characters come back on the next layout.
    if (comp.characterDefinition.isNull() || comp.characterDefinitionFont.heap() != comp.fontDefinition.heap()) {
        auto spriteEntry = runtime::newRecord();
        spriteEntry->set("c", Value(runtime::ClassValue::of(SpriteComponent::staticClass())));
        spriteEntry->set("d", comp.fontDefinition);
        auto transformEntry = runtime::newRecord();
        transformEntry->set("c", Value(runtime::ClassValue::of(core::TransformComponent::staticClass())));
        transformEntry->set("d", Value(runtime::newRecord()));
        auto definition = runtime::newRecord();
        // The order matters: the zIndex step below reaches the transform entry as item 1.
        definition->set("components", Value(runtime::newArray({Value(spriteEntry), Value(transformEntry)})));
        comp.characterDefinition = Value(definition);
        comp.characterDefinitionFont = comp.fontDefinition;
    }
    auto* components = runtime::getField(comp.characterDefinition, "components").as<runtime::Array>();
    // Refreshed for each character made, because the definition is cached while the text's own
    // zIndex may have changed since it was built.
    runtime::setField(runtime::getField(components->items[1], "d"), "zIndex", Value(node.transform->zIndex));
    runtime::Ref<ecs::core::Entity> entity = ecs::core::Entity::create(comp.characterDefinition, textEntity, true);
    if (entity->parent() != textEntity) entity->set_parent(textEntity);  // a pooled one keeps no parent
    comp.characterEntities.push_back(entity);
    if (engine) engine->addEntity(entity.get());
    return entity.get();
}

void PixelTextSystem::updateText(PixelTextNode* node) {
    PixelTextComponent& comp = *node->text;
    const Value& fontDefinition = comp.fontDefinition;
    SpritesheetManager* sheets = game ? game->get_spritesheetManager() : nullptr;
    const Value visibleField = runtime::getField(fontDefinition, "visible");
    // Just an explicit `false` in the font definition counts. The layout then never turns the
    // characters visible; with the field absent or of another type it shows them.
    const bool keepVisibility = visibleField.isBool() && !visibleField.asBool();

    offsetX = offsetY = 0;
    offsetXPerRow.clear();
    // The inner lists are emptied but kept for their storage. Lists beyond the current number of
    // rows therefore stay empty, and the alignment passes stop at `rows.size()`.
    for (auto& row : characterEntitiesPerRow) row.clear();
    visibleCharacters = 0;
    firstCharacterOffset = 0;
    sprite = nullptr;
    cEntity = nullptr;
    rows.clear();
    // The last character laid out: its scale, frame height and atlas scale.
    double lastScale = 1, lastHeight = 0, lastTextureScale = 1;

    // Rows are the text's lines, each cut after the first space once the pen passed the
    // wrapping width; a row is laid out as it is found, so the text is read once.
    const std::string_view text = comp._text;
    // `text`, `row` and `pending` are views into the component's string, so `_text` must not
    // change while this loop runs.
    std::size_t nextLine = 0;                 // where the line after the current one starts
    std::optional<std::string_view> pending;  // what a wrap left of the current line
    for (std::size_t r = 0;; ++r) {
        std::string_view row;
        if (pending) {
            row = *pending;
            pending.reset();
        } else {
            const std::size_t end = text.find(rowDelimiter, nextLine);
            row = text.substr(nextLine, end == std::string_view::npos ? end : end - nextLine);
            // A start past the end of the text means that no line is left. "a" ends after one row,
            // while "a\n" sets nextLine to 2, its size, and so still yields a second, empty row.
            nextLine = end == std::string_view::npos ? text.size() + 1 : end + 1;
        }
        bool wrapPending = false;
        if (characterEntitiesPerRow.size() <= r) characterEntitiesPerRow.emplace_back();
        for (std::size_t i = 0; i < row.size();) {
            // Tested before each code point is read, so the character that crosses the width stays
            // in its row, and so does the rest of its word.
            if (comp.textWrapping > 0 && offsetX >= comp.textWrapping) wrapPending = true;
            const int ch = nextCodePoint(row, i);
            if (ch == ' ') {
                if (wrapPending) {
                    // The rest has to be taken before `row` is shortened, since `i` counts within
                    // the uncut row. "ab cd" cut at its space gives "ab " and "cd"; the space adds
                    // nothing to the row's width.
                    pending = row.substr(i);
                    row = row.substr(0, i);  // up to and including the space
                    break;
                }
                // A space makes no entity. It is scaled by the sheet of the character before it,
                // or by 1 when none has been met yet.
                offsetX += comp.spaceWidth * (sprite && sprite->tilesheet ? sprite->tilesheet->textureScale : 1.0);
                continue;
            }
            if (visibleCharacters < static_cast<int>(comp.characterEntities.size()))
                cEntity = comp.characterEntities[static_cast<std::size_t>(visibleCharacters)].get();
            else
                cEntity = makeCharacter(*node, ch);
            characterEntitiesPerRow[r].push_back(cEntity);

            sprite = cEntity->get<SpriteComponent>();
            if (!sprite) continue;
            sprite->set_enabled(comp.enabled());
            sprite->spritesheetManager = sheets;
            sprite->set_name(std::to_string(ch));
            if (!sprite->tilesheet) sprite->update();  // made outside a render system's sight
            sprite->set_alpha(comp._alpha);
            if (comp.tintSet) sprite->set_tint(comp._tint);
            size = sprite->getFrameSize();
            if (!size) {
                // The sheet has no frame for this code point: the sprite is hidden and the pen
                // stays where it is.
                if (sprite->get_visible()) sprite->set_visible(false);
                continue;
            }
            if (!keepVisibility && !sprite->get_visible()) sprite->set_visible(true);
            const double ts = sprite->tilesheet->textureScale;
            const double halfWidth = sprite->scale * size->width * 0.5;
            // Positions are sprite centres. A character met with the pen at 0 sits on the origin
            // itself; later ones first advance by half their width. With two frames 10 wide,
            // spacing 1 and scales of 1, the first lies at 0 and leaves the pen at 6, the second
            // lies at 11 and leaves it at 17.
            if (offsetX == 0) {
                firstCharacterOffset = 0;
            } else {
                firstCharacterOffset = halfWidth * ts;
                offsetX += firstCharacterOffset;
            }
            transform = cEntity->get<core::TransformComponent>();
            if (transform) transform->localPositionFromValues(offsetX, offsetY);
            offsetX += (halfWidth + comp.spacing) * ts;
            lastScale = sprite->scale;
            lastHeight = size->height;
            lastTextureScale = ts;
            ++visibleCharacters;
        }
        rows.emplace_back(row);
        offsetXPerRow.push_back(offsetX);
        offsetX = 0;
        // Empty rows ahead of the first visible character take no height. Later rows step down by
        // the last character's measures: scale 1, frame height 20, spacing 1 and texture scale 2
        // give 42.
        if (visibleCharacters > 0) {
            if (comp.lineHeight == 0)
                offsetY -= (lastScale * lastHeight + comp.spacing) * lastTextureScale;
            else
                offsetY -= lastScale * comp.lineHeight * lastTextureScale;
        }
        if (!pending && nextLine > text.size()) break;
    }

    for (std::size_t k = static_cast<std::size_t>(visibleCharacters); k < comp.characterEntities.size(); ++k)
        if (auto* s = comp.characterEntities[k]->get<SpriteComponent>()) s->set_visible(false);

    if (visibleCharacters > 0 && comp.align != TextAlign::left) {
        const double ts = lastTextureScale;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const double w = r < offsetXPerRow.size() ? offsetXPerRow[r] : 0;
            // The trailing spacing is not part of the width. For the row above that ends at 17,
            // centring shifts by -8 + 2.5 = -5.5 and puts the characters at -5.5 and 5.5; right
            // alignment shifts by -16, which brings the last character's right edge to 0.
            shiftX = comp.align == TextAlign::center
                         ? (w / ts - comp.spacing) * -0.5 * ts + firstCharacterOffset * 0.5
                         : -(w / ts - comp.spacing) * ts;
            for (ecs::core::Entity* e : characterEntitiesPerRow[r])
                if (auto* t = e->get<core::TransformComponent>()) {
                    const geom::Vec2& p = t->get_localPosition();
                    t->localPositionFromValues(p.x + shiftX, p.y);
                }
        }
    }
    if (visibleCharacters > 0 && comp.verticalAlign != TextAlignVertical::top) {
        // By now `offsetY` lies one step below the last row. Two rows with a line height of 20 and
        // scales of 1 give v = 10 - 40 = -30: bottom alignment moves the rows from 0 and -20 to 30
        // and 10, and center moves them by half as much, 15.
        const double v = lastScale * comp.lineHeight * lastTextureScale * 0.5 + offsetY;
        const double shift = comp.verticalAlign == TextAlignVertical::center ? -0.5 * v : -v;
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (ecs::core::Entity* e : characterEntitiesPerRow[r])
                if (auto* t = e->get<core::TransformComponent>()) {
                    const geom::Vec2& p = t->get_localPosition();
                    t->localPositionFromValues(p.x, p.y + shift);
                }
    }
    // These point into entities that may leave before the next layout, so they are not kept.
    sprite = nullptr;
    cEntity = nullptr;
    transform = nullptr;
    comp._textChanged = false;
}

// The calls are made for their effect on the class registry; the returned classes are not needed
// here.
void registerTextClasses() {
    PixelTextComponent::staticClass();
    PixelTextSystem::staticClass();
    TextComponent::staticClass();
    TextSystem::staticClass();
    ScrollViewParentComponent::staticClass();
    ScrollViewElementComponent::staticClass();
    ScrollViewSystem::staticClass();
    Value align = runtime::getProperty(Value(PixelTextComponent::make()), "align");  // the enumerations
    (void)align;
}

}  // namespace tarnwick::engine::rendering
