// The crew system over small crew tables: generation (kit pools, hit points, prices, quotes,
// skill clamps, the starting crews), broken and empty tables, spawning from saved records
// (hit points, stacks, amounts, order, speeds), the mission crew and the mended trust in
// edited saves and in names shared with other characters.
#include <algorithm>

#include "CrewFixture.h"
#include "engine/core/GarbageComponent.h"
#include "heist/mechanics/VehicleSystem.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace saves_test {
namespace {

using Crew = CrewFixture;

// Seven kits, kit i holding the item "K<i>" and worth i.
std::string sevenKits() {
    std::string kits;
    // A comma goes before each kit except the first, so i = 1 appends ,{"items": ["K1"], "value":
    // 1} and the joined list stays valid JSON.
    for (int i = 0; i < 7; ++i)
        kits += std::string(i ? "," : "") + R"({"items": ["K)" + std::to_string(i) + R"("], "value": )" + std::to_string(i) + "}";
    return R"({"items": [)" + kits + "]}";
}

// Kit i is worth i, so the candidate's inventoryValue tells which kit was drawn. With nobody in
// the crew the draws stay within kits 0 and 1; with five members they reach all seven.
TEST_F(Crew, KitPoolsWidenWithTheSavedCrew) {
    writeTable("startingItems.json", sevenKits());
    for (int saved : {0, 5}) {
        SCOPED_TRACE(saved);
        crew->allGoons = runtime::newArray();
        // Bare names are enough: what differs between the two passes is the length of allGoons,
        // and no records are saved for these members.
        for (int i = 0; i < saved; ++i) crew->allGoons->push(Value("Crew " + std::to_string(i)));
        std::set<int> drawn;
        // The drawn set must match exactly, which checks both that no kit outside the pool comes
        // up and that none inside it is missing. The seeds are fixed, so a run is repeatable, but
        // far fewer than 300 draws could miss one of the seven kits and fail for that reason
        // alone.
        for (int seed = 0; seed < 300; ++seed) {
            runtime::setRandomSeed(static_cast<std::uint64_t>(seed));
            drawn.insert(runtime::toInt(runtime::content::get(crew->generateNewGoon(true), "inventoryValue")));
        }
        const std::set<int> expected = saved == 0 ? std::set<int>{0, 1} : std::set<int>{0, 1, 2, 3, 4, 5, 6};
        EXPECT_EQ(drawn, expected);
    }
}

// Maximum hit points are 8 + 10 x the health skill: 0 gives 8, 0.5 gives 13 and 1 gives 18. Speed
// and accuracy are held to the range 0 to 1, so 1.7 becomes 1 and -0.2 becomes 0, and a skill the
// entry leaves out counts as 0.
TEST_F(Crew, HitPointsAndSkillsComeFromTheClampedSkillTable) {
    struct Case {
        const char* entry;
        double maxHealth, speed, accuracy;
    } cases[] = {{R"({"health": 0})", 8, 0, 0},
                 {R"({"health": 0.5, "speed": 1.7, "accuracy": -0.2})", 13, 1, 0},
                 {R"({"health": 1, "speed": 0.25})", 18, 0.25, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // With a single entry in the table the random pick has one possible outcome, so no seed
        // has to be set. The parse must follow the write in each pass for the new entry to be the
        // one in use.
        writeTable("baseSkills.json", std::string(R"({"baseSkills": [)") + c.entry + "]}");
        crew->parseBaseSkills();
        const Value goon = crew->generateNewGoon(false);
        EXPECT_EQ(runtime::toNumber(runtime::content::get(goon, "maxHealth")), c.maxHealth);
        // A new member starts unhurt, with current health equal to the maximum.
        EXPECT_EQ(runtime::toNumber(runtime::content::get(goon, "health")), c.maxHealth);
        EXPECT_EQ(runtime::toNumber(runtime::content::get(goon, "speedSkill")), c.speed);
        EXPECT_EQ(runtime::toNumber(runtime::content::get(goon, "accuracySkill")), c.accuracy);
        // Passing false asks for a female member, hence lookF; a candidate generated with true
        // gets lookM.
        EXPECT_EQ(runtime::toString(runtime::content::get(goon, "visualName")), "lookF");
    }
}

// The price is the base, plus the kit's worth cut to a whole number, plus 10000 per skill point,
// rounded. So 1000 + 99.9 gives 1099; 2000 + 250 + 0.85 x 10000 gives 10750; and 1500 + 0.00005 x
// 10000 = 1500.5 gives 1501. Rounding the kit or truncating the skills would break the first or
// the last case.
TEST_F(Crew, PricesTruncateTheKitAndRoundTheSkills) {
    struct Case {
        double base, kit, speed, accuracy, health;
        int price;
    } cases[] = {{1000, 99.9, 0, 0, 0, 1099}, {2000, 250, 0.5, 0.25, 0.1, 10750}, {1500, 0, 0.00005, 0, 0, 1501}};
    for (const Case& c : cases) {
        // Equal bounds leave the random base price one possible value, so the expected prices can
        // be exact.
        crew->minGoonBasePrice = crew->maxGoonBasePrice = c.base;
        const Value r(record({{"inventoryValue", Value(c.kit)}, {"speedSkill", Value(c.speed)},
                              {"accuracySkill", Value(c.accuracy)}, {"healthSkill", Value(c.health)}}));
        EXPECT_EQ(crew->getPrice(r), c.price) << c.kit;
    }
    crew->minGoonBasePrice = 1000;
    crew->maxGoonBasePrice = 4000;
    for (int seed = 0; seed < 50; ++seed) {
        runtime::setRandomSeed(static_cast<std::uint64_t>(seed));
        // An empty record adds nothing for kit or skills, which leaves the bare base price. Both
        // bounds count as allowed results.
        const int p = crew->getPrice(Value(record({})));
        EXPECT_TRUE(p >= 1000 && p <= 4000) << p;
    }
}

TEST_F(Crew, QuotesAreFilledInAndNotRepeatedUntilUsedUp) {
    writeTable("quotes.json", R"({"quotes": ["[NAME] is here", "[FIRSTNAME] of the [SURNAME]s"]})");
    crew->parseQuotes();
    // Two calls against two quotes: the set holds both texts only if the second call did not
    // repeat the first, and it leaves open which came first. For "Bo Lee" the placeholders become
    // the full name, "Bo" and "Lee", so the plain s after [SURNAME] yields "Lees".
    std::set<std::string> said{crew->getRandomQuote("Bo Lee"), crew->getRandomQuote("Bo Lee")};
    EXPECT_EQ(said, (std::set<std::string>{"Bo Lee is here", "Bo of the Lees"}));
    // Used up in this level: taken afresh from the table, not from outside the list.
    EXPECT_TRUE(said.count(crew->getRandomQuote("Bo Lee")));
}

// Three kinds of bad data meet here: a file that does not parse, lists that are present but empty,
// and files that do not exist. Generation must still return a complete record, with empty parts
// and a trace line for the cause.
TEST_F(Crew, MissingBrokenAndEmptyTablesGiveEmptyParts) {
    writeTable("names.json", "{broken");
    writeTable("visuals.json", R"({"visualsMale": [], "visualsFemale": []})");
    // The capture has to exist before the reload, because the complaints about unreadable tables
    // are traced while the tables are loaded.
    runtime::trace::Capture trace;
    reload();
    EXPECT_TRUE(trace.contains("names.json is no crew table"));
    EXPECT_TRUE(trace.contains("quotes.json is no crew table"));  // missing
    const Value goon = crew->generateNewGoon(true);
    // First name and surname are both empty, so what remains is the space that joins them.
    EXPECT_EQ(runtime::toString(runtime::content::get(goon, "name")), " ");
    EXPECT_EQ(runtime::toString(runtime::content::get(goon, "quote")), "");
    EXPECT_TRUE(runtime::content::get(goon, "visuals").isNull());
    // Without a kit the inventory is still a record, and its "value" key is still written, so code
    // that reads the kit's worth finds the field.
    EXPECT_EQ(runtime::fieldNames(runtime::content::get(goon, "inventory")), std::vector<std::string>{"value"});
    EXPECT_TRUE(trace.contains("the list of looks is empty"));
    EXPECT_TRUE(trace.contains("the list of starting kits is empty"));
}

TEST_F(Crew, KitAmountsAreTheItemDefinitionsAmountsAsText) {
    defineItemWith("drill", {{"amount", Value(3)}});
    writeTable("startingItems.json", R"({"items": [{"items": ["drill", "guard", "drill", "nothing"], "value": 5}]})");
    const Value items = crew->generateStartingItems();
    // A name listed twice makes one entry, and its amount stays that of the definition, 3 rather
    // than 6. A name without a definition keeps its key as well; the kit is not filtered at this
    // stage but when the member is spawned.
    EXPECT_EQ(runtime::fieldNames(items), (std::vector<std::string>{"drill", "guard", "nothing", "value"}));
    EXPECT_EQ(runtime::content::get(runtime::content::get(items, "drill"), "amount"), Value("3"));
    EXPECT_EQ(runtime::content::get(runtime::content::get(items, "guard"), "amount"), Value("0"));
}

// The worth goes from the table into the inventory without conversion: 2.5 is not cut, the text
// "250" stays text, and a null or absent value comes out as null rather than 0.
TEST_F(Crew, AKitsValueIsCopiedAsItIs) {
    const std::pair<const char*, Value> cases[] = {
        {R"("value": 5)", Value(5)}, {R"("value": 2.5)", Value(2.5)}, {R"("value": "250")", Value("250")},
        {R"("value": null)", Value()}, {R"("other": 1)", Value()},
    };
    for (const auto& [field, expected] : cases) {
        writeTable("startingItems.json", std::string(R"({"items": [{"items": [], )") + field + "}]}");
        // The kit table is kept in itemInfo once read. Unless it is cleared, the second and later
        // cases would still see the first case's kit.
        crew->itemInfo = Value();  // read again
        const Value value = runtime::content::get(crew->generateStartingItems(), "value");
        // Comparing the types as well as the values catches a "250" that came back as the number
        // 250, however loosely two values may compare.
        EXPECT_EQ(value.type(), expected.type()) << field;
        EXPECT_EQ(value, expected) << field;
    }
}

// The table lists Duzidoz first and Zezi third, yet Zezi must lead and Duzidoz follow. The
// remaining members keep the table's order, Ann before Bo.
TEST_F(Crew, TheStartingCrewPutsTheStoryPairFirst) {
    writeTable("uniqueGoons.json", R"({"goons": {"Duzidoz Dovod": {"visualName": "lookM"}, "Ann Lee": {},
                                                 "Zezi Dovod": {"visualName": "lookF"}, "Bo Lee": {}}})");
    reload();
    crew->createStartingGoons();
    EXPECT_EQ(texts(Value(crew->allGoons)), (std::vector<std::string>{"Zezi Dovod", "Duzidoz Dovod", "Ann Lee", "Bo Lee"}));
    EXPECT_EQ(saves->get_totalGoons(), 4);
    // Creating the crew also stores a record per member, not just the list of names, so the look
    // from the table can be read back from the save.
    EXPECT_EQ(runtime::content::get(saves->loadGoon("Zezi Dovod"), "visualName"), Value("lookF"));
}

TEST_F(Crew, EachDemoLevelGetsTheCrewOfItsShortClassName) {
    writeTable("demoGoons.json", R"({"TutorialCarScene": {"Ann Lee": {}}, "MinimartScene": {"Bo Lee": {}, "Cy Lee": {}}})");
    main.demo = true;
    // The levels are given by full class name while the table is keyed by the part after the last
    // dot. The resulting crews line up with this list by index, so index 1 is the MinimartScene
    // crew. Both demo settings must be in place before the reload that builds the list.
    main.demoLevels = {"vesker.scenes.TutorialCarScene", "vesker.scenes.MinimartScene"};
    reload();
    ASSERT_EQ(crew->demoGoons->length(), 2);
    EXPECT_EQ(runtime::fieldNames(crew->demoGoons->get(1)), (std::vector<std::string>{"Bo Lee", "Cy Lee"}));
}

// ---- spawning --------------------------------------------------------------------------------

TEST_F(Crew, HitPointsOfTheRecordWithTheirDefaults) {
    // A maximum of 0 is replaced by 5, and a current health of 0 then means full health, so 0/0
    // spawns as 5/5. Health above the maximum is cut to it, 30 of 12 becoming 12, while 7 of 12 is
    // a wound that is kept.
    struct Case {
        double maxHealth, health, expectMax, expectNow;
    } cases[] = {{0, 0, 5, 5}, {12, 30, 12, 12}, {12, 7, 12, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        saveRecord("Bo Lee", {{"maxHealth", Value(c.maxHealth)}, {"health", Value(c.health)}});
        Entity* goon = crew->spawnGoon("Bo Lee", 1, 2, 0);
        ASSERT_TRUE(goon);
        EXPECT_EQ(goon->get<HealthComponent>()->maxHealth, c.expectMax);
        EXPECT_EQ(goon->get<HealthComponent>()->get_currentHealth(), c.expectNow);
        // Each case spawns the same name again, so the previous entity is taken out first.
        engine->removeEntity(goon);
    }
}

TEST_F(Crew, ItemsOfTheRecordByAmountStackAndOrder) {
    defineItemWith("stack", {{"stackable", Value(true)}, {"maxStack", Value(2)}});
    defineItemWith("single", {});
    defineItemWith("once", {{"removeAfterLevel", Value(true)}});
    defineItemWith("loose", {{"stackable", Value(true)}, {"maxStack", Value(0)}});
    // Wraps an amount the way the inventory record holds it. The argument is a Value because saved
    // amounts may be numbers, digit text such as "3", or the text "null".
    const auto amount = [](Value v) { return Value(record({{"amount", v}})); };
    struct Case {
        const char* what;
        Value inventory;
        const char* order;
        std::vector<std::string> carried;
    } cases[] = {
            {"digit text over two stacks", Value(record({{"stack", amount(Value("3"))}})), "", {"stack 2", "stack 1"}},
            {"three single items", Value(record({{"single", amount(Value(3))}})), "", {"single 0", "single 0", "single 0"}},
            // A stackable of no stack size is one stack of every unit, a stack of that size
            // having no bound.
            {"a stackable of no stack size", Value(record({{"loose", amount(Value(3))}})), "", {"loose 3"}},
            {"an edited billion of no stack size", Value(record({{"loose", amount(Value(1000000000))}})), "",
             {"loose 1000000000"}},
            {"zero and null give one", Value(record({{"single", amount(Value(0))}, {"A", amount(Value("null"))}})), "",
             {"single 0", "A 0"}},
            {"negative gives none", Value(record({{"single", amount(Value(-1))}})), "", {}},
            {"left in the level", Value(record({{"once", amount(Value(1))}})), "", {}},
            {"the order first", Value(record({{"A", amount(Value(1))}, {"single", amount(Value(1))}, {"B", amount(Value(1))}})),
             "B,A,", {"B 0", "A 0", "single 0"}},
            {"an edited billion", Value(record({{"single", amount(Value(1000000000))}})), "",
             std::vector<std::string>(8, "single 0")},
    };
    // Expected entries read as item name and amount: 3 units at a stack size of 2 become "stack 2"
    // and "stack 1", while single items show amount 0 and appear once per unit. The order text
    // names items followed by commas, and items it omits come afterwards. A billion single items
    // stop at the eight an inventory holds, so an edited save cannot make a spawn create items
    // without end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saveRecord("Bo Lee", {{"inventory", c.inventory}, {"inventoryOrder", Value(c.order)}});
        Entity* goon = crew->spawnGoon("Bo Lee", 0, 0, 0);
        EXPECT_EQ(carried(goon), c.carried);
        engine->removeEntity(goon);
    }
}

// What a crew member carried, saved and spawned again, comes back whole: stacks of no size
// limit with every unit, stacks past their size in as many stacks, and every item of a full
// inventory beside the fist, which takes no place in it.
TEST_F(Crew, CarriedItemsSavedComeBackWhole) {
    defineItemWith("money", {{"type", Value("loot")}, {"stackable", Value(true)}, {"lootable", Value(true)}});
    defineItemWith("lockpick", {{"type", Value("lockpick")}, {"stackable", Value(true)}});
    defineItemWith("ammo", {{"type", Value("ammo")}, {"stackable", Value(true)}, {"maxStack", Value(48)}});
    defineItemWith("fist", {{"type", Value("melee")}, {"showInInventory", Value(false)}});
    defineItemWith("tool", {});
    struct Case {
        const char* what;
        // Amounts are those of the individual stacks. The three ammunition stacks hold 48 + 48 + 4
        // = 100 units, and have to split the same way again at the spawn. Seven tools and the
        // lockpicks fill eight places, which shows that the fist is not counted.
        std::vector<std::pair<const char*, int>> items;  // definition and amount, in order
    } cases[] = {
            {"money of no stack limit", {{"fist", 0}, {"money", 2500}}},
            {"three lockpicks beside five tools",
             {{"fist", 0}, {"tool", 0}, {"tool", 0}, {"tool", 0}, {"tool", 0}, {"tool", 0}, {"lockpick", 3}}},
            {"a full inventory beside the fist",
             {{"fist", 0}, {"tool", 0}, {"tool", 0}, {"tool", 0}, {"tool", 0}, {"tool", 0}, {"tool", 0}, {"tool", 0},
              {"lockpick", 2}}},
            {"ammunition past its stack size", {{"ammo", 48}, {"ammo", 48}, {"ammo", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Ref<Entity>> items;
        for (const auto& [definition, amount] : c.items) items.push_back(itemOf(definition, {{"amount", Value(amount)}}));
        Ref<Entity> before = member("Bo Lee", items);
        saves->saveGoonByEntity(before.get());
        Entity* after = crew->spawnGoon("Bo Lee", 0, 0, 0);
        ASSERT_TRUE(after);
        // The hand-made member is itself the expectation, so order, stack split and amounts must
        // all survive the trip through the record.
        EXPECT_EQ(carried(after), carried(before.get()));
        engine->removeEntity(before.get());
        engine->removeEntity(after);
    }
}

// The crew's definition gives every member a fist when he enters the level, and every saved
// kit lists the fist too: scene after scene he carries one fist, and his lockpicks stay.
TEST_F(Crew, ScenesAfterScenesTheCrewCarriesOneFistAndKeepsItsLockpicks) {
    defineItemWith("fistItem", {{"type", Value("melee")}, {"showInInventory", Value(false)}, {"equippable", Value(true)},
                                {"equipByDefault", Value(true)}, {"equipSlot", Value("rightHand")}});
    defineItemWith("lockpick", {{"type", Value("lockpick")}, {"stackable", Value(true)}, {"amount", Value(1)}});
    // The shared goonBase definition is edited in place: its inventory component is swapped for
    // one that starts with a fistItem. A spawned member thus has two sources for a fist, the
    // definition and the saved record, and has to end up with one.
    auto& parts = *runtime::content::get(Value(game.definitions->get("goonBase")), "components").as<runtime::Array>();
    for (Value& part : parts.items)
        if (runtime::content::get(part, "c") == Value(runtime::ClassValue::of(hc::InventoryComponent::staticClass())))
            part = component(hc::InventoryComponent::staticClass(),
                             Value(record({{"items", Value(runtime::newArray({Value("fistItem")}))}})));
    const auto amount = [](int n) { return Value(record({{"amount", Value(n)}})); };
    saveRecord("Duzidoz Dovod", {{"inventory", Value(record({{"fistItem", amount(1)}, {"lockpick", amount(3)}}))}});
    // The record written at the end of one pass is what the next pass spawns from. A fist gained
    // or a lockpick lost per scene would therefore add up, where a single pass might hide it.
    for (int scene = 1; scene <= 4; ++scene) {
        SCOPED_TRACE(::testing::Message() << "scene " << scene);
        reload();
        Entity* goon = crew->spawnGoon("Duzidoz Dovod", 0, 0, 0);
        ASSERT_TRUE(goon);
        EXPECT_EQ(carried(goon), (std::vector<std::string>{"fistItem 0", "lockpick 3"}));
        saves->saveGoonByEntity(goon);
        const Value saved = saves->loadGoon("Duzidoz Dovod");
        // The order text names each definition and ends in a comma, the same form the spawning
        // code reads.
        EXPECT_EQ(runtime::toString(runtime::content::get(saved, "inventoryOrder")), "fistItem,lockpick,");
        const Value fists = runtime::content::get(runtime::content::get(saved, "inventory"), "fistItem");
        // A single item carries amount 0 on its entity but is saved as one unit, in text form.
        EXPECT_EQ(runtime::toString(runtime::content::get(fists, "amount")), "1");
        engine->removeEntity(goon);
        frame();
    }
}

TEST_F(Crew, ANameThatIsNoItemIsSkipped) {
    runtime::trace::Capture trace;
    // Unlike a name with no definition at all, "guard" does have one, but not that of an item. Its
    // entry is dropped with a trace line, and the valid entry after it is still spawned.
    saveRecord("Bo Lee", {{"inventory", Value(record({{"guard", Value(record({{"amount", Value(2)}}))},
                                                      {"A", Value(record({{"amount", Value(1)}}))}}))}});
    Entity* goon = crew->spawnGoon("Bo Lee", 0, 0, 0);
    EXPECT_EQ(carried(goon), std::vector<std::string>{"A 0"});
    EXPECT_TRUE(trace.contains("names \"guard\", which is no item"));
}

// A save whose crew member carries 20 entries naming no item definition, each of the largest
// amount: each entry is skipped whole with one line, not counted down a unit at a time (2.4 s an
// entry at every spawn), and the item he does carry comes back.
TEST_F(Crew, AnInventoryEntryOfNoItemDefinitionIsSkippedWholeWithALine) {
    ASSERT_TRUE(openFixture("unknown-items.dat.json"));
    runtime::trace::Capture trace;
    Entity* goon = crew->spawnGoon("Bo Lee", 0, 0, 0);
    EXPECT_EQ(carried(goon), std::vector<std::string>{"A 0"});
    // The count must be exactly 20, one line per entry: more would mean an entry is reported per
    // unit, fewer that some were dropped silently.
    EXPECT_EQ(std::count_if(
                  trace.lines().begin(), trace.lines().end(),
                  [](const auto& l) { return l.message.find("no entity definition") != std::string::npos; }),
              20)
        << trace.text();
    for (int i = 1; i <= 20; ++i) {
        // The saved names are padded to two digits, ghost01 to ghost20.
        const std::string name = (i < 10 ? "ghost0" : "ghost") + std::to_string(i);
        EXPECT_TRUE(trace.contains("WARNING: GoonManagementSystem: the crew record of Bo Lee names \"" +
                                   name + "\", which has no entity definition; it is skipped"))
            << name << ": " << trace.text();
    }
}

TEST_F(Crew, SpeedSkillRaisesWalkAndRunClamped) {
    // The skill is held to 0 to 1 and then adds 5 x skill to both speeds: 0.4 adds 2, 50 counts as
    // 1 and adds 5, -3 counts as 0 and adds nothing.
    for (auto [skill, added] : {std::pair{0.4, 2.0}, {50.0, 5.0}, {-3.0, 0.0}}) {
        saveRecord("Bo Lee", {{"speedSkill", Value(skill)}});
        Entity* goon = crew->spawnGoon("Bo Lee", 0, 0, 0);
        auto& modes = goon->get<SteeringComponent>()->modes;
        EXPECT_DOUBLE_EQ(modes.at("walk")->maxSpeed, 10 + added) << skill;
        EXPECT_DOUBLE_EQ(modes.at("run")->maxSpeed, 20 + added) << skill;
        engine->removeEntity(goon);
    }
    EXPECT_EQ(SteeringComponent::walkDefaults().maxSpeed, 10);  // the shared defaults unchanged
}

TEST_F(Crew, ARecordWithoutALookIsGeneratedAfreshForThatSpawn) {
    // One entry with full skills makes the generated member predictable: 8 + 10 x 1 gives the 18
    // hit points checked below.
    writeTable("baseSkills.json", R"({"baseSkills": [{"speed": 1, "accuracy": 1, "health": 1}]})");
    reload();
    // An empty visualName is what triggers the generation. The name is kept, and the sex of the
    // look is derived from it.
    saveRecord("Ann Lee", {{"visualName", Value("")}});
    Entity* goon = crew->spawnGoon("Ann Lee", 0, 0, 0);
    auto* info = goon->get<hc::CharacterInfoComponent>();
    EXPECT_EQ(runtime::toString(info->get_name()), "Ann Lee");
    EXPECT_EQ(runtime::content::get(info->visuals, "name"), Value("lookF"));  // "Ann" is no male name
    EXPECT_EQ(goon->get<SpriterComponent>()->animationSuffix, "fem");
    EXPECT_EQ(goon->get<HealthComponent>()->maxHealth, 18);
    EXPECT_EQ(runtime::content::get(saves->loadGoon("Ann Lee"), "visualName"), Value(""));  // not stored
}

// A look that is named but unknown is handled differently from an empty one: nothing is generated,
// the miss is traced, and the spawned entity keeps the look and sex of its definition.
TEST_F(Crew, ALookTheTablesLackKeepsTheDefinitionsLook) {
    runtime::trace::Capture trace;
    saveRecord("Bo Lee", {{"visualName", Value("gone")}});
    Entity* goon = crew->spawnGoon("Bo Lee", 0, 0, 0);
    EXPECT_TRUE(trace.contains("Could not find the correct visual for: gone"));
    EXPECT_TRUE(goon->get<SpriterComponent>()->defaultCharMaps.empty());
    EXPECT_TRUE(goon->get<hc::CharacterInfoComponent>()->isMale);
}

// A save as the game has written it: a member stored at a scene's end (every key of the
// default record, the name last) and one just hired (the hiring screen's record: its kit's
// worth among the items, amounts as text, no nick nor item order). Both spawn whole.
TEST_F(Crew, TheCrewOfAStoredSaveSpawnsAsSaved) {
    defineItemWith("stack", {{"stackable", Value(true)}, {"maxStack", Value(2)}});
    defineItemWith("single", {});
    ASSERT_TRUE(openFixture("crew-records.dat.json"));
    struct Case {
        const char* name;
        double maxHealth, health, healthSkill, accuracy, speed;
        const char* quote;
        const char* look;
        const char* suffix;
        std::vector<std::string> carried;
    } cases[] = {
            {"Bo Lee", 13, 9.5, 0.5, 0.7, 0.4, "Doors first.", "lookM", "", {"stack 2", "single 0", "stack 1"}},
            {"Ann Lee", 10, 10, 0.2, 0.1, 1, "Cash first.", "lookF", "fem", {"single 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity* goon = crew->spawnGoon(c.name, 0, 0, 0);
        ASSERT_TRUE(goon);
        auto& info = *goon->get<hc::CharacterInfoComponent>();
        EXPECT_EQ(goon->get<HealthComponent>()->maxHealth, c.maxHealth);
        EXPECT_EQ(goon->get<HealthComponent>()->get_currentHealth(), c.health);
        EXPECT_DOUBLE_EQ(info.health, c.healthSkill);
        EXPECT_DOUBLE_EQ(info.accuracy, c.accuracy);
        EXPECT_DOUBLE_EQ(info.speed, c.speed);
        // The walking speed is checked against the saved skill: 10 + 5 x 0.4 = 12 for Bo Lee and
        // 10 + 5 x 1 = 15 for Ann Lee.
        EXPECT_DOUBLE_EQ(goon->get<SteeringComponent>()->modes.at("walk")->maxSpeed, 10 + 5 * c.speed);
        EXPECT_EQ(info.quote, c.quote);
        EXPECT_EQ(runtime::content::get(info.visuals, "name"), Value(c.look));
        EXPECT_EQ(goon->get<SpriterComponent>()->animationSuffix, c.suffix);
        EXPECT_EQ(carried(goon), c.carried);
        engine->removeEntity(goon);
    }
}

// A drawn candidate's record holds its keys in the order the hiring screen has always written
// them, and the hired member's record keeps that order with the look's name in place of the
// look.
TEST_F(Crew, AHiredMembersRecordKeepsTheHiringScreensKeyOrder) {
    writeTable("baseSkills.json", R"({"baseSkills": [{"speed": 1, "accuracy": 1, "health": 1}]})");
    reload();
    const Value candidate = crew->generateNewGoon(true);
    EXPECT_EQ(runtime::fieldNames(candidate),
              (std::vector<std::string>{"name", "inventory", "inventoryValue", "visuals", "visualName", "speedSkill",
                                        "healthSkill", "maxHealth", "health", "accuracySkill", "quote", "price"}));
    EXPECT_EQ(runtime::content::get(candidate, "visualName"), Value("lookM"));
    // Storing drops the "visuals" object and keeps "visualName", so the save refers to the look by
    // name and the spawn looks it up in the tables again. The other keys must not move.
    saves->saveGoonByData(candidate);
    const Value stored = runtime::content::get(saves->getAllGoonsSaveData(), "Bo Lee");
    EXPECT_EQ(runtime::fieldNames(stored),
              (std::vector<std::string>{"name", "inventory", "inventoryValue", "visualName", "speedSkill", "healthSkill",
                                        "maxHealth", "health", "accuracySkill", "quote", "price"}));
    EXPECT_EQ(runtime::content::get(stored, "visualName"), Value("lookM"));
}

TEST_F(Crew, HeistSpawnPointsTakeTheMissionCrew) {
    game.currentScene = runtime::make<Level>(false, false);
    saveRecord("Ann Lee", {});
    saveRecord("Bo Lee", {});
    // The mission order is the reverse of the saved one, so the result shows which list the spawn
    // points follow.
    hs::GoonManagementSystem::missionGoons = {"Bo Lee", "Ann Lee"};
    reload();
    // Three points face a crew of two. The third spawns nobody but must be marked for removal like
    // the others. The array's references keep the points readable after the engine has dropped
    // them.
    Ref<Entity> points[] = {spawnPoint(0, {1, 2}), spawnPoint(1), spawnPoint(2)};
    EXPECT_EQ(crewInEngine(), (std::vector<std::string>{"Bo Lee", "Ann Lee"}));
    for (auto& p : points)
        EXPECT_TRUE(p->has<tarnwick::engine::core::GarbageComponent>()) << "point " << (&p - points);
    frame();
    for (auto& p : points) EXPECT_FALSE(p->alive) << "point " << (&p - points);
}

// The first heist after the jail is entered from the map with no crew picked in the hideout:
// its spawn points take the saved crew rather than leave the heist without anyone.
TEST_F(Crew, AHeistWithoutAMissionCrewTakesTheSavedCrew) {
    game.currentScene = runtime::make<Level>(false, false);
    saveRecord("Ann Lee", {});
    saveRecord("Bo Lee", {});
    // The mission crew is a static list that outlives any one crew system, so the test empties it
    // itself instead of relying on a fresh system.
    hs::GoonManagementSystem::missionGoons.clear();
    reload();
    spawnPoint(0);
    spawnPoint(1);
    spawnPoint(2);
    EXPECT_EQ(crewInEngine(), (std::vector<std::string>{"Ann Lee", "Bo Lee"}));
}

TEST_F(Crew, HideoutSpawnPointsTakeTheSavedCrewAndEmptyTheMission) {
    game.currentScene = runtime::make<Level>(true, true);
    saveRecord("Ann Lee", {});
    // Neither name is in the saved crew, so a hideout that wrongly spawned from the mission list
    // would show at once.
    hs::GoonManagementSystem::missionGoons = {"Bo Lee", "Cy Lee"};
    reload();
    spawnPoint(0);
    EXPECT_EQ(crewInEngine(), std::vector<std::string>{"Ann Lee"});
    EXPECT_TRUE(hs::GoonManagementSystem::missionGoons.empty());
}

TEST_F(Crew, EnteringTheCarTwiceInTheHideoutListsTheNameOnce) {
    game.currentScene = runtime::make<Level>(true, true);
    auto vehicle = runtime::make<hs::VehicleSystem>();
    // The vehicle system joins the engine before the reload so that the crew system, once set up
    // again, responds to its signals.
    engine->addSystem(vehicle.get(), 6, &game);
    reload();
    Ref<Entity> bo = member("Bo Lee", {});
    vehicle->enteredCar->dispatch(bo.get());
    vehicle->enteredCar->dispatch(bo.get());
    EXPECT_EQ(hs::GoonManagementSystem::missionGoons, std::vector<std::string>{"Bo Lee"});
    // Boarding also writes the member's record, so what he carries is in the save before the heist
    // begins.
    EXPECT_TRUE(saves->getAllGoonsSaveData().as<runtime::Record>()->has("Bo Lee"));
    vehicle->carUnloaded->dispatch();
    EXPECT_TRUE(hs::GoonManagementSystem::missionGoons.empty());
    // The crew system leaves while the vehicle system it listens to is still in the engine, then
    // returns alone: the vehicle system is local to this test, whereas the crew system belongs to
    // the fixture.
    engine->removeSystem(crew.get());
    engine->removeSystem(vehicle.get());
    engine->addSystem(crew.get(), 6, &game);
}

// Whatever order the crew boards the hideout's van in, the mission crew lists them in the
// saved crew's order (one the save does not list yet last), so the heist's spawn points take
// them as the hideout's did.
TEST_F(Crew, TheMissionCrewKeepsTheSavedCrewsOrder) {
    game.currentScene = runtime::make<Level>(true, true);
    auto vehicle = runtime::make<hs::VehicleSystem>();
    engine->addSystem(vehicle.get(), 6, &game);
    for (const char* name : {"Ann Lee", "Bo Lee", "Cy Lee"}) saveRecord(name, {});
    reload();
    struct Case {
        std::vector<std::string> boarding;
        std::vector<std::string> mission;
    };
    // Boarding Cy then Ann must list Ann then Cy. Dee Lee has no record when the case starts, so
    // she goes behind Bo Lee although she boards first.
    for (const Case& c : {Case{{"Cy Lee", "Ann Lee"}, {"Ann Lee", "Cy Lee"}},
                          Case{{"Bo Lee", "Cy Lee", "Ann Lee"}, {"Ann Lee", "Bo Lee", "Cy Lee"}},
                          Case{{"Dee Lee", "Bo Lee"}, {"Bo Lee", "Dee Lee"}}}) {
        // The list would otherwise carry the previous case's names over into the next comparison.
        hs::GoonManagementSystem::missionGoons.clear();
        std::vector<Ref<Entity>> members;
        for (const std::string& name : c.boarding) {
            members.push_back(member(name.c_str(), {}));
            vehicle->enteredCar->dispatch(members.back().get());
        }
        EXPECT_EQ(hs::GoonManagementSystem::missionGoons, c.mission) << "boarding " << c.boarding.front() << " first";
    }
    hs::GoonManagementSystem::missionGoons.clear();
    engine->removeSystem(crew.get());
    engine->removeSystem(vehicle.get());
    engine->addSystem(crew.get(), 6, &game);
}

TEST_F(Crew, OnlyACrewMembersDeathRemovesItsRecord) {
    saveRecord("Bo Lee", {});
    saveRecord("Ann Lee", {});
    // The guard shares the crew member's name but is in another group. Matching by name alone
    // would delete Bo Lee's record when the guard dies.
    Ref<Entity> guard = member("Bo Lee", {}, "guards");
    damage->characterDied.dispatch(guard.get());
    EXPECT_EQ(texts(Value(crew->allGoons)), (std::vector<std::string>{"Bo Lee", "Ann Lee"}));
    Ref<Entity> bo = member("Bo Lee", {});
    damage->characterDied.dispatch(bo.get());
    EXPECT_EQ(texts(Value(crew->allGoons)), std::vector<std::string>{"Ann Lee"});
}

TEST_F(Crew, SaveAllGoonsStoresTheCrewOnly) {
    Ref<Entity> bo = member("Bo Lee", {itemOf("A")});
    Ref<Entity> guard = member("Cy Lee", {}, "guards");
    // The flag is a request: the next frame stores the members present in the engine and resets
    // it, so one request saves once. The guard, though present too, must not enter the list.
    crew->saveGoons = true;
    frame();
    EXPECT_FALSE(crew->saveGoons);
    EXPECT_EQ(texts(Value(saves->getAllGoons())), std::vector<std::string>{"Bo Lee"});
}

}  // namespace
}  // namespace saves_test
