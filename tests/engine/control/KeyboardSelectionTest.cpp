// The digit keys and Tab select through the click-and-select system, here a stand-in that
// records its calls, with keys pressed through the real event pump.
#include <string>
#include <vector>

#include "ControlFixture.h"
#include "engine/control/KeyboardSelectionSystem.h"
#include "engine/physics/ColliderComponent.h"
#include "platform/KeyPoll.h"
#include "runtime/Reflect.h"

namespace selection_testing {

// Records the selection calls as "toggle <entity name> <additive>" and "next <additive>".
class SelectionRecorder : public ecs::core::System {
    // Stands in for the real system so that the tests see which call a key leads to, without any
    // selection logic behind it.
    QUENDREL_CLASS(SelectionRecorder)
public:
    void toggleSelection(ecs::core::Entity* entity, bool additive) {
        calls.push_back("toggle " + entity->name.value_or("?") + (additive ? " additive" : ""));
    }
    void selectNext(bool additive) { calls.push_back(std::string("next") + (additive ? " additive" : "")); }
    std::vector<std::string> calls;
};

// The keyboard system is told its partner by class name only, so the recorder needs a registered
// name. The two methods listed are the ones it calls.
QUENDREL_DEFINE_CLASS(SelectionRecorder, "selection_testing.SelectionRecorder", &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<SelectionRecorder>& b) {
                          QUENDREL_METHODS(b, toggleSelection, selectNext);
                      })

}  // namespace selection_testing

using selection_testing::SelectionRecorder;
using Strings = std::vector<std::string>;

namespace {

struct SelectionKey {
    SDL_Keycode sym;
    SDL_Scancode scan;
};
constexpr SelectionKey ONE{SDLK_1, SDL_SCANCODE_1}, TWO{SDLK_2, SDL_SCANCODE_2}, THREE{SDLK_3, SDL_SCANCODE_3},
    FOUR{SDLK_4, SDL_SCANCODE_4}, TAB{SDLK_TAB, SDL_SCANCODE_TAB}, SHIFT{SDLK_LSHIFT, SDL_SCANCODE_LSHIFT};

// Drives the keyboard system with a recorder as its partner. The three crew members are in the
// engine before the system is added, so their keys come from entities already present, while
// entities made inside a test arrive later.
class KeyboardSelectionTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // A static setting shared by the whole test program, so TearDown has to put the usual name
        // back.
        KeyboardSelectionSystem::clickAndSelectClassName = SelectionRecorder::staticClass().name();
        keys = std::make_unique<platform::KeyPoll>(stage());
        // The services hold a plain pointer to the poll. The fixture owns it and releases it only
        // after the systems are gone.
        game.keys = keys.get();
        for (int i = 1; i <= 3; ++i) crew.push_back(selectable("crew" + std::to_string(i)));
        engine->addSystem(recorder.get(), 11, &game);
        engine->addSystem(quick.get(), 11, &game);
        // The partner system is looked up in init(), so the recorder has to be in the engine by
        // now.
        quick->init();
    }
    void TearDown() override {
        engine->removeAllEntities();
        engine->removeAllSystems();
        keys.reset();
        KeyboardSelectionSystem::clickAndSelectClassName = "tarnwick.engine.control.ClickAndSelectSystem";
        ApplicationTest::TearDown();
    }
    Ref<Entity> selectable(const std::string& name) {
        auto e = Entity::construct({}, nullptr, false, name);
        e->add(Component::create<TransformComponent>());
        e->add(Component::create<ColliderComponent>());
        e->add(Component::create<SelectableComponent>());
        engine->addEntity(e.get());
        return e;
    }
    // Keys pressed and released before one update.
    void frame(std::initializer_list<SelectionKey> press, std::initializer_list<SelectionKey> release = {}) {
        for (const SelectionKey& k : press) platform::testing::pushKey(SDL_KEYDOWN, k.sym, k.scan);
        for (const SelectionKey& k : release) platform::testing::pushKey(SDL_KEYUP, k.sym, k.scan);
        app->pumpEvents();
        engine->update(0.016);
    }
    // Hands out the calls and empties the list, so each check sees only what happened since the
    // one before.
    Strings calls() { return std::exchange(recorder->calls, {}); }

    std::unique_ptr<platform::KeyPoll> keys;
    Ref<SelectionRecorder> recorder = runtime::make<SelectionRecorder>();
    Ref<KeyboardSelectionSystem> quick = runtime::make<KeyboardSelectionSystem>();
    std::vector<Ref<Entity>> crew;
};

TEST_F(KeyboardSelectionTest, KeysGoOutInNodeOrderAndAreNeverHandedOutTwice) {
    // Keys are character codes: 49 is '1', 50 is '2', and 48 is '0'.
    EXPECT_EQ(quick->getQuickKeyForEntity(crew[0].get()), 49);
    EXPECT_EQ(quick->getQuickKeyForEntity(crew[1].get()), 50);
    EXPECT_EQ(quick->getQuickKeyForEntity(crew[2].get()), 51);
    auto stranger = Entity::construct();
    EXPECT_EQ(quick->getQuickKeyForEntity(stranger.get()), -1);

    engine->removeEntity(crew[1].get());
    EXPECT_EQ(quick->getQuickKeyForEntity(crew[1].get()), -1);
    auto fourth = selectable("crew4");
    EXPECT_EQ(quick->getQuickKeyForEntity(fourth.get()), 52);  // not the freed 2
    frame({TWO});
    EXPECT_EQ(calls(), Strings{});  // key 2 stands for nobody now
    // Key 2 selected nobody, so it did not count as a held quick key, and 4 works in the very
    // frame that lets 2 go. Compare the handover from 2 to 3 in the next test, where 2 did select.
    frame({FOUR}, {TWO});
    EXPECT_EQ(calls(), Strings{"toggle crew4"});

    std::vector<Ref<Entity>> more;
    // With crew4 on 52, crew5 to crew9 take 53 to 57. crew10, at index 5, gets 48, and crew11
    // finds no key left. The key of the removed crew2 still counts as used.
    for (int i = 5; i <= 11; ++i) more.push_back(selectable("crew" + std::to_string(i)));
    EXPECT_EQ(quick->getQuickKeyForEntity(more[5].get()), 48);  // the tenth key handed out: 0
    EXPECT_EQ(quick->getQuickKeyForEntity(more[6].get()), -1);  // the eleventh gets none
}

TEST_F(KeyboardSelectionTest, AHeldKeySelectsOnceUntilEveryKeyIsLetGo) {
    struct Step {
        std::initializer_list<SelectionKey> press, release;
        Strings calls;
    } steps[] = {
        {{TWO}, {}, {"toggle crew2"}},
        {{}, {}, {}},                         // held
        {{}, {TWO}, {}},
        {{TWO}, {}, {"toggle crew2"}},        // pressed again
        {{SHIFT, THREE}, {TWO}, {}},           // 2 handed over to 3: no frame without keys
        {{}, {THREE}, {}},
        {{THREE}, {}, {"toggle crew3 additive"}},
        {{}, {THREE, SHIFT}, {}},
        {{ONE, TWO}, {}, {"toggle crew1"}},   // list order: 1 wins
        {{}, {ONE}, {}},                      // 2 still held
        {{}, {TWO}, {}},
        {{TAB}, {}, {"next"}},
        {{}, {}, {}},                         // Tab held steps once
        {{}, {TAB}, {}},
        {{SHIFT, TAB}, {}, {"next additive"}},
        {{ONE}, {}, {}},                      // a quick key while Tab is held
        {{}, {ONE, TAB, SHIFT}, {}},
    };
    int i = 0;
    // Keys stay down from one step to the next, so the order of the rows matters. Shift goes down
    // in the fifth step, where 3 does nothing because 2 had already selected and no update saw all
    // keys up. It is still down two steps later, which makes the next press of 3 additive.
    for (const Step& s : steps) {
        frame(s.press, s.release);
        EXPECT_EQ(calls(), s.calls) << "step " << i++;
    }
}

TEST_F(KeyboardSelectionTest, WithoutAClickAndSelectSystemTheKeysDoNothing) {
    engine->removeSystem(recorder.get());
    // Repeats the lookup now that the recorder is gone. Without it the system would still have the
    // partner found in SetUp.
    quick->init();
    EXPECT_EQ(quick->clickAndSelectSystem.get(), nullptr);
    frame({ONE});
    frame({TAB}, {ONE});
    // The fixture's own reference keeps the recorder alive after its removal, so its list can
    // still be read.
    EXPECT_EQ(calls(), Strings{});
}

}  // namespace
