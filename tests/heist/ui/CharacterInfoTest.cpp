// The info labels: the placeholder name replaced once, crew members and others, the name and
// loot labels following the selection, the loot counter, the item icons with their tints and
// ammunition counts (a pistol and a crowbar), the quick key, data without the listed
// children, and a selected crew member's labels as drawn.
#include <algorithm>
#include <string>

#include "UiFixture.h"
#include "engine/control/KeyboardSelectionSystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/game/TeamComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/WeaponComponent.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/ui/CharacterInfoSystem.h"
#include "runtime/Trace.h"

namespace ui_testing {
namespace {

using test_support::record;
using tarnwick::engine::rendering::PixelTextComponent;
using tarnwick::engine::rendering::SpriteComponent;
using vesker::components::CharacterInfoComponent;
using vesker::components::InventoryComponent;
using vesker::components::ItemComponent;

// Runs the label system next to the crew system it takes names from. Tests build a character, fill
// its inventory, add it to the engine and then read the label entities through its
// CharacterInfoComponent.
class InfoLabels : public UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        cameraAt(0, 0);
        // Added before the label system, so the name tables are already cut down when the first
        // labels are made.
        crewSystem = add(runtime::make<vesker::systems::GoonManagementSystem>(), 6);
        // One name of each part, in place of the tables the system read when it was added.
        for (auto* names : {&crewSystem->firstNamesMale, &crewSystem->firstNamesFemale, &crewSystem->surNames})
            *names = runtime::newArray();
        // The same first name goes into both lists, so whichever list is drawn from, the generated
        // name is "Rudo Varga".
        crewSystem->firstNamesMale->push(Value("Rudo"));
        crewSystem->firstNamesFemale->push(Value("Rudo"));
        crewSystem->surNames->push(Value("Varga"));
        labels = add(runtime::make<vesker::ui::CharacterInfoSystem>(), 5);
    }
    // A character of the team with the given name; its labels are made when it joins.
    Ref<Entity> character(const char* team, const char* name = "Ana Bell", double x = 0, double y = 0,
                          const char* info = "characterInfo") {
        // The entity is returned without having joined the engine. Tests use that gap to give it
        // items or switch its info off before the labels exist.
        Ref<Entity> e = placed(x, y, false);
        e->add(Component::create<te::game::TeamComponent>(Value(record({{"name", Value(team)}}))));
        e->add(Component::create<te::control::SelectableComponent>());
        e->add(Component::create<InventoryComponent>());
        e->add(Component::create<CharacterInfoComponent>(
            Value(record({{"definition", definition(info)}, {"name", Value(name)}}))));
        return e;
    }
    // A bare item with nothing but its ItemComponent, which is enough for the inventory and the
    // labels. It is never added to the engine here.
    Ref<Entity> item(test_support::Fields fields) {
        auto e = Entity::construct();
        e->add(Component::create<ItemComponent>(Value(record(fields))));
        return e;
    }
    static CharacterInfoComponent& info(const Ref<Entity>& e) { return *e->get<CharacterInfoComponent>(); }
    static InventoryComponent& inventory(const Ref<Entity>& e) { return *e->get<InventoryComponent>(); }
    static std::string text(Entity* label) { return label->get<PixelTextComponent>()->get_text(); }
    // The labels must exist and hold a child with this tag, since front() on an empty list is
    // undefined. Call it only after the character has joined.
    static Entity* part(const Ref<Entity>& e, const char* tag) {
        return info(e).entity->getChildEntitiesByTag(std::string(tag)).front();
    }
    static void select(const Ref<Entity>& e, bool on) { e->get<te::control::SelectableComponent>()->selected = on; }
    // Icon i and ammunition count i belong to the same slot. Slots are numbered over the items
    // shown, not over everything carried.
    static Entity* icon(const Ref<Entity>& e, std::size_t i) { return info(e).itemIcons->items[i].as<Entity>(); }
    static Entity* count(const Ref<Entity>& e, std::size_t i) { return info(e).itemAmmoCounts->items[i].as<Entity>(); }

    vesker::systems::GoonManagementSystem* crewSystem = nullptr;
    vesker::ui::CharacterInfoSystem* labels = nullptr;
};

TEST_F(InfoLabels, APlaceholderNameIsReplacedOnceWhenTheLabelsAreMade) {
    // Each turn uses a new character and removes it at the end, so the second placeholder does not
    // meet the first one's labels.
    for (const char* placeholder : {"Default", ""}) {
        SCOPED_TRACE(placeholder);
        auto e = character("goons", placeholder);
        engine->addEntity(e.get());
        EXPECT_EQ(info(e)._name, "Rudo Varga");
        EXPECT_EQ(text(info(e).nameEnt.get()), "Rudo Varga");
        // Cleared by hand, so that a second naming in the next frame would show by setting it
        // again.
        info(e).nameChanged = false;
        frame();
        EXPECT_FALSE(info(e).nameChanged) << "named once";
        engine->removeEntity(e.get());
    }
    auto named = character("goons", "Ana Bell");
    engine->addEntity(named.get());
    EXPECT_EQ(text(info(named).nameEnt.get()), "Ana Bell");
}

TEST_F(InfoLabels, NameAndLootFollowTheSelectionAndOthersHaveNoCrewLabels) {
    auto crew = character("goons");
    auto guard = character("guards", "Guard");
    engine->addEntity(crew.get());
    engine->addEntity(guard.get());
    struct Case {
        const char* what;
        bool crewSelected, guardSelected;
    };
    // The last case repeats the first on purpose: by then the labels are up, so it checks that
    // they are taken down, where the first only checks that they never appeared.
    for (const Case c : {Case{"none selected", false, false}, Case{"both selected", true, true},
                         Case{"deselected again", false, false}}) {
        SCOPED_TRACE(c.what);
        select(crew, c.crewSelected);
        select(guard, c.guardSelected);
        frame();
        EXPECT_EQ(info(crew).nameEnt->alive, c.crewSelected);
        EXPECT_EQ(info(crew).lootCounter->alive, c.crewSelected);
        // A hidden name label is detached as well as not alive. While selected it hangs under
        // infoParent.
        EXPECT_EQ(info(crew).nameEnt->parent(), c.crewSelected ? info(crew).infoParent.get() : nullptr);
        // The guard's name follows its selection just as the crew member's does. Only the crew
        // labels below are withheld from it.
        EXPECT_EQ(info(guard).nameEnt->alive, c.guardSelected);
        EXPECT_FALSE(info(guard).lootCounter->alive) << "no loot counter outside the crew";
        // The quick key and the item row depend on the team and not on the selection, so the
        // expected values are the same in all three cases.
        EXPECT_TRUE(part(crew, "infoQuickKey")->alive);
        EXPECT_TRUE(part(crew, "itemRow")->alive);
        EXPECT_FALSE(part(guard, "infoQuickKey")->alive);
        EXPECT_FALSE(part(guard, "itemRow")->alive);
    }
    EXPECT_TRUE(info(crew).isGoon);
    EXPECT_FALSE(info(guard).isGoon);
}

TEST_F(InfoLabels, TheLootCounterShowsTheCarriedLootAsItChanges) {
    auto crew = character("goons");
    engine->addEntity(crew.get());
    // Read before any frame has run: the counter already has its text when the labels are made.
    EXPECT_EQ(text(info(crew).lootCounter.get()), "$0");
    // The cash has no icon in the row, yet its amount of 1500 counts as carried loot.
    auto cash = item({{"type", Value("loot")}, {"amount", Value(1500)}, {"showInInventory", Value(false)}});
    inventory(crew).addItem(cash.get());
    frame();
    EXPECT_EQ(text(info(crew).lootCounter.get()), "$1500");
    EXPECT_EQ(info(crew).currentLootCount, 1500);
    info(crew).set_enabled(false);
    // The amount changes on the item itself. With the info disabled the frame does not pick up the
    // 200, so the old text stays.
    cash->get<ItemComponent>()->amount = 200;
    frame();
    EXPECT_EQ(text(info(crew).lootCounter.get()), "$1500") << "disabled: not updated";
}

TEST_F(InfoLabels, ItemIconsShowTheShownItemsWithTintsAndAmmunition) {
    auto crew = character("goons");
    // The ammunition gets no icon of its own. Its amount appears instead under the weapon that
    // uses it.
    auto ammo = item({{"type", Value("pistolAmmo")}, {"amount", Value(12)}, {"showInInventory", Value(false)},
                      {"stackable", Value(true)}});
    auto pistol = item({{"type", Value("pistol")}, {"inventorySpriteName", Value("ui-action-shoot")}, {"equippable", Value(true)}});
    auto crowbar = item({{"type", Value("crowbar")}, {"inventorySpriteName", Value("ui-action-melee")}});
    auto weapon = Entity::construct();
    auto w = Component::create<vesker::components::WeaponComponent>();
    // The count is found by following the pistol's equippedEntity to its WeaponComponent, then
    // looking for the carried item whose type equals ammoType. Here that is the stack of 12, so
    // slot 0 reads "12".
    w->ammoType = "pistolAmmo";
    weapon->add(w);
    // The ammunition is added first but takes no slot, so the pistol lands in slot 0 and the
    // crowbar in slot 1.
    for (auto& i : {ammo, pistol, crowbar}) inventory(crew).addItem(i.get());
    inventory(crew).equip(pistol.get());
    // Linked by hand, since the test makes the weapon entity itself. This happens before the
    // character joins, so the first layout already finds the finished link.
    pistol->get<ItemComponent>()->equippedEntity = weapon;
    engine->addEntity(crew.get());
    frame();
    auto sprite = [&](std::size_t i) { return icon(crew, i)->get<SpriteComponent>(); };
    EXPECT_EQ(sprite(0)->get_name(), "ui-action-shoot");
    // The tint marks the equipped item: the pistol gets 0xFFFF00, while the crowbar, carried but
    // not equipped, has 0xFFFFFF.
    EXPECT_EQ(sprite(0)->get_tint(), 0xFFFF00);
    EXPECT_EQ(text(count(crew, 0)), "12");
    EXPECT_EQ(sprite(1)->get_name(), "ui-action-melee");
    EXPECT_EQ(sprite(1)->get_tint(), 0xFFFFFF);
    // The crowbar has no weapon entity and so no ammunition type, which leaves its count empty.
    EXPECT_EQ(text(count(crew, 1)), "");
    // A slot without an item still has its icon entity. It is hidden, not missing, so code walking
    // the icons must not take their number for the number of items.
    EXPECT_FALSE(sprite(2)->get_visible());
    EXPECT_EQ(icon(crew, 0)->get<TransformComponent>()->get_localPosition().x, 0);
    // Slots are 15 apart along x: slot 0 at 0, slot 1 at 15.
    EXPECT_EQ(icon(crew, 1)->get<TransformComponent>()->get_localPosition().x, 15);
    EXPECT_EQ(icon(crew, 1)->get<TransformComponent>()->get_localPosition().y, 24) << "y as the definition made it";

    // Ten rounds laid out, then nine: the second character sprite goes at once.
    ammo->get<ItemComponent>()->amount = 10;
    // Setting the amount announces nothing by itself, so the inventory's signal is sent by hand,
    // as in the later steps.
    inventory(crew).changed.dispatch(&inventory(crew));
    frame();
    // An assertion that ends the test, because the second character sprite is indexed below.
    ASSERT_EQ(count(crew, 0)->get<PixelTextComponent>()->characterEntities.size(), 2u);
    ammo->get<ItemComponent>()->amount = 9;
    inventory(crew).changed.dispatch(&inventory(crew));
    EXPECT_EQ(text(count(crew, 0)), "9");
    // Checked without a frame in between. Going from "10" to "9" leaves the second character's
    // entity in the list and only hides its sprite, so a leftover 0 would otherwise be seen.
    EXPECT_FALSE(count(crew, 0)->get<PixelTextComponent>()->characterEntities[1]->get<SpriteComponent>()->get_visible());

    struct Case {
        const char* what;
        bool infinite;
        bool equipped;
    };
    // Each case empties the count for one reason alone: the first keeps the weapon linked and
    // makes its ammunition infinite, the second has finite ammunition but no weapon entity.
    for (const Case c : {Case{"infinite ammunition", true, true}, Case{"not equipped", false, false}}) {
        SCOPED_TRACE(c.what);
        w->infiniteAmmo = c.infinite;
        pistol->get<ItemComponent>()->equippedEntity = c.equipped ? weapon : nullptr;
        inventory(crew).changed.dispatch(&inventory(crew));
        EXPECT_EQ(text(count(crew, 0)), "");
        // Passes for a label with no sprite of its own as well as for one whose sprite is hidden.
        EXPECT_FALSE(count(crew, 0)->get<SpriteComponent>() && count(crew, 0)->get<SpriteComponent>()->get_visible());
    }
}

// A character the crew does not see has its info switched off, before its labels are made or
// after: nothing of its labels (its item icons, the ammunition count) is drawn until it is
// switched on, not even when its inventory changes meanwhile (a hidden guard draws his pistol,
// fires a round). Switched on again, it shows the icons of what it carries then, and no more.
TEST_F(InfoLabels, SwitchedOffLabelsDrawNothingUntilSwitchedOn) {
    // Asks shouldNotBeDrawn rather than reading the visible flag alone. An entity without a sprite
    // counts as not drawn.
    auto drawn = [](Entity* e) {
        auto* sprite = e->get<SpriteComponent>();
        return sprite && !sprite->shouldNotBeDrawn();
    };
    // Counts the drawn characters of slot 0's ammunition count, so a fully shown "12" gives 2.
    auto drawnCharacters = [&](const Ref<Entity>& e) {
        int n = 0;
        for (const auto& c : count(e, 0)->get<PixelTextComponent>()->characterEntities) n += drawn(c.get());
        return n;
    };
    // Goes over the whole row, empty slots included, so that a slot wrongly brought back would
    // raise the number.
    auto drawnIcons = [&](const Ref<Entity>& e) {
        int n = 0;
        for (std::size_t i = 0; i < info(e).itemIcons->items.size(); ++i) n += drawn(icon(e, i));
        return n;
    };
    struct Case {
        const char* what;
        bool offBeforeJoining;
        bool changesWhileOff;  // the pistol drawn and a round fired while hidden
    };
    // The four cases combine both flags: whether the labels are made while off or switched off
    // later, and whether the inventory then changes.
    for (const Case c : {Case{"switched off before its labels were made", true, false},
                         Case{"switched off afterwards", false, false},
                         Case{"its inventory changes while switched off", true, true},
                         Case{"its inventory changes after it was switched off", false, true}}) {
        SCOPED_TRACE(c.what);
        auto guard = character("guards");
        auto ammo = item({{"type", Value("pistolAmmo")}, {"amount", Value(12)}, {"showInInventory", Value(false)},
                          {"stackable", Value(true)}});
        auto pistol = item({{"type", Value("pistol")}, {"inventorySpriteName", Value("ui-action-shoot")},
                            {"equippable", Value(true)}});
        auto weapon = Entity::construct();
        auto w = Component::create<vesker::components::WeaponComponent>();
        w->ammoType = "pistolAmmo";
        weapon->add(w);
        // Equips the pistol, links its weapon entity and then sends the signal. The link has to
        // come before the signal, or the labels would be laid out without the ammunition count.
        const auto drawThePistol = [&] {
            inventory(guard).equip(pistol.get());
            pistol->get<ItemComponent>()->equippedEntity = weapon;
            inventory(guard).changed.dispatch(&inventory(guard));
        };
        for (auto& i : {ammo, pistol}) inventory(guard).addItem(i.get());
        // Without later changes the pistol is drawn before the guard joins, so the first layout
        // already has the count of 12.
        if (!c.changesWhileOff) drawThePistol();
        // Switches the info off while there are no labels yet, so the setting must be honoured
        // when they are made.
        if (c.offBeforeJoining) info(guard).set_enabled(false);
        engine->addEntity(guard.get());
        frame();
        if (!c.offBeforeJoining) {
            // One icon whether or not the pistol is drawn yet: carrying it is enough for an icon,
            // and the ammunition is not shown in the row.
            EXPECT_EQ(drawnIcons(guard), 1) << "shown while on";
            info(guard).set_enabled(false);
            frame();
        }
        if (c.changesWhileOff) {
            drawThePistol();
            // A frame follows each change, so both the signal and the regular update get the
            // chance to show something by mistake.
            frame();
            ammo->get<ItemComponent>()->amount = 11;
            inventory(guard).changed.dispatch(&inventory(guard));
            frame();
        }
        // One round fired turns 12 into 11. Both texts have two characters, which is why the check
        // after switching on expects 2 in every case.
        const std::string rounds = c.changesWhileOff ? "11" : "12";
        EXPECT_EQ(text(count(guard, 0)), rounds) << "the count is kept up to date";
        EXPECT_EQ(drawnIcons(guard), 0) << "no item icon is drawn while off";
        EXPECT_EQ(drawnCharacters(guard), 0) << "nothing of the count is drawn while off";
        // No signal is sent after this. Switching on and one frame must be enough to bring back
        // the icon and the count.
        info(guard).set_enabled(true);
        frame();
        EXPECT_EQ(drawnIcons(guard), 1) << "the pistol's icon is drawn again, and no empty slot";
        EXPECT_EQ(drawnCharacters(guard), 2) << "the count is drawn again";
        engine->removeEntity(guard.get());
    }
}

TEST_F(InfoLabels, TheQuickKeyShowsTheCharacterOfItsCode) {
    auto keys = runtime::make<te::control::KeyboardSelectionSystem>();
    add(keys, 5);
    auto crew = character("goons");
    auto other = character("goons", "Bo Dee");
    // Any entries already in the map are dropped, so that 49 is its only key and the other
    // character is left without one.
    keys->keyToEntityMap.clear();
    // Key code 49 is the character "1". The entry is made before the character joins, as the label
    // is read straight afterwards without a frame.
    keys->keyToEntityMap[49] = crew;
    engine->addEntity(crew.get());
    engine->addEntity(other.get());
    EXPECT_EQ(text(part(crew, "infoQuickKey")), "1");
    EXPECT_TRUE(part(crew, "infoQuickKey")->get<PixelTextComponent>()->enabled());
    // The label entity of a character without a key still exists. Only its text component is
    // disabled.
    EXPECT_FALSE(part(other, "infoQuickKey")->get<PixelTextComponent>()->enabled()) << "no key: disabled";
}

TEST_F(InfoLabels, LabelsLeaveWithTheCharacterAndComeBackWhole) {
    auto crew = character("goons");
    engine->addEntity(crew.get());
    // Holding a reference keeps the label entity reachable after the character has left, both to
    // check that it is gone and to recognise it later.
    Ref<Entity> labelsEntity = info(crew).entity;
    // The labels follow the character through their own rigid body, which copies its position from
    // the character's.
    EXPECT_EQ(labelsEntity->get<te::physics::RigidBodyComponent>()->copyPositionFrom.get(),
              crew->get<te::physics::RigidBodyComponent>());
    engine->removeEntity(crew.get());
    EXPECT_FALSE(labelsEntity->alive);
    // The callback is cleared when the character leaves. A listener left behind would write to
    // labels that may by then belong to someone else.
    EXPECT_TRUE(info(crew).inventoryChangedCallback.isNull());
    inventory(crew).changed.dispatch(&inventory(crew));  // no listener left
    // A guard comes and goes in between, because its labels have the loot counter, quick key and
    // item row taken off. The next crew member must get all three back on the reused entity.
    auto guard = character("guards", "Guard");
    engine->addEntity(guard.get());
    engine->removeEntity(guard.get());
    auto next = character("goons", "Cy Ro");
    engine->addEntity(next.get());
    select(next, true);
    frame();
    EXPECT_EQ(info(next).entity.get(), labelsEntity.get()) << "taken back from its pool";
    EXPECT_TRUE(info(next).lootCounter->alive);
    EXPECT_TRUE(part(next, "infoQuickKey")->alive);
    EXPECT_TRUE(part(next, "itemRow")->alive);
}

TEST_F(InfoLabels, LabelsGoWithTheSystem) {
    auto crew = character("goons");
    engine->addEntity(crew.get());
    Ref<Entity> labelsEntity = info(crew).entity;
    // The character stays in the engine here; only the system goes. It must take down labels and
    // listeners for characters that have not left.
    engine->removeSystem(labels);
    EXPECT_FALSE(labelsEntity->alive);
    inventory(crew).changed.dispatch(&inventory(crew));  // no listener of the system left
    EXPECT_TRUE(info(crew).inventoryChangedCallback.isNull());
}

TEST_F(InfoLabels, DataWithoutTheChildrenIsTracedAndTheRestWorks) {
    // The record holds nothing but its own name, which is what the traced messages quote to say
    // whose data lacks a part.
    auto bare = runtime::newRecord();
    bare->set("definitionVarName", Value("bareInfo"));
    game.definitions->set("bareInfo", Value(bare));
    std::vector<std::string> lines;
    // The sink writes into a local vector, so the old one has to be put back before this test
    // ends.
    auto old = runtime::trace::setSink([&](const runtime::trace::Line& l) { lines.push_back(l.message); });
    auto e = character("goons", "Ana Bell", 0, 0, "bareInfo");
    // Without a team the character is treated as being outside the crew, and the lack of the
    // component is traced.
    e->remove<te::game::TeamComponent>();
    engine->addEntity(e.get());
    select(e, true);
    frame();
    // Selecting and then deselecting runs both the attaching and the detaching of labels that the
    // data never provided.
    select(e, false);
    frame();
    auto again = character("goons", "Ana Bell", 0, 0, "bareInfo");  // the same data, the same game
    engine->addEntity(again.get());
    frame();
    runtime::trace::setSink(old);
    auto traced = [&](const std::string& part) {
        // Counts by part of the message, so the checks do not depend on its full wording.
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_EQ(traced("child tagged infoName in bareInfo"), 1) << "once a game, and in every test's game";
    // Two characters with the same data were added, yet the message appears once. The two checks
    // below ask only that a message was traced, not how often.
    EXPECT_TRUE(traced("RigidBodyComponent in bareInfo"));
    EXPECT_TRUE(traced("TeamComponent"));
    EXPECT_FALSE(info(e).isGoon);
}

TEST_F(InfoLabels, ASelectedCrewMembersLabelsAsDrawn) {
    auto floor = sprite("tiles", 0, layers::LAYER_FLOOR, 0, 0, 10);
    engine->addEntity(floor.get());
    // The character made below has no sprite of its own, so a separate one at the same place
    // stands in for its body.
    auto body = sprite("characters", 0, layers::LAYER_OBJECTS, 0, 0);
    engine->addEntity(body.get());
    auto crew = character("goons", "Rudo Varga");
    auto pistol = item({{"type", Value("pistol")}, {"inventorySpriteName", Value("ui-action-shoot")}});
    auto crowbar = item({{"type", Value("crowbar")}, {"inventorySpriteName", Value("ui-action-melee")}});
    auto cash = item({{"type", Value("loot")}, {"amount", Value(2500)}, {"showInInventory", Value(false)}});
    for (auto& i : {pistol, crowbar, cash}) inventory(crew).addItem(i.get());
    inventory(crew).equip(pistol.get());
    engine->addEntity(crew.get());
    select(crew, true);
    for (int i = 0; i < 3; ++i) frame();
    const std::string file = picture("character_info_labels");
    const rendering_testing::Pixels pixels = window();
    // Above the character (at the window's centre): the name's pixels differ from the floor.
    int differing = 0;
    // The floor's colour is sampled at a spot away from the labels and serves as the background to
    // compare with.
    const auto floorColour = pixels.at(40, 40);
    // Looks at 60 pixels of a single row. More than five of them must differ, which allows for the
    // gaps between letters but not for a missing name.
    for (int x = 130; x < 190; ++x)
        if (pixels.at(x, kHeight / 2 + 44) != floorColour) ++differing;
    EXPECT_GT(differing, 5) << file;
}

}  // namespace
}  // namespace ui_testing
