// The hideout's hiring screen over hand-made definitions, with H and Escape through the real
// event pump and the cards' and buttons' click handlers: the money and crew limits (also when
// the store spends money between selecting and accepting), stars and icons, the row of new
// crew, the two achievements, reopening, cancelling, an accept the money does not cover,
// pooled markers and icons on their new cards and the scene rule of the keys.
#include <filesystem>

#include "HiringFixture.h"
#include "heist/progression/StoreSystem.h"

namespace saves_test {
namespace {

using Hiring = HiringFixture;

TEST_F(Hiring, HOpensAndClosesTheScreenOnlyInTheHideout) {
    pressH();
    ASSERT_TRUE(open());
    EXPECT_EQ(crew->hirableGoonsInfoEnt->length(), 3);
    EXPECT_EQ(crew->hirableGoons->length(), 3);
    pressH();
    EXPECT_FALSE(open());
    pressH();
    pressEscape();
    EXPECT_FALSE(open());
    game.currentScene = runtime::make<Level>(false, false);
    pressH();
    EXPECT_FALSE(open());
    crew->hireClicked();
    pressEscape();
    EXPECT_TRUE(open());
}

TEST_F(Hiring, TheSelectionStaysWithinTheMoney) {
    candidates({2500, 600, 3000});
    pressH();
    click(0);
    click(1);  // 3100 > 3000
    EXPECT_EQ(selected(), std::vector<int>{0});
    EXPECT_TRUE(crew->outOfCash && crew->outOfCash->alive);
    EXPECT_TRUE(marked(0, "HireSelected"));
    EXPECT_FALSE(marked(1, "HireSelected"));
    click(0);  // deselects
    click(1);
    EXPECT_EQ(selected(), std::vector<int>{1});
    EXPECT_EQ(crew->get_totalCost(), 600);
    click(1, false);
    click(2);  // exactly the money
    EXPECT_EQ(selected(), std::vector<int>{2});
    click(2, false);
    EXPECT_TRUE(selected().empty());
    EXPECT_TRUE(marked(2, "HireDeselected"));
    click(2, false);  // the marker goes again
    EXPECT_FALSE(marked(2, "HireDeselected"));
}

TEST_F(Hiring, AcceptingPaysStoresAndPlacesTheNewCrewInARow) {
    candidates({1000, 500, 700});
    pressH();
    click(2);
    click(0);
    accept();
    EXPECT_FALSE(open());
    EXPECT_EQ(saves->get_totalLoot(), 1300);
    EXPECT_TRUE(saves->writeSave);
    EXPECT_EQ(texts(Value(saves->getAllGoons())), (std::vector<std::string>{"CandC Lee2", "CandA Lee0"}));
    std::vector<std::pair<std::string, Vec2>> placedCrew;
    for (Entity* e = engine->entities().head; e; e = e->next)
        if (auto* info = e->get<hc::CharacterInfoComponent>())
            placedCrew.emplace_back(runtime::toString(info->get_name()), e->get<TransformComponent>()->get_position());
    ASSERT_EQ(placedCrew.size(), 2u);
    EXPECT_EQ(placedCrew[0].first, "CandC Lee2");
    EXPECT_EQ(placedCrew[0].second, Vec2(10, -8));
    EXPECT_EQ(placedCrew[1].second, Vec2(11.25, -8));
    // Reopened: the candidate left over first, then new ones.
    pressH();
    ASSERT_EQ(crew->hirableGoons->length(), 3);
    EXPECT_EQ(textOf(card(0), "goonName"), "CandB Lee1");
    EXPECT_EQ(textOf(card(0), "goonPrice"), "$500");
    EXPECT_EQ(textOf(card(0), "goonQuote"), "Quote: \"Hi\"");
}

// A candidate's kit as the tables give it (items without an amount of their own beside a
// stack), hired, saved, and loaded in the next scene: nothing is read as missing, nothing is
// set aside, and the crew member comes back with the kit he was hired with.
TEST_F(Hiring, AHiredKitSavesAndLoadsWithNothingSetAside) {
    defineItemWith("fist", {});
    defineItemWith("bat", {{"lootable", Value(true)}});
    defineItemWith("picks", {{"stackable", Value(true)}, {"amount", Value(3)}});
    writeTable("startingItems.json", R"({"items": [{"items": ["fist", "bat", "picks"], "value": 400}]})");
    reload();
    saves->set_totalLoot(100000);
    saves->writeSaveDataToFile();  // the game's save on disk
    runtime::trace::Capture trace;
    pressH();
    const std::string name = runtime::toString(runtime::content::get(crew->hirableGoons->get(0), "name"));
    click(0);
    accept();
    ASSERT_EQ(texts(Value(saves->getAllGoons())), std::vector<std::string>{name});
    saves->writeSaveDataToFile();
    openSave("20260101120000");  // the next scene reads the file
    saves = runtime::make<hs::SaveSystem>();
    engine->addSystem(saves.get(), 6, &game);
    reload();
    Entity* hired = crew->spawnGoon(name, 0, 0, 0);
    ASSERT_TRUE(hired);
    EXPECT_EQ(carried(hired), (std::vector<std::string>{"fist 0", "bat 0", "picks 3"}));
    saves->saveGoonByEntity(hired);
    saves->writeSaveDataToFile();
    EXPECT_FALSE(trace.contains("read as missing")) << trace.text();
    EXPECT_FALSE(std::filesystem::exists(path() + ".broken")) << "a copy of the save set aside";
}

// In a hideout whose spawn points stand on the street, the new crew stand with the crew: the
// first at the spawn point nobody took, the next on along the row, not at the default place
// (inside the building of the game's hideout).
TEST_F(Hiring, TheHiredStandWithTheCrewAtTheSpawnPoints) {
    saveRecord("Zezi Dovod", {});
    saveRecord("Duzidoz Dovod", {});
    reload();
    for (int i = 0; i < 3; ++i) spawnPoint(i, {2.5 + i, -14.5});
    ASSERT_EQ(crewInEngine(), (std::vector<std::string>{"Zezi Dovod", "Duzidoz Dovod"}));
    candidates({100, 200, 300});
    pressH();
    click(0);
    click(2);
    accept();
    std::vector<std::string> standing;
    for (Entity* e = engine->entities().head; e; e = e->next)
        if (auto* info = e->get<hc::CharacterInfoComponent>()) {
            const Vec2 at = e->get<TransformComponent>()->get_position();
            standing.push_back(runtime::toString(info->get_name()) + " at " + runtime::toString(Value(at.x)) + ", " +
                               runtime::toString(Value(at.y)));
        }
    EXPECT_EQ(standing, (std::vector<std::string>{"Zezi Dovod at 2.5, -14.5", "Duzidoz Dovod at 3.5, -14.5",
                                                  "CandA Lee0 at 4.5, -14.5", "CandC Lee2 at 5.75, -14.5"}));
}

TEST_F(Hiring, ReopeningAfterOneHireShowsTwoOldCandidatesAndOneNew) {
    candidates({100, 200, 300});
    pressH();
    click(1);
    accept();
    pressH();
    EXPECT_EQ(textOf(card(0), "goonName"), "CandA Lee0");
    EXPECT_EQ(textOf(card(1), "goonName"), "CandC Lee2");
    EXPECT_EQ(textOf(card(2), "goonName"), "Bo Lee");  // generated from the tables
}

TEST_F(Hiring, AcceptingNothingClosesAndStillAsksForAWrite) {
    pressH();
    accept();
    EXPECT_FALSE(open());
    EXPECT_EQ(saves->get_totalLoot(), 3000);
    EXPECT_TRUE(saves->writeSave);
}

TEST_F(Hiring, CancellingDropsTheSelection) {
    candidates({100, 200, 300});
    pressH();
    click(0);
    runtime::callFunction(Value(), engine->getEntityByName("CancelHire")->get<ClickableComponent>()->callback, {});
    EXPECT_FALSE(open());
    pressH();
    EXPECT_FALSE(marked(0, "HireSelected"));
    accept();
    EXPECT_EQ(saves->get_totalGoons(), 0);
}

TEST_F(Hiring, TheCrewStaysWithinSixAndEarnsThePosse) {
    for (const char* name : {"Zezi Dovod", "Duzidoz Dovod", "Ann Fox", "Cy Ray"}) saveRecord(name, {});
    candidates({10, 10, 10});
    pressH();
    click(0), click(1), click(2);
    accept();
    EXPECT_TRUE(open());
    EXPECT_TRUE(crew->tooManyGoons && crew->tooManyGoons->alive);
    EXPECT_EQ(saves->get_totalLoot(), 3000);
    click(2);
    accept();
    EXPECT_EQ(saves->get_totalGoons(), 6);
    EXPECT_EQ(achievements->achievements, std::vector<std::string>{"YOUR_POSSE"});
}

TEST_F(Hiring, ASharedSurnameOtherThanDovodIsAFamilyBusiness) {
    struct Case {
        std::vector<const char*> saved;
        bool earned;
    } cases[] = {{{"Zezi Dovod", "Duzidoz Dovod"}, false}, {{"Ann Lee0"}, true}, {{"Ann Fox"}, false}};
    for (const Case& c : cases) {
        saves->clearSaveData();
        store->set("goons", Value(), false);
        achievements->achievements.clear();
        for (const char* name : c.saved) saveRecord(name, {});
        candidates({10});
        pressH();
        click(0);
        accept();
        EXPECT_EQ(achievements->achievements == std::vector<std::string>{"FAMILY_BUSINESS"}, c.earned)
                << c.saved[0] << " " << testing::PrintToString(achievements->achievements);
    }
}

TEST_F(Hiring, StarsAndIcons) {
    defineItemWith("drill", {{"inventorySpriteName", Value("icon-drill")}});
    define("fistItem", runtime::content::get(Value(game.definitions), "drill"));
    defineItemWith("plain", {});
    auto& gear = *game.definitions->get("drill").as<runtime::Record>();
    gear.get("components").as<runtime::Array>()->push(component(SpriteComponent::staticClass()));
    candidates({10}, {1.0, 0.83, 0.16});
    auto inventory = record({{"fistItem", Value(record({}))}, {"plain", Value(record({}))}, {"drill", Value(record({}))}});
    crew->hirableGoons->get(0).as<runtime::Record>()->set("inventory", Value(inventory));
    pressH();
    Entity* c = card(0);
    for (auto [tag, lit] : {std::pair{"goonAccuracyStar", 3}, {"goonHealthStar", 2}, {"goonSpeedStar", 0}})
        for (int n = 1; n <= 3; ++n) {
            auto* sprite = c->getChildEntitiesByTag(tag + std::to_string(n)).front()->get<SpriteComponent>();
            EXPECT_EQ(sprite->get_alpha(), n <= lit ? 1.0 : 0.3) << tag << n;
        }
    std::vector<std::pair<std::string, double>> icons;
    for (const Ref<Entity>& child : c->children())
        if (child->definition().isObject() && runtime::content::get(child->definition(), "definitionVarName") == Value("hireItemIcon"))
            icons.emplace_back(child->get<SpriteComponent>()->get_name(), child->get<TransformComponent>()->get_localPosition().x);
    EXPECT_EQ(icons, (std::vector<std::pair<std::string, double>>{{"icon-drill", -50}}));
}

// Markers and icons are pooled: one taken back from its pool must stand on the card it is made
// for now, not on the card it served before (or on none).
TEST_F(Hiring, PooledMarkersAndIconsStandOnTheirNewCards) {
    defineItemWith("drill", {{"inventorySpriteName", Value("icon-drill")}});
    game.definitions->get("drill").as<runtime::Record>()->get("components").as<runtime::Array>()->push(
            component(SpriteComponent::staticClass()));
    candidates({10, 20, 30});
    for (const Value& candidate : crew->hirableGoons->items)
        candidate.as<runtime::Record>()->set("inventory", Value(record({{"drill", Value(record({}))}})));
    pressH();
    click(0);
    click(0);
    click(0);  // selected, deselected, selected again with the marker given back
    EXPECT_TRUE(marked(0, "HireSelected"));
    click(1, false);
    click(1, false);
    click(1, false);  // turned down, the mark taken off, turned down again
    EXPECT_TRUE(marked(1, "HireDeselected"));
    pressH();
    pressH();  // closed and opened: new cards, the icons taken back from their pool
    for (int i = 0; i < 3; ++i) {
        int icons = 0;
        for (const Ref<Entity>& child : card(i)->children())
            if (child->alive && runtime::content::get(child->definition(), "definitionVarName") == Value("hireItemIcon")) ++icons;
        EXPECT_EQ(icons, 1) << "card " << i;
    }
    for (Entity* e = engine->entities().head; e; e = e->next)
        if (e->parent() && !e->parent()->alive) ADD_FAILURE() << "a live entity under a removed one: " << e->toString();
}

// An accept closes the screen and asks for a write whatever it hires; one the money does not
// cover (the store, opened with B over the screen, spent some since the selection) hires no
// one and pays nothing.
TEST_F(Hiring, AnAcceptTheMoneyDoesNotCoverClosesTheScreenAndHiresNoOne) {
    struct Case {
        const char* what;
        std::vector<double> prices;
        int select;  // the card selected, -1 for none
        int moneyAtAccept;
        int moneyAfter;
        int crewAfter;
    } cases[] = {{"no one chosen, every candidate dearer than the money", {3001, 5000, 9000}, -1, 3000, 3000, 0},
                 {"no one chosen, one candidate at the money", {3001, 3000, 9000}, -1, 3000, 3000, 0},
                 {"the money spent in the store meanwhile", {2500, 600, 3000}, 0, 1000, 1000, 0},
                 {"a choice the money covers", {2500, 600, 3000}, 0, 3000, 500, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saves->set_totalLoot(3000);
        candidates(c.prices);
        pressH();
        if (c.select >= 0) click(c.select);
        saves->set_totalLoot(c.moneyAtAccept);
        accept();
        EXPECT_FALSE(open());
        EXPECT_TRUE(saves->writeSave);
        EXPECT_EQ(saves->get_totalLoot(), c.moneyAfter);
        EXPECT_EQ(saves->get_totalGoons(), c.crewAfter);
        EXPECT_TRUE(selected().empty());
        crew->closeHireScreen();  // the next case opens it afresh
        saves->writeSave = false;
    }
}

}  // namespace
}  // namespace saves_test
