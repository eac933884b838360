// Circuits: assembly in any order, switching by the plan step, losing power, area switches.
#include <gtest/gtest.h>

#include <algorithm>

#include "HeistFixture.h"
#include "engine/physics/ColliderComponent.h"
#include "heist/components/CircuitComponent.h"
#include "heist/mechanics/CircuitSystem.h"

namespace heist_test {
namespace {

using tarnwick::engine::physics::ColliderComponent;

// Parts of one circuit, all under the name "lights", are built here and handed to the engine by
// each test in the order it wants to try. The circuit system gathers them as they join, and the
// tests then switch the circuit through a plan step or through contacts on a plate. What comes out
// is read in two places: the circuit's own state through lights(), and its effect on a lamp
// through lit() and sparks().
class Circuits : public HeistFixture {
protected:
    void SetUp() override {
        Component::registerComponentType(hc::CircuitComponent::staticClass());
        Component::registerComponentType(TeamComponent::staticClass());
        HeistFixture::SetUp();
        // "spark" carries a transform and nothing else, because sparks() recognises it by the
        // components it lacks.
        define("spark", definitionOf({&TransformComponent::staticClass()}));
    }
    std::vector<ecs::core::System*> systems() override {
        auto list = HeistFixture::systems();
        list.push_back(circuits.get());
        return list;
    }
    // A part of circuit "lights" of the fields (not yet in the engine).
    static Ref<Entity> part(Fields fields) {
        auto e = placed({1, 1});
        auto params = record(fields);
        // Set after the caller's fields, so every part lands in "lights" whatever it was given.
        params->set("circuit", Value("lights"));
        e->add(Component::create<hc::CircuitComponent>(params));
        return e;
    }
    // A lamp whose team component (and its child's) follows the circuit, spawning sparks.
    static Ref<Entity> lamp() {
        // Both directions spawn the same definition, so a switch either way leaves an entity that
        // sparks() can count, and a state set without switching leaves none.
        auto e = part({{"toggleComponents", Value(runtime::newArray({Value("TeamComponent")}))},
                       {"onSpawnDefinition", Value("spark")},
                       {"offSpawnDefinition", Value("spark")}});
        e->add(Component::create<TeamComponent>());
        auto bulb = placed({1, 2});
        bulb->add(Component::create<TeamComponent>());
        // The bulb has to be the first child, since lit() reads children()[0]. It has no circuit
        // component of its own, so its team component can only follow through the lamp.
        e->addChild(bulb.get());
        return e;
    }
    // True only when the lamp and its bulb are both enabled. A false result therefore says that at
    // least one of them is off, not that both are.
    static bool lit(const Ref<Entity>& lampEntity) {
        return lampEntity->get<TeamComponent>()->enabled() && lampEntity->children()[0]->get<TeamComponent>()->enabled();
    }
    int sparks() {
        int n = 0;
        // Counts by elimination: circuit parts, characters with AI and child entities such as the
        // bulb are left out. Other bare entities with a transform would count too, so tests
        // compare with a number taken beforehand.
        for (Entity* e = engine->entities().head; e; e = e->next) n += !e->has<hc::CircuitComponent>() && e->has<TransformComponent>() && !e->has<AIComponent>() && !e->parent();
        return n;
    }
    // Dereferences the circuit unchecked, so the tests ask for it only after parts have joined.
    hs::Circuit& lights() { return *circuits->getCircuit("lights"); }
    // A fresh crew member does each flip and leaves afterwards, so no plan or character carries
    // over to the next one. The switch may be null, which gives a step without a circuit entity.
    void flip(const Ref<Entity>& sw) {
        auto crew = carrier({0, 0});
        planStep(crew, "toggleCircuit", Value(record({{"circuitEntity", Value(sw)}})));
        EXPECT_TRUE(runHead(crew)) << "finishes in the call that starts it";
        engine->removeEntity(crew.get());
    }

    Ref<hs::CircuitSystem> circuits = runtime::make<hs::CircuitSystem>();
};

TEST_F(Circuits, AnyJoiningOrderEndsInTheSameStateWithoutSpawning) {
    std::vector<int> order = {0, 1, 2};
    // The order starts sorted and the body runs before the first permutation step, so all six
    // orders are tried. In the trace "201" means lamp, power source, switch.
    do {
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
        std::vector<Ref<Entity>> parts = {part({{"isPowerSource", Value(true)}}), part({{"isSwitch", Value(true)}}), lamp()};
        const int before = sparks();
        for (int i : order) engine->addEntity(parts[i].get());
        EXPECT_TRUE(lights().on);
        EXPECT_TRUE(lit(parts[2]));
        EXPECT_EQ(sparks(), before);
        // The parts leave before the next order is tried, so that each round builds the circuit
        // from new parts only.
        for (const auto& p : parts) engine->removeEntity(p.get());
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Circuits, TheStepFlipsASwitchAndTheLastPowerSourceLeavingUnpowersTheCircuit) {
    auto power = part({{"isPowerSource", Value(true)}});
    auto sw = part({{"isSwitch", Value(true)}});
    auto device = lamp();
    for (const auto& e : {power, sw, device}) engine->addEntity(e.get());
    const int before = sparks();
    flip(sw);
    EXPECT_FALSE(lights().on);
    EXPECT_FALSE(lit(device));
    // One spark for one switch, although two team components were toggled: the definition belongs
    // to the lamp, not to its bulb.
    EXPECT_EQ(sparks(), before + 1) << "the off definition at the device";
    // The last power source leaves while the circuit is off: no power left, so the switch
    // cannot turn it on.
    engine->removeEntity(power.get());
    EXPECT_FALSE(lights().hasPower);
    // This second flip would bring the circuit back on if power were not asked for as well.
    flip(sw);
    EXPECT_FALSE(lights().on);
    EXPECT_FALSE(lit(device));
    // A step without a circuit entity finishes and changes nothing.
    flip(nullptr);
}

TEST_F(Circuits, AnAreaSwitchFollowsTheContactsThatMeetItsConditions) {
    auto power = part({{"isPowerSource", Value(true)}});
    // A contact meets this when the named field of its named component has the value, here a team
    // component whose name is "goons".
    auto condition = record({{"component", Value("TeamComponent")}, {"field", Value("name")}, {"value", Value("goons")}});
    auto plate = part({{"isSwitch", Value(true)}, {"isAreaSwitch", Value(true)},
                       {"areaSwitchTriggerConditions", Value(runtime::newArray({Value(condition)}))}});
    plate->add(Component::create<ColliderComponent>());
    auto device = lamp();
    for (const auto& e : {power, plate, device}) engine->addEntity(e.get());
    // The contact list is filled by hand. Only the circuit system is updated in this test, so no
    // physics step rewrites the list in between.
    auto& contacts = plate->get<ColliderComponent>()->collidingWithEntities;
    // Area switches are tested on every other frame, so two updates contain one test wherever the
    // alternation stands.
    auto evaluate = [&] {
        circuits->update(0.1);
        circuits->update(0.1);
    };
    evaluate();
    EXPECT_FALSE(lights().on) << "nothing on the plate: off at the first evaluation";
    auto guard = character({1, 1}, {}, "cops");
    contacts.push_back(guard.get());
    evaluate();
    EXPECT_FALSE(lights().on) << "not a goon";
    auto goon = character({1, 1}, {}, "goons");
    // The cop is still on the plate, so one matching contact among others is enough.
    contacts.push_back(goon.get());
    evaluate();
    EXPECT_TRUE(lights().on);
    EXPECT_TRUE(lit(device));
    contacts.clear();
    evaluate();
    EXPECT_FALSE(lights().on);
}

TEST_F(Circuits, AreaSwitchesAreTestedOnAlternateFramesFromTheFirst) {
    // The plate joins first, so it heads the node list: it is tested on frames 1, 3, 5, ...
    auto plate = part({{"isSwitch", Value(true)}, {"isAreaSwitch", Value(true)}});
    plate->add(Component::create<ColliderComponent>());
    auto power = part({{"isPowerSource", Value(true)}});
    auto device = lamp();
    for (const auto& e : {plate, power, device}) engine->addEntity(e.get());
    auto& contacts = plate->get<ColliderComponent>()->collidingWithEntities;
    auto goon = character({1, 1}, {}, "goons");
    EXPECT_TRUE(lights().on) << "a switch starts on";
    // Even frames repeat the value before them because the plate is not tested then: the goon
    // arriving before frame 2 leaves it false, and his leaving before frame 4 leaves it true.
    const bool expected[] = {false, false, true, true, false};  // after frames 1 to 5
    for (int frame = 1; frame <= 5; ++frame) {
        if (frame == 2) contacts.push_back(goon.get());  // stepped on before frame 2: seen at frame 3
        if (frame == 4) contacts.clear();                // left before frame 4: seen at frame 5
        circuits->update(0.1);
        EXPECT_EQ(lights().on, expected[frame - 1]) << "after frame " << frame;
    }
}

}  // namespace
}  // namespace heist_test
