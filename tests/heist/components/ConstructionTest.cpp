// Components built from definition records as the definition loader hands them over:
// defaults, the copy conversions, setters, fresh containers and the fixed texts, all read
// back by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecs/Ecs.h"
#include "ecs/core/Entity.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/components/EquipmentSlot.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/SkillComponent.h"
#include "heist/components/SpecialActionComponent.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "ComponentsFixture.h"
#include "support/Values.h"

namespace {

using runtime::Value;
using tarnwick::engine::Component;
using test_support::record;
using components_testing::entry;
using components_testing::list;

class Components : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The classes must be registered by then, because
    // make() finds them by name in the registry.
    static void SetUpTestSuite() {
        ecs::registerEcsClasses();
        vesker::components::registerComponentsClasses();
    }
    // The definition is handed over as the constructor's single argument; left out, it is a null
    // value, not an empty record. An unknown class name is recorded as a failure and gives null,
    // so the test goes on without using a missing class.
    static Value make(const std::string& cls, const Value& definition = {}) {
        const runtime::Class* c = runtime::Registry::instance().findClass(cls);
        EXPECT_TRUE(c) << cls;
        return c ? Value(c->construct(std::span(&definition, 1))) : Value();
    }
    // Everything is compared as text, so numbers, flags, lists and nulls can share one table of
    // expectations.
    static std::string read(const Value& v, const char* name) { return runtime::toString(runtime::getProperty(v, name)); }
    // The method is fetched from the object by name and then called with that same object as its
    // receiver.
    static Value call(const Value& v, const char* method, std::vector<Value> args = {}) {
        return runtime::callFunction(v, runtime::getField(v, method), args);
    }
};


// One component to build and what it should look like. The same class may appear in several cases
// with different definitions.
struct Case {
    const char* cls;
    // A null value here stands for a component built without a definition, which shows the plain
    // defaults.
    Value definition;
    std::vector<std::pair<const char*, const char*>> fields;  // read by name, as text
    // Null and "" differ: ObjectiveComponent really is expected to give an empty text, so "" is
    // compared and only null skips the check.
    const char* text;                                         // toString, or null to skip
};

TEST_F(Components, DefinitionsGiveDefaultsConversionsAndFixedTexts) {
    // The rows show several conversions. Flags take any truthy value, so 1, "yes" and "on" become
    // true. A value of the wrong kind for an object field, such as 5 for equippedEntity, becomes
    // null. An explicit null differs from an absent key: lootingTime is 1 when left out but 0 when
    // given as null. An angle of 90 becomes 90 * pi / 180 = 1.5707963267948966 radians; 0 stays a
    // real angle, while -30 is stored as -1 in both units.
    const std::vector<Case> cases = {
        {"vesker.components.ItemComponent", Value(record({{"name", Value("gun")}, {"type", Value("weapon")}})),
         {{"equipSlot", "leftHand"}, {"showInInventory", "true"}, {"amount", "0"}, {"maxStack", "0"},
          {"equipCharacterMaps", "[]"}, {"suspiciousness", "null"}, {"removeAfterLevel", "false"}},
         "Item: gun 0 (weapon)"},
        {"vesker.components.ItemComponent", Value(), {{"name", "null"}, {"type", "null"}}, "Item: null 0 (null)"},
        {"vesker.components.ItemComponent",
         Value(record({{"equippable", Value(1)}, {"lootable", Value("yes")}, {"equipSlot", Value("rightHand")},
                       {"equipCharacterMaps", list({Value("masked"), Value(2)})}, {"equippedEntity", Value(5)}})),
         {{"equippable", "true"}, {"lootable", "true"}, {"equipSlot", "rightHand"},
          {"equipCharacterMaps", "[masked,2]"}, {"equippedEntity", "null"}},
         nullptr},
        {"vesker.components.WeaponComponent", Value(),
         {{"maxAngle", "-1"}, {"_maxAngle", "-1"}, {"radMaxAngle", "-1"}, {"damageType", "base"}, {"ammoType", ""},
          {"projectilesPerShot", "1"}, {"ejectedShellsPerShot", "-1"}, {"shellAngle", "-1.5707963267948966"}},
         nullptr},
        {"vesker.components.WeaponComponent", Value(record({{"maxAngle", Value(90)}})),
         {{"maxAngle", "90"}, {"radMaxAngle", "1.5707963267948966"}}, nullptr},
        {"vesker.components.WeaponComponent", Value(record({{"maxAngle", Value(0)}})), {{"radMaxAngle", "0"}},
         nullptr},
        {"vesker.components.WeaponComponent", Value(record({{"maxAngle", Value(-30)}})),
         {{"_maxAngle", "-1"}, {"radMaxAngle", "-1"}}, nullptr},
        {"vesker.components.CarComponent", Value(),
         {{"originalTeam", "civilians"}, {"goonTeamName", "goons"}, {"powered", "true"}, {"poweredEntities", "[]"},
          {"loadLevel", ""}},
         "Car"},
        {"vesker.components.UnlockTargetComponent", Value(), {{"name", "null"}}, "UnlockTarget: null"},
        {"vesker.components.UnlockComponent", Value(), {{"level", ""}}, "Unlock "},
        {"vesker.components.UnlockComponent", Value(record({{"level", Value("bank")}, {"item", Value("drill")}})),
         {}, "Unlock bankdrill"},
        {"vesker.components.SpecialActionComponent", Value(), {{"actions", "null"}, {"currentAction", "null"}},
         "SpecialActionComponent (null), 0s left of 0 show progress false, null"},
        {"vesker.components.SpeakerComponent", Value(record({{"speechbubbleArrow", Value("arrow")}})),
         {{"texts", "null"}, {"allowSpamming", "false"}, {"speechbubbleArrow", "null"}}, "Speaker"},
        {"vesker.components.ObjectiveComponent", Value(),
         {{"name", ""}, {"wasCompleted", "false"}, {"completed", "false"}, {"repeatable", "false"}}, ""},
        {"vesker.components.MemoComponent", Value(), {{"shown", "false"}}, "Memo"},
        {"vesker.components.GoonSpawnComponent", Value(), {{"goonIndex", "0"}}, "GoonSpawner 0"},
        {"vesker.components.DisguiseComponent", Value(),
         {{"duration", "0"}, {"inDisguise", "false"}, {"disguiseCharMaps", "null"}, {"suspiciousnessMultiplier", "1"}},
         "Disguise"},
        {"vesker.components.CharacterMenuComponent", Value(record({{"menu", Value(3)}})),
         {{"animationDuration", "0.15"}, {"close", "false"}, {"menu", "null"}, {"callback", "null"}},
         "CharacterMenuComponent"},
        {"vesker.components.CharacterInfoComponent", Value(),
         {{"selected", "true"}, {"timeToShowItemIconsAfterEquipChange", "3"}, {"nudeSuspectMultiplier", "10"},
          {"name", "null"}},
         "CharacterInfo"},
        {"vesker.components.AIPlanVisualizationComponent", Value(),
         {{"state", ""}, {"styles", "null"}, {"defaultStyle", "{ opacity : 1, color : 16711680, thickness : 2 }"}},
         "AI Plan Visualization"},
        {"vesker.components.CircuitComponent", Value(),
         {{"circuit", "default"}, {"isSwitchOn", "true"}, {"toggleChildren", "true"}, {"toggleComponents", "null"}},
         "isSwitch: false, isSwitchOn: true, isPowerSource: false"},
        {"vesker.components.CircuitComponent",
         Value(record({{"isSwitch", Value(1)}, {"circuit", Value(5)}, {"isPowerSource", Value("on")},
                       {"toggleComponents", list({Value("LightComponent"), Value(3)})}})),
         {{"circuit", "5"}, {"toggleComponents", "[LightComponent,3]"}},
         "isSwitch: true, isSwitchOn: true, isPowerSource: true"},
        {"vesker.components.LootableComponent", Value(),
         {{"lootingTime", "1"}, {"pickable", "false"}, {"looted", "false"}}, "Lootable"},
        {"vesker.components.LootableComponent",
         Value(record({{"pickable", Value(true)}, {"lootingTime", Value()}, {"_icon", Value("icon")}})),
         {{"lootingTime", "0"}, {"_icon", "null"}}, "Lootable + pickable"},
        {"vesker.components.PackableComponent", Value(), {{"duration", "0"}, {"packed", "false"}}, "Packable"},
        {"vesker.components.SkillComponent", Value(), {{"skills", "[]"}}, "Skills: []"},
        {"vesker.control.ActionableComponent", Value(), {{"actionDefinitions", "[]"}}, "Actionable"},
        {"vesker.control.UserCommandComponent", Value(),
         {{"idleStateName", "waitingForOrders"}, {"selectionIndicatorTag", "selectionIndicator"},
          {"inactiveOpacity", "0.25"}, {"activeOpacity", "0.5"}, {"snapDistance", "1"},
          {"snapDistanceForActionsOnSelf", "0.25"}, {"reach", "1"}, {"ownActionDefinitions", "[]"},
          {"behaviors", "[]"}, {"possibleActionTooltip", "null"}},
         "User Command"},
    };
    for (const Case& c : cases) {
        // The definition is part of the message because the class name alone would not tell, for
        // example, the four WeaponComponent rows apart.
        SCOPED_TRACE(std::string(c.cls) + " " + runtime::toString(c.definition));
        Value component = make(c.cls, c.definition);
        // Expectations rather than assertions, so one wrong field does not hide the others or the
        // cases after it.
        for (const auto& [field, expected] : c.fields) EXPECT_EQ(read(component, field), expected) << field;
        // The text comes from the component's own toString, called by name, not from the runtime's
        // general conversion of the object.
        if (c.text) {
            EXPECT_EQ(runtime::toString(call(component, "toString")), c.text);
        }
    }
}

// A container shared between instances would let one character's items or skills turn up on
// another, so each field that holds one is compared across two components of the same class.
TEST_F(Components, ContainersAndStyleObjectsAreFreshPerInstance) {
    const std::vector<std::pair<const char*, const char*>> containers = {
        {"vesker.components.InventoryComponent", "items"},
        {"vesker.components.InventoryComponent", "equippedItems"},
        {"vesker.components.CarComponent", "poweredEntities"},
        {"vesker.components.SkillComponent", "skills"},
        {"vesker.components.AIPlanVisualizationComponent", "defaultStyle"},
        {"vesker.control.ActionableComponent", "actionDefinitions"},
        {"vesker.control.UserCommandComponent", "ownActionDefinitions"},
        {"vesker.control.UserCommandComponent", "behaviors"},
    };
    for (const auto& [cls, field] : containers) {
        // Each side comes from its own make() call with no definition, so what is compared are the
        // defaults the constructor put there.
        Value a = runtime::getField(make(cls), field), b = runtime::getField(make(cls), field);
        // Checked before the comparison, because a missing container on one side only would
        // otherwise pass as being different.
        ASSERT_TRUE(a.heap() && b.heap()) << cls << "." << field;
        // Compares the objects' identity. Their contents are equal at this point and would say
        // nothing.
        EXPECT_NE(a.heap(), b.heap()) << cls << "." << field;
    }
}

TEST_F(Components, SettersRunOnDefinitionsAndByNameWrites) {
    Value weapon = make("vesker.components.WeaponComponent");
    // The return value is the argument, not what was stored: the table above shows that -30 is
    // kept as -1.
    EXPECT_EQ(runtime::toString(call(weapon, "set_maxAngle", {Value(-30)})), "-30");  // returned as it came
    // A write by name has to go through the setter, since only that brings the derived angle
    // along: 180 degrees become pi radians.
    runtime::setProperty(weapon, "maxAngle", Value(180));
    EXPECT_EQ(read(weapon, "radMaxAngle"), "3.141592653589793");

    Value info = make("vesker.components.CharacterInfoComponent");
    // Starts after the component is built, so the text holds only what the two writes below trace.
    runtime::trace::Capture trace;
    runtime::setProperty(info, "name", Value("Ace"));
    // The same name a second time: the setter does not compare, so it traces "from Ace to Ace"
    // like any other change.
    runtime::setProperty(info, "name", Value("Ace"));
    EXPECT_EQ(trace.text(), "Name changed from null to Ace\nName changed from Ace to Ace\n");
    // The flag is read after both writes, so it shows that a name was set, not whether the last
    // write altered it.
    EXPECT_EQ(read(info, "nameChanged"), "true");
    // No info entity: the flag is stored and no label is touched.
    runtime::setProperty(info, "enabled", Value(false));
    EXPECT_EQ(read(info, "enabled"), "false");

    // The slot starts as "leftHand", so null after the next write means the old slot was dropped,
    // not kept.
    Value item = make("vesker.components.ItemComponent");
    runtime::setProperty(item, "equipSlot", Value("elbow"));  // no such slot: traced, none
    EXPECT_EQ(read(item, "equipSlot"), "null");
    // The property takes the slot's value as well as its name, and both read back as the same
    // text.
    runtime::setProperty(item, "equipSlot", vesker::components::slotValue(vesker::components::EquipmentSlot::head));
    EXPECT_EQ(read(item, "equipSlot"), "head");
}

TEST_F(Components, EquipmentSlotsAreSharedAndUnknownNamesFail) {
    using namespace vesker::components;
    // The index is turned straight into the enum, so the names must stand in the order of its
    // values. A slot added to only one of them, or in another place, would make the texts below
    // disagree.
    for (std::size_t i = 0; i < kEquipmentSlotNames.size(); ++i) {
        SCOPED_TRACE(kEquipmentSlotNames[i]);
        const auto slot = static_cast<EquipmentSlot>(i);
        EXPECT_EQ(runtime::toString(slotValue(slot)), kEquipmentSlotNames[i]);
        // Goes from the name back to the slot and compares identity, so there has to be one value
        // per slot, not an equal copy for each lookup.
        EXPECT_EQ(slotValue(slotNamed(kEquipmentSlotNames[i])).heap(), slotValue(slot).heap());
    }
    // The lookup itself fails on an unknown name, unlike the equipSlot property, which turns the
    // same "elbow" into null.
    EXPECT_THROW(slotNamed("elbow"), runtime::Failure);
    // As a script reads it: `EquipmentSlot.head` is the shared value, `EquipmentSlot.elbow` fails.
    const Value type(runtime::EnumTypeValue::of(equipmentSlotEnum()));
    // Reading the slot through the enum's type value must lead to the same shared object as the
    // direct call.
    EXPECT_EQ(runtime::getField(type, "head").heap(), slotValue(EquipmentSlot::head).heap());
    EXPECT_THROW(runtime::getField(type, "elbow"), runtime::Failure);
}

TEST_F(Components, SpecialActionsAreFilledInPlaceAndReplaced) {
    // Has its durations but no suspiciousness, so the text below shows given values kept (2 and 5)
    // beside a filled-in 0.
    auto quick = record({{"minDuration", Value(2)}, {"maxDuration", Value(5)}});
    // Kept in a variable so the test can look at the record itself after the component has used
    // it.
    auto plain = record({});
    Value special = make("vesker.components.SpecialActionComponent",
                         Value(record({{"actions", Value(record({{"pickLock", Value(quick)}, {"call", Value(plain)}}))}})));
    // The text also fixes the order: the actions appear as they stand in the definition.
    EXPECT_EQ(read(special, "actions"), "{pickLock => { minDuration : 2, maxDuration : 5, suspiciousness : 0 }, "
                                        "call => { minDuration : 0, maxDuration : 0, suspiciousness : 0 }}");
    EXPECT_EQ(plain->get("suspiciousness").asInt(), 0);  // the definition's own object was filled

    // Opened after the first component is built, so its trace is not counted among the lines
    // below.
    runtime::trace::Capture trace;
    // The write replaces the whole map, so "pickLock" is gone afterwards. "call" hands in the
    // record that was already filled, and filling it again changes nothing.
    runtime::setProperty(special, "actions", Value(record({{"steal", Value()}, {"call", Value(plain)}})));
    EXPECT_EQ(read(special, "actions"), "{call => { minDuration : 0, maxDuration : 0, suspiciousness : 0 }}");
    EXPECT_EQ(trace.lines().size(), 1u);  // the null entry is left out, traced
    // Writing null gives an empty map, whereas a component built without a definition has null
    // actions.
    runtime::setProperty(special, "actions", Value());
    EXPECT_EQ(read(special, "actions"), "{}");

    Value plan = make("vesker.components.AIPlanVisualizationComponent");
    // Styles are taken as they are: with only an opacity given, no color or thickness is added to
    // the text below.
    auto dashed = record({{"opacity", Value(0.5)}});
    runtime::setProperty(plan, "styles", Value(record({{"dashed", Value(dashed)}})));
    // The same style object under a new key. Only "bold" may remain, since styles are replaced and
    // not merged.
    runtime::setProperty(plan, "styles", Value(record({{"bold", Value(dashed)}})));
    EXPECT_EQ(read(plan, "styles"), "{bold => { opacity : 0.5 }}");
}

TEST_F(Components, SkillsMatchExactNamesAndSkipWhatIsNoSkill) {
    // The three entries that are no usable skill, a null, a record without a name and a number,
    // stand before the real one, so the search has to step over each of them to reach it.
    auto skills = Component::create<vesker::components::SkillComponent>(
        Value(record({{"skills", list({Value(), Value(record({{"level", Value(3)}})), Value(7),
                                       Value(record({{"name", Value("lockpicking")}}))})}})));
    EXPECT_TRUE(skills->hasSkill("lockpicking"));
    // The match is on the whole name and on its case, so neither a capital letter nor the
    // beginning of a name is enough.
    EXPECT_FALSE(skills->hasSkill("Lockpicking"));
    EXPECT_FALSE(skills->hasSkill("lock"));
    // The text equals the name asked for, which shows that a bare string is not taken for a list
    // of one skill.
    skills->skills = Value("lockpicking");  // not a list
    EXPECT_FALSE(skills->hasSkill("lockpicking"));
    skills->skills = Value();
    EXPECT_FALSE(skills->hasSkill("lockpicking"));
}

TEST_F(Components, LootAndPackIconsAreInvisibleOnlyWhenTheirSpriteIsHidden) {
    using tarnwick::engine::rendering::SpriteComponent;
    auto icon = ecs::core::Entity::construct();
    auto loot = Component::create<vesker::components::LootableComponent>();
    auto pack = Component::create<vesker::components::PackableComponent>();
    // Without any icon there is nothing hidden, so the answer is false, not true.
    EXPECT_FALSE(loot->isInvisible());
    // Both components share one icon entity, so the single sprite below decides the answer for
    // both.
    loot->_icon = pack->_icon = icon;
    EXPECT_FALSE(loot->isInvisible());  // an icon without a sprite
    auto sprite = Component::create<SpriteComponent>();
    icon->add(sprite);
    // Hidden only after it was added, and the components are not told: they have to look at the
    // icon's sprite when asked.
    sprite->set_visible(false);
    EXPECT_TRUE(loot->isInvisible());
    EXPECT_TRUE(pack->isInvisible());
    // Showing the sprite again must turn the answer back, so an earlier result may not be kept.
    sprite->set_visible(true);
    EXPECT_FALSE(pack->isInvisible());
}

}  // namespace
