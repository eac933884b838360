// Fog of war: the three states of a target and their transitions, visual and aural markers,
// the switch of the whole fog, and bad parameter sets and marker definitions.
#include "SightFixture.h"
#include "engine/game/FogOfWarSystem.h"
#include "runtime/Trace.h"

namespace sight_test {
namespace {

using tarnwick::engine::game::FogOfWarObserverComponent;
using tarnwick::engine::game::FogOfWarSystem;
using tarnwick::engine::game::FogOfWarTargetComponent;

// Adds the fog system to the sight fixture, together with helpers that build observers and
// targets. Tests move transforms and call round() before checking what is seen by position; adding
// or removing components, removing an observer and toggling the fog are expected to act at once.
class FogOfWar : public SightFixture {
protected:
    void SetUp() override {
        SightFixture::SetUp();
        // Guards list this component by name in enableComponentsWhenVisible, so it has to be
        // registered before the first guard is made.
        Component::registerComponentType(FogOfWarObserverComponent::staticClass());
        engine->addSystem(fog.get(), fog->getSystemPriority(), &game);
        fog->init();
    }
    // An observer that looks all the way round up to a radius of 3: a guard at distance 1 is seen,
    // one at distance 10 or 19 is not.
    Ref<Entity> crew(Vec2 at) {
        auto e = placed(at);
        e->add(Component::create<FieldOfViewComponent>(record({{"fov", Value(360)}, {"radius", Value(3)}})));
        e->add(Component::create<FogOfWarObserverComponent>());
        engine->addEntity(e.get());
        return e;
    }
    // A guard seen by the fog: its marker switches on and off with sight (a stand-in for its
    // drawn parts), also on a child.
    Ref<Entity> guard(Vec2 at, Fields fowt = {}) {
        auto e = placed(at);
        e->add(Component::create<FieldOfViewMarkerComponent>());
        // The caller's fields are copied first and the two below are set afterwards, so a test
        // cannot replace those two through fowt. An empty marker definition is enough for a marker
        // to be spawned.
        auto data = record(fowt);
        runtime::setField(data, "enableComponentsWhenVisible", Value(runtime::newArray({Value("FogOfWarObserverComponent")})));
        runtime::setField(data, "visualMarkerDefinition", record({}));
        e->add(Component::create<FogOfWarTargetComponent>(data));
        e->add(Component::create<FogOfWarObserverComponent>());
        auto child = placed({0, 0});
        child->add(Component::create<FogOfWarObserverComponent>());
        e->addChild(child.get());
        engine->addEntity(e.get());
        return e;
    }
    // Walks the engine's linked list, so guards, crew and markers all count. Tests compare the
    // result with an earlier count instead of a fixed number.
    std::size_t entityCount() const {
        std::size_t n = 0;
        for (Entity* e = engine->entities().head; e; e = e->next) ++n;
        return n;
    }
    static FogOfWarTargetComponent& fowt(const Ref<Entity>& e) { return *e->get<FogOfWarTargetComponent>(); }
    // True only when the switch is on for both the guard and its first child, so a false result
    // means that at least one of them is off.
    static bool shown(const Ref<Entity>& e) {
        return e->get<FogOfWarObserverComponent>()->enabled() &&
               e->children()[0]->get<FogOfWarObserverComponent>()->enabled();
    }

    Ref<FogOfWarSystem> fog = runtime::make<FogOfWarSystem>();
};

// The guard starts 10 away from the origin, then stands at (1, 0) within reach of both observers,
// at distances 1 and about 1.4. It must stay seen until the second observer has left too, because
// being seen depends on all observers together.
TEST_F(FogOfWar, ATargetIsShownWhileSeenAndHiddenWithAMarkerWhereItWasLastSeen) {
    auto g = guard({10, 0});
    EXPECT_FALSE(fowt(g).seen) << "hidden at once when nobody sees it";
    EXPECT_FALSE(shown(g));
    EXPECT_FALSE(fowt(g)._currentMarker) << "no marker in the first frame";
    auto a = crew({0, 0});
    auto b = crew({0, 1});
    // Gets past the first frame, in which a hidden target gets no marker.
    frame();
    tf(g).localPositionFromValues(1, 0);
    round();
    EXPECT_TRUE(fowt(g).seen);
    EXPECT_TRUE(shown(g));
    tf(a).localPositionFromValues(20, 0);
    round();
    EXPECT_TRUE(fowt(g).seen) << "another observer still sees it";
    tf(b).localPositionFromValues(20, 1);
    round();
    EXPECT_FALSE(fowt(g).seen);
    EXPECT_FALSE(shown(g));
    ASSERT_TRUE(fowt(g)._currentMarker);
    EXPECT_EQ(tf(fowt(g)._currentMarker).get_position(), Vec2(1, 0));
    // Holding a reference keeps the marker object readable after the fog has taken it out of the
    // engine, so its alive flag can still be checked.
    Ref<Entity> marker = fowt(g)._currentMarker;
    tf(a).localPositionFromValues(0, 0);
    round();
    EXPECT_TRUE(fowt(g).seen);
    EXPECT_FALSE(marker->alive) << "seen again: the marker goes";
}

// Switching the fog off makes the guard seen although no observer exists, and switching it on
// again hides and marks it. The extra parameters apply only to a target that is unseen but stays
// visible: g is hidden, so its brightness flag stays false, while h has dontHide and gets it set.
TEST_F(FogOfWar, ADontHideTargetIsNeverHiddenAndTheSwitchShowsAndHidesEveryTarget) {
    auto g = guard({10, 0}, {{"componentParamsWhenInvisibleButNotHidden",
                              record({{"FieldOfViewMarkerComponent", record({{"calculateBrightness", Value(true)}})}})}});
    frame();
    fog->toggleFogOfWar();
    EXPECT_TRUE(fowt(g).seen && fowt(g).dontHide && shown(g));
    fog->toggleFogOfWar();
    EXPECT_FALSE(fowt(g).seen || shown(g));
    ASSERT_TRUE(fowt(g)._currentMarker) << "switched on after the first frame: marked";
    EXPECT_FALSE(g->get<FieldOfViewMarkerComponent>()->calculateBrightness);

    auto h = guard({12, 0}, {{"dontHide", Value(true)},
                             {"componentParamsWhenInvisibleButNotHidden",
                              record({{"FieldOfViewMarkerComponent", record({{"calculateBrightness", Value(true)}})}})}});
    EXPECT_FALSE(fowt(h).seen);
    EXPECT_TRUE(shown(h)) << "unseen, not hidden";
    EXPECT_FALSE(fowt(h)._currentMarker);
    EXPECT_TRUE(h->get<FieldOfViewMarkerComponent>()->calculateBrightness);
}

// Both changes take effect as the component is added or removed, with no frame in between and no
// observer present.
TEST_F(FogOfWar, TheComponentNamedByDontHideIfHasComponentShowsTheTargetWhileItIsThere) {
    auto g = guard({10, 0}, {{"dontHideIfHasComponent", Value("AIComponent")}});
    frame();
    g->add(Component::create<AIComponent>());
    EXPECT_TRUE(fowt(g).seen && shown(g));
    g->remove<AIComponent>();
    EXPECT_FALSE(fowt(g).seen || shown(g));
}

TEST_F(FogOfWar, AnObserverHearingAnUnseenTargetLeavesAnAuralMarkerWhereItStands) {
    auto g = guard({10, 2}, {{"auralMarkerDefinition", record({})}});
    auto a = crew({0, 0});
    auto deaf = target({0, 5});
    // Counted once the guard, the observer and the deaf entity are all in place, so any later
    // difference comes from markers alone.
    const std::size_t before = entityCount();
    fog->heardSomething(a.get(), g.get());
    fog->heardSomething(a.get(), g.get());
    EXPECT_EQ(entityCount(), before + 2) << "one marker per hearing";
    fog->heardSomething(deaf.get(), g.get());
    EXPECT_EQ(entityCount(), before + 2) << "only observers leave aural markers";
    tf(g).localPositionFromValues(1, 0);
    // The guard is now within the observer's radius, so this round leaves no visual marker either
    // and the count can be compared with the same number.
    round();
    fog->heardSomething(a.get(), g.get());
    EXPECT_EQ(entityCount(), before + 2) << "a seen target leaves none";
}

// A part added under a hidden target later (an indicator over an unseen guard) is hidden with
// it, comes back when the target is seen, and is left alone under a seen target or no fog.
TEST_F(FogOfWar, APartAddedUnderAnUnseenTargetIsHiddenWithIt) {
    auto g = guard({10, 0});
    frame();
    const auto addPart = [&](const Ref<Entity>& owner) {
        auto part = placed({0, 0});
        part->add(Component::create<FogOfWarObserverComponent>());
        owner->addChild(part.get());
        // The call gets only the part, so the part must already be attached to its owner for the
        // fog to find the owner's state. The order of addChild and this call matters.
        fog->hideWithUnseenOwner(part.get());
        return part;
    };
    const auto on = [](const Ref<Entity>& e) { return e->get<FogOfWarObserverComponent>()->enabled(); };
    auto part = addPart(g);
    EXPECT_FALSE(on(part)) << "hidden with its unseen owner";
    auto a = crew({0, 0});
    tf(g).localPositionFromValues(1, 0);
    round();
    ASSERT_TRUE(fowt(g).seen);
    EXPECT_TRUE(on(part)) << "shown with its owner";
    EXPECT_TRUE(on(addPart(g))) << "a part added under a seen target stays shown";
    tf(a).localPositionFromValues(20, 0);
    round();
    ASSERT_FALSE(fowt(g).seen);
    // The guard is unseen at this point, so a part added under it would be hidden if the fog were
    // still on.
    fog->toggleFogOfWar();
    EXPECT_TRUE(on(addPart(g))) << "with the fog switched off nothing is hidden";
}

TEST_F(FogOfWar, AnObserverLeavingHidesWhatOnlyItSaw) {
    auto g = guard({1, 0});
    auto a = crew({0, 0});
    round();
    ASSERT_TRUE(fowt(g).seen);
    // The observer is removed without a round afterwards, so its leaving alone must end the
    // sighting.
    engine->removeEntity(a.get());
    EXPECT_FALSE(fowt(g).seen);
}

TEST_F(FogOfWar, BadParameterSetsAndMarkerDefinitionsAreTracedAndTheRestGoesOn) {
    auto g = guard({10, 0});
    // Capturing starts after the guard is set up, so the two lines expected below can come only
    // from the two calls that follow, in that order.
    runtime::trace::Capture trace;
    // The unknown component comes with a valid entry in the same set; the valid one must still be
    // applied, which the brightness of 0.5 shows.
    fog->setComponentParams(g.get(), record({{"NoSuchComponent", record({{"x", Value(1)}})},
                                             {"FieldOfViewMarkerComponent", record({{"rgbBrightness", Value(0.5)}})}}));
    EXPECT_EQ(g->get<FieldOfViewMarkerComponent>()->rgbBrightness, 0.5);
    EXPECT_FALSE(fog->spawnMarker(g.get(), Value("notADefinition")));
    ASSERT_EQ(trace.lines().size(), 2u);
    EXPECT_NE(trace.lines()[0].message.find("NoSuchComponent"), std::string::npos);
    EXPECT_NE(trace.lines()[1].message.find("notADefinition"), std::string::npos);
}

}  // namespace
}  // namespace sight_test
