// Font text: the field follows its entity's projected position, shows the text at once,
// re-renders only on change, leaves and re-enters the display container with its entity, and
// is drawn over the GL scene (read back over a sprite).
#include <cmath>
#include <string>

#include "RenderScene.h"
#include "engine/rendering/text/FontText.h"
#include "ecs/core/Engine.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/text/FontTextComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/TextSystem.h"
#include "platform/DisplayObjectContainer.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::rendering {
namespace {

using namespace rendering_testing;
using runtime::Ref;
using runtime::Value;

constexpr int FLOOR = 1;

class FontTextTest : public RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        registerTextClasses();
        system = runtime::make<TextSystem>();
        engine->addSystem(system.get(), 14, &game, &overlay);
    }
    void TearDown() override {
        engine->removeAllEntities();
        engine->removeAllSystems();
        RenderScene::TearDown();
    }
    Ref<ecs::core::Entity> text(const std::string& s, double x, double y, Value params = {}) {
        auto e = ecs::core::Entity::construct();
        auto t = Component::create<core::TransformComponent>();
        t->localPositionFromValues(x, y);
        e->add(t);
        auto p = params.isNull() ? runtime::newRecord() : Ref<runtime::Record>(params.as<runtime::Record>());
        p->set("text", s);
        e->add(Component::create<TextComponent>(Value(p)));
        return e;
    }
    platform::DisplayObjectContainer overlay;
    Ref<TextSystem> system;
};

// A font file the content lacks (its folder gone) is named once, however many fields ask.
TEST_F(FontTextTest, AMissingFontFileIsNamedOnce) {
    runtime::trace::Capture trace;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Font::load("assets/fonts-gone/Missing.ttf"), nullptr);
        auto params = runtime::newRecord();
        params->set("fontFile", Value("assets/fonts-gone/Missing.ttf"));
        engine->addEntity(text("hello", 10, 10, Value(params)).get());
    }
    EXPECT_EQ(trace.lines().size(), 1u) << trace.text();
    EXPECT_TRUE(trace.contains("WARNING: Could not load font: assets/fonts-gone/Missing.ttf")) << trace.text();
}

TEST_F(FontTextTest, FieldsFollowTheirEntitiesAndRenderOnlyOnChange) {
    addCamera({FLOOR}, 0, 0, 64);  // 64 pixels per unit, centred on the origin
    auto e = text("Score", 1, 1);
    auto& comp = *e->get<TextComponent>();
    EXPECT_EQ(comp.toString(), "Text \"Score\"");
    EXPECT_GT(comp.get_width(), 20);
    EXPECT_GT(comp.get_height(), 8);
    engine->addEntity(e.get());
    frame();
    TextField& field = *comp.textField;
    EXPECT_TRUE(overlay.contains(field));
    EXPECT_DOUBLE_EQ(field.x, kWidth / 2 + 64);
    EXPECT_DOUBLE_EQ(field.y, kHeight / 2 - 64);

    const int renders = field.renderCount;
    frame();
    overlay.render();
    frame();
    overlay.render();
    EXPECT_EQ(field.renderCount, renders) << "an unchanged text is not rendered again";
    const double narrow = comp.get_width();
    comp.set_text("Score: 1000");
    EXPECT_EQ(field.text(), "Score: 1000") << "at once, without the system";
    EXPECT_GT(comp.get_width(), narrow);
    EXPECT_EQ(field.renderCount, renders + 1);

    engine->removeEntity(e.get());
    EXPECT_FALSE(overlay.contains(field));
    e->get<core::TransformComponent>()->localPositionFromValues(-1, 0);
    engine->addEntity(e.get());
    EXPECT_TRUE(overlay.contains(field));
    EXPECT_DOUBLE_EQ(field.x, kWidth / 2 - 64) << "placed again at once";
}

TEST_F(FontTextTest, TextIsDrawnOverTheSprite) {
    addCamera({FLOOR}, 0, 0, 64);
    engine->addEntity(sprite("tiles", 3, FLOOR, 0, 0).get());  // a brick tile under the text
    auto params = runtime::newRecord();
    params->set("fontFile", "assets/fonts/DejaVuSans.ttf");
    params->set("pointSize", 24);
    params->set("color", 0x40FF40);
    params->set("background", true);
    params->set("backgroundColor", 0x202060);
    auto e = text("Vault 7", -0.9, 0.4, Value(params));
    EXPECT_EQ(e->get<TextComponent>()->fontName, "DejaVu Sans");
    engine->addEntity(e.get());
    frame();
    overlay.render();
    Pixels p = window();
    savePixels("font-text", p);
    TextField& field = *e->get<TextComponent>()->textField;
    const int left = static_cast<int>(field.x), top = static_cast<int>(field.y);
    // The background's corner, the brick around the text, and green glyph pixels inside.
    const auto corner = p.at(left + 1, kHeight - 1 - (top + 1));
    EXPECT_NEAR(corner[0], 0x20, 3);
    EXPECT_NEAR(corner[2], 0x60, 3);
    int green = 0;
    for (int y = top; y < top + static_cast<int>(field.height()); ++y)
        for (int x = left; x < left + static_cast<int>(field.width()); ++x) {
            auto c = p.at(x, kHeight - 1 - y);
            green += c[1] > 200 && c[0] < 120;
        }
    EXPECT_GT(green, 60);
    const auto below = p.at(kWidth / 2 + 10, kHeight / 2 - 25);
    EXPECT_GT(below[0] + below[1] + below[2], 60) << "the sprite is drawn under the text";
}

// A picture is one texture: a text wider or taller than the GPU's limit (or 4096 pixels, when
// the GPU's is larger) is cut there and traced, and a size no screen can show is drawn at the
// largest size there is. Twenty lines of twenty letters at the largest size (420 bytes) made a
// picture of 1 GB under a GPU limit of 16384.
TEST_F(FontTextTest, PicturesStayWithinTheTextureLimitAndSizesInRange) {
    // A large GPU's limit for this test, the real one restored however it ends.
    struct LargeGpu {
        int size = RenderingContext::maxTextureSize;
        bool checked = RenderingContext::gpuPropertiesChecked;
        LargeGpu() {
            RenderingContext::maxTextureSize = 16384;
            RenderingContext::gpuPropertiesChecked = true;
        }
        ~LargeGpu() {
            RenderingContext::maxTextureSize = size;
            RenderingContext::gpuPropertiesChecked = checked;
        }
    } largeGpu;
    const int limit = 4096;
    std::string lines;
    for (int i = 0; i < 100000; ++i) lines += "x\n";
    std::string letters;
    for (int i = 0; i < 20; ++i) letters += "WWWWWWWWWWWWWWWWWWWW\n";
    const struct {
        const char* name;
        std::string text;
        double size;
        bool cut;
    } cases[] = {
        {"a million characters", std::string(1000000, 'W'), 12, true},
        {"a hundred thousand lines", lines, 12, true},
        {"a size of 1e10", "Vault", 1e10, false},
        {"a size that is no number", "Vault", std::nan(""), false},
        {"a negative size", "Vault", -5, false},
        {"twenty lines of twenty letters at the largest size", letters, 1024, true},
    };
    for (const auto& c : cases) {
        TextField field;
        field.setDefaultTextFormat({"", c.size, 0xFFFFFF});
        field.setText(c.text);
        runtime::trace::Capture trace;
        field.rasterise();
        ASSERT_TRUE(field.picture()) << c.name;
        EXPECT_LE(field.picture()->width(), limit) << c.name;
        EXPECT_LE(field.picture()->height(), limit) << c.name;
        EXPECT_GT(field.picture()->width(), 2 * TextField::GUTTER) << c.name << ": something is drawn";
        EXPECT_EQ(trace.contains("was cut to the texture limit of " + std::to_string(limit) + " pixels"), c.cut)
            << c.name << ": " << trace.text();
    }
}

}  // namespace
}  // namespace tarnwick::engine::rendering
