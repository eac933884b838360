// Start-up of the shell: the command line, what construction sets up on the stage, the choice
// of display mode with its ready callback, and the loss and restoration of the GL context.
#include <epoxy/gl.h>

#include "GameFixture.h"
#include "engine/rendering/gpu/ManagedObject.h"
#include "platform/DisplayObjectContainer.h"
#include "platform/OpenGLView.h"
#include "platform/Process.h"

namespace tarnwick::engine {
namespace {

using app_testing::GameTest;
using platform::DisplayState;
using runtime::Value;

// ---- command line ------------------------------------------------------------------------

TEST(GameArguments, DashNamesWithOptionalValuesReadAsBoolIntOrLowerCasedText) {
    struct Case {
        std::vector<std::string> arguments;
        const char* name;
        Value expected;
    };
    // The type counts as well as the value: "-window=1" is the Int 1, while true, yes, no and
    // false in any case are Bools. A number may have a blank before it or other text after it, so
    // "4096x" gives 4096. "0xZZ" has no hex digit after its prefix and stays text, lower-cased to
    // "0xzz". Text ends at a second equals sign, which is why "-a=b=c" gives "b".
    const Case cases[] = {
        {{"-window"}, "window", Value(true)},
        {{"-window=true"}, "window", Value(true)},
        {{"-window=YES"}, "window", Value(true)},
        {{"-window=no"}, "window", Value(false)},
        {{"-window=False"}, "window", Value(false)},
        {{"-window=1"}, "window", Value(1)},
        {{"-maxTextureSize=2048"}, "maxTextureSize", Value(2048)},
        {{"-maxTextureSize=4096x"}, "maxTextureSize", Value(4096)},
        {{"-maxTextureSize= -12"}, "maxTextureSize", Value(-12)},
        {{"-size=0x1F"}, "size", Value(31)},
        {{"-size=0xZZ"}, "size", Value("0xzz")},
        {{"-textureQuality=HIGH"}, "textureQuality", Value("high")},
        {{"-textureQuality=Low"}, "textureQuality", Value("low")},
        {{"-a=b=c"}, "a", Value("b")},
        {{"-empty="}, "empty", Value("")},
        {{"-demo=no", "-demo"}, "demo", Value(false)},  // the first one decides
        {{"window", "--window"}, "window", Value()},    // no dash, or a different name
        {{"-Window"}, "window", Value()},               // case matters
        {{}, "fullscreen", Value()},
    };
    for (const Case& c : cases) {
        // The argument list belongs to the process, so each case replaces the list of the case
        // before it.
        platform::setProcessArguments(c.arguments);
        Value got = Game::getArgument(c.name);
        // The type is checked apart from the value, so that an Int 1 cannot pass for a Bool true.
        EXPECT_EQ(got.type(), c.expected.type()) << c.arguments.front() << " " << c.name;
        EXPECT_EQ(got, c.expected) << c.name;
    }
    platform::setProcessArguments(std::vector<std::string>{});
}

// ---- construction ------------------------------------------------------------------------

TEST_F(GameTest, ConstructionSetsUpSettingsSavesStageAndServices) {
    // Both files must exist before startGame, because construction is what loads them: the first
    // becomes gameData and the dated one the single entry of allSaves.
    storage.write("vesker_vesker.dat.json", R"({"halloween":true})");
    storage.write("vesker_20240101000000.dat.json", R"({"loot":7,"date":"2024-01-01 00:00:00"})");
    startGame({"-window", "-textureQuality=3", "-maxTextureSize=512"});

    EXPECT_EQ(game->dataName, "vesker");
    ASSERT_TRUE(game->gameData);
    EXPECT_EQ(game->gameData->get("halloween"), Value(true));
    ASSERT_EQ(game->allSaves.size(), 1u);
    EXPECT_EQ(game->allSaves[0]->get("loot"), Value(7));
    // Listing the saves does not choose one; currentSave stays null until a save is begun or
    // picked.
    EXPECT_EQ(game->currentSave, nullptr);

    platform::Stage& stage = app->stage();
    EXPECT_EQ(game->mainStage, &stage);
    EXPECT_EQ(stage.backgroundColor(), std::optional<std::uint32_t>(0));
    ASSERT_TRUE(game->view && game->sceneContainer);
    EXPECT_EQ(game->view, game->context->view);
    ASSERT_EQ(stage.numChildren(), 2u);
    EXPECT_TRUE(stage.contains(*game->view));
    EXPECT_TRUE(stage.contains(*game->sceneContainer));
    EXPECT_EQ(game->w, 64);
    EXPECT_EQ(game->h, 48);
    EXPECT_EQ(game->context->width, 64);
    // The quality argument is converted, from 3 to 0.75, while the texture size of 512 is taken as
    // given. Both values are static members, so they outlast the context they were set for.
    EXPECT_EQ(rendering::RenderingContext::textureQuality, 0.75);
    EXPECT_EQ(rendering::RenderingContext::maxTextureSize, 512);
    EXPECT_TRUE(game->keyPoll && game->spritesheetManager && game->audioAssetManager && game->tick);
    EXPECT_FALSE(game->tick->playing) << "the first scene load starts the tick";
    EXPECT_DOUBLE_EQ(game->tick->maximumFrameTime, 0.032);
    // A count of exactly one also catches a handler registered twice, which would run twice for
    // one event.
    for (auto type :
         {platform::events::RESIZE, platform::events::CONTEXT_LOST, platform::events::CONTEXT_RESTORED,
          platform::events::FOCUS_IN, platform::events::FOCUS_OUT})
        EXPECT_EQ(stage.listenerCount(type), 1u) << type;
    EXPECT_EQ(stage.listenerCount(platform::events::ACTIVATE), 2u) << "the game and the key poller";
}

TEST_F(GameTest, StageSizesAreRoundedDownToEven) {
    struct Case {
        int width, height, w, h;
    };
    // Each side is rounded by itself, and only downwards: 1281 becomes 1280, 65 becomes 64 beside
    // an untouched 48, and a 1 x 1 window gives 0 x 0, which construction has to survive.
    for (const Case& c : {Case{1281, 801, 1280, 800}, Case{1, 1, 0, 0}, Case{65, 48, 64, 48}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        startGame({"-window"}, false, app_testing::testWindow(c.width, c.height));
        EXPECT_EQ(game->w, c.w);
        EXPECT_EQ(game->h, c.h);
        // The game keeps a pointer to the application's stage, so it is released first; the next
        // case then builds both afresh.
        game = nullptr;
        app.reset();
    }
}

TEST_F(GameTest, WithoutAnApplicationOnlyTheCoreCanBeMade) {
    // The constructor with options needs the running application and throws without it. The
    // default constructor makes the entity engine alone and leaves mainStage null.
    EXPECT_THROW(Game(Game::Options{}), std::logic_error);
    auto core = runtime::make<Game>();
    EXPECT_TRUE(core->engine);
    EXPECT_EQ(core->mainStage, nullptr);
}

// ---- display mode and the ready callback ---------------------------------------------------

TEST_F(GameTest, TheDisplayModeFollowsTheArgumentsAndReadyRunsExactlyOnce) {
    struct Case {
        std::vector<std::string> arguments;
        bool startFullScreen;
        DisplayState expected;
        // True when the wanted state is already the current one: ready then runs before startGame
        // returns. Otherwise it waits for the switch and has run by the end of the next frame.
        bool readyInConstructor;
    };
    // In the last row the argument reads as the Int 1, as in the command-line cases above, so it
    // does not count as a request for a window and the full-screen default stands.
    const Case cases[] = {
        {{}, false, DisplayState::NORMAL, true},                                   // no switch asked
        {{"-window"}, false, DisplayState::NORMAL, true},                          // already windowed
        {{"-windowed"}, true, DisplayState::NORMAL, true},                         // windowed wins
        {{"-window", "-fullscreen"}, false, DisplayState::NORMAL, true},           // windowed wins
        {{}, true, DisplayState::FULL_SCREEN_INTERACTIVE, false},                  // the game's default
        {{"-fullscreen"}, false, DisplayState::FULL_SCREEN_INTERACTIVE, false},    // asked for
        {{"-fullscreen=no"}, true, DisplayState::FULL_SCREEN_INTERACTIVE, false},  // false overrides nothing
        {{"-window=1"}, true, DisplayState::FULL_SCREEN_INTERACTIVE, false},       // only a Bool counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments) + (c.startFullScreen ? " full" : ""));
        // The counter belongs to the fixture and would otherwise carry over from the case before.
        readyCalls = 0;
        startGame(c.arguments, c.startFullScreen);
        EXPECT_EQ(readyCalls, c.readyInConstructor ? 1 : 0);
        frameAfter(16);
        EXPECT_EQ(readyCalls, 1);
        EXPECT_EQ(app->stage().displayState(), c.expected);
        EXPECT_EQ(game->get_isFullscreen(), c.expected == DisplayState::FULL_SCREEN_INTERACTIVE);
        // By now ready has run in every case. This resize and the two frames after it give both
        // triggers, a resize and the end of a frame, a chance to call it again.
        pushWindowEvent(SDL_WINDOWEVENT_RESIZED);
        frameAfter(16);
        frameAfter(16);
        EXPECT_EQ(readyCalls, 1) << "later resizes do not call it again";
        game = nullptr;
        app.reset();
    }
}

TEST_F(GameTest, StartedFullScreenWithWindowArgumentSwitchesBack) {
    startApplication({"-window"});
    // The switch happens before there is a game, and its events are pumped at once, so that they
    // cannot be taken for the answer to the game's own switch back to a window.
    app->stage().setDisplayState(DisplayState::FULL_SCREEN_INTERACTIVE);
    app->pumpEvents();
    ::testing::internal::CaptureStdout();
    // The window argument beats the full-screen default passed here. The last option lets the
    // constructor choose the display mode itself; SilentDisplayGame below passes false and makes
    // that call on its own.
    game = runtime::make<Game>(Game::Options{"vesker", true, [this] { ++readyCalls; }, true});
    ::testing::internal::GetCapturedStdout();
    // The target is a plain window, yet ready still waits, because what delays it is the need for
    // a switch and not full screen as such.
    EXPECT_EQ(readyCalls, 0);
    frameAfter(16);
    EXPECT_EQ(readyCalls, 1);
    EXPECT_EQ(app->stage().displayState(), DisplayState::NORMAL);
}

// A platform whose window manager keeps the size and reports nothing after a display switch:
// the state changes, but no "resize" ever reaches the stage.
class SilentDisplayGame : public Game {
public:
    SilentDisplayGame(platform::Window& window, ReadyCallback ready)
        : Game(Options{"vesker", true, std::move(ready), false}), window_(window) {
        // This cannot be left to the base constructor: while that runs, a virtual call reaches
        // Game's requestDisplayState and not the override below, and window_ is not bound yet.
        chooseDisplayMode();
    }

protected:
    // Acts on the window directly instead of going through the base class, which keeps the switch
    // under the test's control.
    void requestDisplayState(DisplayState state) override { window_.setDisplayState(state); }

private:
    // Not owned: the window belongs to the application, which has to outlive this game.
    platform::Window& window_;
};

TEST_F(GameTest, ReadyRunsAfterTheNextFrameWhenTheSwitchSendsNoResize) {
    // The offscreen driver's desktop is 1024 x 768: a window of that size keeps it in full screen.
    startApplication({}, app_testing::testWindow(1024, 768));
    // The recorder is attached before the game is made, so a resize during construction would be
    // noticed too.
    std::vector<std::string> resizes;
    app->stage().addEventListener(platform::events::RESIZE,
                                  [&](const platform::StageEvent& e) { resizes.push_back(e.type); });
    ::testing::internal::CaptureStdout();
    game = runtime::make<SilentDisplayGame>(app->window(), [this] { ++readyCalls; });
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(readyCalls, 0);
    // Pumping first brings whatever the window system has already sent into SDL's queue, where the
    // flush can drop it. Without the pump those events could still turn up during the frame below.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);  // the window system reports nothing
    frameAfter(16);
    EXPECT_TRUE(resizes.empty()) << "the case needs a switch without a resize";
    EXPECT_EQ(app->stage().displayState(), DisplayState::FULL_SCREEN_INTERACTIVE);
    // With no resize to wait for, the end of the frame is what releases ready; the frame after it
    // must not do so again.
    EXPECT_EQ(readyCalls, 1);
    frameAfter(16);
    EXPECT_EQ(readyCalls, 1);
}

TEST_F(GameTest, ToggleFullscreenSwitchesAndTheResizeIsAppliedAtTheEndOfAFrame) {
    startGame({"-window"});
    registerRecordingScene("Main");
    game->start("Main");
    std::vector<std::pair<int, int>> applied;
    // The signal takes the member function as a template argument and the object as a pointer, so
    // the listener has to stay alive while it is connected.
    struct Listener {
        std::vector<std::pair<int, int>>* out;
        void on(int w, int h) { out->emplace_back(w, h); }
    } listener{&applied};
    game->stageResized.add<&Listener::on>(&listener);

    game->toggleFullscreen();
    frameAfter(16);
    EXPECT_TRUE(game->get_isFullscreen());
    // One toggle gives one notification, however many window events the switch produced.
    ASSERT_EQ(applied.size(), 1u);
    // Integer division and doubling round down to even, as for the first size: 1025 / 2 * 2 is
    // 1024.
    EXPECT_EQ(applied[0],
              std::make_pair(app->stage().stageWidth() / 2 * 2, app->stage().stageHeight() / 2 * 2));
    game->toggleFullscreen();
    frameAfter(16);
    EXPECT_FALSE(game->get_isFullscreen());
    // The game is a member of the fixture and outlives this local listener, so the connection is
    // cut before the listener goes out of scope.
    game->stageResized.remove<&Listener::on>(&listener);
}

// Two requests and one removal leave one, so the bars stay; the second removal brings the count to
// zero and they go. An open menu then shows them with no request at all, and an empty record is
// enough to stand for that menu.
TEST_F(GameTest, BlackBarsAreCountedRequests) {
    startGame({"-window"});
    EXPECT_FALSE(game->get_drawBlackBars());
    game->addBlackBars();
    game->addBlackBars();
    game->removeBlackBars();
    EXPECT_TRUE(game->get_drawBlackBars());
    game->removeBlackBars();
    EXPECT_FALSE(game->get_drawBlackBars());
    game->openMenus.push_back(Value(runtime::newRecord()));
    EXPECT_TRUE(game->get_menuShowing());
    EXPECT_TRUE(game->get_drawBlackBars());
}

// ---- context loss ------------------------------------------------------------------------

// A managed vertex buffer whose data lives in main memory.
class ManagedBuffer final : public rendering::ManagedObject {
public:
    // Registration lets the context call create again after a restoration. The first create is
    // made here, so creates is 1 once construction is done.
    explicit ManagedBuffer(rendering::RenderingContext& context) : context_(&context) {
        context.addManagedObject(*this);
        create();
    }
    // Takes a new buffer name without deleting the old one: after a loss, the old name went with
    // its context. Requires a current GL context.
    void create() override {
        ++creates;
        glGenBuffers(1, &handle);
        glBindBuffer(GL_ARRAY_BUFFER, handle);
        glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // Clearing the handle and the context pointer makes a second call do nothing. With a live
    // handle it makes a GL call, so it needs a current context.
    void destroy() override {
        if (handle) glDeleteBuffers(1, &handle);
        handle = 0;
        if (context_) context_->removeManagedObject(*this);
        context_ = nullptr;
    }
    // Reads the four floats back from GL, not from data. The output starts as zeros, so a failed
    // read gives 0 and cannot be mistaken for the expected 42.
    float readBack() const {
        float out[4] = {};
        glBindBuffer(GL_ARRAY_BUFFER, handle);
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof out, out);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return out[2];
    }
    GLuint handle = 0;
    int creates = 0;
    // The copy that create uploads each time; the 42 at index 2 is the element readBack returns.
    float data[4] = {1, 2, 42, 4};

private:
    // Null once destroy has run. Not owned.
    rendering::RenderingContext* context_;
};

TEST_F(GameTest, ContextLossStopsTheTickAndRestorationRebuildsAndRestartsIt) {
    startGame({"-window"});
    registerRecordingScene("Main");
    game->start("Main");
    int frames = 0;
    addSystem(Game::logicPriority, [&](double) { ++frames; });
    ManagedBuffer buffer(*game->context);
    // Set by hand, so that the check after the loss shows the context clearing the flag of a
    // managed object.
    buffer.bound = true;
    frameAfter(16);
    ASSERT_EQ(frames, 1);

    ASSERT_TRUE(app->stage().simulateContextLoss());
    EXPECT_FALSE(game->tick->playing);
    // The mark records that the loss itself stopped a running tick; the restoration restarts the
    // tick because of it.
    EXPECT_TRUE(game->stoppedGameOnContextLost);
    EXPECT_FALSE(game->context->valid);
    EXPECT_FALSE(buffer.bound);
    frameAfter(16);
    EXPECT_EQ(frames, 1) << "no frame while the context is lost";

    // Five seconds pass on the test's clock during the loss. If the tick kept its old time stamp,
    // they would enter the next frame; instead the 10 ms frame below measures 0.01.
    clock.advance(5000);
    ASSERT_TRUE(app->stage().simulateContextRestore());
    EXPECT_TRUE(game->context->valid);
    EXPECT_TRUE(game->tick->playing);
    EXPECT_EQ(buffer.creates, 2);
    EXPECT_FLOAT_EQ(buffer.readBack(), 42.0f) << "rebuilt from its main-memory copy";
    double measured = -1;
    addSystem(Game::logicPriority, [&](double dt) { measured = dt; });
    frameAfter(10);
    EXPECT_EQ(frames, 2);
    EXPECT_DOUBLE_EQ(measured, 0.01) << "the time lost does not enter the frame";
    // The context holds the address of this local object, so it is unregistered before it goes out
    // of scope, and while GL is there to delete the buffer.
    buffer.destroy();
}

TEST_F(GameTest, ExitingWhileTheContextIsLostMakesNoGLCall) {
    startGame({"-window"});
    registerRecordingScene("Main");
    game->start("Main");
    ManagedBuffer buffer(*game->context);
    ASSERT_TRUE(app->stage().simulateContextLoss());
    game->exit();  // the tick is stopped: at once
    EXPECT_TRUE(app->exitRequested());
    EXPECT_EQ(buffer.creates, 1);
    EXPECT_NE(buffer.handle, 0u) << "its destroy (a GL call) was not run without a context";
    // The exit drops the registration even though it skips destroy, so the context keeps no
    // pointer to the object.
    EXPECT_EQ(buffer.registeredContext(), nullptr);
    ASSERT_TRUE(app->stage().simulateContextRestore());
    buffer.handle = 0;  // died with the old context
}

// No scene has been started, so the tick is not running and the loss has nothing to stop. The mark
// stays false, and the restoration makes the context valid without touching the tick.
TEST_F(GameTest, ALossWhileTheTickIsStoppedDoesNotStartItOnRestore) {
    startGame({"-window"});
    ASSERT_FALSE(game->tick->playing);
    ASSERT_TRUE(app->stage().simulateContextLoss());
    EXPECT_FALSE(game->stoppedGameOnContextLost);
    ASSERT_TRUE(app->stage().simulateContextRestore());
    EXPECT_FALSE(game->tick->playing);
    EXPECT_TRUE(game->context->valid);
}

TEST_F(GameTest, TheStaleLossMarkDoesNotStartTheTickAfterALaterLoss) {
    startGame({"-window"});
    registerRecordingScene("Main");
    game->start("Main");
    ASSERT_TRUE(app->stage().simulateContextLoss());
    ASSERT_TRUE(app->stage().simulateContextRestore());
    ASSERT_TRUE(game->tick->playing);
    // The second loss finds the tick already stopped by pause. If the mark of the first loss still
    // counted, the restoration would start a tick that was paused on purpose.
    game->pause();  // as between two scenes
    ASSERT_TRUE(app->stage().simulateContextLoss());
    ASSERT_TRUE(app->stage().simulateContextRestore());
    EXPECT_FALSE(game->tick->playing);
}

}  // namespace
}  // namespace tarnwick::engine
