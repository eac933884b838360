// The level objectives: counting with "requireAmount", completion, the panel sliding in and
// out with the pause menu on unscaled time, the green tint of a completed line, the tween
// durations and a level without its picture.
#include "SavesFixture.h"
#include "engine/core/TweenerComponent.h"
#include "engine/core/TweenerSystem.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/progression/ObjectiveSystem.h"

namespace saves_test {
namespace {

using tarnwick::engine::core::TweenerComponent;
using tarnwick::engine::rendering::PixelTextComponent;

// The smallest definition the panel tests can work with: a transform, whose x they follow, and a
// text, whose tint they read. Each component is a class under "c" and an empty record of field
// values under "d".
Value overlayDefinition() {
    std::vector<Value> parts;
    for (const runtime::Class* c : {&TransformComponent::staticClass(), &PixelTextComponent::staticClass()})
        parts.emplace_back(record({{"c", Value(runtime::ClassValue::of(*c))}, {"d", Value(record({}))}}));
    return Value(record({{"components", Value(runtime::newArray(std::move(parts)))}}));
}

// The tests fill an ObjectiveSystem as a level would, mark objective entities as completed and let
// frames pass. Game time comes from frame(), pause time from realTime().
class ObjectiveTest : public SavesFixture {
protected:
    void SetUp() override {
        SavesFixture::SetUp();
        // The four share one shape but each gets a definition of its own, built anew in every
        // pass.
        for (const char* name : {"objectiveOverlay", "objectiveOverlayHeader", "intelOverlay", "intelOverlayHeader"})
            define(name, overlayDefinition());
        // The panel's slides are tweens, so without this system in the engine the lines would not
        // move and the position checks would fail.
        engine->addSystem(tweens.get(), 1, &game);
    }
    void TearDown() override {
        // A test that did not call level() has no system to remove.
        if (objectives) engine->removeSystem(objectives.get());
        SavesFixture::TearDown();
    }
    // The system with the level's objectives (name and "requireAmount"), as the level fills it.
    hs::ObjectiveSystem& level(std::vector<std::pair<const char*, int>> list, const char* intel = "tip") {
        // The former reference is overwritten. A test that calls this twice has to remove the
        // first system from the engine itself, since TearDown() knows only the last one.
        objectives = runtime::make<hs::ObjectiveSystem>();
        engine->addSystem(objectives.get(), objectives->getSystemPriority(), &game);
        objectives->init();
        for (const auto& [name, amount] : list) {
            objectives->objectives->push(Value(name));
            // The name stands once in objectives and amount - 1 times in requiredObjectives:
            // {"safe", 3} gives one line and two further entries. Amounts 0 and 1 both add none,
            // so one completion is enough for them.
            for (int i = 1; i < amount; ++i) objectives->requiredObjectives->push(Value(name));
        }
        objectives->intel = intel;
        objectives->levelName = "Minimart";
        for (int i = 0; i < 60; ++i) frame();  // the panel slides out on game time
        return *objectives;
    }
    Ref<Entity> objectiveEntity(const char* name) {
        auto e = Entity::construct();
        auto o = Component::create<hc::ObjectiveComponent>();
        o->name = name;
        e->add(o);
        engine->addEntity(e.get());
        return e;
    }
    // Only the flag is set here; the system notices it in an update, so a frame has to follow
    // before anything is checked.
    static void done(const Ref<Entity>& e) { e->get<hc::ObjectiveComponent>()->wasCompleted = true; }
    // Real seconds pass while the world stands (the pause menu's time factor 0).
    void realTime(double seconds) {
        // Steps of 0.05 make about twenty updates of one second. A tween lasts less than 0.45
        // seconds, so realTime(1) leaves time for it to finish.
        for (double t = 0; t < seconds; t += 0.05) {
            // update(0) passes no world time, so whatever moves must take its step from this
            // value.
            game.unadjustedFrameTime = 0.05;
            engine->update(0);
        }
    }
    static double xOf(Entity* e) { return e->get<TransformComponent>()->get_localPosition().x; }

    Ref<tarnwick::engine::core::TweenerSystem> tweens = runtime::make<tarnwick::engine::core::TweenerSystem>();
    Ref<hs::ObjectiveSystem> objectives;
};

TEST_F(ObjectiveTest, AnObjectiveCompletesWithItsRequiredAmount) {
    auto& o = level({{"safe", 3}, {"cash", 0}});
    auto safes = std::vector{objectiveEntity("safe"), objectiveEntity("safe"), objectiveEntity("safe")};
    auto cash = objectiveEntity("cash");
    for (int i = 0; i < 3; ++i) {
        done(safes[i]);
        // The first frame counts the entity and the second would count it again if the system did
        // not remember it. Three safes therefore give 0, 0 and then 1 completed objective.
        frame();
        frame();  // each entity counts once
        EXPECT_EQ(o.completedObjectives->length(), i == 2 ? 1 : 0) << i;
    }
    EXPECT_FALSE(o.isAllCompleted());
    done(cash);
    frame();
    EXPECT_TRUE(o.isAllCompleted());
    o.completeObjectives();
    EXPECT_EQ(main.completed, (std::vector<std::string>{"safe", "cash"}));
}

TEST_F(ObjectiveTest, AllCompletedWithNoneOrEveryNameAndEarlyWithAForeignOne) {
    EXPECT_TRUE(level({}).isAllCompleted());
    // The next level() call drops the reference to this system, so it has to leave the engine now
    // or it would go on running beside the new one.
    engine->removeSystem(objectives.get());
    auto& o = level({{"a", 1}, {"b", 1}});
    done(objectiveEntity("zzz"));
    frame();
    EXPECT_FALSE(o.isAllCompleted());
    done(objectiveEntity("a"));
    frame();
    EXPECT_TRUE(o.isAllCompleted());  // "zzz" counts though no line shows it
}

TEST_F(ObjectiveTest, ThePauseMenuSlidesThePanelInAndOutOnceOnUnscaledTime) {
    auto& o = level({{"safe", 1}, {"cash", 1}});
    // Lets tweens still running come to rest, so that the positions taken below are the hidden
    // ones and not points on the way.
    realTime(1);
    std::vector<Entity*> panel{o.objectiveHeader.get(), o.intelHeader.get(), o.intelEnt.get(), o.levelHeader.get()};
    for (const Value& line : o.objectiveEnts->items) panel.push_back(line.as<Entity>());
    std::vector<double> hidden;
    for (Entity* e : panel) hidden.push_back(xOf(e));
    o.showObjectives();
    EXPECT_EQ(game.menus.size(), 1u);  // the level-name header, while shown
    realTime(1);
    // Shown means 1000 to the left of the hidden place, for the headers and the intel as well as
    // for each objective line.
    for (std::size_t i = 0; i < panel.size(); ++i) EXPECT_DOUBLE_EQ(xOf(panel[i]), hidden[i] - 1000) << i;
    o.hideObjectives();
    EXPECT_TRUE(game.menus.empty());
    realTime(1);
    for (std::size_t i = 0; i < panel.size(); ++i) EXPECT_DOUBLE_EQ(xOf(panel[i]), hidden[i]) << i;
}

TEST_F(ObjectiveTest, ACompletedLineShowsGreenAndStaysGreen) {
    auto& o = level({{"safe", 1}, {"cash", 1}});
    realTime(1);
    Entity* line = o.objectiveEnts->get(0).as<Entity>();
    // The rest position is taken before the completion, because that slides the line in by itself,
    // without the pause menu.
    const double hidden = xOf(line);
    done(objectiveEntity("safe"));
    frame();
    frame();
    EXPECT_DOUBLE_EQ(xOf(line), hidden - 1000);  // shown at once
    for (int i = 0; i < 180; ++i) frame();
    EXPECT_DOUBLE_EQ(xOf(line), hidden);  // and gone again
    o.showObjectives();
    realTime(1);
    // The line went out and came in again since it was completed, so the tint must outlast the
    // slides. The other line keeps plain white, which shows that the colour is set per line.
    EXPECT_EQ(line->get<PixelTextComponent>()->get_tint(), hs::ObjectiveSystem::CompletedTextColor);
    EXPECT_EQ(o.objectiveEnts->get(1).as<Entity>()->get<PixelTextComponent>()->get_tint(), 0xFFFFFF);
}

TEST_F(ObjectiveTest, TweensLastAQuarterToNearlyHalfASecondAndAMissingPictureIsTracedOnce) {
    // The capture starts before level(), since the missing picture is reported while the level is
    // being set up.
    runtime::trace::Capture trace;
    auto& o = level({{"safe", 1}});
    // The duration differs from call to call, so many are drawn: 0.25 itself is allowed, 0.45 is
    // not.
    for (int i = 0; i < 1000; ++i) {
        const double d = o.tweenDuration();
        EXPECT_TRUE(d >= 0.25 && d < 0.45) << d;
    }
    EXPECT_FALSE(o.polaroidInit);
    EXPECT_TRUE(trace.contains("the level plays without it")) << trace.text();
    engine->removeSystem(objectives.get());
    // Leaving the engine also releases the header, so the system holds no panel entity from a
    // level that is over.
    EXPECT_FALSE(o.levelHeader);
}

}  // namespace
}  // namespace saves_test
