// The action ring: the layout for 8 and 6 slots and a group of three, the hot-key labels and
// amounts, hovering that swaps the alternates, clicks with either button and presses off the
// icons, the opening on real time while paused and with a duration of 0, the crew member
// leaving with the ring open, the pools after many openings, and the ring as drawn.
#include <cmath>
#include <numbers>

#include "UiFixture.h"
#include "engine/ai/AIComponent.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/control/PointerTrackerSystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/control/UserCommandSystem.h"
#include "heist/ui/CharacterMenuSystem.h"
#include "runtime/SafeCall.h"
#include "support/testlevel/HandDrivenPointers.h"

namespace ui_testing {
namespace {

using test_support::record;
using tarnwick::engine::control::ClickableComponent;
using tarnwick::engine::rendering::PixelTextComponent;
using tarnwick::engine::rendering::SpriteComponent;
using vesker::components::CharacterMenuComponent;
using vesker::components::InventoryComponent;
using vesker::components::ItemComponent;

// An action as the ring reads it: {definition: {name, targetName, icon}}.
Value action(const char* name, const char* icon = "ui-menu-item-action-use") {
    // Each action aims at "pistol", which is why the second tooltip row reads the same for every
    // icon.
    auto definition = record({{"targetName", Value("pistol")}, {"icon", Value(icon)}});
    // Set apart from the other fields because a null name must become a null value, and not a
    // string made from a null pointer.
    definition->set("name", name ? Value(name) : Value());
    return Value(record({{"definition", Value(definition)}}));
}

// The first action of a group becomes the main icon on the circle. The others are its alternates.
Value group(std::initializer_list<Value> actions) { return Value(runtime::newArray(actions)); }

// Drives the ring by hand: pointer flags are set on one tracker component, and hovering and
// clicking call the icons' callbacks directly. A test opens a ring on the crew member, acts on it
// and reads the menu's entities.
class ActionRing : public UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        cameraAt(0, 0);
        add(runtime::make<test_support::HandDrivenPointers>(), 2);  // the ring reads the tracker's fields set below
        trackers = add(runtime::make<te::control::PointerTrackerSystem>(), 8);
        auto tracker = Entity::construct();
        tracker->add(Component::create<TransformComponent>());
        // Kept so that the tests can set its flags, which the ring reads in its update.
        pointer = Component::create<te::control::PointerTrackerComponent>();
        tracker->add(pointer);
        engine->addEntity(tracker.get());
        // Only its hot keys are read: it is not set up, so its frame does nothing.
        engine->addSystem(runtime::make<vesker::control::UserCommandSystem>().get(), 12, &game);
        menus = add(runtime::make<vesker::ui::CharacterMenuSystem>(), 11);
        // The empty slots' icon is looked up by this name, unlike the other two definitions, which
        // come with the component.
        game.definitions->set("emptyCharacterMenuIcon", definition("emptyCharacterMenuIcon"));
        crew = placed(0, 0, false);
        crew->add(Component::create<te::ai::AIComponent>());
        crew->add(Component::create<vesker::control::UserCommandComponent>());
        crew->add(Component::create<te::control::SelectableComponent>());
        crew->add(Component::create<InventoryComponent>());
        engine->addEntity(crew.get());
    }
    // Opens the ring with the groups, as the command system does.
    CharacterMenuComponent& open(std::initializer_list<Value> groups, int maxSize = 8, double duration = 0.15) {
        // The inventory's size is the number of slots on the ring. It has to be set first, because
        // the ring is laid out when the component is added.
        crew->get<InventoryComponent>()->maxSize = maxSize;
        auto menu = Component::create<CharacterMenuComponent>(Value(record({{"menuDefinition", definition("characterMenu")},
                                                                             {"iconDefinition", definition("characterMenuIcon")},
                                                                             {"animationDuration", Value(duration)}})));
        // Actions and callback are filled in before the component joins the crew member, since
        // adding it builds the icons at once.
        menu->actions = Value(runtime::newArray(groups));
        // Records the chosen action instead of carrying it out.
        menu->callback = Value(runtime::newFunction([this](runtime::Args a) {
            chosen.push_back(runtime::argAt(a, 0));
            return Value();
        }));
        crew->add(menu);
        return *menu;
    }
    // Null once the ring has closed, so menu(), slot() and alternate() may only be used while it
    // is open.
    CharacterMenuComponent* ring() { return crew->get<CharacterMenuComponent>(); }
    Entity* menu() { return ring()->menu.get(); }
    // The menu's children in order: the main icons, then the empty-slot icons.
    Entity* slot(std::size_t i) { return menu()->children()[i].get(); }
    static Vec2 at(Entity* e) { return e->get<TransformComponent>()->get_localPosition(); }
    static Entity* tagged(Entity* icon, const char* tag) { return icon->getChildEntitiesByTag(std::string(tag)).front(); }
    static PixelTextComponent* text(Entity* icon, const char* tag) { return tagged(icon, tag)->get<PixelTextComponent>(); }
    // Takes a pointer to the callback member, so one helper serves entering, leaving and both
    // buttons. The icon is passed as the only argument.
    static void call(Entity* icon, Value ClickableComponent::*which) {
        const std::array<Value, 1> args{Value(icon)};
        runtime::callSafely(icon->get<ClickableComponent>()->*which, args);
    }
    // The i-th alternate now shown.
    Entity* alternate(std::size_t i) {
        return ring()->currentlyVisibleAlternateActionIcons.as<runtime::Array>()->items[i].as<Entity>();
    }
    // One update of the ring with the pointer flags set for it.
    void update(bool pressed = false, bool secondaryUp = false) {
        pointer->pressed = pressed;
        pointer->secondaryUp = secondaryUp;
        menus->update(1.0 / 60);
        pointer->pressed = pointer->secondaryUp = false;
    }

    te::control::PointerTrackerSystem* trackers = nullptr;
    Ref<te::control::PointerTrackerComponent> pointer;
    vesker::ui::CharacterMenuSystem* menus = nullptr;
    Ref<Entity> crew;
    // The actions handed to the callback, in order. A test that opens several rings clears it
    // itself.
    std::vector<Value> chosen;
};

TEST_F(ActionRing, SlotsLieOnTheCircleGroupsFirstThenEmptySlots) {
    open({group({action("equip")}), group({action("equip")}), group({action("equip")})});
    ASSERT_EQ(menu()->children().size(), 8u);
    // The angle is 2π / 1.45 + π / 8, about 4.726, just past three quarters of a turn. The first
    // slot therefore lies almost straight up, 1.22 to the right.
    EXPECT_NEAR(at(slot(0)).x, 1.22, 0.01);
    EXPECT_NEAR(at(slot(0)).y, -89.99, 0.01);
    for (std::size_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        // With 8 slots each sector is an eighth of a turn, and the half step puts the icon in the
        // middle of its sector.
        const double angle = 2 * std::numbers::pi / 1.45 + 2 * std::numbers::pi / 8 * (k + 0.5);
        EXPECT_NEAR(at(slot(k)).x, 90 * std::cos(angle), 1e-9);
        EXPECT_NEAR(at(slot(k)).y, 90 * std::sin(angle), 1e-9);
        // Three groups fill slots 0 to 2, and the other five are padding without a
        // ClickableComponent.
        EXPECT_EQ(slot(k)->has<ClickableComponent>(), k < 3) << "empty slots have no handlers";
    }
    EXPECT_EQ(menu()->get<TransformComponent>()->get_localScale(), Vec2(0, 0)) << "it opens from nothing";

    // The old ring has to go before a second one is opened on the same crew member.
    crew->remove<CharacterMenuComponent>();
    open({group({action("equip")})}, 6);
    double first = std::atan2(at(slot(0)).y, at(slot(0)).x);
    // atan2 gives about -1.43 for this upward slot, so a full turn is added to compare it with
    // 4.86. Half a sector of six is π / 6.
    if (first < 0) first += 2 * std::numbers::pi;
    EXPECT_NEAR(first, 2 * std::numbers::pi / 1.45 + std::numbers::pi / 6, 1e-9);  // about 4.86
}

TEST_F(ActionRing, AGroupOfThreeLiesOnOneRayWithHalfSizeAlternates) {
    open({group({action("equip"), action("drop"), action("disguise")})});
    Entity* main = slot(0);
    // The alternates are shown on entering the main icon, so they cannot be read before this call.
    call(main, &ClickableComponent::enterCallback);
    // The main icon lies 90 from the centre, so dividing by 90 gives the unit direction that the
    // alternates share.
    const Vec2 ray = at(main) * (1.0 / 90);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Entity* alt = alternate(i);
        EXPECT_TRUE(alt->alive);
        EXPECT_EQ(alt->parent(), menu());
        // The alternates continue outwards in steps of 50: the first at 140, the second at 190.
        EXPECT_NEAR((at(alt) - ray * (140.0 + 50.0 * i)).length(), 0, 1e-9);
        EXPECT_EQ(alt->get<TransformComponent>()->get_localScale(), Vec2(0.5, 0.5));
        // The tooltip rows hang under an icon of half size, so they are doubled to keep their
        // normal size: 0.5 * 2 = 1.
        EXPECT_EQ(tagged(alt, "characterMenuIconTooltipRow1")->get<TransformComponent>()->get_localScale(), Vec2(2, 2));
        EXPECT_EQ(tagged(alt, "characterMenuIconTooltipRow2")->get<TransformComponent>()->get_localScale(), Vec2(2, 2));
    }
}

TEST_F(ActionRing, TheFirstFiveGroupsShowTheHotKeysAndStackablesTheirAmount) {
    // Item k supplies the amount for slot k. The three cover a stack of 3, an item that does not
    // stack, and a stack that has run out.
    for (auto [stackable, amount] : {std::pair{true, 3}, {false, 5}, {true, 0}}) {
        auto item = Entity::construct();
        item->add(Component::create<ItemComponent>(Value(record({{"stackable", Value(stackable)}, {"amount", Value(amount)},
                                                                   {"inventorySpriteName", Value("ui-action-use")}}))));
        crew->get<InventoryComponent>()->addItem(item.get());
    }
    open({group({action("a")}), group({action("b")}), group({action("c")}), group({action("d")}), group({action(nullptr)}),
          group({action("f")})});
    // There are keys for five groups. The fifth group has no name and shows none, but its key does
    // not pass to the sixth, which stays without.
    const char* expected[] = {"E", "R", "T", "Y", nullptr, nullptr};  // a null-name group uses up its key
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        PixelTextComponent* key = text(slot(k), "characterMenuIconQuickKey");
        EXPECT_EQ(key->enabled(), expected[k] != nullptr);
        // The text is compared only where the label is enabled, as a disabled one may hold
        // anything.
        if (expected[k]) {
            EXPECT_EQ(key->get_text(), expected[k]);
        }
    }
    EXPECT_EQ(text(slot(0), "characterMenuIconAmount")->get_text(), "3");
    EXPECT_TRUE(text(slot(0), "characterMenuIconAmount")->enabled());
    EXPECT_FALSE(text(slot(1), "characterMenuIconAmount")->enabled()) << "not stackable";
    EXPECT_FALSE(text(slot(2), "characterMenuIconAmount")->enabled()) << "none left";
    // The first tooltip row is made from the action's name and the second from its targetName,
    // each with a leading "$".
    EXPECT_EQ(text(slot(0), "characterMenuIconTooltipRow1")->get_text(), "$a");
    EXPECT_EQ(text(slot(0), "characterMenuIconTooltipRow2")->get_text(), "$pistol");
    EXPECT_EQ(tagged(slot(0), "characterMenuIcon")->get<SpriteComponent>()->get_name(), "ui-menu-item-action-use");
}

TEST_F(ActionRing, HoveringAMainIconSwapsTheAlternatesAndLights) {
    open({group({action("a"), action("a2")}), group({action("b"), action("b2")})});
    Entity* a = slot(0);
    Entity* b = slot(1);
    call(a, &ClickableComponent::enterCallback);
    Entity* a2 = alternate(0);
    EXPECT_TRUE(a2->alive);
    EXPECT_EQ(a->get<SpriteComponent>()->get_alpha(), 1.0);
    EXPECT_TRUE(text(a, "characterMenuIconTooltipRow1")->enabled());
    // Leaving dims the main icon again, to an alpha of 0.85 and a darker tint, while its
    // alternates stay up so that the pointer can reach them.
    call(a, &ClickableComponent::leaveCallback);
    EXPECT_EQ(a->get<SpriteComponent>()->get_alpha(), 0.85);
    EXPECT_EQ(a->get<SpriteComponent>()->get_tint(), 0x8D8985);
    EXPECT_TRUE(a2->alive) << "leaving keeps the alternates";
    // Entering another main icon is what takes the old alternates down.
    call(b, &ClickableComponent::enterCallback);
    Entity* b2 = alternate(0);
    EXPECT_FALSE(a2->alive);
    EXPECT_TRUE(b2->alive);
    // The alternate is entered before the main icon is left, the order in which touching icons can
    // report.
    call(b2, &ClickableComponent::enterCallback);
    call(b, &ClickableComponent::leaveCallback);
    EXPECT_TRUE(b2->alive);
    // Enters less leaves come to 1 - 1 + 1 + 1 - 1 = 1, so the pointer still counts as being on an
    // icon. A plain flag cleared on leaving would be wrong here.
    EXPECT_EQ(ring()->currentlyHovering, 1);
}

TEST_F(ActionRing, AClickWithEitherButtonHandsTheActionOnAndClosesTheRing) {
    // The two buttons have separate callbacks, and both must behave alike. The ring closes at the
    // end of the first turn, so the second opens a new one.
    for (Value ClickableComponent::*button : {&ClickableComponent::callback, &ClickableComponent::secondaryCallback}) {
        SCOPED_TRACE(button == &ClickableComponent::callback ? "callback" : "secondaryCallback");
        chosen.clear();
        open({group({action("a")}), group({action("b")})});
        // Keeps the menu entity reachable after the component, and with it ring(), has gone.
        Ref<Entity> m(menu());
        Entity* b = slot(1);
        call(b, &ClickableComponent::enterCallback);
        update(true);
        EXPECT_TRUE(ring()) << "a press on an icon keeps it open";
        // Both flags are set whichever button is tested, since either callback has to use up the
        // click for both buttons.
        pointer->clicked = pointer->secondaryClicked = true;
        call(b, button);
        EXPECT_FALSE(pointer->clicked);
        EXPECT_FALSE(pointer->secondaryClicked);
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(runtime::content::get(runtime::content::get(chosen[0], "definition"), "name"), Value("b"));
        // The closing is checked after one more update, once the callback has returned.
        update();
        EXPECT_FALSE(ring());
        EXPECT_FALSE(m->alive);
    }
}

TEST_F(ActionRing, APressOffTheIconsOrOnAnEmptySlotClosesTheRing) {
    for (auto [pressed, secondaryUp] : {std::pair{true, false}, {false, true}}) {
        SCOPED_TRACE(pressed ? "pressed" : "secondary up");
        open({group({action("a")})});
        // An update without any input comes first, to show that the ring does not close by itself
        // when nothing is hovered.
        update();
        EXPECT_TRUE(ring());
        update(pressed, secondaryUp);
        EXPECT_FALSE(ring());
    }
}

TEST_F(ActionRing, TheRingOpensOnRealTimeAndAtOnceWithoutADuration) {
    open({group({action("a")})});
    // Three frames of 0.05 make up the 0.15 that the ring takes to open, while the game's own time
    // step is 0.
    game.unadjustedFrameTime = 0.05;
    for (int i = 0; i < 3; ++i) frame(0);  // paused: the game's time stands still
    EXPECT_EQ(menu()->get<TransformComponent>()->get_localScale(), Vec2(1, 1));
    crew->remove<CharacterMenuComponent>();
    // No frame is run here: with a duration of zero or less the ring must have its full size as
    // soon as it is added.
    for (double duration : {0.0, -1.0}) {
        open({group({action("a")})}, 8, duration);
        EXPECT_EQ(menu()->get<TransformComponent>()->get_localScale(), Vec2(1, 1)) << duration;
        crew->remove<CharacterMenuComponent>();
    }
}

TEST_F(ActionRing, TheRingGoesWithTheCrewMember) {
    open({group({action("a"), action("a2")})});
    // Brings an alternate up, so that the removal has to clear it along with the main icons.
    call(slot(0), &ClickableComponent::enterCallback);
    Ref<Entity> m(menu());
    Ref<Entity> shownAlternate(alternate(0));
    engine->removeEntity(crew.get());
    EXPECT_FALSE(m->alive);
    EXPECT_FALSE(shownAlternate->alive);
    EXPECT_TRUE(m->children().empty()) << "a pooled menu comes back without icons";
    // The component itself stays on the crew member, whom the fixture still holds, but its
    // callback is dropped so that it keeps nothing alive.
    EXPECT_TRUE(crew->get<CharacterMenuComponent>()->callback.isNull());
}

TEST_F(ActionRing, AnOpenRingGoesWithTheSystem) {
    open({group({action("a")})});
    Ref<Entity> m(menu());
    // The crew member and its component stay, so the system must clean up rings that are still
    // open when it goes.
    engine->removeSystem(menus);
    EXPECT_FALSE(m->alive);
    EXPECT_TRUE(ring()->callback.isNull());
}

TEST_F(ActionRing, ManyOpeningsLeaveThePoolsAsTheFirstDid) {
    // One full round: open, hover to bring up the alternate, ask for the closing through the flag,
    // and let an update carry it out.
    auto once = [&] {
        open({group({action("a"), action("a2")}), group({action("b")})});
        call(slot(0), &ClickableComponent::enterCallback);
        ring()->close = true;
        update();
    };
    once();
    // Opened once more to read the definitions the pools are keyed by. A single group makes slot 1
    // an empty one. This ring needs seven empty icons against six in a round, so it too must come
    // before the measuring.
    open({group({action("a")})});
    const Value menuDefinition = menu()->definition(), iconDefinition = slot(0)->definition(),
                emptyDefinition = slot(1)->definition();
    // Closed before counting, so that every entity is back in its pool when the size is taken.
    ring()->close = true;
    update();
    auto sizes = [&] {
        std::size_t n = 0;
        for (const Value& d : {menuDefinition, iconDefinition, emptyDefinition})
            if (auto* pool = Entity::entityPool(d)) n += pool->size();
        return n;
    };
    const std::size_t after = sizes();
    for (int i = 0; i < 100; ++i) once();
    // A larger sum would mean that rounds make new entities instead of reusing pooled ones, and a
    // smaller one that some were not returned.
    EXPECT_EQ(sizes(), after);
}

TEST_F(ActionRing, TheRingAsDrawnWithAHoveredIconItsAlternatesAndTooltip) {
    auto floor = sprite("tiles", 0, layers::LAYER_FLOOR, 0, 0, 10);
    engine->addEntity(floor.get());
    // Low in the window, so the alternates of the upward first slot fit above it.
    crew->get<TransformComponent>()->localPositionFromValues(0, -2.5);
    auto body = sprite("characters", 0, layers::LAYER_OBJECTS, 0, -2.5);
    engine->addEntity(body.get());
    open({group({action("equip", "ui-menu-item-action-shoot"), action("drop", "ui-menu-item-action-drop"),
                 action("disguise", "ui-menu-item-action-bag")}),
          group({action("deploy", "ui-menu-item-action-drill")}), group({action("equip", "ui-menu-item-action-lockpick")})});
    game.unadjustedFrameTime = 0.05;
    // Four frames of 0.05 are 0.2, more than the 0.15 needed, so the ring is fully open before the
    // hover.
    for (int i = 0; i < 4; ++i) frame();
    call(slot(0), &ClickableComponent::enterCallback);
    for (int i = 0; i < 2; ++i) frame();
    const std::string file = picture("character_action_ring");
    const rendering_testing::Pixels pixels = window();
    // The hovered main icon and its farthest alternate, straight up from the crew member,
    // are drawn (pixel rows from the bottom).
    for (double radius : {90.0, 190.0}) {
        SCOPED_TRACE(radius);
        // The crew member stands 200 rows below the top edge, so the rows sampled are 110 and 10
        // below it. Slot 0 is off the middle column by less than 3 even at 190, so that column
        // still meets both icons.
        EXPECT_NE(pixels.at(kWidth / 2, static_cast<int>(kHeight - (200 - radius))), pixels.at(20, 20)) << file;
    }
}

}  // namespace
}  // namespace ui_testing
