// Game-controller events pushed through the real event pump into the per-device records and
// the components that follow a device.
#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "ecs/Ecs.h"
#include "engine/control/ControlClasses.h"
#include "engine/control/GamepadSystem.h"
#include "runtime/Trace.h"
#include "support/TestServices.h"

using namespace tarnwick::engine::control;
using ecs::core::Engine;
using ecs::core::Entity;
using runtime::Ref;
using tarnwick::engine::Component;
using Axis = Gamepad::Axis;

namespace tarnwick::engine::control {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace that
// encloses Gamepad. In the unnamed namespace below it would not be found, and failed axis
// comparisons would print raw bytes.
void PrintTo(const Gamepad::Axis& a, std::ostream* os) { *os << "(" << a.x << ", " << a.y << ", " << a.z << ")"; }
}  // namespace tarnwick::engine::control

namespace {

// SDL_PushEvent takes a non-const pointer but copies the event into its queue, so the callers'
// local events may go out of scope at once. It returns 1 when queued, 0 when filtered out and a
// negative value on error.
void push(const SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&e)), 1) << SDL_GetError(); }

void pushAxis(SDL_JoystickID device, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = device;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    push(e);
}

void pushButton(Uint32 type, SDL_JoystickID device, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = device;
    e.cbutton.button = button;
    // SDL carries the press both in the event type and in this field, so the two are kept in
    // agreement.
    e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    push(e);
}

// SDL reads `which` differently by type: a device index when a controller is added, an instance id
// when one is removed.
void pushDevice(Uint32 type, Sint32 which) {
    SDL_Event e{};
    e.type = type;
    e.cdevice.which = which;
    push(e);
}

// Hats have no game-controller event, so this goes in as a joystick event with the same device id.
// The value is a bit mask: SDL_HAT_LEFTUP is left and up together.
void pushHat(SDL_JoystickID device, Uint8 value) {
    SDL_Event e{};
    e.type = SDL_JOYHATMOTION;
    e.jhat.which = device;
    e.jhat.value = value;
    push(e);
}

// No controller is opened. Device ids are simply numbers put into the events, and a record appears
// in the system's map once a button, axis or hat event names its device.
class GamepadTest : public platform::testing::ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        registerControlClasses();
        game.stage = &stage();
        engine->addSystem(pads.get(), 2, &game);
        pads->init();
    }
    void TearDown() override {
        engine->removeAllEntities();
        engine->removeAllSystems();
        ApplicationTest::TearDown();
    }
    void frame() {
        app->pumpEvents();
        engine->update(0.016);
    }
    // Needs an earlier frame() that delivered an event of this device, because the record does not
    // exist before that.
    Gamepad& pad(int device) {
        const auto it = pads->gamepads.find(device);
        EXPECT_NE(it, pads->gamepads.end()) << "no record of device " << device;
        return *it->second;
    }

    test_support::TestServices game;
    Ref<Engine> engine = runtime::make<Engine>();
    Ref<GamepadSystem> pads = runtime::make<GamepadSystem>();
};

TEST_F(GamepadTest, EachControllerAxisLandsInItsAxisEntry) {
    // Every axis event rewrites axes 0 (left stick), 1 (the triggers), 3 and 4 (right stick x
    // and y) from the device's six values; the hat's axis 2 is left alone.
    struct Case {
        SDL_GameControllerAxis axis;
        Sint16 value;
        // Expected entries after the one event. A value is divided by 32767, so 16384 gives about
        // 0.50002, and -32768 would give slightly less than -1 without the clamp. The left stick
        // shares one entry as x and y, while the right stick's two directions each fill the x of
        // their own entry.
        Axis a0, a1, a3, a4;
    } cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, {1, 0, 0}, {}, {}, {}},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, {0, -1, 0}, {}, {}, {}},  // clamped to -1
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {}, {1, 0, 0}, {}, {}},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384, {}, {0, 16384 / 32767.0, 0}, {}, {}},
        {SDL_CONTROLLER_AXIS_RIGHTX, -32767, {}, {}, {-1, 0, 0}, {}},
        {SDL_CONTROLLER_AXIS_RIGHTY, 32767, {}, {}, {}, {1, 0, 0}},
        {SDL_CONTROLLER_AXIS_LEFTX, 0, {}, {}, {}, {}},
    };
    int device = 0;
    // Every case takes a new device number, so the axes start at zero and no value carries over
    // from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        pushAxis(device, c.axis, c.value);
        frame();
        const Gamepad& p = pad(device);
        // Entries 0, 1, 3 and 4. Entry 2 is missing because no hat event has come from this
        // device.
        EXPECT_EQ(p.axes.size(), 4u) << device;
        EXPECT_EQ(p.axes.at(0), c.a0) << device;
        EXPECT_EQ(p.axes.at(1), c.a1) << device;
        EXPECT_EQ(p.axes.at(3), c.a3) << device;
        EXPECT_EQ(p.axes.at(4), c.a4) << device;
        ++device;
    }
    // One device's axes add up across events.
    pushAxis(9, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // Must not wipe the x set by the event before it: the entries are rebuilt from the device's
    // stored values, not from the single event.
    pushAxis(9, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    pushAxis(9, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    // Left and up are both negative, which gives (-1, -1) in entry 2.
    pushHat(9, SDL_HAT_LEFTUP);
    frame();
    EXPECT_EQ(pad(9).axes.at(0), (Axis{1, 1, 0}));
    EXPECT_EQ(pad(9).axes.at(3), (Axis{1, 0, 0}));
    EXPECT_EQ(pad(9).axes.at(2), (Axis{-1, -1, 0}));
    // Centring the hat zeroes its own entry and leaves the stick's entry as it was.
    pushHat(9, SDL_HAT_CENTERED);
    frame();
    EXPECT_EQ(pad(9).axes.at(2), Axis{});
    EXPECT_EQ(pad(9).axes.at(0), (Axis{1, 1, 0}));
}

TEST_F(GamepadTest, ButtonsAndTheComponentThatFollowsTheDevice) {
    auto follower = Entity::construct();
    auto c = Component::create<GamepadComponent>();
    c->id = 1;
    follower->add(c);
    engine->addEntity(follower.get());
    // An event from device 2 creates a record, but the component asks for id 1 and must not take
    // it.
    pushButton(SDL_CONTROLLERBUTTONDOWN, 2, SDL_CONTROLLER_BUTTON_A);
    frame();
    EXPECT_EQ(c->gamepad, nullptr);  // device 1 has reported nothing yet

    pushButton(SDL_CONTROLLERBUTTONDOWN, 1, 3);
    frame();
    // Compares addresses: the component shares the system's record and holds no copy, which is why
    // the release below shows up through `c` too.
    ASSERT_EQ(c->gamepad.get(), &pad(1));
    EXPECT_EQ(c->gamepad->buttons, (std::map<int, bool>{{3, true}}));  // button 4 has no entry
    pushButton(SDL_CONTROLLERBUTTONUP, 1, 3);
    frame();
    // A release stores false and keeps the entry, so a button once used can be told from one never
    // reported.
    EXPECT_EQ(c->gamepad->buttons, (std::map<int, bool>{{3, false}}));
}

TEST_F(GamepadTest, AnUnpluggedDeviceKeepsItsRecordAndLastState) {
    pushButton(SDL_CONTROLLERBUTTONDOWN, 4, SDL_CONTROLLER_BUTTON_B);
    pushAxis(4, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pushHat(4, SDL_HAT_RIGHT);
    pushButton(SDL_CONTROLLERBUTTONDOWN, 5, SDL_CONTROLLER_BUTTON_B);
    frame();
    // Copies, not references. Otherwise the comparison after the removal would hold the record
    // against itself.
    const auto buttons = pad(4).buttons;
    const auto axes = pad(4).axes;
    // Starts after the input frame, so the exact match at the end covers the removal alone.
    runtime::trace::Capture trace;
    pushDevice(SDL_CONTROLLERDEVICEREMOVED, 4);
    frame();
    const Gamepad& p = pad(4);
    EXPECT_EQ(p.buttons, buttons);
    EXPECT_EQ(p.axes, axes);
    EXPECT_TRUE(p.buttons.at(SDL_CONTROLLER_BUTTON_B)) << "still held as last reported";
    EXPECT_NE(p.axes.at(0), Axis{}) << "the stick as last reported";
    EXPECT_TRUE(pad(5).buttons.at(SDL_CONTROLLER_BUTTON_B));  // other devices untouched
    EXPECT_EQ(trace.text(), "onDeviceRemoved not implemented\n");
}

TEST_F(GamepadTest, UnusedEventsTraceAndRemovalStopsListening) {
    runtime::trace::Capture trace;
    pushDevice(SDL_CONTROLLERDEVICEADDED, 7);  // no such device to open
    SDL_Event ball{};
    ball.type = SDL_JOYBALLMOTION;
    ball.jball.which = 7;
    ball.jball.xrel = 3;
    push(ball);
    frame();
    EXPECT_TRUE(trace.contains("onDeviceAdded not implemented"));
    EXPECT_TRUE(trace.contains("onBallMove not implemented"));
    EXPECT_TRUE(pads->gamepads.empty());

    // Gives the map a record first. Without it, the check for an empty map after the removal would
    // prove nothing.
    pushButton(SDL_CONTROLLERBUTTONDOWN, 0, 0);
    frame();
    engine->removeSystem(pads.get());
    EXPECT_TRUE(pads->gamepads.empty());
    // A listener left behind would let the stage go on calling a system that is no longer in the
    // engine.
    for (std::string_view type : {"axisMove", "ballMove", "buttonDown", "buttonUp", "deviceAdded", "deviceRemoved",
                                  "hatMove"})
        EXPECT_EQ(stage().listenerCount(type), 0u) << type;
}

}  // namespace
