// The tables as definition scripts see them: statics read and assigned by name through the
// classes the scripts import.
#include <gtest/gtest.h>

#include <string>

#include "engine/EntityDefinitionsLoader.h"
#include "heist/TheQuendrel.h"
#include "heist/tables/ActionDefinition.h"
#include "heist/tables/ActionDefinitions.h"
#include "heist/tables/CollisionCategories.h"
#include "heist/tables/SpriteSheetDefinitions.h"
#include "runtime/Reflect.h"
#include "ecs/core/Entity.h"
#include "runtime/Trace.h"

namespace {

using runtime::Value;

// Loads the definitions text (the imports of the four tables first) and answers the record
// of the definition `probe`.
Value probe(const std::string& body) {
    // The classes must be known before the text is loaded, since its imports name them.
    vesker::registerTheQuendrelClasses();
    // The body becomes the value of one definition, so a test can pass a record literal and read
    // several results back by key.
    const std::string text = "package tablestest;\n"
                             "import vesker.CollisionCategoryDefinitions;\n"
                             "import vesker.LayerDefinitions;\n"
                             "import vesker.SpriteSheetDefinitions;\n"
                             "import vesker.ActionDefinitions;\n"
                             "var probe =\n" + body + ";\n";  // a definition ends on a later line
    tarnwick::engine::EntityDefinitionsLoader loader;
    auto definitions = runtime::newRecord();
    // The loader puts what it finds into the record passed in, from which the probe is then picked
    // by name.
    loader.loadText(text, "tables test", definitions);
    return definitions->get("probe");
}

// Registers the classes itself, so a test can call it without having loaded a script first.
const runtime::Class& tableClass(const char* name) {
    vesker::registerTheQuendrelClasses();
    const runtime::Class* c = runtime::findClass(name);
    EXPECT_NE(c, nullptr) << name;
    return *c;
}

TEST(TablesByName, ConstantsReadAsIntsAndUnknownNamesAsNull) {
    const Value p = probe(
        "{core: CollisionCategoryDefinitions.CC_CHARACTER_CORE, walls: CollisionCategoryDefinitions.CC_WALLS, "
        "los: LayerDefinitions.LAYER_LOS, ui: LayerDefinitions.LAYER_UI, noCategory: CollisionCategoryDefinitions.CC_NONE, "
        "noLayer: LayerDefinitions.LAYER_9, noGroup: SpriteSheetDefinitions.ui, pickUp: ActionDefinitions.pickUp}");
    struct Row {
        const char* key;
        Value expected;
    };
    // An empty Value stands for null. The last row is a matter of spelling: the static is called
    // "pickup", while "pickUp" is only the name stored inside its record.
    const Row rows[] = {{"core", Value(32768)}, {"walls", Value(1)},     {"los", Value(100)},     {"ui", Value(7)},
                        {"noCategory", Value()}, {"noLayer", Value()}, {"noGroup", Value()}, {"pickUp", Value()}};
    for (const Row& r : rows) {
        const Value v = runtime::getField(p, r.key);
        // The type is checked apart from the text, because a Float 7 would print the same as the
        // Int 7.
        EXPECT_EQ(v.isInt(), r.expected.isInt()) << r.key;
        EXPECT_EQ(runtime::toString(v), runtime::toString(r.expected)) << r.key;
    }
}

TEST(TablesByName, TheSixteenCategoriesAreTheSixteenLowBits) {
    vesker::registerTheQuendrelClasses();
    int all = 0, count = 0;
    for (const runtime::StaticMember& s : tableClass("vesker.CollisionCategoryDefinitions").statics()) {
        const int bits = s.read().asInt();
        // Clearing the lowest set bit must leave nothing: 32768 & 32767 is 0, whereas 6 & 5 would
        // leave 4.
        EXPECT_EQ(bits & (bits - 1), 0) << s.name << " is one bit";
        // The categories seen so far are gathered in "all"; an overlap with it would mean that two
        // categories share a bit.
        EXPECT_EQ(all & bits, 0) << s.name << " is a bit of its own";
        all |= bits;
        ++count;
    }
    EXPECT_EQ(count, 16);
    // Sixteen separate bits adding up to 65535 are exactly bits 0 to 15, with no gap. A category
    // of 0 would pass the checks in the loop but be missed here.
    EXPECT_EQ(all, 65535);
}

TEST(TablesByName, AssignedConstantsBecomeIntsForLaterReaders) {
    const runtime::Class& layers = tableClass("vesker.LayerDefinitions");
    // The statics are shared by the whole process, so the value is kept to be put back at the end.
    const Value before = layers.findStatic("LAYER_GOONS")->read();
    // The capture has to exist before the script runs, as the refused assignment is traced during
    // loading.
    runtime::trace::Capture capture;
    // The fields are evaluated in the order written, so each read sees the assignment before it.
    const Value p = probe(
        "{set: (LayerDefinitions.LAYER_GOONS = 12.75), read: LayerDefinitions.LAYER_GOONS, "
        "text: (LayerDefinitions.LAYER_GOONS = \"nine\"), still: LayerDefinitions.LAYER_GOONS}");
    EXPECT_TRUE(runtime::getField(p, "read").isInt());
    // The fraction is cut off, not rounded: 12.75 becomes 12, where rounding would give 13.
    EXPECT_EQ(runtime::getField(p, "read").asInt(), 12);
    EXPECT_EQ(runtime::getField(p, "still").asInt(), 12) << "a text is no number: the constant stays";
    EXPECT_NE(capture.text().find("LAYER_GOONS"), std::string::npos) << capture.text();
    EXPECT_EQ(vesker::categories::CC_WALLS, 1);
    // Without this, later tests in the same run would read the layer as 12.
    layers.findStatic("LAYER_GOONS")->write(before);
}

TEST(TablesByName, GroupsAreMapsOfEntriesOfTheirOwn) {
    const Value p = probe(
        "{splash: SpriteSheetDefinitions.splash, mission: SpriteSheetDefinitions.mission, "
        "hell: SpriteSheetDefinitions.hell, intro: SpriteSheetDefinitions.intro}");
    auto* splash = runtime::getField(p, "splash").as<runtime::StringMap>();
    auto* mission = runtime::getField(p, "mission").as<runtime::StringMap>();
    // Stops the test here, because both pointers are followed right below.
    ASSERT_TRUE(splash && mission);
    EXPECT_EQ(splash->map.size(), 22u);
    EXPECT_EQ(mission->map.size(), 37u);
    ASSERT_NE(mission->map.find("reactions"), nullptr) << "the reactions over the characters' heads";
    EXPECT_EQ(runtime::toString(*mission->map.find("reactions")),
              "{ bitmap : assets/spritesheets/reactions.png, definitions : assets/spritesheets/reactions.xml, "
              "pixelDensity : 64 }");
    EXPECT_EQ(runtime::getField(p, "hell").as<runtime::StringMap>()->map.size(), 4u);
    const Value ui = *splash->map.find("ui");
    // Both groups have an entry called "ui", but as separate objects, so a script that changes one
    // leaves the other as it was.
    EXPECT_NE(ui.asObject(), mission->map.find("ui")->asObject()) << "each group holds its own entries";
    EXPECT_EQ(runtime::toString(ui),
              "{ bitmap : assets/spritesheets/ui.png, definitions : assets/spritesheets/ui.xml, pixelDensity : 1 }");
    // Optional keys such as mipmap appear only in entries that set them; the "ui" entry above has
    // none.
    EXPECT_EQ(runtime::toString(*splash->map.find("fontGreasySmallStroke")),
              "{ bitmap : assets/spritesheets/fontGreasySmallStroke.png, definitions : "
              "assets/spritesheets/fontGreasySmallStroke.xml, pixelDensity : 1, mipmap : true }");
    EXPECT_EQ(runtime::toString(*mission->map.find("cars")),
              "{ bitmap : assets/spritesheets/cars.png, definitions : assets/spritesheets/cars.xml, heightmap : "
              "assets/spritesheets/cars_height.png, pixelDensity : 128 }");
}

}  // namespace

namespace {

using vesker::ActionDefinitions;

// A record written in a script, with a few keys and script functions, reads like the table's;
// a failing function is traced at the call boundary and counts as no steps.
TEST(TablesByName, ActionRecordsFromScriptsAndReplacedRecords) {
    // The script functions take position, executor and target in that order, the same as the C++
    // calls below. The 3 passed to the generator is deliberately not an item entity.
    const Value p = probe(
        "{own: {name: \"wave\", isPossibleForEntity: function(p, e, t) { return 1; },\n"
        "       generateSteps: function(p, e, t) { throw \"broken\"; }},\n"
        " bare: {name: \"wait\"},\n"
        " hotspot: ActionDefinitions.closestHotspot, generated: ActionDefinitions.generateEquipItem(3),\n"
        " shoot: ActionDefinitions.shoot, pickup: ActionDefinitions.pickup}");
    auto entity = ecs::core::Entity::construct();
    const Value own = runtime::getField(p, "own");
    EXPECT_TRUE(vesker::actions::isPossible(own, Value(), entity.get(), entity.get())) << "1 counts as true";
    // Placed ahead of the call so that the error thrown inside the script function is caught in
    // the trace.
    runtime::trace::Capture capture;
    EXPECT_TRUE(vesker::actions::steps(own, Value(), entity.get(), entity.get()).isNull());
    EXPECT_TRUE(capture.contains("ActionDefinition.generateSteps")) << capture.text();
    const Value bare = runtime::getField(p, "bare");
    EXPECT_TRUE(vesker::actions::isPossible(bare, Value(), entity.get(), entity.get())) << "no test: possible";
    // Having no step function gives an empty list, unlike the failing function above, which gives
    // null.
    EXPECT_EQ(runtime::toString(vesker::actions::steps(bare, Value(), entity.get(), entity.get())), "[]");
    EXPECT_FALSE(vesker::actions::flag(bare, "singleUser"));
    EXPECT_TRUE(runtime::getField(p, "hotspot").is(runtime::Kind::Function));
    EXPECT_TRUE(runtime::getField(p, "generated").isNull()) << "a generator given no item entity";
    // The script gets the table's own record and not a copy.
    EXPECT_EQ(runtime::getField(p, "shoot").asObject(), ActionDefinitions::get(ActionDefinitions::shoot).asObject());
    EXPECT_EQ(runtime::toString(runtime::getField(runtime::getField(p, "pickup"), "name")), "pickUp");

    // The steal record's step list asks the record stored under "steal" when it runs.
    const Value table = ActionDefinitions::get(ActionDefinitions::steal);
    EXPECT_TRUE(vesker::actions::steps(table, Value(), entity.get(), entity.get()).isNull()) << "nothing to steal";
    // The replacement answers true for whatever it is asked, and it has no step function of its
    // own.
    probe("{set: (ActionDefinitions.steal = {name: \"steal\", isPossibleForEntity: "
                                 "function(p, e, t) { return true; }})}");
    // The accessor reads the static anew, so C++ code sees the record the script has put there.
    EXPECT_NE(ActionDefinitions::get(ActionDefinitions::steal).asObject(), table.asObject());
    auto target = ecs::core::Entity::construct();
    // The steps are asked of the old record, and the target has nothing to loot. A list comes back
    // all the same, because the old step function consults the test of the replacement.
    const Value list = vesker::actions::steps(table, Value(), entity.get(), target.get());
    ASSERT_TRUE(list.as<runtime::Array>());
    EXPECT_EQ(runtime::toString(runtime::getField(list.as<runtime::Array>()->items.at(0), "name")), "loot");
    // Puts the saved record back, since the replaced static would otherwise stay in force for the
    // rest of the process.
    runtime::findClass("vesker.ActionDefinitions")->findStatic("steal")->write(table);
}

}  // namespace
