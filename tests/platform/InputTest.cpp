// Keyboard and mouse: SDL events pushed into the real queue reach the stage's listeners and
// the key poller with the game's key codes.
#include "PlatformFixture.h"
#include "platform/KeyCodes.h"
#include "platform/KeyPoll.h"

namespace platform {
namespace {

using testing::ApplicationTest;
using testing::EventRecorder;
using testing::pushButton;
using testing::pushKey;
using testing::pushWindowEvent;

// Feeds synthetic SDL input into the event queue, lets the application pump it, and compares what
// arrives at the stage and in the key poller. One table of key cases serves two tests: a direct
// check of the mapping function and a round trip through the queue. The tests that use the
// application follow one order, which is to attach the recorder or poller first, then push, pump
// and compare. The two poller tests without a window dispatch stage events straight to a bare
// stage, and an exit-frame event marks the end of a frame there.
struct KeyCase {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    int code;
};

// Different SDL keys may share one code: Return and keypad Enter both expect 13, and both Shift
// keys expect 16. Keypad digits are kept apart from the top row, so keypad 1 is 97 while the
// ordinary 1 is 49. A row with code 0 takes part in the mapping test only, because the round trip
// skips it.
const KeyCase kKeys[] = {
    {SDLK_a, SDL_SCANCODE_A, 65},
    {SDLK_c, SDL_SCANCODE_C, 67},
    {SDLK_z, SDL_SCANCODE_Z, 90},
    {SDLK_0, SDL_SCANCODE_0, 48},
    {SDLK_1, SDL_SCANCODE_1, 49},
    {SDLK_9, SDL_SCANCODE_9, 57},
    {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
    {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
    {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
    {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
    {SDLK_TAB, SDL_SCANCODE_TAB, 9},
    {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
    {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
    {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
    {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17},
    {SDLK_RALT, SDL_SCANCODE_RALT, 18},
    {SDLK_LGUI, SDL_SCANCODE_LGUI, 15},
    {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
    {SDLK_UP, SDL_SCANCODE_UP, 38},
    {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
    {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
    {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
    {SDLK_F1, SDL_SCANCODE_F1, 112},
    {SDLK_F12, SDL_SCANCODE_F12, 123},
    {SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
    {SDLK_KP_1, SDL_SCANCODE_KP_1, 97},
    {SDLK_KP_9, SDL_SCANCODE_KP_9, 105},
    {SDLK_COMMA, SDL_SCANCODE_COMMA, 188},
    {SDLK_MINUS, SDL_SCANCODE_MINUS, 189},
    {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 190},
    {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 222},
    // Layouts whose symbol has no code keep the key's US position: the "1" key of a French
    // layout types "&"; the key that types "é" sits where US has "2".
    {SDLK_AMPERSAND, SDL_SCANCODE_1, 49},
    {0xE9, SDL_SCANCODE_2, 50},
    // A layout letter wins over the position: "q" on the US "a" key (French layout).
    {SDLK_q, SDL_SCANCODE_A, 81},
    {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0},  // no code: never dispatched
};

TEST(KeyCodeTest, SdlKeysMapToTheGamesKeyCodes) {
    for (const KeyCase& k : kKeys)
        EXPECT_EQ(keyCodeFromSdl(k.sym, k.scancode), k.code) << SDL_GetKeyName(k.sym);
    // letter() ignores case, so 'c' and 'C' give the same code. digit() takes the number itself,
    // not a character: 7 gives 48 + 7 = 55.
    EXPECT_EQ(Keyboard::letter('c'), 67);
    EXPECT_EQ(Keyboard::letter('C'), 67);
    EXPECT_EQ(Keyboard::digit(7), 55);
}

using KeyboardTest = ApplicationTest;

TEST_F(KeyboardTest, KeyEventsReachTheListenersAndThePoller) {
    // The poller and the recorder listen on the same stage side by side, so each pushed key is
    // checked both as held state and as a dispatched event.
    KeyPoll poll(stage());
    EventRecorder recorder(stage(), {events::KEY_DOWN, events::KEY_UP});
    for (const KeyCase& k : kKeys) {
        // A key without a code produces no stage events, so the check for exactly one keyDown and
        // one keyUp could not hold for it.
        if (k.code == 0) continue;
        SCOPED_TRACE(SDL_GetKeyName(k.sym));
        // The recorder lives across all the cases. Without this the comparison of types would also
        // see the events of the keys before.
        recorder.heard.clear();
        pushKey(SDL_KEYDOWN, k.sym, k.scancode);
        // The key-down gets a pump of its own so that the poller can be asked while the key is
        // still held.
        app->pumpEvents();
        EXPECT_TRUE(poll.isDown(k.code));
        pushKey(SDL_KEYUP, k.sym, k.scancode);
        app->pumpEvents();
        // Only events are pumped here and no frame is run, so the key-up shows at once instead of
        // waiting for a frame as a tap does in the last poller test.
        EXPECT_TRUE(poll.isUp(k.code));
        // This must stop the test on a mismatch, since the lines below index two recorded events.
        ASSERT_EQ(recorder.types(), (std::vector<std::string>{"keyDown", "keyUp"}));
        EXPECT_EQ(recorder.heard[0].keyCode, k.code);
        EXPECT_EQ(recorder.heard[1].keyCode, k.code);
    }
}

TEST_F(KeyboardTest, KeysWithoutACodeAreNotDispatched) {
    EventRecorder recorder(stage(), {events::KEY_DOWN});
    // The same key stands in the table with code 0. An empty recording shows that the event was
    // dropped before the stage, not sent on with code 0.
    pushKey(SDL_KEYDOWN, SDLK_APPLICATION, SDL_SCANCODE_APPLICATION);
    app->pumpEvents();
    EXPECT_TRUE(recorder.heard.empty());
}

TEST_F(KeyboardTest, ModifiersTravelWithTheKeyEvent) {
    EventRecorder recorder(stage(), {events::KEY_DOWN});
    // One side of each modifier is enough to raise its flag: here the left Shift and the right
    // Ctrl. No key-down for either is pushed, so the flags have to come from the modifier bits of
    // the C key's own event.
    pushKey(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C, KMOD_LSHIFT | KMOD_RCTRL);
    app->pumpEvents();
    ASSERT_EQ(recorder.heard.size(), 1u);
    const StageEvent& e = recorder.heard[0];
    EXPECT_TRUE(e.shiftKey);
    EXPECT_TRUE(e.ctrlKey);
    EXPECT_FALSE(e.altKey);
    EXPECT_FALSE(e.commandKey);
}

TEST_F(KeyboardTest, SeveralKeysAreHeldAtOnceAndLosingTheWindowReleasesThem) {
    KeyPoll poll(stage());
    // Only window events are recorded, so the key-downs below leave no trace in the final list.
    EventRecorder recorder(stage(),
                           {events::FOCUS_OUT, events::DEACTIVATE, events::FOCUS_IN, events::ACTIVATE});
    pushKey(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    pushKey(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W);
    // Both key-downs are handled in one pump, and the second must not displace the first. S was
    // never pressed and shows that a key reads up by default.
    app->pumpEvents();
    EXPECT_TRUE(poll.isDown(Keyboard::SHIFT));
    EXPECT_TRUE(poll.isDown(Keyboard::letter('W')));
    EXPECT_TRUE(poll.isUp(Keyboard::letter('S')));

    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // the key-ups will never come
    app->pumpEvents();
    EXPECT_TRUE(poll.isUp(Keyboard::SHIFT));
    EXPECT_TRUE(poll.isUp(Keyboard::letter('W')));

    // This press is queued ahead of the focus event and so is handled while the window is still
    // inactive. W must read up after both, which means that coming back starts with no keys held.
    pushKey(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    app->pumpEvents();
    EXPECT_TRUE(poll.isUp(Keyboard::letter('W')));
    // Each SDL focus event becomes two stage events in a fixed order: a loss gives focusOut then
    // deactivate, a gain gives focusIn then activate.
    EXPECT_EQ(recorder.types(), (std::vector<std::string>{"focusOut", "deactivate", "focusIn", "activate"}));
}

TEST(KeyPollTest, IgnoresCodesOutsideItsRangeAndLeavesTheStageWhenDestroyed) {
    Stage stage;
    {
        KeyPoll poll(stage);
        // The codes are one below the range, the first one past its end, and one far beyond it.
        // For each of them the poller must ignore the key-down and answer as for a key that is not
        // held.
        for (int code : {-1, KEY_CODE_COUNT, 100000}) {
            SCOPED_TRACE(::testing::Message() << "code " << code);
            StageEvent down(events::KEY_DOWN);
            down.keyCode = code;
            stage.dispatchEvent(down);
            EXPECT_FALSE(poll.isDown(code));
            EXPECT_TRUE(poll.isUp(code));
        }
        // A valid key after the bad ones shows that the poller still records presses.
        StageEvent down(events::KEY_DOWN);
        down.keyCode = Keyboard::ESCAPE;
        stage.dispatchEvent(down);
        EXPECT_TRUE(poll.isDown(Keyboard::ESCAPE));
        // clear() releases held keys without any key-up event.
        poll.clear();
        EXPECT_TRUE(poll.isUp(Keyboard::ESCAPE));
    }
    // The stage outlives the poller here. A listener left behind would be called on a destroyed
    // object at the next dispatch, so the count has to be zero for each of these types.
    for (std::string_view type :
         {events::KEY_DOWN, events::KEY_UP, events::ACTIVATE, events::DEACTIVATE, events::EXIT_FRAME})
        EXPECT_EQ(stage.listenerCount(type), 0u) << type;
}

// A tap shorter than a frame (down and up in one event pump) is seen by the next frame's
// systems, then ends with that frame; a key held over frames goes up with its key-up.
TEST(KeyPollTest, ATapBetweenTwoFramesReadsDownForOneFrame) {
    Stage stage;
    KeyPoll poll(stage);
    const int key = Keyboard::digit(1);
    auto send = [&](std::string_view type) {
        StageEvent e(type);
        e.keyCode = key;
        stage.dispatchEvent(e);
    };
    // A bare stage has no frame loop, so the test sends the event by which the poller recognises
    // the end of a frame.
    auto frameEnds = [&] { stage.dispatchEvent(StageEvent(events::EXIT_FRAME)); };

    send(events::KEY_DOWN);
    send(events::KEY_UP);
    EXPECT_TRUE(poll.isUp(key)) << "before the first frame a key-up takes effect at once";

    // From the first exit-frame event on, the poller holds back the key-up of a press no frame has
    // seen. The same two events that read up before now read down.
    frameEnds();
    send(events::KEY_DOWN);
    send(events::KEY_UP);
    EXPECT_TRUE(poll.isDown(key)) << "the tap waits for a frame to see it";
    frameEnds();
    EXPECT_TRUE(poll.isUp(key)) << "and ends with that frame";

    send(events::KEY_DOWN);
    // The end of a frame releases only a key whose key-up is waiting. This one has had none, so it
    // stays down however many frames end.
    frameEnds();
    frameEnds();
    EXPECT_TRUE(poll.isDown(key)) << "held over frames";
    send(events::KEY_UP);
    EXPECT_TRUE(poll.isUp(key)) << "a key some frame saw goes up with its key-up";

    // The second press cancels the key-up that was waiting for the frame, so the end of the frame
    // finds nothing to release.
    send(events::KEY_DOWN);
    send(events::KEY_UP);
    send(events::KEY_DOWN);
    frameEnds();
    EXPECT_TRUE(poll.isDown(key)) << "pressed again within the frame: still held";

    // The first key-up ends the press held from the step before. The down and up after it form a
    // new tap, which is still waiting for its frame when the deactivate arrives.
    send(events::KEY_UP);
    send(events::KEY_DOWN);
    send(events::KEY_UP);
    stage.dispatchEvent(StageEvent(events::DEACTIVATE));
    frameEnds();
    EXPECT_TRUE(poll.isUp(key)) << "losing the window forgets a pending tap";
}

// ---- mouse -----------------------------------------------------------------------------------

using MouseTest = ApplicationTest;

TEST_F(MouseTest, EachButtonReportsDownUpAndClickAtTheStagePoint) {
    struct Case {
        Uint8 button;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {SDL_BUTTON_LEFT, {"mouseDown", "mouseUp", "click"}},
        {SDL_BUTTON_RIGHT, {"rightMouseDown", "rightMouseUp", "rightClick"}},
        {SDL_BUTTON_MIDDLE, {"middleMouseDown", "middleMouseUp", "middleClick"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        // The recorder listens for the events of all three buttons, so an event sent under the
        // wrong button's name would show up in the list.
        EventRecorder recorder(stage(),
                               {events::MOUSE_DOWN, events::MOUSE_UP, events::CLICK, events::RIGHT_MOUSE_DOWN,
                                events::RIGHT_MOUSE_UP, events::RIGHT_CLICK, events::MIDDLE_MOUSE_DOWN,
                                events::MIDDLE_MOUSE_UP, events::MIDDLE_CLICK});
        // Press and release are at different points, so the checks can tell whose position an
        // event carries. The click reports the release: its stageY is 5, not 30.
        pushButton(SDL_MOUSEBUTTONDOWN, c.button, 12, 30);
        pushButton(SDL_MOUSEBUTTONUP, c.button, 20, 5);
        app->pumpEvents();
        ASSERT_EQ(recorder.types(), c.names);
        EXPECT_EQ(recorder.heard[0].stageX, 12.0);
        EXPECT_EQ(recorder.heard[0].stageY, 30.0);
        EXPECT_EQ(recorder.heard[1].stageX, 20.0);
        EXPECT_EQ(recorder.heard[2].stageY, 5.0);
        // buttonDown speaks for the left button alone. It is false in a right or middle press, and
        // false again once the left button is released.
        EXPECT_EQ(recorder.heard[0].buttonDown, c.button == SDL_BUTTON_LEFT);
        EXPECT_FALSE(recorder.heard[1].buttonDown);
    }
}

TEST_F(MouseTest, AnUpWithoutADownOnTheStageIsNoClick) {
    EventRecorder recorder(stage(), {events::MOUSE_UP, events::CLICK});
    // No press came before this release, as when a button goes down outside the window and is let
    // go over it. The mouseUp is still reported, but a click needs both halves.
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1);
    app->pumpEvents();
    EXPECT_EQ(recorder.types(), (std::vector<std::string>{"mouseUp"}));
}

TEST_F(MouseTest, MovesAndWheelTurnsCarryThePointerPosition) {
    EventRecorder recorder(stage(), {events::MOUSE_MOVE, events::MOUSE_WHEEL});
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 33;
    move.motion.y = 44;
    SDL_PushEvent(&move);
    struct Wheel {
        int y;
        Uint32 direction;
        int delta;
    };
    // A flipped wheel has its sign turned round, so 2 becomes -2. The last row has no vertical
    // part and must produce no event, so its delta is never compared.
    const Wheel wheels[] = {{1, SDL_MOUSEWHEEL_NORMAL, 1},
                            {-3, SDL_MOUSEWHEEL_NORMAL, -3},
                            {2, SDL_MOUSEWHEEL_FLIPPED, -2},
                            {0, SDL_MOUSEWHEEL_NORMAL, 0}};
    for (const Wheel& w : wheels) {
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.y = w.y;
        wheel.wheel.x = w.y == 0 ? 1 : 0;  // the last one only scrolls sideways
        wheel.wheel.direction = w.direction;
        wheel.wheel.mouseX = 33;
        wheel.wheel.mouseY = 44;
        SDL_PushEvent(&wheel);
    }
    app->pumpEvents();
    ASSERT_EQ(recorder.types(),
              (std::vector<std::string>{"mouseMove", "mouseWheel", "mouseWheel", "mouseWheel"}));
    for (const StageEvent& e : recorder.heard) {
        EXPECT_EQ(e.stageX, 33.0);
        EXPECT_EQ(e.stageY, 44.0);
    }
    // The move is at index 0, so the wheel in row i of the table is found at index i + 1.
    EXPECT_EQ(recorder.heard[1].delta, 1);
    EXPECT_EQ(recorder.heard[2].delta, -3);
    EXPECT_EQ(recorder.heard[3].delta, -2);
}

// ---- game controllers ------------------------------------------------------------------------

using ControllerTest = ApplicationTest;

TEST_F(ControllerTest, ControllerEventsCarryTheDeviceAndEveryAxisInPadOrder) {
    EventRecorder recorder(stage(), {events::AXIS_MOVE, events::BUTTON_DOWN, events::BUTTON_UP, events::HAT_MOVE,
                                     events::BALL_MOVE, events::DEVICE_REMOVED});
    auto axis = [](SDL_JoystickID device, SDL_GameControllerAxis a, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = device;
        e.caxis.axis = static_cast<Uint8>(a);
        e.caxis.value = value;
        SDL_PushEvent(&e);
    };
    // The two ends of SDL's signed range map exactly to the ends of the stage's range: -32768
    // becomes -1 and 32767 becomes 1.
    axis(3, SDL_CONTROLLER_AXIS_RIGHTY, -32768);
    axis(3, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    axis(4, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = 3;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    SDL_PushEvent(&e);
    // SDL_Event is a union, so it is zeroed before each reuse to keep fields of the previous event
    // from being read as part of the next.
    e = {};
    e.type = SDL_JOYHATMOTION;
    e.jhat.which = 3;
    e.jhat.value = SDL_HAT_RIGHTDOWN;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_JOYBALLMOTION;
    e.jball.which = 3;
    e.jball.xrel = -2;
    e.jball.yrel = 5;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = 3;
    SDL_PushEvent(&e);
    axis(3, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // a device seen again starts at rest
    app->pumpEvents();

    using V = std::vector<double>;
    ASSERT_EQ(recorder.types(), (std::vector<std::string>{"axisMove", "axisMove", "axisMove", "buttonUp", "hatMove",
                                                          "ballMove", "deviceRemoved", "axisMove"}));
    const auto& h = recorder.heard;
    // The slots do not follow SDL's axis numbers: the right stick's Y is at index 4 and the left
    // trigger at index 2. Each event carries all six axes, so the second one still shows the -1
    // set by the first.
    EXPECT_EQ(h[0].axis, (V{0, 0, 0, 0, -1, 0}));
    EXPECT_EQ(h[1].axis, (V{0, 0, 1, 0, -1, 0}));
    // Device 4 has axis values of its own and shows nothing of what device 3 has moved.
    EXPECT_EQ(h[2].axis, (V{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(h[2].device, 4);
    EXPECT_EQ(h[3].id, SDL_CONTROLLER_BUTTON_START);
    // The hat becomes an x and y pair in which right and down are positive, so right-down is 1, 1.
    // The ball's relative motion below is passed on unscaled.
    EXPECT_EQ(h[4].axis, (V{1, 1}));
    EXPECT_EQ(h[5].axis, (V{-2, 5}));
    EXPECT_EQ(h[6].device, 3);
    // Removal dropped the stored axes of device 3. Without that, the earlier 1 and -1 would still
    // stand at indices 2 and 4.
    EXPECT_EQ(h[7].axis, (V{0, 1, 0, 0, 0, 0}));
    for (int i : {0, 1, 3, 4, 5, 7}) EXPECT_EQ(h[i].device, 3) << i;
}

}  // namespace
}  // namespace platform
