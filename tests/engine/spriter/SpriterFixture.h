// An engine with the Spriter system (and no display): SCML files written into a scratch asset
// folder, characters with a transform and a SpriterComponent, frames of the engine.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ecs/core/Engine.h"
#include "engine/core/CoreClasses.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/spriter/AnimationPrioritySystem.h"
#include "engine/spriter/SpriterClasses.h"
#include "engine/spriter/SpriterSystem.h"
#include "runtime/Assets.h"
#include "runtime/Objects.h"
#include "support/TestServices.h"

namespace spriter_testing {

using namespace tarnwick::engine;
using namespace tarnwick::engine::spriter;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;

// An animation of one image (file `file` of folder 0), one mainline key at 0.
inline std::string oneImage(const std::string& name, int length, bool looping = true, int file = 0) {
    return "<animation id=\"0\" name=\"" + name + "\" length=\"" + std::to_string(length) + "\"" +
           (looping ? "" : " looping=\"false\"") +
           "><mainline><key id=\"0\"><object_ref id=\"0\" timeline=\"0\" key=\"0\"/></key></mainline>"
           "<timeline id=\"0\"><key id=\"0\"><object folder=\"0\" file=\"" +
           std::to_string(file) + "\"/></key></timeline></animation>";
}

// A document of the entities (name, body), with folder 0 holding files f0.png ... f7.png.
inline std::string document(const std::vector<std::pair<std::string, std::string>>& entities) {
    std::string out = "<spriter_data scml_version=\"1.0\"><folder id=\"0\">";
    for (int i = 0; i < 8; ++i)
        out += "<file id=\"" + std::to_string(i) + "\" name=\"f" + std::to_string(i) + ".png\" pivot_x=\"0.5\" pivot_y=\"0.5\"/>";
    out += "</folder>";
    int id = 0;
    for (const auto& [name, body] : entities)
        out += "<entity id=\"" + std::to_string(id++) + "\" name=\"" + name + "\">" + body + "</entity>";
    return out + "</spriter_data>";
}

class SpriterTest : public testing::Test {
protected:
    void SetUp() override {
        core::registerCoreClasses();
        rendering::registerSpriteClasses();
        registerSpriterClasses();
        scratch = std::filesystem::path(QUENDREL_SPRITER_SCRATCH) /
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
        previousRoot_ = runtime::assets::root();
        runtime::assets::setRoot(scratch);
        engine = runtime::make<ecs::core::Engine>();
        game.engine = engine.get();
        system = runtime::make<SpriterSystem>();
        engine->addSystem(system.get(), 14, &game);
    }
    void TearDown() override {
        engine->removeAllEntities();
        engine->removeAllSystems();
        engine = nullptr;
        Entity::clearEntityPools();
        runtime::assets::setRoot(previousRoot_);
    }

    // Writes the file into the scratch asset folder and loads it into the system.
    void load(const std::string& name, const std::string& text) {
        std::ofstream(scratch / name, std::ios::binary) << text;
        system->addScml(name);
    }
    // A character of the SCML entity, in the engine; `fields` are more component parameters.
    Ref<Entity> character(const std::string& entityName, Ref<runtime::Record> fields = runtime::newRecord()) {
        fields->set("spriterEntityName", entityName);
        auto entity = Entity::construct();
        entity->add(Component::create<core::TransformComponent>());
        entity->add(Component::create<SpriterComponent>(Value(fields)));
        engine->addEntity(entity.get());
        return entity;
    }
    static SpriterComponent& spriter(const Ref<Entity>& e) { return *e->get<SpriterComponent>(); }
    void frame(double seconds) { engine->update(seconds); }
    // The frame names of the character's visible child images, in position order.
    static std::vector<std::string> shown(const Ref<Entity>& e) {
        std::vector<std::string> out;
        for (const SpriteTransformPair& pair : spriter(e).spriteMap)
            if (pair.sprite->get_visible()) out.push_back(pair.sprite->get_name());
        return out;
    }

    std::filesystem::path scratch;
    test_support::TestServices game;
    Ref<ecs::core::Engine> engine;
    Ref<SpriterSystem> system;

private:
    std::filesystem::path previousRoot_;
};

}  // namespace spriter_testing
