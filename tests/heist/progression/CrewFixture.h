// The crew system under test: the saves fixture with small crew tables of its own written
// under the scratch asset root, a "goonBase" definition of the crew's kind (team "goons",
// walk 10 and run 20) and item definitions with the item fields given.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SavesFixture.h"
#include "engine/game/TeamComponent.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/rules/HealthComponent.h"
#include "runtime/Assets.h"

namespace saves_test {

using vesker::rules::HealthComponent;
using tarnwick::engine::steering::SteeringComponent;

inline Value component(const runtime::Class& c, Value params = Value(record({}))) {
    return Value(record({{"c", Value(runtime::ClassValue::of(c))}, {"d", params}}));
}

class CrewFixture : public SavesFixture {
protected:
    void SetUp() override {
        SavesFixture::SetUp();
        Component::registerComponentType(SteeringComponent::staticClass());
        Component::registerComponentType(hc::GoonSpawnComponent::staticClass());
        writeTable("visuals.json", R"({"visualsMale": [{"name": "lookM", "mugSheet": "mugs", "mugName": "m1"}],
                                       "visualsFemale": [{"name": "lookF", "mugSheet": "mugs", "mugName": "f1",
                                                          "animationSuffix": "fem"}]})");
        writeTable("names.json", R"({"firstNamesMale": ["Bo"], "firstNamesFemale": ["Ann"], "surNames": ["Lee"]})");
        auto steering = component(SteeringComponent::staticClass(),
                                  Value(record({{"modes", Value(record({{"walk", Value(record({{"maxSpeed", Value(10)}}))},
                                                                        {"run", Value(record({{"maxSpeed", Value(20)}}))}}))}})));
        define("goonBase",
               Value(record({{"definitionVarName", Value("goonBase")},
                             {"components", Value(runtime::newArray(
                                                    {component(TransformComponent::staticClass()),
                                                     component(tarnwick::engine::game::TeamComponent::staticClass(),
                                                               Value(record({{"name", Value("goons")}}))),
                                                     component(hc::InventoryComponent::staticClass()), steering}))}})));
        reload();
    }
    void TearDown() override {
        hs::GoonManagementSystem::missionGoons.clear();
        SavesFixture::TearDown();
    }
    void writeTable(const std::string& file, const std::string& text) {
        const auto path = runtime::assets::root() / "goons" / file;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // The crew system again, reading the tables as a new level does.
    void reload() {
        game.forgetReports();
        engine->removeSystem(crew.get());
        engine->addSystem(crew.get(), 6, &game);
    }
    // The save of tests/heist/progression/fixtures/<file> opened, its crew read again by a
    // new level's crew system; false when the file cannot be read.
    bool openFixture(const std::string& file) {
        const std::optional<std::string> text =
                runtime::readFile(std::string(QUENDREL_SOURCE_DIR) + "/tests/heist/progression/fixtures/" + file);
        if (!text) return false;
        handWritten(*text);
        saves->currentGoonsSaveData = Value();  // read again, from this save
        reload();
        return true;
    }
    // An item definition of the name with the item fields given (of the type "tool" unless
    // they give one).
    void defineItemWith(const std::string& name, Fields fields) {
        auto item = record(fields);
        item->set("name", Value(name));
        if (!item->has("type")) item->set("type", Value("tool"));
        define(name, Value(record({{"definitionVarName", Value(name)},
                                   {"components", Value(runtime::newArray({component(TransformComponent::staticClass()),
                                                                           component(hc::ItemComponent::staticClass(),
                                                                                     Value(item))}))}})));
    }
    // Stores the record (its "name" set) as a saved crew member.
    void saveRecord(const std::string& name, Fields fields) {
        auto r = record(fields);
        r->set("name", Value(name));
        if (!r->has("visualName")) r->set("visualName", Value("lookM"));
        saves->saveGoonByData(Value(r));
    }
    // The items of the entity's inventory as "definition amount", in order.
    static std::vector<std::string> carried(Entity* e) {
        std::vector<std::string> out;
        auto& items = *e->get<hc::InventoryComponent>()->items;
        for (int i = 0; i < items.length(); ++i) {
            Entity* item = items.get(i).as<Entity>();
            out.push_back(runtime::toString(runtime::content::get(item->definition(), "definitionVarName")) + " " +
                          std::to_string(item->get<hc::ItemComponent>()->amount));
        }
        return out;
    }
    // A spawn point of the index in the engine.
    Ref<Entity> spawnPoint(int index, Vec2 at = {3, 4}) {
        auto e = placed(at);
        auto s = Component::create<hc::GoonSpawnComponent>();
        s->goonIndex = index;
        e->add(s);
        engine->addEntity(e.get());
        return e;
    }
    // The crew members in the engine (team "goons" with character information), by name.
    std::vector<std::string> crewInEngine() {
        std::vector<std::string> names;
        for (Entity* e = engine->entities().head; e; e = e->next)
            if (auto* info = e->get<hc::CharacterInfoComponent>(); info && e->get<tarnwick::engine::game::TeamComponent>())
                names.push_back(runtime::toString(info->get_name()));
        return names;
    }
};

}  // namespace saves_test
