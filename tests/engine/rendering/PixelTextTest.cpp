// Bitmap-font text: layout rules as tables (wrapping, alignments, code points beyond ASCII,
// "$key" texts, empty and shortened texts), the tint and alpha reaching the characters, and a
// wrapped, centred text drawn and read back.
#include <cmath>
#include <cstring>
#include <set>

#include "RenderScene.h"
#include "ecs/core/Engine.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {
namespace {

using namespace rendering_testing;
using runtime::Ref;
using runtime::Value;

constexpr int TEXT_LAYER = 6;

// The shell's stand-in with the localised texts.
struct TextGame : TestGame {
    // Hands out a borrowed pointer, null until the fixture's SetUp makes the map.
    runtime::StringMap* get_localisedTexts() const override { return texts.get(); }
    Ref<runtime::StringMap> texts;
};

// Runs the text system in the render scene with its own services object. A test makes a text
// entity, sets its fields, adds it to the engine and calls frame(), after which the character
// entities can be read through the helpers below.
class PixelTextTest : public RenderScene {
protected:
    // The base SetUp must come first: it provides the engine, the sheets and the game whose fields
    // are copied here.
    void SetUp() override {
        RenderScene::SetUp();
        registerTextClasses();
        auto entry = runtime::newRecord();
        entry->set("bitmap", std::string("assets/spritesheets/font.png"));
        entry->set("definitions", std::string("assets/spritesheets/font.xml"));
        // At density 1 the sheet's frame sizes serve unscaled as layout distances, which is how
        // the tests work out the positions they expect.
        entry->set("pixelDensity", 1);
        entry->set("mipmap", false);
        sheets->addSpriteSheet("font", Value(entry));
        // Only the text system gets textGame, so it needs the same services as the scene's game.
        // The copy is made field by field: a further service the text system comes to use must be
        // added here too.
        textGame.w = game.w;
        textGame.h = game.h;
        textGame.context = game.context;
        textGame.sheets = game.sheets;
        textGame.engine = game.engine;
        textGame.layers = game.layers;
        textGame.texts = runtime::make<runtime::StringMap>();
        // The key is stored without its dollar sign; a text asks for it as "$greeting".
        textGame.texts->map.set("greeting", Value("Hi there"));
        texts = runtime::make<PixelTextSystem>();
        engine->addSystem(texts.get(), 14, &textGame);
    }
    // A text entity at (x, y), not in the engine; `settings` sets layout fields by name.
    Ref<ecs::core::Entity> text(const std::string& s, Value font = {}, double x = 0, double y = 0) {
        auto e = ecs::core::Entity::construct();
        auto t = Component::create<core::TransformComponent>();
        t->localPositionFromValues(x, y);
        e->add(t);
        auto params = runtime::newRecord();
        // A null font gets a fresh definition; one passed in goes to the text as it is, so a test
        // can give two texts the same definition.
        params->set("fontDefinition", font.isNull() ? fontDefinition() : font);
        params->set("text", s);
        e->add(PixelTextComponent::make(Value(params)));
        return e;
    }
    // Each call makes a new record, so a test may add fields to its own without changing
    // another's.
    static Value fontDefinition() {
        auto d = runtime::newRecord();
        d->set("sheet", "font");
        d->set("layer", TEXT_LAYER);
        return Value(d);
    }
    // The font frame's width of a code point.
    double width(int codePoint) const {
        // Frames are named by the decimal code point, with or without ".png": 'A' is looked up as
        // "65.png", then as "65". A code point the sheet lacks gives -1.
        Tilesheet* sheet = sheets->getSheet("font");
        auto i = sheet->nameToIndice.find(std::to_string(codePoint) + ".png");
        if (i == sheet->nameToIndice.end()) i = sheet->nameToIndice.find(std::to_string(codePoint));
        return i != sheet->nameToIndice.end() ? sheet->sizes[static_cast<std::size_t>(i->second)].width : -1;
    }
    // The first frame's height stands for the whole font; the expected row distances are this
    // height plus 1.
    double height() const { return sheets->getSheet("font")->sizes[0].height; }
    static PixelTextComponent& comp(ecs::core::Entity& e) { return *e.get<PixelTextComponent>(); }
    // The index is not checked, so tests assert the number of characters before they loop over
    // them.
    static SpriteComponent& spriteOf(ecs::core::Entity& e, std::size_t k) {
        return *comp(e).characterEntities[k]->get<SpriteComponent>();
    }
    // The position is relative to the text entity, the character's parent, so where the text
    // itself stands does not matter.
    static geom::Vec2 at(ecs::core::Entity& e, std::size_t k) {
        return comp(e).characterEntities[k]->get<core::TransformComponent>()->get_localPosition();
    }

    TextGame textGame;
    Ref<PixelTextSystem> texts;
};

// Each case gets its own entity, is laid out by one frame, checked and removed again, so no case
// sees the characters of the one before.
TEST_F(PixelTextTest, LayoutRules) {
    // Sizes are read from the sheet rather than written down, so the expected positions follow the
    // font's picture.
    const double A = width('A'), B = width('B'), H = height();
    struct Case {
        const char* name;
        std::string text;
        TextAlign align;
        TextAlignVertical vertical;
        int wrap;
        std::string shown;               // the text after layout
        // Spaces and line breaks get no sprite, so they are missing here: "A B" has two names, and
        // only spaces give none.
        std::vector<std::string> names;  // sprite names of the characters, in order
        std::vector<double> xs, ys;      // their local positions (empty: not checked)
    };
    // Half of each glyph plus a gap of 1. Were A 10 wide and B 8, this would be 5 + 1 + 4 = 10;
    // aligned right, B would stand at -4 with its right edge at 0, and A at -14.
    const double ab = A / 2 + 1 + B / 2;  // from A's centre to B's
    const Case cases[] = {
        {"left", "AB", TextAlign::left, TextAlignVertical::top, 0, "AB", {"65", "66"}, {0, ab}, {0, 0}},
        {"right: the row ends at 0", "AB", TextAlign::right, TextAlignVertical::top, 0, "AB", {"65", "66"},
         {-ab - B / 2, -B / 2}, {0, 0}},
        {"centre of one character", "A", TextAlign::center, TextAlignVertical::top, 0, "A", {"65"}, {-A / 4}, {0}},
        {"rows and the bottom", "A\nB", TextAlign::left, TextAlignVertical::bottom, 0, "A\nB", {"65", "66"},
         {0, 0}, {2 * (H + 1), H + 1}},
        {"a space advances 15", "A B", TextAlign::left, TextAlignVertical::top, 0, "A B", {"65", "66"},
         {0, A / 2 + 1 + 15 + B / 2}, {0, 0}},
        {"wrapped after the width, words whole", "AAAA BB", TextAlign::left, TextAlignVertical::top, 5, "AAAA BB",
         {"65", "65", "65", "65", "66", "66"}, {}, {0, 0, 0, 0, -(H + 1), -(H + 1)}},
        {"no wrap before the width", "AB AB", TextAlign::left, TextAlignVertical::top, 500, "AB AB",
         {"65", "66", "65", "66"}, {}, {0, 0, 0, 0}},
        {"beyond ASCII", "\xC3\xA9\xE2\x82\xAC\xC3\x9F", TextAlign::left, TextAlignVertical::top, 0,
         "\xC3\xA9\xE2\x82\xAC\xC3\x9F", {"233", "8364", "223"}, {}, {0, 0, 0}},
        {"unknown key laid out literally", "$nokey", TextAlign::left, TextAlignVertical::top, 0, "$nokey",
         {"36", "110", "111", "107", "101", "121"}, {}, {}},
        {"known key replaced", "$greeting", TextAlign::left, TextAlignVertical::top, 0, "Hi there",
         {"72", "105", "116", "104", "101", "114", "101"}, {}, {}},
        {"a lone dollar", "$", TextAlign::left, TextAlignVertical::top, 0, "$", {"36"}, {0}, {0}},
        {"empty", "", TextAlign::center, TextAlignVertical::center, 0, "", {}, {}, {}},
        {"only spaces", "   ", TextAlign::left, TextAlignVertical::top, 0, "   ", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout fields are set before the entity joins the engine, so the first layout
        // already uses them.
        auto e = text(c.text);
        comp(*e).align = c.align;
        comp(*e).verticalAlign = c.vertical;
        comp(*e).textWrapping = c.wrap;
        engine->addEntity(e.get());
        frame();
        // A known key is replaced in the component itself, so the text read back is the localised
        // one; an unknown key stays as written.
        EXPECT_EQ(comp(*e).get_text(), c.shown);
        EXPECT_FALSE(comp(*e)._textChanged);
        // A fatal check, since the loop indexes both lists; a failure here ends the test and the
        // later cases do not run.
        ASSERT_EQ(comp(*e).characterEntities.size(), c.names.size());
        for (std::size_t k = 0; k < c.names.size(); ++k) {
            EXPECT_EQ(spriteOf(*e, k).get_name(), c.names[k]) << k;
            EXPECT_TRUE(spriteOf(*e, k).get_visible()) << k;
            EXPECT_EQ(comp(*e).characterEntities[k]->parent(), e.get());
            if (!c.xs.empty()) {
                EXPECT_NEAR(at(*e, k).x, c.xs[k], 1e-9) << k;
            }
            if (!c.ys.empty()) {
                EXPECT_NEAR(at(*e, k).y, c.ys[k], 1e-9) << k;
            }
        }
        // The local Ref keeps the entity and its component readable after it has left the engine.
        engine->removeEntity(e.get());
        EXPECT_TRUE(comp(*e).characterEntities.empty()) << "leaving the engine removes the characters";
    }
}

// Follows one text through three changes: to the same string, to a shorter one laid out in place,
// and to another that goes through the whole system. The first five entities are remembered to
// tell reuse from replacement.
TEST_F(PixelTextTest, ChangesReuseHideAndRelayout) {
    auto e = text("HELLO");
    engine->addEntity(e.get());
    frame();
    ASSERT_EQ(comp(*e).characterEntities.size(), 5u);
    std::vector<ecs::core::Entity*> first;
    for (auto& c : comp(*e).characterEntities) first.push_back(c.get());

    // The same text again: no layout.
    comp(*e).set_text("HELLO");
    EXPECT_FALSE(comp(*e)._textChanged);

    // Laid out again in place, shorter: the first entities are reused, the surplus hidden.
    comp(*e).set_text("HI");
    // Called directly, because frame() would remove the old characters first and the reuse in
    // place could not be seen.
    for (PixelTextNode* node : texts->nodes()) texts->updateText(node);
    ASSERT_EQ(comp(*e).characterEntities.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(comp(*e).characterEntities[k].get(), first[k]);
        EXPECT_TRUE(first[k]->alive);
        // "HI" needs two of the five entities; the other three stay in the list but are hidden.
        EXPECT_EQ(spriteOf(*e, k).get_visible(), k < 2) << k;
    }
    EXPECT_EQ(spriteOf(*e, 1).get_name(), "73");

    // Through the system a change removes the old characters first.
    comp(*e).set_text("OK");
    frame();
    ASSERT_EQ(comp(*e).characterEntities.size(), 2u);
    // Of the five first entities "OK" takes two back, so two are alive and three are not.
    int alive = 0;
    for (auto* old : first) alive += old->alive;
    EXPECT_EQ(alive, 2) << "the pooled characters were taken back, the rest left the engine";
    EXPECT_EQ(spriteOf(*e, 0).get_name(), "79");
}

// Two texts share one definition. Were the tint written into it, the second text would turn red as
// well.
TEST_F(PixelTextTest, TintBeforeLayoutStaysOnTheTextAndAlphaReachesTheCharacters) {
    const Value font = fontDefinition();
    auto red = text("AB", font);
    auto plain = text("CD", font);
    comp(*red).set_tint(0xFF0000);
    EXPECT_FALSE(runtime::hasField(font, "tint")) << "the shared font definition is left alone";
    engine->addEntity(red.get());
    engine->addEntity(plain.get());
    frame();
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(spriteOf(*red, k).get_tint(), 0xFF0000);
        EXPECT_EQ(spriteOf(*plain, k).get_tint(), 0xFFFFFF) << "another text of the font keeps its tint";
    }
    // After layout: at once, on every character.
    comp(*red).set_tint(0x00FF00);
    comp(*red).set_alpha(0.5);
    for (std::size_t k = 0; k < 2; ++k) {
        // The packed colour is carried as a float, so its bits are copied out rather than
        // converted. Alpha's lowest bit falls in the float's exponent; with it clear the exponent
        // is never all ones, so no colour becomes a NaN.
        const auto packed = static_cast<float>(spriteOf(*red, k).get_colorABGR());
        std::uint32_t bits;
        std::memcpy(&bits, &packed, 4);
        EXPECT_EQ(bits, 0x7E00FF00u) << k;  // alpha 127 with its lowest bit cleared
    }
    // One character is put out of step with its text on purpose; forceUpdate must write the text's
    // 0.5 over it.
    spriteOf(*red, 0).set_alpha(1);
    comp(*red).forceUpdate();
    EXPECT_EQ(spriteOf(*red, 0).get_alpha(), 0.5);
    // No frame runs in between: the switch reaches the characters at once.
    comp(*red).set_enabled(false);
    EXPECT_FALSE(spriteOf(*red, 0).get_enabled());
    EXPECT_EQ(comp(*red).toString(), "PText \"AB\"");

    auto params = runtime::newRecord();
    params->set("alpha", 0.25);
    EXPECT_EQ(PixelTextComponent::make(Value(params))->get_alpha(), 0.25);
    // A null alpha counts as not given, so the text is opaque rather than invisible.
    params->set("alpha", Value());
    EXPECT_EQ(PixelTextComponent::make(Value(params))->get_alpha(), 1.0);
}

TEST_F(PixelTextTest, AWrappedCentredTextIsDrawn) {
    addCamera({TEXT_LAYER}, 0, 0, 1);
    auto e = text("Bitmap text, wrapped and centred: \xC3\xA9t\xC3\xA9 \xE2\x82\xAC", {}, 0, 40);
    comp(*e).align = TextAlign::center;
    comp(*e).textWrapping = 120;
    comp(*e).set_tint(0xFFE070);
    engine->addEntity(e.get());
    frame();
    frame();
    Pixels p = window();
    savePixels("pixel-text", p);
    // Characters of one row share the same y, so the number of distinct values is the number of
    // rows.
    std::set<double> rows;
    double minX = 1e9, maxX = -1e9;
    for (auto& c : comp(*e).characterEntities) {
        const auto& pos = c->get<core::TransformComponent>()->get_localPosition();
        rows.insert(pos.y);
        minX = std::min(minX, pos.x);
        maxX = std::max(maxX, pos.x);
    }
    EXPECT_GE(rows.size(), 3u) << "wrapped into rows";
    // The sum is twice the distance of the middle from 0, so 40 allows the text to be 20 units off
    // centre.
    EXPECT_NEAR(minX + maxX, 0, 40) << "rows centred on the text's x";
    // Text pixels in the tint, around the centre column of the first row.
    int lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            auto px = p.at(x, y);
            // The tint is (255, 224, 112). The limits leave room for blended glyph edges, while a
            // white pixel fails on blue, so an untinted text would not count.
            if (px[0] > 200 && px[1] > 180 && px[2] < 150) ++lit;
        }
    EXPECT_GT(lit, 200);
}

// A tint in the font definition (content's way of colouring a text) reaches every character
// sprite, which draws in it; the text's own tint, set later, still wins.
TEST_F(PixelTextTest, AFontDefinitionsTintIsDrawn) {
    addCamera({TEXT_LAYER}, 0, 0, 1);
    Value font = fontDefinition();
    // Set before the text is made, and on this test's own record.
    runtime::setField(font, "tint", Value(0x30E030));
    auto e = text("TINTED", font, 0, 0);
    comp(*e).align = TextAlign::center;
    engine->addEntity(e.get());
    frame();
    frame();
    ASSERT_EQ(comp(*e).characterEntities.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(spriteOf(*e, k).get_tint(), 0x30E030) << k;
    Pixels p = window();
    savePixels("pixel-text-font-tint", p);
    int lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            auto px = p.at(x, y);
            // The tint is (48, 224, 48); white fails on red and blue, so only pixels coloured by
            // the definition count.
            if (px[1] > 150 && px[0] < 100 && px[2] < 100) ++lit;
        }
    EXPECT_GT(lit, 50) << "characters in the font's tint";
}

}  // namespace
}  // namespace tarnwick::engine::rendering
