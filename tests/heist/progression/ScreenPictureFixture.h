// Screens of the hideout and the score scene drawn on the offscreen GL window: the UI atlas and
// font of the repository as "ui_screen" and "ui_fonts", a screen camera drawing the UI layer,
// the tween and text systems, a hideout scene, and helpers for hand-made definitions.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "RenderScene.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/progression/SaveSeams.h"
#include "support/Values.h"

namespace screen_picture_test {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using test_support::record;
namespace te = tarnwick::engine;
namespace hs = vesker::systems;
// Sprites, texts and the screen camera all use this one layer; a part put on another layer would
// not be drawn by that camera.
constexpr int kUi = te::rendering::layers::LAYER_UI;

// Pairs a class under "c" with its parameters under "d". The default is evaluated at each call, so
// two components made without parameters never share one record.
inline Value component(const runtime::Class& c, Value params = Value(record({}))) {
    return Value(record({{"c", Value(runtime::ClassValue::of(c))}, {"d", params}}));
}
inline Value at(double x, double y) {
    return component(te::core::TransformComponent::staticClass(), Value(record({{"x", Value(x)}, {"y", Value(y)}})));
}
inline Value picture(const char* frame, double alpha = 1) {
    return component(te::rendering::SpriteComponent::staticClass(),
                     Value(record({{"sheet", Value("ui_screen")}, {"name", Value(frame)}, {"layer", Value(kUi)},
                                   {"alpha", Value(alpha)}})));
}
// Carries a font and an alignment but no text, so a label shows nothing until its owner sets one.
inline Value label(int tint = 0xFFFFFF, int align = 0) {
    return component(te::rendering::PixelTextComponent::staticClass(),
                     Value(record({{"fontDefinition", Value(record({{"sheet", Value("ui_fonts")}, {"layer", Value(kUi)},
                                                                       {"tint", Value(tint)}}))},
                                   {"align", Value(align)}})));
}
// A definition of the name, tag and components, with the children.
inline Value part(const char* name, const char* tag, std::vector<Value> components, std::vector<Value> children = {}) {
    // The lists are taken by value and moved into the new arrays, so a caller can write nested
    // parts inline.
    auto d = record({{"components", Value(runtime::newArray(std::move(components)))},
                     {"children", Value(runtime::newArray(std::move(children)))}});
    // An empty name or tag is left out of the record instead of being stored as an empty string. A
    // root made with an empty name gets its definitionVarName later, from define().
    if (*name) d->set("name", Value(name));
    if (*tag) d->set("tag", Value(tag));
    if (*name) d->set("definitionVarName", Value(name));
    return Value(d);
}

// Answers only the hideout question; writesSaveOnGetaway stays at the default of ProgressLevel.
class ProgressHideout : public runtime::Object, public hs::ProgressLevel {
public:
    const runtime::Class* getClass() const noexcept override { return nullptr; }
    bool isHideout() const override { return true; }
};

// Builds on RenderScene, whose engine, renderer, sheets and cameras must exist before anything
// here runs. A derived fixture calls this SetUp first, then adds its definitions and systems
// through define() and add().
class ScreenPicture : public rendering_testing::RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        te::rendering::registerTextClasses();
        vesker::components::registerComponentsClasses();
        Component::registerComponentType(te::core::TransformComponent::staticClass());
        // Only the first pair spells out its type, from which the list's type is deduced.
        // "ui_screen" is read from ui.png and ui.xml, "ui_fonts" from font.png and font.xml;
        // picture() and label() refer to the sheets by these names.
        for (auto [name, file] : {std::pair{"ui_screen", "ui"}, {"ui_fonts", "font"}}) {
            auto entry = runtime::newRecord();
            entry->set("bitmap", std::string("assets/spritesheets/") + file + ".png");
            entry->set("definitions", std::string("assets/spritesheets/") + file + ".xml");
            entry->set("pixelDensity", 1);
            entry->set("mipmap", false);
            sheets->addSpriteSheet(name, Value(entry));
        }
        Ref<Entity> screen = cameras->createDefaultScreenCamera({kUi}, 1);
        // A raw pointer into the screen entity, not to be used once TearDown has removed the
        // entities.
        camera = screen->get<te::rendering::CameraComponent>();
        camera->screenProjection = true;
        camera->set_virtualWidth(kWidth);  // screens centre themselves on the design size
        camera->set_virtualHeight(kHeight);
        engine->addEntity(screen.get());
        // define() writes into this record, so it has to exist before a derived SetUp defines its
        // screens.
        game.definitions = runtime::newRecord();
        game.currentScene = runtime::make<ProgressHideout>();
        // With tweens at 1 and text at 14, a system that a test adds at 6 has its priority between
        // the two.
        add(runtime::make<te::core::TweenerSystem>(), 1);
        add(runtime::make<te::rendering::PixelTextSystem>(), 14);
    }
    void TearDown() override {
        // Entities go while the engine and its systems still stand. The component types,
        // registered statically, are cleared last so that they do not carry over to the next test.
        engine->removeAllEntities();
        RenderScene::TearDown();
        Component::clearRegisteredComponentTypes();
    }
    template <class S>
    S* add(Ref<S> system, int priority) {
        // The engine gets the system before init() runs. Whatever init() needs, such as
        // definitions or fields set by the test, must therefore be in place before add() is
        // called.
        engine->addSystem(system.get(), priority, &game);
        system->init();
        return system.get();
    }
    void define(const char* name, Value d) {
        // Writes the name into the passed record itself, so `d` must hold a record and should not
        // be shared between two names.
        d.as<runtime::Record>()->set("definitionVarName", Value(name));
        game.definitions->set(name, d);
    }
    // The HUD's entity, parent of the hideout's screens.
    void addHud() {
        auto hud = Entity::construct(Value(), nullptr, false, std::string("veskerHUD"));
        hud->add(Component::create<te::core::TransformComponent>());
        engine->addEntity(hud.get());
    }
    // Only the screen camera draws here, and it keeps what was drawn: a clean last frame.
    rendering_testing::Pixels cleanFrame(int background = 0xFFFFFF) {
        // Earlier frames stay in the window, so a sliding panel would show at each position it
        // passed. Clearing, drawing one frame and only then reading back leaves just the last
        // position. That frame also moves the systems on by one step.
        renderer->clear(background);
        frame();
        return window();
    }
    static int litPixels(const rendering_testing::Pixels& p) {
        int lit = 0;
        for (int yy = 0; yy < p.height; ++yy)
            for (int xx = 0; xx < p.width; ++xx) lit += p.at(xx, yy)[3] > 0 && (p.at(xx, yy)[0] + p.at(xx, yy)[1]) > 60;
        return lit;
    }

    te::rendering::CameraComponent* camera = nullptr;
};

}  // namespace screen_picture_test
