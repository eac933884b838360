// The title and city-map scenes on the live shell of the main class, with entity definitions
// of the test's own (the game's are content of their own): a definition is built from
// (component class, parameter JSON) pairs, a name, a tag and child definitions. Clicks run the
// clicked entity's callback as the click handling does.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "LevelAssets.h"
#include "SceneFixture.h"
#include "ecs/core/Entity.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/TheQuendrel.h"
#include "runtime/Json.h"
#include "runtime/Objects.h"
#include "runtime/SafeCall.h"

namespace app_testing {

struct ComponentSpec {
    const runtime::Class& cls;
    const char* parameters = "{}";  // JSON
};

// An entity definition: its components, then optional name, tag and children.
inline runtime::Value definition(const std::vector<ComponentSpec>& components, const char* name = nullptr,
                                 const char* tag = nullptr, const std::vector<runtime::Value>& children = {}) {
    auto record = runtime::newRecord();
    auto list = runtime::newArray();
    for (const ComponentSpec& c : components) {
        auto entry = runtime::newRecord();
        entry->set("c", runtime::Value(runtime::ClassValue::of(c.cls)));
        entry->set("d", *runtime::json::parse(c.parameters));
        list->push(runtime::Value(entry));
    }
    record->set("components", runtime::Value(list));
    if (name) record->set("name", runtime::Value(name));
    if (tag) record->set("tag", runtime::Value(tag));
    if (!children.empty()) record->set("children", runtime::Value(runtime::newArray(children)));
    return runtime::Value(record);
}

inline const runtime::Class& transformClass() { return tarnwick::engine::core::TransformComponent::staticClass(); }
inline const runtime::Class& textClass() { return tarnwick::engine::rendering::PixelTextComponent::staticClass(); }
inline const runtime::Class& clickableClass() { return tarnwick::engine::control::ClickableComponent::staticClass(); }

inline tarnwick::engine::rendering::PixelTextComponent* textOf(ecs::core::Entity* e) {
    return e ? e->get<tarnwick::engine::rendering::PixelTextComponent>() : nullptr;
}

inline std::vector<ecs::core::Entity*> childrenOf(ecs::core::Entity* e) {
    std::vector<ecs::core::Entity*> list;
    for (const auto& child : e->children()) list.push_back(child.get());
    return list;
}

class MenuScenesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        vesker::registerTheQuendrelClasses();
        previousRoot_ = runtime::assets::root();
        assetRoot = storage.path("assets");
        linkGameAssets(assetRoot);
        prepareLevelAssets(assetRoot);
        // The screens' texts in the game's own glyphs, so the pictures read.
        const std::filesystem::path own = std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets/spritesheets";
        for (const char* ext : {".png", ".xml"}) {
            std::filesystem::remove(assetRoot / "spritesheets" / (std::string("fonts") + ext));
            std::filesystem::create_symlink(own / (std::string("font") + ext), assetRoot / "spritesheets" / (std::string("fonts") + ext));
        }
    }
    void TearDown() override {
        if (quendrel && quendrel->engine) quendrel->_exit();
        quendrel = nullptr;
        runtime::assets::setRoot(previousRoot_);
        GameTest::TearDown();
    }
    // The main class on a window, its first scene up.
    void startQuendrel() {
        startApplication({"-window"}, testWindow(320, 240));
        ::testing::internal::CaptureStdout();
        quendrel = runtime::make<vesker::TheQuendrel>();
        ::testing::internal::GetCapturedStdout();
        loadLevelDefinitions(*quendrel);  // the cameras
    }
    void define(const char* name, runtime::Value def) {
        runtime::setField(def, "definitionVarName", runtime::Value(name));
        quendrel->entityDefinitions->set(name, def);
    }
    // Switches to the scene at the end of one frame.
    void switchTo(const std::string& scene) {
        quendrel->loadScene(scene);
        frameAfter(16);
    }
    // What the click handling does for a primary click on the entity.
    static void click(ecs::core::Entity* e) {
        ASSERT_TRUE(e);
        auto* clickable = e->get<tarnwick::engine::control::ClickableComponent>();
        ASSERT_TRUE(clickable);
        runtime::Value args[] = {runtime::Value(e)};
        runtime::callSafely(clickable->callback, args, "click");
    }
    static bool hasCallback(ecs::core::Entity* e) {
        auto* clickable = e ? e->get<tarnwick::engine::control::ClickableComponent>() : nullptr;
        return clickable && !clickable->callback.isNull();
    }
    void writeAssetFile(const std::string& path, const std::string& content) const {
        const std::filesystem::path file = assetRoot / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    // A save file of the storage folder, loaded and listed as the game's saves are.
    std::shared_ptr<tarnwick::engine::PersistedData> addSave(const std::string& name, const std::string& json) {
        storage.write("vesker_" + name + ".dat.json", json);
        auto save = std::make_shared<tarnwick::engine::PersistedData>();
        save->load(name);
        quendrel->allSaves.push_back(save);
        return save;
    }

    runtime::Ref<vesker::TheQuendrel> quendrel;
    std::filesystem::path assetRoot;

private:
    std::filesystem::path previousRoot_;
};

}  // namespace app_testing
