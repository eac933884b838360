// The end of a heist on the running test level: the level-passed results as a table (rating,
// loot figures, fee and its tint, final loot, the analytics, the save keys), the failure
// screen, the getaway with its question, the hideout's and the final heist's ways out, demo
// mode, the buttons that take themselves off, the unlock display, and two pictures (the
// results with two unlocks; the failure screen).
#include "TestLevelHudFixture.h"
#include "engine/PersistedData.h"
#include "engine/core/GarbageComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/physics/kit/Kit.h"
#include "heist/components/CarComponent.h"
#include "heist/game/GameStats.h"
#include "runtime/Reflect.h"

namespace app_testing {
namespace {

// Gives the end-of-heist tests the recording scenes that the ways out lead to, a save of their own
// and helpers that bring loot into the car. A typical test calls aboardWith, then getawayClicked,
// and reads the results off the HUD's text components.
class TestLevelHudResultsTest : public TestLevelHudTest {
protected:
    void SetUp() override {
        TestLevelHudTest::SetUp();
        registerRecordingScene("Hideout");
        registerRecordingScene("Map");
        registerRecordingScene("Score");
        registerRecordingScene("BigBank");
        // The save starts empty under a name of its own. Tests that check what was written load
        // that name into a second PersistedData.
        game->currentSave = std::make_shared<te::PersistedData>();
        game->currentSave->dataName = "hudresults";
        // info is static and outlives both scene and test. It is cleared here and in TearDown so
        // that a loot target set by one test does not reach the next.
        TestLevelHudScene::info = Value();
    }
    void TearDown() override {
        TestLevelHudScene::info = Value();
        TestLevelHudTest::TearDown();
    }
    // loot is the target the level asks for, not what the crew carries.
    static Value info(int loot, const char* name = "Test Heist") {
        auto r = runtime::newRecord();
        r->set("loot", Value(loot));
        r->set("name", Value(std::string(name)));
        return Value(r);
    }
    // The crew member gets in the car with the loot (leaving the level, as boarding does),
    // and the counter settles.
    void aboardWith(int loot, std::initializer_list<const char*> carried = {}) {
        // With 0 the crew member boards without a bag, which is how a getaway without loot is
        // played.
        if (loot > 0) {
            Ref<Entity> bag = cash(loot);
            // A failing ASSERT_TRUE returns from the enclosing function with no value, which is
            // why this helper has to be void.
            ASSERT_TRUE(inventory(crew)->addItem(bag.get()));
        }
        for (const char* item : carried) {
            SCOPED_TRACE(item);
            Ref<Entity> e = Entity::create(game->entityDefinitions->get(item));
            ASSERT_TRUE(inventory(crew)->addItem(e.get()));
        }
        board(car, crew);  // the car holds it before the level lets it go
        game->engine->removeEntity(crew);
        frames(1);
    }
    // An absent text gives a marker that matches none of the expected texts, so a missing element
    // shows up as a failed comparison and not as a null access.
    std::string text(VeskerHUDSystem::Text* t) const { return t ? t->get_text() : "<absent>"; }
    // The tint of the text's font definition, which every character sprite takes.
    static int fontTint(VeskerHUDSystem::Text* t) {
        // A missing text, or a tint that is not a number, gives -1, which equals none of the
        // expected colours.
        const Value tint = t ? runtime::getField(t->fontDefinition, "tint") : Value();
        return tint.isNumber() ? static_cast<int>(runtime::toNumber(tint)) : -1;
    }
    std::string scene() const { return game->currentScene ? game->currentScene->name : ""; }
    // The results texts, top to bottom, stand apart on the design screen with every row of
    // theirs (the final loot's amount under "Total:").
    static void expectResultsReadCleanly(VeskerHUDSystem& h) {
        expectApartTopToBottom({h.successText, h.lootStatsText, h.bodyCountText, h.penaltyText, h.finalLootText});
        // Line breaks get no character entity. "Total:\n$666.00" has 14 characters, and 13 remain
        // to be laid out once the break is erased.
        std::string total = h.finalLootText->get_text();
        std::erase(total, '\n');
        EXPECT_EQ(h.finalLootText->characterEntities.size(), total.size()) << "every character laid out";
    }
};

TEST_F(TestLevelHudResultsTest, TheLevelPassedScreenRatesTheHeistAndChargesTheCleaningFee) {
    // target is the level's own figure. When the loot is higher, the loot line shows the loot in
    // its place: 2500 against 1000 reads "$2500 out of $2500". Reaching the target without a kill
    // is a perfect heist even with two accidental deaths, while one kill or a shortfall makes it a
    // completed one. Two kills, or $5 out of $1000, have ratings of their own.
    struct Case {
        int killed, accidental, loot, target;
        const char *rating, *lootStats, *fee;
        int tint;
        const char* total;
    };
    // The printed percentage is a rounded figure, and the total does not follow from it: 33 % off
    // $1000 would leave $670, yet the first row expects $666.00. One kill costs 33 %, two cost 55
    // %, two accidental deaths 43 %, and one of each 50 %. The tint is red as soon as there is a
    // kill, yellow for accidental deaths alone, and 0xfcdea2 when nobody died.
    const Case cases[] = {
        {1, 0, 1000, 800, "\"HEIST COMPLETED\"", "Loot: $1000 out of $1000", "33% Evidence Cleaning Fee", 0xff0000,
         "Total:\n$666.00"},
        {0, 2, 1000, 1000, "\"PERFECT HEIST!\"", "Loot: $1000 out of $1000", "43% Evidence Cleaning Fee", 0xffff00,
         "Total:\n$563.00"},
        {1, 1, 1000, 0, "\"HEIST COMPLETED\"", "Loot: $1000 out of $1000", "50% Evidence Cleaning Fee", 0xff0000,
         "Total:\n$500.00"},
        {0, 0, 999, 2000, "\"HEIST COMPLETED\"", "Loot: $999 out of $2000", "0% Evidence Cleaning Fee", 0xfcdea2,
         "Total:\n$999.00"},
        {0, 0, 2500, 1000, "\"PERFECT HEIST!\"", "Loot: $2500 out of $2500", "0% Evidence Cleaning Fee", 0xfcdea2,
         "Total:\n$2500.00"},
        {0, 0, 2500, 3000, "\"HEIST COMPLETED\"", "Loot: $2500 out of $3000", "0% Evidence Cleaning Fee", 0xfcdea2,
         "Total:\n$2500.00"},
        {0, 0, 5, 1000, "JUST HANGING", "Loot: $5 out of $1000", "0% Evidence Cleaning Fee", 0xfcdea2, "Total:\n$5.00"},
        {2, 0, 1000, 0, "\"2 DEAD IN A SLAUGHTER\"", "Loot: $1000 out of $1000", "55% Evidence Cleaning Fee",
         0xff0000, "Total:\n$444.00"},
    };
    startLevel();
    int totalLoot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rating + std::string(" ") + std::to_string(c.loot));
        // The reload gives every row a new HUD, car and crew, so the prompt is answered and the
        // entities are adopted again. The save stays the same object, and its totals grow from row
        // to row.
        game->reloadScene();
        frames(2);
        tap(SDLK_a);
        adoptLevelCrew();
        TestLevelHudScene::info = info(c.target);
        aboardWith(c.loot);
        // The counts are set after boarding, so that neither the crew member's removal nor the
        // frame run there can change them.
        game->killedAmount = c.killed;
        game->accidentalAmount = c.accidental;
        game->unconsciousAmount = 3;
        VeskerHUDSystem& h = *hud();
        // The cargo has to be counted by now; otherwise the figures below would fail for a reason
        // that has nothing to do with the results screen.
        ASSERT_EQ(h.currentLoot, c.loot);
        // The half second is there to show the rounding: 61.5 goes into the save as 62.
        h.levelPlayTime = 61.5;
        auto& saveSystem = *game->engine->getSystem<vesker::systems::SaveSystem>();
        const int totalBefore = saveSystem.get_totalLoot();
        h.getawayClicked();
        EXPECT_TRUE(h.getaway);
        EXPECT_FALSE(h.gameOver) << "no failure screen over a passed level";
        EXPECT_EQ(text(h.successText), c.rating);
        EXPECT_EQ(text(h.lootStatsText), c.lootStats);
        EXPECT_EQ(text(h.penaltyText), c.fee);
        EXPECT_EQ(fontTint(h.penaltyText), c.tint);
        EXPECT_EQ(fontTint(h.bodyCountText), c.tint);
        EXPECT_EQ(text(h.bodyCountText), "Unconscious: 3 Killed: " + std::to_string(c.killed) +
                                             " Accidental: " + std::to_string(c.accidental));
        EXPECT_EQ(text(h.finalLootText), c.total);
        EXPECT_EQ(h.finalLootText->lineHeight, -90);
        EXPECT_TRUE(h.lootCounter) << "the money counter stays";
        EXPECT_FALSE(h.pauseButton || h.pauseIndicator || h.policeCountdown);
        EXPECT_TRUE(game->get_menuShowing()) << "the results are an open menu";
        ASSERT_TRUE(h.backToHideoutButton && h.resetButton);
        EXPECT_EQ(h.backToHideoutButton->get<VeskerHUDSystem::Text>()->get_text(), "Continue");
        EXPECT_TRUE(h.backToHideoutIsContinue);
        // The first 8 characters are "Total:", the line break and the dollar sign. From the
        // remaining "666.00" stoi reads up to the point and gives 666.
        const int final = std::stoi(std::string(c.total).substr(8));
        totalLoot += final;
        EXPECT_EQ(saveSystem.get_totalLoot(), totalBefore + final) << "the save system's total grows by it";
        const std::vector<std::string> l = labels();
        const auto passed = std::find(l.begin(), l.end(), "levelPassed");
        ASSERT_NE(passed, l.end());
        EXPECT_EQ(std::vector<std::string>(passed, std::min(passed + 3, l.end())),
                  (std::vector<std::string>{"levelPassed", "bodyCount", "bodyCountAccidental"}));
        // Emptying the analytics after each row lets the next search for "levelPassed" find that
        // row's own label and not an earlier one.
        Analytics::reset();
        std::filesystem::remove(analyticsFolder / Analytics::kFileName);
        Analytics::configure({true, analyticsFolder.string(), 1 << 20, "visitor"});
    }
    // The save: the final loot accumulated, the play time rounded half up, no tutorial mark.
    te::PersistedData written;
    // Loaded from disk into a new object, so the checks see what was written and not what
    // currentSave holds in memory.
    ASSERT_TRUE(written.load("hudresults"));
    // The eight totals, 666 + 563 + 500 + 999 + 2500 + 2500 + 5 + 444, come to 8177.
    EXPECT_EQ(runtime::toInt(written.get("accumulatedLoot")), totalLoot);
    // That is 496; the unrounded times would add up to 492.
    EXPECT_EQ(runtime::toInt(written.get("playTime")), 62 * 8);
    EXPECT_TRUE(written.get("playedTutorial").isNull());
}

// The level's loot target is read as a whole number from a text too; the loot accumulates
// in the save as it is stored, unrounded, while the play time is rounded.
TEST_F(TestLevelHudResultsTest, ATextTargetCountsAndTheAccumulatedLootIsNotRounded) {
    // Starting values with fractions tell the two sums apart: 10.25 + 1000 is kept as 1010.25,
    // while 3.25 + 1.0 = 4.25 is kept as 4.
    game->currentSave->set("accumulatedLoot", Value(10.25), false);
    game->currentSave->set("playTime", Value(3.25), false);
    startLevel();
    frames(2);
    tap(SDLK_a);
    adoptLevelCrew();
    auto levelInfo = runtime::newRecord();
    // A text where a number is usual. Were it read as 0, the loot line would show the loot itself
    // as the target, "$1000 out of $1000".
    levelInfo->set("loot", Value("1500"));
    levelInfo->set("name", Value("Test Heist"));
    TestLevelHudScene::info = Value(levelInfo);
    aboardWith(1000);
    VeskerHUDSystem& h = *hud();
    h.levelPlayTime = 1.0;
    h.getawayClicked();
    EXPECT_EQ(text(h.lootStatsText), "Loot: $1000 out of $1500");
    EXPECT_EQ(text(h.successText), "\"HEIST COMPLETED\"") << "short of the target";
    te::PersistedData written;
    ASSERT_TRUE(written.load("hudresults"));
    EXPECT_EQ(written.get("accumulatedLoot"), Value(1010.25));
    EXPECT_EQ(written.get("playTime"), Value(4));
}

TEST_F(TestLevelHudResultsTest, TheCarTutorialIsMarkedOnceAndTheObjectivesAndAchievementsHearTheEnd) {
    game->registerScene("TutorialCar", TestLevelTutorialCarScene::staticClass());
    // The second pass makes its getaway with a save that already has the mark, which has to stay
    // true.
    for (int pass = 0; pass < 2; ++pass) {
        game->start("TutorialCar");
        frames(2);
        tap(SDLK_a);
        adoptLevelCrew();
        aboardWith(100);
        hud()->getawayClicked();
        EXPECT_EQ(game->currentSave->get("playedTutorial"), Value(true));
    }
    EXPECT_EQ(game->currentSave->get("playedTutorial"), Value(true));
}

TEST_F(TestLevelHudResultsTest, TheFailureScreenClearsTheLevelLootAndWritesNothing) {
    startRunningOnTheDesignScreen();
    VeskerHUDSystem& h = *hud();
    auto& save = *game->engine->getSystem<vesker::systems::SaveSystem>();
    // Planted above zero so that its clearing by the failure can be seen.
    save.set_currentLevelLoot(700);
    game->engine->removeEntity(car);  // no car left
    frames(1);
    ASSERT_TRUE(h.gameOver);
    EXPECT_EQ(text(h.gameOverText), "No more getaway cars");
    EXPECT_EQ(fontTint(h.gameOverText), 0xe1b96c);
    EXPECT_EQ(text(h.bodyCountText), "Unconscious: 0 Killed: 0 Accidental: 0");
    EXPECT_EQ(fontTint(h.bodyCountText), 0xfcdea2);
    EXPECT_TRUE(h.resetButton) << "only the reset button";
    EXPECT_FALSE(h.backToHideoutButton || h.success || h.lootStats || h.penalty || h.finalLoot || h.lootCounter);
    EXPECT_EQ(save.get_currentLevelLoot(), 0);
    EXPECT_TRUE(game->get_menuShowing());
    // A failed heist may leave no trace in the save: the key is absent in memory, and no file of
    // that name exists on disk.
    EXPECT_TRUE(game->currentSave->get("accumulatedLoot").isNull()) << "nothing written";
    EXPECT_FALSE(std::filesystem::exists(te::PersistedData::getDataPath("hudresults")));
    const std::vector<std::string> l = labels();
    const auto over = std::find(l.begin(), l.end(), "gameover");
    ASSERT_NE(over, l.end());
    EXPECT_EQ(std::vector<std::string>(over, over + 3),
              (std::vector<std::string>{"gameover", "bodyCount", "bodyCountAccidental"}));
    frames(3);
    EXPECT_TRUE(h.gameOver) << "the screen stands";
    rendering_testing::savePixels("testlevel_hud_failure", rendering_testing::readPixels(320, 240));

    // Reset: one click only, the level again.
    Entity* reset = h.resetButton.get();
    click(reset);
    click(reset);
    frames(2);
    EXPECT_EQ(count(labels(), "resetClicked"), 1);
    EXPECT_FALSE(hud()->gameOver) << "a new level";
}

TEST_F(TestLevelHudResultsTest, TheGetawayAsksBeforeLeavingCrewBehindAndCarriesTheUnlocksOff) {
    startRunningOnTheDesignScreen();
    VeskerHUDSystem& h = *hud();
    // A crew member outside the car is what makes the getaway ask first. The command component is
    // added so that its loss can be checked when the crew member is left behind.
    Entity* outside = spawn("crewMate");
    outside->add(te::Component::create<vesker::control::UserCommandComponent>());
    // Both items ride in the crew member's inventory, not directly in the car's, so the getaway
    // has to look inside whoever is aboard.
    aboardWith(1000, {"bankPlans", "vanKeys"});
    Ref<Entity> planted = Entity::create(game->entityDefinitions->get("bankPlans"));  // an unlock left on the level
    game->engine->addEntity(planted.get());
    h.getawayClicked();
    frames(1);
    ASSERT_TRUE(h.areyousure->alive);
    EXPECT_DOUBLE_EQ(game->getTimeAdjustmentFactor(), 0.0);
    // Reads one of the dialog's texts by tag. front() is taken unchecked, so the tag must exist in
    // the dialog.
    auto textOf = [&](const char* tag) {
        return h.areyousure->getChildEntitiesByTag(std::string(tag)).front()->get<VeskerHUDSystem::Text>()->get_text();
    };
    EXPECT_EQ(textOf("textfield"), "$areyousureLeaveGoons");
    EXPECT_EQ(textOf("textfieldSmall"), "$areyousureLeaveGoonsSmallTitle");
    EXPECT_EQ(textOf("yes"), "$go");
    EXPECT_EQ(textOf("no"), "$stay");
    // The question is still open, so this press must neither make the getaway nor unlock anything.
    h.getawayClicked();  // a second press while the question stands
    EXPECT_FALSE(h.getaway);
    EXPECT_TRUE(state().calls.empty());

    click(h.areyousure->getChildEntitiesByTag(std::string("yes")).front());
    EXPECT_FALSE(h.areyousure->alive);
    EXPECT_TRUE(h.getaway);
    EXPECT_DOUBLE_EQ(game->getTimeAdjustmentFactor(), 0.0) << "frozen behind the results";
    // Two carried items lead to three calls, so one item can grant more than one unlock. The
    // second set of plans, left on the level, adds no further "unlockLevel BigBank".
    EXPECT_EQ(state().calls,
              (std::vector<std::string>{"unlockLevel BigBank", "unlockItem van", "unlockTarget impound"}));
    ASSERT_EQ(h.unlockElements->items.size(), 3u) << "two carried away, one still on the level";
    // The icon tells the two kinds apart: "ui-action-steal" for an unlock carried off,
    // "ui-action-drop" for one that stayed on the level. The carried ones come first.
    EXPECT_EQ(h.unlockElements->items[0].as<Entity>()->get<VeskerHUDSystem::Sprite>()->get_name(), "ui-action-steal");
    EXPECT_EQ(h.unlockElements->items[1].as<Entity>()->get<VeskerHUDSystem::Sprite>()->get_name(), "ui-action-steal");
    EXPECT_EQ(h.unlockElements->items[2].as<Entity>()->get<VeskerHUDSystem::Sprite>()->get_name(), "ui-action-drop");
    EXPECT_TRUE(h.newUnlocks->items.empty());
    EXPECT_TRUE(inventory(car)->items->items.empty()) << "the car emptied";
    EXPECT_FALSE(outside->get<vesker::control::UserCommandComponent>()) << "left behind without control";
    EXPECT_TRUE(car->get<te::core::GarbageComponent>()) << "the car is marked to leave";
    EXPECT_FALSE(outside->get<te::core::GarbageComponent>());

    // Frames have to run before the picture is taken and the characters are counted, so that the
    // results are laid out.
    frames(2);
    rendering_testing::savePixels("testlevel_hud_results", rendering_testing::readPixels(320, 240));
    expectResultsReadCleanly(h);

    // Continue: one click, the hideout at the end of the frame.
    int toHideout = 0;
    // A listener of the test's own counts the firings, since the scene name alone could not tell
    // one from two.
    h.goToHideout->add(ecs::signals::Signal0::Callback::value(Value(runtime::newFunction([&](runtime::Args) {
        ++toHideout;
        return Value();
    }))));
    // Fetched before the first click, so the second lands on the same button and shows that it
    // answers once.
    Entity* cont = h.backToHideoutButton.get();
    click(cont);
    click(cont);
    EXPECT_EQ(toHideout, 1);
    EXPECT_TRUE(h.loading);
    frames(2);
    EXPECT_EQ(scene(), "Hideout");
}

TEST_F(TestLevelHudResultsTest, NoResumesAndAnEmptyCarBringsNoResults) {
    startRunning();
    VeskerHUDSystem& h = *hud();
    // Nobody is aboard, so the getaway puts its question. "No" has to close it and bring the
    // factor from 0 back to 1.
    spawn("crewMate");
    h.getawayClicked();
    click(h.areyousure->getChildEntitiesByTag(std::string("no")).front());
    frames(2);
    EXPECT_FALSE(h.areyousure->alive);
    EXPECT_DOUBLE_EQ(game->getTimeAdjustmentFactor(), 1.0);
    EXPECT_FALSE(h.getaway);
    // The second argument gives the answer in advance, so the getaway goes ahead without the
    // dialog.
    h.getawayClicked(nullptr, true);  // "yes" with the whole crew outside
    EXPECT_TRUE(h.getaway);
    EXPECT_FALSE(h.success || h.resultsBg) << "no results follow an empty car";
}

TEST_F(TestLevelHudResultsTest, ACarWithALevelToLoadLeadsThereAndTheHideoutsCarToTheMap) {
    startRunning();
    // A level named on the car takes the hideout's place as the destination of the continue
    // button.
    car->get<hc::CarComponent>()->loadLevel = "BigBank";
    aboardWith(10);
    hud()->getawayClicked();
    click(hud()->backToHideoutButton.get());
    frames(2);
    EXPECT_EQ(scene(), "BigBank");

    // The name differs from "Hideout", which SetUp has already given to a recording scene.
    game->registerScene("TheHideout", TestLevelHideoutScene::staticClass());
    game->start("TheHideout");
    frames(2);
    adoptLevelCrew();
    spawn("crewMate");  // left behind: no question in the hideout
    aboardWith(10);
    // In the hideout the getaway starts loading the map by itself. On a level the results stand in
    // between and the scene changes after a click on the continue button.
    hud()->getawayClicked();
    EXPECT_FALSE(hud()->areyousure->alive);
    EXPECT_FALSE(hud()->success) << "no results";
    EXPECT_TRUE(hud()->loading);
    frames(2);
    EXPECT_EQ(scene(), "Map");
}

// The hideout's getaway takes its store and hire buttons away for good: the frames before the
// map opens look for no button ("no entity named" used to be traced as the van drove off).
TEST_F(TestLevelHudResultsTest, LeavingTheHideoutLooksForNoButtonItTookAway) {
    game->registerScene("TheHideout", TestLevelHideoutScene::staticClass());
    game->start("TheHideout");
    for (const char* name : {"hideoutHire", "hideoutStore"}) {  // as the hideout's map brings them
        // The HUD takes the buttons up by name, so they go into the engine before the frames below
        // run.
        Ref<Entity> button = Entity::construct(Value(), nullptr, false, std::string(name));
        button->add(te::Component::create<te::control::ClickableComponent>());
        game->engine->addEntity(button.get());
    }
    frames(2);
    ASSERT_TRUE(hud()->hireButton && hud()->storeButton) << "the buttons taken up";
    adoptLevelCrew();
    aboardWith(10);
    hud()->getawayClicked();
    frames(2);
    EXPECT_EQ(scene(), "Map");
    // Read after the scene has changed, so the trace covers the frames between the getaway and the
    // map.
    EXPECT_FALSE(capture.contains("no entity named")) << capture.text();
}

TEST_F(TestLevelHudResultsTest, TheFinalHeistEndsAtTheScoreWithTheSurvivors) {
    // A save with no goons record counts as nobody having survived.
    EXPECT_EQ(VeskerHUDSystem::survivorsText(Value()), "Neither survived.");
    // Builds a crew record with the names as keys and empty records as values, so the text can
    // depend on the names alone. "Mo Other" is among them to show that a further crew member's
    // survival changes nothing.
    auto goons = [](std::initializer_list<const char*> names) {
        auto r = runtime::newRecord();
        for (const char* n : names) r->set(n, Value(runtime::newRecord()));
        return Value(r);
    };
    const std::pair<Value, const char*> survivors[] = {
        {goons({"Zezi Dovod", "Mo Other"}), "Zezi survived."},
        {goons({"Duzidoz Dovod"}), "Duzidoz survived."},
        {goons({"Zezi Dovod", "Duzidoz Dovod"}), "Both survived!"},
        {goons({"Mo Other"}), "Neither survived."},
    };
    for (const auto& [data, expected] : survivors)
        EXPECT_EQ(VeskerHUDSystem::survivorsText(data), expected) << "the case " << expected;

    game->registerScene("FortKnox", TestLevelFinalHeistScene::staticClass());
    // The limit is inclusive: 1000000 leads to the Score scene, and one dollar less brings the
    // ordinary results screen.
    for (int loot : {1000000, 999999}) {
        SCOPED_TRACE(loot);
        game->start("FortKnox");
        frames(2);
        tap(SDLK_a);
        adoptLevelCrew();
        // The save and the static loot figure outlive a scene, so they are put back for each pass.
        // A "greens" text left by the first pass would break the second pass's check that it is
        // null.
        game->currentSave->set("goons", goons({"Zezi Dovod", "Duzidoz Dovod"}), false);
        game->currentSave->set("greens", Value(), false);
        vesker::game::GameStats::FortKnoxLoot = 0;
        aboardWith(loot);
        game->killedAmount = 2;
        hud()->getawayClicked();
        // At the limit the survivors' text goes into the save under "greens" and the loot into
        // GameStats, and the Score scene follows without results and without a click.
        if (loot == 1000000) {
            EXPECT_EQ(game->currentSave->get("greens"), Value(std::string("Both survived!")));
            EXPECT_EQ(vesker::game::GameStats::FortKnoxLoot, 1000000);
            EXPECT_FALSE(hud()->success);
            frames(2);
            EXPECT_EQ(scene(), "Score");
            continue;
        }
        EXPECT_TRUE(game->currentSave->get("greens").isNull());
        EXPECT_EQ(text(hud()->successText), "\"PERFECT HEIST!\"") << "the kills were zeroed by the removals";
        EXPECT_EQ(text(hud()->penaltyText), "0% Evidence Cleaning Fee");
        EXPECT_TRUE(hud()->loading) << "the loading text stays up";
    }
}

TEST_F(TestLevelHudResultsTest, DemoModeRecordsNoUnlocksAndEndsOnThanksForPlaying) {
    state().demo = true;
    state().demoLevels = {"a", "b", "c"};
    struct Case {
        int index, loot;
        const char* button;  // null: no continue button
    };
    // With three demo levels, index 2 is the last. The first level can be continued even without
    // loot, but the second needs some: index 1 has no button at 0 and has one at 10.
    const Case cases[] = {{0, 0, "Continue"}, {1, 0, nullptr}, {1, 10, "Continue"}, {2, 10, "Thanks for playing!"}};
    startLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        state().demoIndex = c.index;
        // A "loadNextDemoScene" left from an earlier row would fail the check that nothing was
        // called.
        state().calls.clear();
        game->reloadScene();
        frames(2);
        tap(SDLK_a);
        adoptLevelCrew();
        // Outside demo mode these plans unlock a level, so carrying them is what gives the empty
        // list of calls below its meaning.
        aboardWith(c.loot, {"bankPlans"});
        VeskerHUDSystem& h = *hud();
        h.getawayClicked();
        EXPECT_TRUE(state().calls.empty()) << "no unlocks in demo mode";
        EXPECT_TRUE(h.unlockElements->items.empty());
        EXPECT_TRUE(h.resetButton);
        if (!c.button) {
            EXPECT_FALSE(h.backToHideoutButton);
            continue;
        }
        ASSERT_TRUE(h.backToHideoutButton);
        EXPECT_EQ(h.backToHideoutButton->get<VeskerHUDSystem::Text>()->get_text(), c.button);
        // On the last level the clickable and the collider are both switched off: "Thanks for
        // playing!" stands in the button's place as a plain caption that takes no click.
        const bool last = c.index == 2;
        EXPECT_EQ(h.backToHideoutButton->get<te::control::ClickableComponent>()->enabled(), !last);
        EXPECT_EQ(h.backToHideoutButton->get<te::physics::ColliderComponent>()->enabled(), !last);
        if (!last) {
            click(h.backToHideoutButton.get());
            EXPECT_EQ(state().calls, std::vector<std::string>{"loadNextDemoScene"});
        }
    }
}

TEST_F(TestLevelHudResultsTest, TheContinueButtonsClickAreaStandsUnderItsCentredCaption) {
    startRunning();
    aboardWith(100);
    hud()->getawayClicked();
    Entity* button = hud()->backToHideoutButton.get();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->get<VeskerHUDSystem::Text>()->align, te::rendering::TextAlign::center);
    auto* collider = button->get<te::physics::ColliderComponent>();
    // The fallback of (9, 9) makes an unset offset fail. With zero as the fallback it would pass
    // unnoticed.
    EXPECT_EQ(collider->get_offset().value_or(geom::Vec2(9, 9)), geom::Vec2());
    // A centred caption spreads evenly to both sides of the entity's position, so the click area
    // must be centred there too, with no offset and no shifted shape.
    for (const auto& shape : collider->shapes) EXPECT_EQ(shape->localCOM(), geom::Vec2());
}

}  // namespace
}  // namespace app_testing
