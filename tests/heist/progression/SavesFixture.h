// The crew, economy and progression systems under test: the heist mechanics' engine with the
// save system over a real save store in a scratch storage folder, stand-ins for the HUD (its
// two signals), the main class (demo flag and objective records) and the scene (hideout or
// heist level), and item definitions of the inventory's kind.
#pragma once

#include <memory>
#include <string>

#include "HeistFixture.h"
#include "StorageFixture.h"
#include "engine/PersistedData.h"
#include "heist/components/CharacterComponents.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/progression/SaveSystem.h"
#include "platform/KeyCodes.h"
#include "runtime/Json.h"
#include "runtime/Trace.h"

namespace saves_test {

using namespace heist_test;
using tarnwick::engine::PersistedData;

// The HUD's signals, raised by the tests.
class HudSignals : public ecs::core::System, public hs::HudSaveSignals {
public:
    ecs::signals::Signal<>* get_goToHideout() override { return &goToHideout; }
    ecs::signals::Signal<>* get_levelReset() override { return &levelReset; }
    ecs::signals::Signal<> goToHideout, levelReset;
};

// The shell's store, counting its file writes (a save, or a set that writes at once).
class CountingStore : public PersistedData {
public:
    bool save() override {
        ++writes;
        return PersistedData::save();
    }
    void set(const std::string& key, runtime::Value value, bool writeNow = true) override {
        if (writeNow) ++writes;  // written in the background
        PersistedData::set(key, std::move(value), writeNow);
    }
    int writes = 0;
};

// The main class's demo flag and its objective records in the current save.
class MainClass : public tarnwick::engine::GameState {
public:
    bool get_isDemo() const override { return demo; }
    const std::vector<std::string>& get_demoLevels() const override { return demoLevels; }
    Value getCompletedObjectives() override { return save ? save->get("objectives") : Value(); }
    void completeObjective(std::string_view name) override {
        completed.emplace_back(name);
        if (!save) return;
        if (!save->get("objectives").as<runtime::Record>()) save->set("objectives", Value(runtime::newRecord()), false);
        auto* records = save->get("objectives").as<runtime::Record>();
        if (!records->has(name)) records->set(name, Value(record({{"spawnedLevels", Value(runtime::newArray())}})));
        save->save();
    }
    bool demo = false;
    std::vector<std::string> demoLevels;
    PersistedData* save = nullptr;
    std::vector<std::string> completed;
};

// A scene of the kind given: the hideout, a tutorial (writes on a getaway) or a heist level.
class Level : public runtime::Object, public hs::ProgressLevel {
public:
    Level(bool hideout, bool writes) : hideout_(hideout), writes_(writes) {}
    const runtime::Class* getClass() const noexcept override { return nullptr; }
    bool isHideout() const override { return hideout_; }
    bool writesSaveOnGetaway() const override { return writes_; }

private:
    bool hideout_, writes_;
};

inline std::vector<std::string> texts(const Value& list) {
    std::vector<std::string> out;
    for (int i = 0; i < runtime::content::length(list); ++i) out.push_back(runtime::toString(runtime::content::at(list, i)));
    return out;
}

// The save file's object as it is on disk, parsed without the store (null when it does not
// parse).
inline Value fileObject(const std::string& path) {
    PersistedData::finishWrites();  // as every reader of a store's file, after the queued writes
    const std::optional<std::string> text = runtime::readFile(path);
    if (!text) return {};
    const std::optional<Value> parsed = runtime::json::parse(*text);
    return parsed ? *parsed : Value();
}

class SavesFixture : public HeistFixture {
protected:
    void SetUp() override {
        HeistFixture::SetUp();
        Component::registerComponentType(hc::CharacterInfoComponent::staticClass());
        game.state = &main;
        game.sceneName = "Minimart";
        openSave("20260101120000");
        engine->addSystem(hud.get(), 3, &game);
        engine->addSystem(crew.get(), 6, &game);
        engine->addSystem(saves.get(), 6, &game);
        defineItem("A");
        defineItem("B");
        define("guard", Value(record({{"definitionVarName", Value("guard")},
                                      {"components", Value(runtime::newArray())}})));
    }
    void TearDown() override {
        engine->removeSystem(saves.get());
        game.currentSave = nullptr;
        HeistFixture::TearDown();
    }
    // Makes the store of the name the current save, loaded from its file.
    void openSave(std::string name) {
        store = std::make_unique<CountingStore>();
        store->load(name);
        game.currentSave = store.get();
        main.save = store.get();
    }
    std::string path() const { return PersistedData::getDataPath(store->dataName); }
    // Writes the text as the save file and opens it, as a game start would.
    void handWritten(const std::string& text) {
        std::ofstream(PersistedData::getDataPath("20260101120000"), std::ios::binary) << text;
        openSave("20260101120000");
    }
    // An item definition named `name` (a transform and an item of that name).
    void defineItem(const std::string& name) {
        auto item = record({{"c", Value(runtime::ClassValue::of(hc::ItemComponent::staticClass()))},
                            {"d", Value(record({{"name", Value(name)}, {"type", Value("tool")}}))}});
        auto transform = record({{"c", Value(runtime::ClassValue::of(TransformComponent::staticClass()))}});
        define(name, Value(record({{"definitionVarName", Value(name)},
                                   {"components", Value(runtime::newArray({Value(transform), Value(item)}))}})));
    }
    // An item entity of the definition with the item fields given.
    Ref<Entity> itemOf(const std::string& def, const std::vector<std::pair<const char*, Value>>& fields = {}) {
        auto e = Entity::create(game.definitions->get(def));
        auto* data = e->get<hc::ItemComponent>();
        for (const auto& [key, value] : fields) runtime::setProperty(Value(Ref<hc::ItemComponent>(data)), key, value);
        return e;
    }
    // A crew member of the team, carrying the items in order.
    Ref<Entity> member(const std::string& name, std::vector<Ref<Entity>> items, const std::string& team = "goons") {
        auto e = carrier({0, 0}, {}, team);
        auto info = Component::create<hc::CharacterInfoComponent>();
        info->set_name(name);
        info->nick = "nick of " + name;
        info->visuals = Value(record({{"name", Value("visual")}}));
        info->accuracy = 0.5;
        e->add(info);
        for (auto& i : items) inv(e).items->push(Value(i));
        return e;
    }
    void frame() { engine->update(1.0 / 60); }

    app_testing::ScratchStorage storage;
    MainClass main;
    std::unique_ptr<CountingStore> store;
    Ref<HudSignals> hud = runtime::make<HudSignals>();
    Ref<hs::GoonManagementSystem> crew = runtime::make<hs::GoonManagementSystem>();
    Ref<hs::SaveSystem> saves = runtime::make<hs::SaveSystem>();
};

}  // namespace saves_test
