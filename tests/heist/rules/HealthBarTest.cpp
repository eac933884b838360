// Health bars: the rectangles drawn per fraction and option, redrawing only on change, the
// hiding by an open character menu, placement in whole screen pixels; and bars at several
// fractions as drawn pixels.
#include <cmath>
#include <cstdio>
#include <iostream>

#include "RenderScene.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/rules/HealthBarSystem.h"
#include "heist/rules/RulesClasses.h"
#include "support/Values.h"

namespace vesker::rules {
namespace {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::game::Rectangle;
using tarnwick::engine::game::registerEngineGameClasses;
using test_support::record;
namespace core = tarnwick::engine::core;
namespace rendering = tarnwick::engine::rendering;

// A rectangle as "x y w h colour" (an outline prefixed "o").
std::vector<std::string> shown(const HealthBarComponent& bar) {
    std::vector<std::string> out;
    // Rectangles come out in drawing order: shadow, then background or outline, then fill. When a
    // bar is drawn, back() is therefore its fill, which later tests rely on.
    for (const Rectangle& r : bar.bar->rectangles) {
        char line[96];
        // %g prints whole numbers without decimals, so an expected string like "0 0 32 6 68AB4A"
        // fails as soon as a width is no longer a whole pixel.
        std::snprintf(line, sizeof line, "%s%g %g %g %g %06X", r.outline > 0 ? "o" : "", r.x, r.y, r.width, r.height,
                      static_cast<unsigned>(r.color));
        out.emplace_back(line);
    }
    return out;
}

TEST(HealthBarShapeTest, TheRectanglesFollowTheFractionAndTheOptions) {
    registerEngineGameClasses();
    registerHeistRulesClasses();
    struct Case {
        const char* what;
        // Overrides only; an empty set leaves the component's defaults, which draw a 64 by 6 bar
        // with shadow and background.
        test_support::Fields fields;
        double health, max;
        std::vector<std::string> expected;
    };
    // The fill is the full width times the fraction, cut to whole pixels, and the padding comes
    // off afterwards. With padding 2 and health 1 of 100, 64 * 0.01 gives 0, less 2 on both sides
    // gives -4, while the background shrinks to 60 by 2. The fraction is held between 0 and 1, so
    // 150 of 100 fills 64 and -10 fills 0. A maximum of 0 also counts as empty.
    const Case cases[] = {
        {"defaults at half", {}, 50, 100, {"2 2 66 8 5F2D1C", "0 0 64 6 000000", "0 0 32 6 68AB4A"}},
        {"below zero: empty fill", {}, -10, 100, {"2 2 66 8 5F2D1C", "0 0 64 6 000000", "0 0 0 6 68AB4A"}},
        {"no maximum: empty fill", {}, 50, 0, {"2 2 66 8 5F2D1C", "0 0 64 6 000000", "0 0 0 6 68AB4A"}},
        {"full, not only when hurt", {{"onlyDrawIfNotFull", Value(false)}}, 150, 100,
         {"2 2 66 8 5F2D1C", "0 0 64 6 000000", "0 0 64 6 68AB4A"}},
        {"full: nothing drawn", {}, 100, 100, {}},
        {"padding near empty: negative fill", {{"padding", Value(2.0)}, {"dropShadow", Value(false)}}, 1, 100,
         {"2 2 60 2 000000", "2 2 -4 2 68AB4A"}},
        {"border, no background",
         {{"border", Value(true)}, {"background", Value(false)}, {"dropShadow", Value(false)}},
         25,
         100,
         {"o0 0 64 6 FFFFFF", "0 0 16 6 68AB4A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bar = Component::create<HealthBarComponent>(record(c.fields));
        // Called directly, with no system or engine, so only the shape is tested here.
        bar->redraw(c.health, c.max);
        EXPECT_EQ(shown(*bar), c.expected);
    }
}

TEST(HealthBarShapeTest, AFullBarKeepsWhatItShowedAndDisablingClearsIt) {
    registerEngineGameClasses();
    registerHeistRulesClasses();
    auto bar = Component::create<HealthBarComponent>(record({{"width", Value(40.0)}}));
    bar->redraw(50, 100);
    const auto half = shown(*bar);
    // Full health under the default options leaves the rectangles as they were instead of clearing
    // them, so the half bar stays. Only a fresh bar is empty at full health, as in the case table
    // above.
    bar->redraw(100, 100);
    EXPECT_EQ(shown(*bar), half);
    bar->set_enabled(false);
    EXPECT_TRUE(shown(*bar).empty());
    bar->set_enabled(true);  // redraws the last state: full, so nothing new
    EXPECT_TRUE(shown(*bar).empty());
    bar->width = 80;  // later changes reach the drawing, not the derived halves
    bar->redraw(50, 100);
    // w2 is half of the width given at creation, 40 / 2, and does not follow the new width. The
    // fill does: 80 * 0.5 is 40.
    EXPECT_EQ(bar->w2, 20);
    EXPECT_EQ(shown(*bar).back(), "0 0 40 6 68AB4A");
}

// Runs the health bar system in an engine with a camera, so that bars get their health from the
// entity's HealthComponent and their place from its transform.
class HealthBars : public rendering_testing::RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        game.w = kWidth;  // the stage is the window
        game.h = kHeight;
        registerEngineGameClasses();
        registerHeistRulesClasses();
        vesker::components::registerComponentsClasses();
        engine->addSystem(bars.get(), bars->getSystemPriority(), &game);
        bars->init();
    }
    void TearDown() override {
        // The system leaves the engine before the base class takes the scene down, the reverse of
        // the order in SetUp.
        engine->removeSystem(bars.get());
        RenderScene::TearDown();
    }
    // Builds a character with a transform, health and a default bar. All three are added before
    // the entity joins the engine, so the system meets it complete.
    Ref<Entity> character(double x, double y, double health, double max = 100) {
        auto e = Entity::construct();
        auto t = Component::create<core::TransformComponent>();
        t->localPositionFromValues(x, y);
        e->add(t);
        e->add(Component::create<HealthComponent>(record({{"maxHealth", Value(max)}, {"currentHealth", Value(health)}})));
        e->add(Component::create<HealthBarComponent>());
        engine->addEntity(e.get());
        return e;
    }
    static HealthBarComponent& bar(const Ref<Entity>& e) { return *e->get<HealthBarComponent>(); }
    Ref<HealthBarSystem> bars = runtime::make<HealthBarSystem>();
};

TEST_F(HealthBars, BarsRedrawOnlyOnChangeHideUnderAMenuAndFollowTheCamera) {
    rendering::CameraComponent& camera = addCamera({0}, 0, 0, 128);
    auto guard = character(1, 0, 40);
    frame();
    ASSERT_FALSE(shown(bar(guard)).empty());
    // Shadow, background and fill make three rectangles, so the mark is the fourth. A redraw would
    // drop it and bring the count back to three.
    bar(guard).bar->rectangles.push_back({});  // a mark that survives while nothing changes
    frame();
    EXPECT_EQ(bar(guard).bar->rectangles.size(), 4u);
    guard->get<HealthComponent>()->currentHealth = 30;
    frame();
    // 64 * 0.3 is 19.2, cut to 19. The fill being last again also shows that the redraw removed
    // the mark.
    EXPECT_EQ(shown(bar(guard)).back(), "0 0 19 6 68AB4A");

    auto menu = Component::create<vesker::components::CharacterMenuComponent>();
    guard->add(menu);
    frame();
    EXPECT_TRUE(shown(bar(guard)).empty());
    // Disabling the menu is enough to bring the bar back; the component stays on the entity.
    menu->set_enabled(false);
    frame();
    EXPECT_FALSE(shown(bar(guard)).empty());

    geom::Vec2 screen;
    camera.worldToScreen(screen, geom::Vec2{1, 0});
    // The screen position is cut to whole pixels before the offsets are added; 32 and 3 are half
    // of the bar's width and height, which centre it on the offset point.
    EXPECT_EQ(bar(guard).bar->x, std::trunc(screen.x) + 6 - 32);
    EXPECT_EQ(bar(guard).bar->y, std::trunc(screen.y) + 42 - 3);
    camera.transform->localPositionFromValues(0.5, 0);
    frame();
    // The screen point from before the move is reused: half a unit at 128 pixels a unit shifts the
    // bar 64 pixels to the left.
    EXPECT_EQ(bar(guard).bar->x, std::trunc(screen.x) - 64 + 6 - 32);
}

TEST_F(HealthBars, BarsAtSeveralFractionsAsDrawnPixels) {
    rendering::CameraComponent& camera = addCamera({0}, 0, 0, 128);
    // Two rows of three bars, 102 pixels apart: full (not drawn), 75, 50; 25, 5 %, below 0.
    const double health[] = {100, 75, 50, 25, 5, -1};  // a definition giving 0 starts full
    std::vector<Ref<Entity>> shown;
    for (int i = 0; i < 6; ++i) shown.push_back(character(-0.8 + 0.8 * (i % 3), i < 3 ? 0.5 : -0.3, health[i]));
    frame();
    // A light grey ground, about 204 in each channel, which the green test below rejects because
    // its red is too high.
    glClearColor(0.8f, 0.8f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    bars->sprite->render();
    const rendering_testing::Pixels picture = window();
    std::cout << "health bars: " << rendering_testing::savePixels("health_bars", picture) << "\n";
    // The fill's green pixels in each bar's row, from its left edge (rows from the bottom).
    auto green = [&](const Ref<Entity>& e) {
        const HealthBarShape& s = *bar(e).bar;
        int n = 0;
        // The bar's y counts down from the top and picture rows count up from the bottom, hence
        // the flip. The 3 picks a row in the middle of the six pixel height.
        const int row = picture.height - 1 - static_cast<int>(s.y) - 3;
        for (int x = static_cast<int>(s.x); x < static_cast<int>(s.x) + 64; ++x) {
            const auto p = picture.at(x, row);
            // The fill 68AB4A is 104, 171, 74 and passes all three limits; the black background
            // and the brown shadow fail on green.
            n += p[1] > 150 && p[0] < 130 && p[2] < 100;
        }
        return n;
    };
    std::vector<int> fills;
    for (const Ref<Entity>& e : shown) fills.push_back(green(e));
    // 64 times each fraction, cut to whole pixels: 5 % gives 3.2, so 3. The full bar draws
    // nothing, while the one below zero draws its background without any green.
    EXPECT_EQ(fills, (std::vector<int>{0, 48, 32, 16, 3, 0}));
    (void)camera;
}

}  // namespace
}  // namespace vesker::rules
