/*
 * Turns the engine's live entities into boxes in window pixels and reports, as findings, where
 * they break a layout rule. Entities are gathered from the engine's linked list, filtered down to
 * what is really drawn, and measured by projecting their corners through a camera; a text's box is
 * the union of its drawn glyphs. Most checks only read that picture and compare boxes with the
 * screen, with each other, with figures or with the pointer. The click checks instead move the
 * pointer through the hover callback and read the clickables' flags afterwards, so they change the
 * game's pointer state as they run. An empty result means the rule held.
 */
#include "ScreenCheck.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/components/CharacterComponents.h"
#include "runtime/Reflect.h"

namespace app_testing {

using ecs::core::Entity;
using geom::Vec2;
namespace te = tarnwick::engine;

namespace {

// Drawn unless it, or a parent sprite it follows, is switched off, hidden or transparent.
// Culling is left out on purpose: a sprite the camera culls lies off the screen, which is what
// the inside rule looks for.
bool shown(const te::rendering::SpriteComponent& s) {
    // Only an alpha of exactly zero counts as transparent here; a sprite that is faint but not
    // gone is still measured.
    if (!s.enabled() || !s._visible || s._alpha == 0) return false;
    // The recursion climbs the parentSprite links, so a hidden grandparent hides this sprite too,
    // unless a sprite on the way ignores its parent's visibility and ends the climb.
    return !s.parentSprite || s.ignoreParentVisibility || shown(*s.parentSprite);
}

// Line breaks become spaces so that a finding stays on one line. A text of 33 characters is cut to
// its first 32 plus three dots; one of exactly 32 is returned whole.
std::string excerpt(const std::string& text) {
    std::string out;
    for (char c : text.substr(0, 32)) out += c == '\n' ? ' ' : c;
    return text.size() > 32 ? out + "..." : out;
}

// Rounds to the nearest whole pixel, halves away from zero: 12.5 prints as 13.
std::string pixel(Vec2 p) {
    std::ostringstream out;
    out << "(" << std::lround(p.x) << ", " << std::lround(p.y) << ")";
    return out.str();
}

// The entity or one of its parents can be clicked.
bool clickablePart(const Entity& e) {
    // The walk starts at the entity itself and goes up to the root. Having the component is
    // enough; whether it is enabled is not asked.
    for (const Entity* p = &e; p; p = p->parent())
        if (p->get<te::control::ClickableComponent>()) return true;
    return false;
}

// The click rule's layer: the sprite's, else the rigid body's, else 0.
int clickLayer(const Entity& e) {
    // The sprite's layer wins even when a rigid body is present on another one. checkModal ranks
    // clickables by this number, so the order here must match the one the game picks by.
    if (const auto* sprite = e.get<te::rendering::SpriteComponent>()) return sprite->layer;
    if (const auto* body = e.get<te::physics::RigidBodyComponent>()) return body->layer;
    return 0;
}

// The points where a hand might click a label: its corners four pixels inside (the glyph quads
// carry a little blank margin), and its middle.
std::vector<Vec2> probesOf(const PixelBox& b) {
    // A label spanning x 100..180 and y 20..44 is probed at (104, 24), (176, 24), (140, 32), (104,
    // 40) and (176, 40).
    const double l = b.left + 4, r = b.right - 4, t = b.top + 4, bo = b.bottom - 4;
    return {{l, t}, {r, t}, {(b.left + b.right) / 2, (b.top + b.bottom) / 2}, {l, bo}, {r, bo}};
}

// What makes a sprite one copy of a list's item: the definition it was made from, else its
// tag under its parent's key (the portrait of one crew slot); empty for a one-off.
std::string copyKey(const Entity& e) {
    // A definition name settles the key at once; the tag and the parents are consulted only
    // without one. A child tagged "portrait" under an entity made from "crewSlot" gets "portrait
    // of crewSlot", the same key as the portrait in every other such slot.
    if (const runtime::Value made = runtime::getField(e.definition(), "definitionVarName"); made.isString())
        return made.asString();
    if (!e.tag || e.tag->empty() || !e.parent()) return "";
    const std::string parent = copyKey(*e.parent());
    // An untagged or parentless ancestor with no definition name empties the key of everything
    // tagged below it, and checkDrawn skips empty keys. Otherwise unrelated one-offs would be
    // compared as copies.
    return parent.empty() ? "" : *e.tag + " of " + parent;
}

}  // namespace

const char* ruleName(ScreenRule rule) {
    // There is no default branch, so a compiler that checks enum switches can point out a new rule
    // without a name. A value outside the enumerators falls through to the question mark.
    switch (rule) {
        case ScreenRule::inside: return "inside the screen";
        case ScreenRule::apart: return "texts and copies apart";
        case ScreenRule::covers: return "click area covers its label";
        case ScreenRule::placed: return "not at the origin";
        case ScreenRule::modal: return "modal owns the clicks";
        case ScreenRule::clear: return "texts clear of the figures";
        case ScreenRule::unseen: return "nothing drawn of the unseen";
        case ScreenRule::pointer: return "the action marker at the pointer";
        case ScreenRule::switches: return "a switch shows its state";
        case ScreenRule::oneWayOn: return "one instruction at a time";
        case ScreenRule::waits: return "a held-back button says why";
        case ScreenRule::keys: return "the same quick key in every scene";
        case ScreenRule::legible: return "texts big and bright enough to read";
        case ScreenRule::corner: return "clear of the window's corners";
    }
    return "?";
}

// The shared stretch must exceed the margin on both axes, so boxes that merely touch do not
// intersect even with margin 0. Spans 0..10 and 9..20 share one pixel: enough for margin 0, not
// for margin 2.
bool PixelBox::intersects(const PixelBox& o, double margin) const {
    return std::min(right, o.right) - std::max(left, o.left) > margin &&
           std::min(bottom, o.bottom) - std::max(top, o.top) > margin;
}

std::string PixelBox::toString() const {
    std::ostringstream out;
    out << "x " << std::lround(left) << ".." << std::lround(right) << ", y " << std::lround(top) << ".."
        << std::lround(bottom);
    return out.str();
}

// Builds the most telling description it can: the entity's name, else the definition it was made
// from, then any text it carries. The result also serves checkModal as the key that groups its
// findings, so two entities described alike are reported together there.
std::string describeEntity(const Entity& e) {
    std::string out;
    if (e.name && !e.name->empty()) {
        out = "\"" + *e.name + "\"";
    } else if (const runtime::Value made = runtime::getField(e.definition(), "definitionVarName"); made.isString()) {
        out = "a \"" + made.asString() + "\"";
    }
    if (auto* text = e.get<te::rendering::PixelTextComponent>(); text && !text->_text.empty())
        out += (out.empty() ? "the text \"" : " \"") + excerpt(text->_text) + "\"";
    // The picture's name is a last resort, used when neither a name, a definition nor a text has
    // been found.
    if (auto* sprite = e.get<te::rendering::SpriteComponent>(); out.empty() && sprite && !sprite->get_name().empty())
        out = "the picture \"" + sprite->get_name() + "\"";
    if (out.empty()) out = "an unnamed entity";
    // An entity with no name set is placed by its parent, recursively, until an ancestor with a
    // name or the root is reached, giving for example: the text "Start" under "menu".
    if (!e.name && e.parent()) out += " under " + describeEntity(*e.parent());
    return out;
}

// The camera is held by reference and must outlive this object. Width and height are the window's
// size in pixels, the same space the camera projects into. The hover callback is called without a
// test by the click checks, so it has to be set before they run.
ScreenCheck::ScreenCheck(ecs::core::Engine& engine, te::rendering::CameraComponent& screenCamera,
                         std::vector<int> screenLayers, int width, int height, std::function<void(Vec2)> hover)
    : engine_(engine),
      camera_(screenCamera),
      screenLayers_(std::move(screenLayers)),
      width_(width),
      height_(height),
      hover_(std::move(hover)) {}

// On a layer the screen camera draws, and not a layer switched off (the HUD hides its layers
// under the help screen).
bool ScreenCheck::isScreenLayer(int layer) const {
    // Tests membership alone. checkModal relies on this to rank clickables, while drawing also
    // needs the layer to be switched on, which onScreenLayer adds.
    return std::find(screenLayers_.begin(), screenLayers_.end(), layer) != screenLayers_.end();
}

bool ScreenCheck::onScreenLayer(const te::rendering::SpriteComponent& sprite) const {
    if (!isScreenLayer(sprite.layer)) return false;
    auto* renderer = engine_.getSystem<te::rendering::RenderSystem>();
    const te::rendering::RenderLayer* layer = renderer ? renderer->findLayer(sprite.layer) : nullptr;
    // A layer the renderer does not know, or a missing renderer, counts as visible, so in doubt a
    // sprite is checked rather than skipped.
    return !layer || layer->visible;
}

// The sprite's quad as the render layer draws it (the atlas corners, or the clip's, through the
// global matrix), in window pixels through the screen camera.
bool ScreenCheck::quadOf(Entity& e, PixelBox& box) const { return quadOf(e, box, camera_); }

bool ScreenCheck::quadOf(Entity& e, PixelBox& box, te::rendering::CameraComponent& camera) const {
    auto* sprite = e.get<te::rendering::SpriteComponent>();
    auto* transform = e.get<te::core::TransformComponent>();
    // These returns leave the box untouched, so callers must not use it when the result is false.
    if (!sprite || !transform || !sprite->tilesheet) return false;
    std::array<float, 8> corners{};
    // Four corners stored as x, y pairs in the sprite's own space. Clip corners replace the atlas
    // ones when present; otherwise the current animation frame is measured, or frame 0 for a still
    // picture.
    if (sprite->clipVertices) {
        corners = *sprite->clipVertices;
    } else {
        const int frame = sprite->currentAnimation ? sprite->currentAnimation->indice : 0;
        sprite->getVertices(corners.data(), frame, sprite->tilesheet->textureScale * sprite->scale);
    }
    const geom::Mat23 global = transform->get_global();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Starting from an inside-out infinite box lets the first corner set all four edges without a
    // special case.
    box = {inf, inf, -inf, -inf};
    for (int i = 0; i < 4; ++i) {
        Vec2 out;
        // Each corner is projected on its own and the box grows round it, so turned or mirrored
        // sprites get the right upright bounds: a square of 10 pixels turned by 45 degrees
        // measures about 14 across.
        camera.worldToScreen(out, global.transformPoint(corners[static_cast<std::size_t>(2 * i)],
                                                         corners[static_cast<std::size_t>(2 * i + 1)]));
        box = {std::min(box.left, out.x), std::min(box.top, out.y), std::max(box.right, out.x),
               std::max(box.bottom, out.y)};
    }
    // One extent is enough, so a sprite squashed to a line still counts as measured; only a quad
    // collapsed to a single point is refused.
    return box.right > box.left || box.bottom > box.top;
}

// Glyphs are entities with sprites of their own. Collecting them lets drawnSprites leave them out,
// or each letter would be judged as a separate picture. Texts that are switched off contribute
// their glyphs too, so those are not taken for pictures either.
std::set<Entity*> ScreenCheck::characterEntities() const {
    std::set<Entity*> out;
    for (Entity* e = engine_.entities().head; e; e = e->next)
        if (auto* text = e->get<te::rendering::PixelTextComponent>())
            for (const auto& c : text->characterEntities) out.insert(c.get());
    return out;
}

std::vector<ScreenCheck::Drawn> ScreenCheck::drawnTexts() const {
    std::vector<Drawn> out;
    for (Entity* e = engine_.entities().head; e; e = e->next) {
        auto* text = e->get<te::rendering::PixelTextComponent>();
        // The text's own enabled flag is tested here because its glyphs are judged below by their
        // own sprites and would not reveal it.
        if (!text || !text->enabled() || !e->alive) continue;
        Drawn d{e, {}, {}};
        for (const auto& c : text->characterEntities) {
            auto* sprite = c->get<te::rendering::SpriteComponent>();
            PixelBox glyph;
            // The order matters: the sprite is tested for null before it is dereferenced, and
            // quadOf comes last so that the glyph box is filled exactly when the glyph is kept.
            if (!c->alive || !sprite || !shown(*sprite) || !onScreenLayer(*sprite) || !quadOf(*c, glyph)) continue;
            // The union starts from the first drawn glyph rather than from the blank starting box,
            // whose edges belong to no glyph.
            d.box = d.glyphs.empty() ? glyph
                                     : PixelBox{std::min(d.box.left, glyph.left), std::min(d.box.top, glyph.top),
                                                std::max(d.box.right, glyph.right), std::max(d.box.bottom, glyph.bottom)};
            d.glyphs.push_back(glyph);
        }
        // A text with no glyph drawn on a screen layer is left out, so each entry returned has at
        // least one glyph and a real box.
        if (!d.glyphs.empty()) out.push_back(std::move(d));
    }
    return out;
}

std::vector<ScreenCheck::Drawn> ScreenCheck::drawnSprites() const {
    const std::set<Entity*> characters = characterEntities();
    std::vector<Drawn> out;
    for (Entity* e = engine_.entities().head; e; e = e->next) {
        auto* sprite = e->get<te::rendering::SpriteComponent>();
        PixelBox box;
        if (!sprite || !e->alive || characters.count(e) || !shown(*sprite) || !onScreenLayer(*sprite) || !quadOf(*e, box))
            continue;
        out.push_back({e, box, {}});
    }
    return out;
}

// Gathers the drawn sprites below the root, not the root itself, measured through the camera
// passed in. Unlike drawnSprites it accepts sprites on any layer that is not switched off, and it
// keeps glyph sprites as ordinary entries.
std::vector<ScreenCheck::Drawn> ScreenCheck::drawnUnder(Entity& root, te::rendering::CameraComponent& camera) const {
    auto* renderer = engine_.getSystem<te::rendering::RenderSystem>();
    std::vector<Drawn> out;
    std::function<void(Entity&)> walk = [&](Entity& e) {
        for (const auto& child : e.children()) {
            auto* sprite = child->get<te::rendering::SpriteComponent>();
            const te::rendering::RenderLayer* layer = sprite && renderer ? renderer->findLayer(sprite->layer) : nullptr;
            PixelBox box;
            if (sprite && child->alive && shown(*sprite) && (!layer || layer->visible) && quadOf(*child, box, camera))
                out.push_back({child.get(), box, {}});
            // The walk goes on below a child that is not drawn: shown() follows parentSprite
            // links, not entity parentage, so something beneath it may still be on view.
            walk(*child);
        }
    };
    walk(root);
    return out;
}

// An empty ownedByModal means that no modal screen is open; the owner tests below then drop out,
// and no text is excused for lying under a panel.
std::vector<ScreenFinding> ScreenCheck::checkDrawn(const std::function<bool(const Entity&)>& ownedByModal) const {
    std::vector<ScreenFinding> findings;
    const PixelBox screen{0, 0, static_cast<double>(width_), static_cast<double>(height_)};
    // Cut by an edge of the screen is always a finding. Wholly off it is one only for a modal
    // screen's own parts and for what the player is meant to click: the HUD slides its panels
    // out of view on purpose.
    const auto inside = [&](const Drawn& d) {
        const PixelBox& b = d.box;
        // One pixel of overhang is allowed on each side, which absorbs rounding in the projection.
        const bool within = b.left >= -1 && b.top >= -1 && b.right <= width_ + 1 && b.bottom <= height_ + 1;
        // A picture that reaches or passes all four edges is a background, so its overhang is not
        // a cut.
        const bool backdrop = b.left <= 0 && b.top <= 0 && b.right >= width_ && b.bottom >= height_;
        const bool away = !b.intersects(screen, 0) && !(ownedByModal && ownedByModal(*d.entity)) && !clickablePart(*d.entity);
        return within || backdrop || away;
    };
    const auto atOrigin = [](const PixelBox& b) {
        // A picture of 40 by 40 left at the origin spans -20..20 on both axes and is caught. One
        // spanning 0..4 also has its centre within two pixels, but it does not reach below zero
        // and passes.
        return std::abs((b.left + b.right) / 2) <= 2 && std::abs((b.top + b.bottom) / 2) <= 2 && b.left < 0 && b.top < 0;
    };
    // Against a vertical and a horizontal edge of the window at once, without spanning it; when
    // the pixels can be read, its last rows along both edges differ from the window beside it
    // (a picture with a clear margin of its own leaves them as the background).
    const auto differs = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
        // The channel differences are summed: (10, 10, 10) against (18, 18, 18) gives 24 and still
        // counts as the same colour; one step more is a difference.
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24;
    };
    const auto inACorner = [&](const PixelBox& b) {
        constexpr double flush = 2;
        const bool left = std::abs(b.left) <= flush, right = std::abs(b.right - width_) <= flush;
        const bool top = std::abs(b.top) <= flush, bottom = std::abs(b.bottom - height_) <= flush;
        // A bar across the full width touches both side edges but is not narrower than the window,
        // so it is not a corner piece; the same goes for a full-height column.
        if (!((left || right) && b.width() < width_ - flush && (top || bottom) && b.height() < height_ - flush))
            return false;
        // Without a pixel reader the geometry alone decides.
        if (!pixels_) return true;
        // The edge row and column inside the picture, against the pixels just beyond its other
        // sides along the same edges.
        const int ex = left ? 0 : width_ - 1, ey = top ? 0 : height_ - 1;
        // Both branches skip four pixels past the picture. With edges at 0 and 100 the last pixel
        // inside is 99 and the sample is taken at 104; with a left edge of 700 the last one
        // outside is 699 and the sample is 695.
        const int beyondX = static_cast<int>(left ? b.right + 4 : b.left - 5);
        const int beyondY = static_cast<int>(top ? b.bottom + 4 : b.top - 5);
        const int midX = static_cast<int>((b.left + b.right) / 2), midY = static_cast<int>((b.top + b.bottom) / 2);
        // Both edges must show the picture, so one that leaves a clear margin along either of them
        // is not reported.
        return differs(pixels_(midX, ey), pixels_(beyondX, ey)) && differs(pixels_(ex, midY), pixels_(ex, beyondY));
    };
    const std::vector<Drawn> texts = drawnTexts();
    std::vector<Drawn> all = drawnSprites();
    // Corners are judged for sprites alone; this loop has to run before the texts are appended to
    // the same list.
    for (const Drawn& d : all)
        if (inACorner(d.box))
            findings.push_back({ScreenRule::corner, describeEntity(*d.entity),
                                "stands flush in a corner of the window, drawn over " + d.box.toString()});
    all.insert(all.end(), texts.begin(), texts.end());
    for (const Drawn& d : all) {
        if (!inside(d))
            findings.push_back({ScreenRule::inside, describeEntity(*d.entity),
                                "drawn over " + d.box.toString() + ", the screen is " + screen.toString()});
        if (atOrigin(d.box))
            findings.push_back({ScreenRule::placed, describeEntity(*d.entity),
                                "centred on the screen's origin, drawn over " + d.box.toString()});
    }
    // Texts wholly off the screen are the inside rule's business; two of them overlapping there
    // is nothing a player sees. Nor is a text of the screens below a modal one that lies wholly
    // under an opaque panel of the modal's (a crew member's label under the hiring panel), or
    // under one that dims it to a fifth or less (the pause menu's and the results' backdrop):
    // it shows as a shadow behind the modal's own texts, which read over it.
    std::vector<PixelBox> panels;
    if (ownedByModal)
        for (const Drawn& d : all) {
            // The list holds texts as well by now. An entity with a text is passed over, since the
            // box round a caption is not a surface that hides what lies below.
            auto* sprite = d.entity->get<te::rendering::SpriteComponent>();
            if (sprite && !d.entity->get<te::rendering::PixelTextComponent>() && ownedByModal(*d.entity) &&
                sprite->get_alpha() >= 0.8)
                panels.push_back(d.box);
        }
    const auto underAPanel = [&](const Drawn& d) {
        if (!ownedByModal || ownedByModal(*d.entity)) return false;
        // A single panel must contain the whole text; two panels that each cover half of it do not
        // excuse it.
        return std::any_of(panels.begin(), panels.end(), [&](const PixelBox& p) {
            return d.box.left >= p.left && d.box.right <= p.right && d.box.top >= p.top && d.box.bottom <= p.bottom;
        });
    };
    // Two copies of one item, both on the screen, drawn over each other (edges may touch).
    const std::vector<Drawn> sprites = drawnSprites();
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const std::string key = copyKey(*sprites[i].entity);
        if (key.empty() || !sprites[i].box.intersects(screen, 0)) continue;
        // Starting at i + 1 looks at each pair once and never compares a sprite with itself. Three
        // copies piled on one spot give three findings.
        for (std::size_t j = i + 1; j < sprites.size(); ++j) {
            if (copyKey(*sprites[j].entity) != key || !sprites[i].box.intersects(sprites[j].box, 2)) continue;
            findings.push_back({ScreenRule::apart, describeEntity(*sprites[i].entity),
                                "a copy of \"" + key + "\" drawn over " + sprites[i].box.toString() + " overlaps another at " +
                                    sprites[j].box.toString()});
        }
    }
    std::vector<Drawn> seen;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(seen),
                 [&](const Drawn& d) { return d.box.intersects(screen, 0) && !underAPanel(d); });
    // Two glyphs on one line: they share more than half the height of the smaller.
    const auto oneLine = [](const PixelBox& a, const PixelBox& b) {
        // For glyphs 20 and 12 pixels high the shared height must exceed 6, so a small caption
        // beside a large one can still count as being on its line.
        return std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > std::min(a.height(), b.height()) / 2;
    };
    constexpr double kWordGap = 10;  // pixels between the words of one text, about
    for (std::size_t i = 0; i < seen.size(); ++i)
        for (std::size_t j = i + 1; j < seen.size(); ++j) {
            // A cheap first test before the glyph loops. Widening one box by the word gap keeps
            // exactly the pairs close enough to run into each other: a gap of 9 leaves an overlap
            // of 1 and passes, a gap of 10 leaves none.
            const PixelBox near{seen[i].box.left - kWordGap, seen[i].box.top, seen[i].box.right + kWordGap,
                                seen[i].box.bottom};
            if (!near.intersects(seen[j].box, 0)) continue;
            // Glyph quads of neighbouring lines may share their blank edge: two pixels are let go.
            std::string found;
            // Glyphs are compared rather than whole boxes, so a text may sit in the blank end of
            // another's short line. The first hit ends both loops, which keeps it to one finding
            // per pair of texts.
            for (const PixelBox& a : seen[i].glyphs) {
                for (const PixelBox& b : seen[j].glyphs) {
                    // An overlap within the two-pixel allowance is not let go altogether: on one
                    // line it falls to the gap test, where the gap is then zero or negative.
                    // Glyphs at x 0..10 and 16..24 are 6 apart and run into each other as well.
                    if (a.intersects(b, 2)) {
                        found = "overlaps " + describeEntity(*seen[j].entity) + " at " + a.toString() + " / " + b.toString();
                    } else if (oneLine(a, b) && std::max(a.left, b.left) - std::min(a.right, b.right) < kWordGap) {
                        found = "runs into " + describeEntity(*seen[j].entity) + " on one line, " +
                                std::to_string(std::lround(std::max(a.left, b.left) - std::min(a.right, b.right))) +
                                " pixels apart at " + a.toString() + " / " + b.toString();
                    }
                    if (!found.empty()) break;
                }
                if (!found.empty()) break;
            }
            if (!found.empty()) findings.push_back({ScreenRule::apart, describeEntity(*seen[i].entity), found});
        }
    return findings;
}

// The figure is taken as a square reaching the given distance, in world units, to each side of its
// position. Projecting it through the world camera brings it into window pixels, where it can be
// compared with the texts measured through the screen camera.
std::vector<ScreenFinding> ScreenCheck::checkClearOf(const std::vector<Entity*>& texts, const std::vector<Entity*>& figures,
                                                    te::rendering::CameraComponent& worldCamera, double reach) const {
    std::vector<ScreenFinding> findings;
    const std::vector<Drawn> drawn = drawnTexts();
    for (Entity* figure : figures) {
        auto* transform = figure ? figure->get<te::core::TransformComponent>() : nullptr;
        if (!transform || !figure->alive) continue;
        const Vec2 at = transform->get_position();
        Vec2 a, b;
        worldCamera.worldToScreen(a, Vec2(at.x - reach, at.y - reach));
        worldCamera.worldToScreen(b, Vec2(at.x + reach, at.y + reach));
        // The projection may turn an axis round, so the corners are sorted before they serve as
        // edges.
        const PixelBox box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        for (const Drawn& d : drawn) {
            // The list names the text entities themselves, not their glyphs; any other text may
            // cover a figure unreported.
            if (std::find(texts.begin(), texts.end(), d.entity) == texts.end()) continue;
            // Testing glyph by glyph lets a figure stand in the blank part of a text's box. The
            // first glyph that hits is quoted, giving one finding for each text and figure.
            const auto hit = std::find_if(d.glyphs.begin(), d.glyphs.end(), [&](const PixelBox& g) { return g.intersects(box, 2); });
            if (hit != d.glyphs.end())
                findings.push_back({ScreenRule::clear, describeEntity(*d.entity),
                                    "drawn over " + describeEntity(*figure) + ", who stands over " + box.toString() +
                                        ", at " + hit->toString()});
        }
    }
    return findings;
}

// The contrast of a colour against black, as the accessibility guidelines measure it: 21 for
// white, 1 for black; 4.5 or more reads as ordinary text.
static double contrastWithBlack(int rgb) {
    // Undoes the sRGB curve, turning a channel of 0..255 into linear light of 0..1, because the
    // weights below apply to light and not to stored values.
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The eye weighs green most and blue least. Pure red gives (0.2126 + 0.05) / 0.05, about 5.3,
    // and passes a limit of 4.5; pure blue gives about 2.4 and does not.
    const double l = 0.2126 * linear((rgb >> 16) & 255) + 0.7152 * linear((rgb >> 8) & 255) + 0.0722 * linear(rgb & 255);
    return (l + 0.05) / 0.05;
}

std::vector<ScreenFinding> ScreenCheck::checkLegible() const {
    constexpr double kSmallest = 16, kContrast = 4.5;
    const PixelBox screen{0, 0, static_cast<double>(width_), static_cast<double>(height_)};
    std::vector<ScreenFinding> findings;
    for (const Drawn& d : drawnTexts()) {
        if (!d.box.intersects(screen, 0)) continue;
        double tallest = 0;
        // The tallest glyph speaks for the text, so a low character among taller ones does not
        // fail it.
        for (const PixelBox& g : d.glyphs) tallest = std::max(tallest, g.height());
        auto* text = d.entity->get<te::rendering::PixelTextComponent>();
        // The first character's tint stands for the whole text, and white is assumed when that
        // character has no sprite. Transparency does not enter the measure.
        auto* first = text->characterEntities.empty() ? nullptr
                                                     : text->characterEntities.front()->get<te::rendering::SpriteComponent>();
        const int tint = first ? first->get_tint() : 0xFFFFFF;
        std::string why;
        // The limit applies to the exact height while the message rounds it, so a text 15.6 pixels
        // high is reported as 16.
        if (tallest < kSmallest) why = "its characters are drawn " + std::to_string(std::lround(tallest)) + " pixels high";
        if (contrastWithBlack(tint) < kContrast) {
            std::ostringstream colour;
            colour << std::hex << tint;
            // A text that is both small and dark gets one finding with both reasons. The colour
            // prints without leading zeros, so 0x0000FF reads 0xff.
            why += (why.empty() ? "" : ", and ") + std::string("its colour 0x") + colour.str() + " is too dark";
        }
        if (!why.empty()) findings.push_back({ScreenRule::legible, describeEntity(*d.entity), why + ", at " + d.box.toString()});
    }
    return findings;
}

std::vector<ScreenFinding> ScreenCheck::checkInstructions() const {
    const PixelBox screen{0, 0, static_cast<double>(width_), static_cast<double>(height_)};
    std::vector<std::string> instructions;
    for (const Drawn& d : drawnTexts()) {
        if (!d.box.intersects(screen, 0)) continue;
        std::string text = d.entity->get<te::rendering::PixelTextComponent>()->get_text();
        // The lambda takes an unsigned char because std::tolower is undefined for negative values,
        // which a plain char can hold outside ASCII.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        // This is a substring search, so "Clicked" counts as well, and a text with both words is
        // still listed once.
        if (text.find("click") != std::string::npos || text.find("press") != std::string::npos)
            instructions.push_back(describeEntity(*d.entity));
    }
    // A single instruction is what the rule wants, and none at all is fine too. From two on, one
    // finding under the first text's name lists them all.
    if (instructions.size() < 2) return {};
    std::string listed;
    for (const std::string& i : instructions) listed += (listed.empty() ? "" : ", ") + i;
    return {{ScreenRule::oneWayOn, instructions.front(),
             std::to_string(instructions.size()) + " texts say what to press or click at once: " + listed}};
}

std::vector<ScreenFinding> ScreenCheck::checkUnseen() const {
    std::vector<ScreenFinding> findings;
    auto* renderer = engine_.getSystem<te::rendering::RenderSystem>();
    // Any visible layer counts here, world layers included, so onScreenLayer would be too narrow.
    // Position is not asked either: a part outside the window is still reported.
    const auto drawn = [&](const te::rendering::SpriteComponent& s) {
        const te::rendering::RenderLayer* layer = renderer ? renderer->findLayer(s.layer) : nullptr;
        return shown(s) && (!layer || layer->visible);
    };
    for (Entity* e = engine_.entities().head; e; e = e->next) {
        auto* target = e->get<te::game::FogOfWarTargetComponent>();
        // Targets the crew sees, and those marked to stay on view, may be drawn; the rest must
        // show nothing.
        if (!target || target->seen || target->dontHide || !e->alive) continue;
        auto* info = e->get<vesker::components::CharacterInfoComponent>();
        // Each drawn part once, by the tag it or the part it belongs to carries ("itemIcon").
        std::vector<std::string> parts;
        std::function<void(Entity&, const std::string&)> walk = [&](Entity& part, const std::string& owner) {
            // An untagged part takes the name of its nearest tagged ancestor, so the many glyphs
            // of one label collapse into one entry.
            const std::string name = part.tag && !part.tag->empty() ? "\"" + *part.tag + "\"" : owner;
            if (auto* sprite = part.get<te::rendering::SpriteComponent>(); sprite && part.alive && drawn(*sprite))
                if (std::find(parts.begin(), parts.end(), name) == parts.end()) parts.push_back(name);
            for (const auto& child : part.children()) walk(*child, name);
        };
        walk(*e, "its body");
        // The character's labels hang from a separate entity, which a walk from the body need not
        // reach. Both walks fill the same list, so a name found in both appears once.
        if (info && info->entity) walk(*info->entity, "its labels");
        std::string listed;
        for (const std::string& part : parts) listed += (listed.empty() ? "" : ", ") + part;
        if (!parts.empty())
            findings.push_back({ScreenRule::unseen, describeEntity(*e), "the crew does not see it, yet it draws " + listed});
    }
    return findings;
}

std::vector<ScreenFinding> ScreenCheck::checkPointerMarker(Entity* marker, Vec2 pointer,
                                                         te::rendering::CameraComponent& worldCamera) const {
    auto* sprite = marker ? marker->get<te::rendering::SpriteComponent>() : nullptr;
    // A missing, dead or hidden marker is itself a finding, so call this only while the marker is
    // supposed to be on view.
    if (!sprite || !marker->alive || !shown(*sprite))
        return {{ScreenRule::pointer, marker ? describeEntity(*marker) : "the action marker",
                 "is not drawn while the pointer rests at " + pixel(pointer)}};
    PixelBox box;
    if (!quadOf(*marker, box, worldCamera)) return {{ScreenRule::pointer, describeEntity(*marker), "has no picture"}};
    // The edges count as inside. The marker was measured through the world camera, but both it and
    // the pointer are in window pixels by now.
    if (pointer.x >= box.left && pointer.x <= box.right && pointer.y >= box.top && pointer.y <= box.bottom) return {};
    return {{ScreenRule::pointer, describeEntity(*marker),
             "is drawn over " + box.toString() + ", away from the pointer at " + pixel(pointer)}};
}

// The flags are read straight after the callback, so hover must have brought them up to date by
// the time it returns. The pointer stays where the last probe left it.
std::vector<Entity*> ScreenCheck::overAt(Vec2 at) {
    hover_(at);
    std::vector<Entity*> out;
    for (Entity* e = engine_.entities().head; e; e = e->next)
        if (auto* clickable = e->get<te::control::ClickableComponent>(); clickable && clickable->enabled() && clickable->over)
            out.push_back(e);
    return out;
}

std::vector<ScreenFinding> ScreenCheck::checkClickAreas() {
    std::vector<ScreenFinding> findings;
    // The labels are measured before the first hover, so the probes use the layout as it stood
    // before the pointer began to move.
    const std::vector<Drawn> texts = drawnTexts();
    // Each drawn clickable with its label: its own caption, else the one caption among its
    // children (a card holding several texts has no single label).
    struct Labelled {
        // Held through a Ref instead of a bare pointer because hovering comes between collecting
        // and probing; whether the entity is still alive is asked again before each probe.
        runtime::Ref<Entity> clickable;
        PixelBox label;
    };
    std::vector<Labelled> labelled;
    for (Entity* e = engine_.entities().head; e; e = e->next) {
        auto* clickable = e->get<te::control::ClickableComponent>();
        if (!clickable || !clickable->enabled() || !e->alive) continue;
        const auto own = std::find_if(texts.begin(), texts.end(), [e](const Drawn& t) { return t.entity == e; });
        // The count decides whether a child's caption may serve as the label. With two or more the
        // clickable is skipped, and with exactly one the search below is sure to find it.
        const auto childCount = std::count_if(texts.begin(), texts.end(), [e](const Drawn& t) { return t.entity->parent() == e; });
        const auto child = std::find_if(texts.begin(), texts.end(), [e](const Drawn& t) { return t.entity->parent() == e; });
        if (own != texts.end())
            labelled.push_back({runtime::Ref<Entity>(e), own->box});
        else if (childCount == 1)
            labelled.push_back({runtime::Ref<Entity>(e), child->box});
    }
    for (const Labelled& l : labelled) {
        std::string missed;
        for (const Vec2 probe : probesOf(l.label)) {
            // If the clickable dies part way through, probing stops, but points already missed are
            // still reported.
            if (!l.clickable->alive) break;
            const std::vector<Entity*> over = overAt(probe);
            // Being anywhere among the clickables under the pointer is enough; which of several
            // would take the click is left to checkModal.
            if (std::find(over.begin(), over.end(), l.clickable.get()) == over.end())
                missed += (missed.empty() ? "" : " ") + pixel(probe);
        }
        if (!missed.empty())
            findings.push_back({ScreenRule::covers, describeEntity(*l.clickable),
                                "its label is drawn over " + l.label.toString() + ", a click misses it at " + missed});
    }
    return findings;
}

std::vector<ScreenFinding> ScreenCheck::checkModal(const std::function<bool(const Entity&)>& ownedByModal) {
    std::vector<ScreenFinding> findings;
    std::vector<std::string> missedBy;  // one finding per entity the clicks reach
    std::vector<std::string> where;
    constexpr int columns = 8, rows = 5;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // Probes the centres of an 8 by 5 grid, 40 points in all. In a window of 800 by 600
            // the first is (50, 60), and the steps are 100 across and 120 down.
            const Vec2 at{(column + 0.5) * width_ / columns, (row + 0.5) * height_ / rows};
            Entity* taker = nullptr;
            double best = 0;
            for (Entity* e : overAt(at)) {
                const double d = (e->get<te::core::TransformComponent>()->get_position() - at).length();
                // The first candidate is taken as it comes; each later one must hold its own
                // against the best so far.
                if (taker) {
                    // As the game picks: a screen layer's clickable before a world one's, then
                    // the higher layer, the higher z-index and the nearer origin.
                    const int bestLayer = clickLayer(*taker), layer = clickLayer(*e);
                    const bool bestOnScreen = isScreenLayer(bestLayer), onScreen = isScreenLayer(layer);
                    if (bestOnScreen && !onScreen) continue;
                    if (onScreen && !bestOnScreen) {
                        taker = e;
                        best = d;
                        continue;
                    }
                    const int bestZ = taker->get<te::core::TransformComponent>()->zIndex,
                              z = e->get<te::core::TransformComponent>()->zIndex;
                    // Layer, z-index and distance are compared in that order, each deciding only
                    // when the ones before are equal. With the same layer and z-index, an origin
                    // 30 pixels away replaces one at 50; at equal distance the later entity in the
                    // list wins.
                    if (bestLayer > layer || (bestLayer == layer && (bestZ > z || (bestZ == z && d > best)))) continue;
                }
                taker = e;
                best = d;
            }
            // Unlike in checkDrawn, ownedByModal is called without a test and must be set. A point
            // that no clickable takes is a finding as well, since the modal did not catch it.
            if (taker && ownedByModal(*taker)) continue;
            const std::string who = taker ? describeEntity(*taker) : "the level below (no clickable takes it)";
            // Points are grouped by description, and the two vectors run in parallel: where[i]
            // gathers the points for missedBy[i], so both must grow together.
            const auto known = std::find(missedBy.begin(), missedBy.end(), who);
            if (known == missedBy.end()) {
                missedBy.push_back(who);
                where.push_back(pixel(at));
            } else {
                where[static_cast<std::size_t>(known - missedBy.begin())] += " " + pixel(at);
            }
        }
    for (std::size_t i = 0; i < missedBy.size(); ++i)
        findings.push_back({ScreenRule::modal, missedBy[i], "takes a click made outside the modal's items at " + where[i]});
    return findings;
}

}  // namespace app_testing
