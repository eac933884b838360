// The presentation on the offscreen GL window, with the game's bubble content
// (assets/definitions/SpeechEntityDefinitions.hx) over the sheets a level loads: a speaker with
// three lines in their bubbles, a guard saying his line, and two buttons of which one is
// hovered, read back and saved as pictures under the build folder.
#include <set>

#include "PresentationFixture.h"
#include "RenderScene.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/core/TweenerSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "heist/components/SpeakerComponent.h"
#include "heist/presentation/ClickableHoverAnimationSystem.h"
#include "heist/presentation/SpeakingSystem.h"
#include "heist/tables/LayerDefinitions.h"
#include "heist/tables/SpriteSheetDefinitions.h"
#include "runtime/Content.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace presentation_test {
namespace {

namespace layers = tarnwick::engine::rendering::layers;
using rendering_testing::Pixels;
using tarnwick::engine::control::ClickableComponent;
using tarnwick::engine::core::TweenerComponent;
using vesker::components::SpeakerComponent;
using vesker::systems::ClickableHoverAnimationSystem;
using vesker::systems::SpeakingNode;
using vesker::systems::SpeakingSystem;

constexpr double kScale = 110;  // pixels per game unit

class PresentationPicture : public rendering_testing::RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        registerPresentationTestClasses();
        tarnwick::engine::rendering::registerTextClasses();
        (void)vesker::LayerDefinitions::staticClass();
        // The buttons' sheet at a size of the test's own, before the level's claim the key.
        auto entry = runtime::newRecord();
        entry->set("bitmap", "assets/spritesheets/ui.png");
        entry->set("definitions", "assets/spritesheets/ui.xml");
        entry->set("pixelDensity", 64);
        entry->set("mipmap", false);
        sheets->addSpriteSheet("ui", Value(entry));
        // Then the sheets every level loads, in its order.
        {
            runtime::trace::Capture trace;
            for (auto group : {vesker::SpriteSheetDefinitions::mission, vesker::SpriteSheetDefinitions::splash})
                for (const auto& [key, sheet] : vesker::SpriteSheetDefinitions::group(group).as<runtime::StringMap>()->map.entries()) {
                    sheets->addSpriteSheet(key, sheet);
                    EXPECT_TRUE(sheets->getSheet(key)) << key;
                }
            EXPECT_EQ(trace.text(), "");
        }
        game.definitions = runtime::newRecord();
        {
            runtime::trace::Capture trace;
            tarnwick::engine::EntityDefinitionsLoader loader;
            loader.load("assets/definitions/SpeechEntityDefinitions.hx", game.definitions);
            EXPECT_TRUE(trace.lines().empty()) << trace.text();
        }
        addCamera({layers::LAYER_OBJECTS, layers::LAYER_IN_GAME_UI}, 0, 0.45, kScale);
    }
    void TearDown() override {
        engine->removeAllEntities();
        RenderScene::TearDown();
        Component::clearRegisteredComponentTypes();
        script::collectCycles();
    }
    template <class S>
    S& add(const Ref<S>& system) {
        engine->addSystem(system.get(), system->getSystemPriority(), &game);
        system->init();
        return *system;
    }
    // Frames of real time dt while the game stands still.
    void frozenFrames(int n, double dt) {
        game.unadjustedFrameTime = dt;
        for (int i = 0; i < n; ++i) frame(0);
    }
    using Colour = bool (*)(std::array<int, 4>);
    // How many window pixels have the colour.
    static int count(const Pixels& p, Colour colour) {
        int n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) n += colour(p.at(x, y));
        return n;
    }
    // The window rows (from the bottom) that hold the colour.
    static std::set<int> rows(const Pixels& p, Colour colour) {
        std::set<int> out;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (colour(p.at(x, y))) out.insert(y);
        return out;
    }
};

bool paper(std::array<int, 4> c) { return c[0] > 235 && c[1] > 235 && c[2] > 220; }
bool ink(std::array<int, 4> c) { return c[0] < 60 && c[1] < 60 && c[2] < 60 && c[3] == 255; }

TEST_F(PresentationPicture, ASpeakerWithThreeLinesInTheirBubbles) {
    add(runtime::make<tarnwick::engine::rendering::PixelTextSystem>());
    auto speaking = runtime::make<SpeakingSystem>();
    add(speaking);
    runtime::setRandomSeed(7);
    auto guard = sprite("characters", 0, layers::LAYER_OBJECTS, 0, 0.1);
    guard->add(Component::create<SpeakerComponent>());
    engine->addEntity(guard.get());
    auto* node = static_cast<SpeakingNode*>(speaking->nodeList->head);
    speaking->spawnNewText(node, game.definitions->get("speechHey"), true);
    for (const char* text : {"Who goes there?", "Show yourself"}) {
        Value definition = Entity::deepCopy(game.definitions->get("speechHey"));
        runtime::setField(runtime::getField(runtime::content::at(runtime::getField(definition, "components"), 1), "d"),
                          "text", Value(text));
        speaking->spawnNewText(node, definition, true);
    }
    frozenFrames(3, 0.01);
    const Pixels p = window();
    rendering_testing::savePixels("speech_bubbles", p);

    // Three bubbles of paper, one above the other: three separate bands of rows.
    const std::set<int> bubbleRows = rows(p, paper);
    ASSERT_FALSE(bubbleRows.empty());
    int bands = 1;
    for (auto it = std::next(bubbleRows.begin()); it != bubbleRows.end(); ++it) bands += *it != *std::prev(it) + 1;
    EXPECT_EQ(bands, 3);
    EXPECT_GT(count(p, ink), 200) << "the outlines and the text";
}

// A guard in a level says his line: the bubble and the text come from the level's sheets.
TEST_F(PresentationPicture, AGuardSaysHisLineInABubble) {
    add(runtime::make<tarnwick::engine::rendering::PixelTextSystem>());
    auto speaking = runtime::make<SpeakingSystem>();
    add(speaking);
    runtime::setRandomSeed(3);
    auto guard = sprite("characters", 0, layers::LAYER_OBJECTS, 0, 0.1);
    guard->add(Component::create<SpeakerComponent>());
    engine->addEntity(guard.get());
    const Pixels before = window();
    runtime::trace::Capture trace;
    speaking->spawnNewText(static_cast<SpeakingNode*>(speaking->nodeList->head), game.definitions->get("guardHuh"));
    frozenFrames(3, 0.01);
    EXPECT_EQ(trace.text(), "") << "every piece's sheet is loaded";
    const Pixels p = window();
    rendering_testing::savePixels("guard_speaking", p);
    // A bubble of paper over the guard (the line stands 0.58 above him), outlined in ink,
    // the text inside it: pixels of paper and ink that were not there before he spoke.
    // The guard stands below the window's middle row, the bubble above it.
    int paperAdded = 0, inkAdded = 0;
    for (int y = kHeight / 2; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            paperAdded += paper(p.at(x, y)) && !paper(before.at(x, y));
            inkAdded += ink(p.at(x, y)) && !ink(before.at(x, y));
        }
    EXPECT_GT(paperAdded, 400) << "the bubble's body";
    EXPECT_GT(inkAdded, 100) << "the outline and \"Huh?\"";
}

TEST_F(PresentationPicture, AHoveredButtonGrowsWhileTheGameIsFrozen) {
    auto hover = runtime::make<ClickableHoverAnimationSystem>();
    add(runtime::make<tarnwick::engine::core::TweenerSystem>());
    add(hover);
    std::vector<Ref<Entity>> buttons;
    for (double x : {-0.8, 0.8}) {
        auto b = sprite("ui", 5, layers::LAYER_IN_GAME_UI, x, 0.6);
        auto& clickable = *b->add(Component::create<ClickableComponent>()).get<ClickableComponent>();
        clickable.animateOnHover = true;
        b->add(Component::create<TweenerComponent>(
            Value(record({{"component", Value("TransformComponent")},
                          {"field", Value("simpleLocalScale")},
                          {"duration", Value(0.2)},
                          {"values", Value(runtime::newArray({Value(1.6), Value(1.0)}))}}))));
        engine->addEntity(b.get());
        buttons.push_back(b);
    }
    const Value hovered[] = {Value(buttons[1])};
    runtime::callFunction(Value(), buttons[1]->get<ClickableComponent>()->enterCallback, hovered);
    frozenFrames(6, 0.05);
    EXPECT_DOUBLE_EQ(buttons[1]->get<TransformComponent>()->get_localScale().x, 1.6);
    EXPECT_DOUBLE_EQ(buttons[0]->get<TransformComponent>()->get_localScale().x, 1.0);
    const Pixels p = window();
    rendering_testing::savePixels("hover_state", p);

    int left = 0, right = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y)[3] > 0 && p.at(x, y) != p.at(0, 0)) (x < p.width / 2 ? left : right)++;
    EXPECT_GT(right, 2 * left) << "the hovered button covers 1.6 x 1.6 times the pixels";
}

}  // namespace
}  // namespace presentation_test
