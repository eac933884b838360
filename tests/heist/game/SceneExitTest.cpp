// Scene exits: the fade's frames, the save and the switch at the end of the update with the
// scene's payload, the fader of a scene's first frame, and the statistics by name.
#include "ReactionsFixture.h"
#include "engine/core/TweenerComponent.h"
#include "engine/game/TeamComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/InventoryComponent.h"
#include "heist/game/GameStats.h"
#include "heist/game/SceneLoadSystem.h"
#include "heist/mechanics/GoonNode.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/progression/SaveSystem.h"
#include "heist/rules/HealthComponent.h"

namespace reactions_test {
namespace {

using vesker::game::SceneLoadComponent;
using vesker::game::SceneLoadSystem;

// The shell's scene switch, recorded.
struct SwitchingServices : test_support::TestServices {
    void loadScene(const std::string& name, const Value& payload) override {
        loaded.push_back(name);
        handedOn = payload;
    }
    Value get_scenePayload() const override { return payload; }
    std::vector<std::string> loaded;
    Value payload = Value(runtime::newRecord());
    Value handedOn;
};

class SceneExit : public ReactionsFixture {
protected:
    void SetUp() override {
        ReactionsFixture::SetUp();
        shell.engine = engine.get();
        shell.definitions = runtime::newRecord();
        shell.definitions->set("megaUIBlackout", Value(record({})));
    }
    void start() {
        engine->addSystem(goons.get(), 5, &shell);
        engine->addSystem(saves.get(), 5, &shell);
        engine->addSystem(system.get(), system->getSystemPriority(), &shell);
        system->init();
    }
    Ref<Entity> exitTo(const char* scene) {
        auto e = Entity::construct();
        e->add(Component::create<SceneLoadComponent>(Value(record({{"scene", Value(scene)}}))));
        engine->addEntity(e.get());
        return e;
    }
    // Engine updates of `dt` until the switch; their number (0 when none within `limit`).
    int framesToSwitch(double dt, int limit = 100) {
        for (int i = 1; i <= limit; ++i) {
            engine->update(dt);
            if (!shell.loaded.empty()) return i;
        }
        return 0;
    }

    SwitchingServices shell;
    Ref<SceneLoadSystem> system = runtime::make<SceneLoadSystem>();
    Ref<vesker::systems::GoonManagementSystem> goons = runtime::make<vesker::systems::GoonManagementSystem>();
    // The save system, counting the writes the exits ask for and the crew members it saves.
    struct CountingSaves : vesker::systems::SaveSystem {
        void writeSaveDataToFile() override {
            ++writeSaveDataToFileCalls;
            SaveSystem::writeSaveDataToFile();
        }
        void saveGoon(vesker::systems::GoonNode* node) override {
            ++goonsSaved;
            SaveSystem::saveGoon(node);
        }
        int writeSaveDataToFileCalls = 0;
        int goonsSaved = 0;
    };
    // A crew member of the level, in the engine.
    Ref<Entity> crewMember() {
        auto e = Entity::construct();
        e->add(Component::create<tarnwick::engine::game::TeamComponent>(Value(record({{"name", Value("goons")}}))));
        e->add(Component::create<vesker::rules::HealthComponent>());
        e->add(Component::create<vesker::components::CharacterInfoComponent>());
        e->add(Component::create<vesker::components::InventoryComponent>());
        engine->addEntity(e.get());
        return e;
    }
    Ref<CountingSaves> saves = runtime::make<CountingSaves>();
};

TEST_F(SceneExit, AnExitAtFramesOfA32ndTakesTheStart32FadesAndOneMore) {
    start();
    crewMember();
    auto exit = exitTo("Van Heist");  // present in the scene's first frame
    EXPECT_EQ(framesToSwitch(1.0 / 32), 1 + 32 + 1);
    EXPECT_EQ(shell.loaded, std::vector<std::string>{"Van Heist"});
    EXPECT_EQ(shell.handedOn.heap(), shell.payload.heap());  // the same payload object
    EXPECT_EQ(saves->goonsSaved, 1) << "the crew member saved once";
    EXPECT_EQ(saves->writeSaveDataToFileCalls, 1);
    auto& fade = *system->fader->get<tarnwick::engine::core::TweenerComponent>();
    EXPECT_EQ(fade.get_component(), "SpriteComponent");
    EXPECT_EQ(fade.field, "alpha");
    EXPECT_DOUBLE_EQ(fade.duration, 1.0 - 1.0 / 32);
    EXPECT_TRUE(system->fader->alive);
    // Acted on once.
    EXPECT_FALSE(exit->get<SceneLoadComponent>()->enabled());
    engine->update(1.0 / 32);
    EXPECT_EQ(shell.loaded.size(), 1u);
}

TEST_F(SceneExit, PauseHoldsTheFade) {
    start();
    auto exit = exitTo("Next");
    engine->update(0.5);
    for (int i = 0; i < 10; ++i) engine->update(0);  // paused
    EXPECT_DOUBLE_EQ(exit->get<SceneLoadComponent>()->fadeProgress, 1.0);
    EXPECT_EQ(framesToSwitch(0.5), 3);
    engine->removeSystem(system.get());
    EXPECT_FALSE(system->fader);
}

TEST_F(SceneExit, ABadFaderStillTakesItsTime) {
    shell.definitions = runtime::newRecord();  // no "megaUIBlackout"
    start();
    exitTo("Next");
    EXPECT_EQ(framesToSwitch(0.25), 1 + 4 + 1);
    EXPECT_EQ(saves->writeSaveDataToFileCalls, 1);
    EXPECT_EQ(exitTo("x")->get<SceneLoadComponent>()->toString(), "SceneLoadComponent: x");
}

// Every level saves its crew and its file on the way out: an exit system in a scene without
// either is a scene left incomplete, and it stops as it starts, naming what is missing.
TEST_F(SceneExit, WithoutTheCrewOrTheSaveSystemTheExitsStopNamingBoth) {
    engine->addSystem(saves.get(), 5, &shell);
    engine->addSystem(system.get(), system->getSystemPriority(), &shell);
    EXPECT_DEATH(system->init(), "a required system is not in the engine: .*CrewSaving, which .*SceneLoadSystem cannot work without");
    engine->removeSystem(saves.get());
    engine->addSystem(goons.get(), 5, &shell);
    EXPECT_DEATH(system->init(), "a required system is not in the engine: .*SaveFileWriting, which .*SceneLoadSystem cannot work without");
}

TEST(GameStats, TheStaticsByName) {
    vesker::game::registerReactionClasses();
    const Value stats(runtime::ClassValue::of(vesker::game::GameStats::staticClass()));
    EXPECT_EQ(runtime::getField(stats, "DiscoveryMax"), Value(63));
    runtime::setField(stats, "PlayTime", Value(12.5));
    runtime::setField(stats, "Discovery", Value(51));
    EXPECT_EQ(vesker::game::GameStats::PlayTime, 12.5);
    EXPECT_EQ(runtime::getField(stats, "Discovery"), Value(51));
    vesker::game::GameStats::PlayTime = 0;
    vesker::game::GameStats::Discovery = 0;
}

}  // namespace
}  // namespace reactions_test
