// The player's-eye check of one screen of the running game: what the screen camera draws, read
// from the live entities, and where the pointer really hovers and clicks, probed through the
// real input path. These rules hold on every screen:
//   - inside: every visible text and sprite of the screen layers lies inside the screen (a
//     backdrop that covers the whole screen counts as inside; a panel slid wholly out of view
//     does not count, unless it belongs to the modal screen that is up);
//   - apart: no two visible texts overlap (tested glyph by glyph, so a text's own lines or a
//     ragged paragraph do not count), nor do two texts on one line stand closer than a word's
//     gap, where they would read as one (two names side by side), nor do two drawn copies of
//     one item of a list (the
//     portraits of a save's crew, the tiles of the store: sprites made from the same definition,
//     or tagged alike under parents made from the same definition);
//   - covers: every clickable's click area covers the whole of its drawn label (its own caption,
//     else the captions of its children), probed at the label's corners and middle;
//   - placed: nothing visible is centred on the screen's top-left origin, where an entity lands
//     that was never placed;
//   - corner: no picture stands flush in a corner of the window, against both its edges, where
//     it reads as cut off by them (a backdrop, or a band across the screen, may touch them);
//     with the window's pixels at hand, a picture whose edges there are clear (a margin of its
//     own) does not count;
//   - modal: while a modal screen is up, a click anywhere on the screen is taken by the modal's
//     own entities, never by the level or the HUD below (nor falls through to the world);
//   - clear: a screen's texts that have the world behind them (the score's lines) are not drawn
//     over the figures of the level (the crew standing there);
//   - unseen: nothing of a person the crew does not see is drawn, in the world or on the screen:
//     not its body, nor the labels that follow it (its name, its item icons, its ammunition);
//   - pointer: the marker of the action the pointer offers is drawn where the pointer is;
//   - switch: an entry that switches something on and off says which it is now;
//   - waits: a button held back until something is done (the hideout van's getaway, until the
//     whole crew is in) has its place shown, saying what it waits for;
//   - one way on: at most one text on the screen tells the player what to press or click;
//   - keys: a crew member keeps its quick key from scene to scene (over a whole tour);
//   - legible: every text's characters are drawn at least 16 pixels high (the frames of the
//     16-pixel interface font are 19 high), in a colour that stands out from black.
// A finding names the entity (its name, else its definition, else its text) and the rule.
#pragma once

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "geom/Vec2.h"

namespace ecs::core {
class Engine;
class Entity;
}  // namespace ecs::core
namespace tarnwick::engine::rendering {
class CameraComponent;
class SpriteComponent;
}  // namespace tarnwick::engine::rendering

namespace app_testing {

enum class ScreenRule { inside, apart, covers, placed, modal, clear, unseen, pointer, switches, waits, oneWayOn, keys, legible, corner };
const char* ruleName(ScreenRule rule);

struct ScreenFinding {
    ScreenRule rule;
    std::string entity;  // as `describeEntity` names it
    std::string detail;  // where, in window pixels
};

// A rectangle of window pixels, y down.
struct PixelBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    bool intersects(const PixelBox& o, double margin) const;
    std::string toString() const;
};

// The entity's name, else the definition it was made from, else its text, with its parent's
// name when it has none of its own.
std::string describeEntity(const ecs::core::Entity& e);

class ScreenCheck {
public:
    // `hover` moves the pointer to a window pixel and runs the frames the trackers need.
    ScreenCheck(ecs::core::Engine& engine, tarnwick::engine::rendering::CameraComponent& screenCamera,
                std::vector<int> screenLayers, int width, int height, std::function<void(geom::Vec2)> hover);

    // The window's colour at a pixel (x right, y down), for the rules that look at what was
    // drawn; unset, they judge by the pictures' frames alone.
    using PixelReader = std::function<std::array<int, 3>(int x, int y)>;
    void readPixelsWith(PixelReader reader) { pixels_ = std::move(reader); }

    // The rules read from what is drawn: inside, apart, placed. A modal screen's parts must be
    // on the screen: one wholly off it is a finding (other entities only when cut by an edge).
    std::vector<ScreenFinding> checkDrawn(const std::function<bool(const ecs::core::Entity&)>& ownedByModal = {}) const;
    // The clickables' areas against their labels (moves the pointer).
    std::vector<ScreenFinding> checkClickAreas();
    // A grid of points over the whole screen: at each, the clickable a click there resolves to
    // (the click rule: the higher sprite layer, then the higher z-index, then the nearer
    // origin) is one of the modal's (moves the pointer).
    std::vector<ScreenFinding> checkModal(const std::function<bool(const ecs::core::Entity&)>& ownedByModal);
    // The texts against the figures standing in the world, each taken as the square `reach`
    // game units around where it stands, seen through the world camera.
    std::vector<ScreenFinding> checkClearOf(const std::vector<ecs::core::Entity*>& texts,
                                            const std::vector<ecs::core::Entity*>& figures,
                                            tarnwick::engine::rendering::CameraComponent& worldCamera,
                                            double reach = 0.5) const;

    // The texts on the screen drawn too small or too dark to read.
    std::vector<ScreenFinding> checkLegible() const;
    // The texts on the screen that say what to press or click, when there is more than one.
    std::vector<ScreenFinding> checkInstructions() const;
    // The people the fog of war hides: each drawn sprite of their bodies or their labels.
    std::vector<ScreenFinding> checkUnseen() const;
    // The action marker of the pointer (a world sprite, seen through the world camera) against
    // the pointer's pixel: a finding unless it is drawn and covers that pixel.
    std::vector<ScreenFinding> checkPointerMarker(ecs::core::Entity* marker, geom::Vec2 pointer,
                                                  tarnwick::engine::rendering::CameraComponent& worldCamera) const;

    // What is drawn, for the checks and for a failure's message.
    struct Drawn {
        ecs::core::Entity* entity;
        PixelBox box;                // the union of its quads
        std::vector<PixelBox> glyphs;  // texts: one box per drawn character
    };
    std::vector<Drawn> drawnTexts() const;
    std::vector<Drawn> drawnSprites() const;  // screen-layer sprites that are not characters of a text
    // The drawn sprites of the entity's descendants, seen through the camera.
    std::vector<Drawn> drawnUnder(ecs::core::Entity& root, tarnwick::engine::rendering::CameraComponent& camera) const;

private:
    bool onScreenLayer(const tarnwick::engine::rendering::SpriteComponent& sprite) const;
    bool isScreenLayer(int layer) const;
    bool quadOf(ecs::core::Entity& e, PixelBox& box) const;
    bool quadOf(ecs::core::Entity& e, PixelBox& box, tarnwick::engine::rendering::CameraComponent& camera) const;
    std::set<ecs::core::Entity*> characterEntities() const;
    // The enabled clickables the pointer is over at the pixel.
    std::vector<ecs::core::Entity*> overAt(geom::Vec2 pixel);

    ecs::core::Engine& engine_;
    tarnwick::engine::rendering::CameraComponent& camera_;
    std::vector<int> screenLayers_;
    int width_, height_;
    std::function<void(geom::Vec2)> hover_;
    PixelReader pixels_;
};

}  // namespace app_testing
