// A quit asked for while a long load runs (the window closed, SIGTERM) ends the program at
// once, although no frame reads the events until the load is done.
#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "AppFixture.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/Game.h"
#include "script/Interp.h"

namespace app_testing {
namespace {

using LongLoadDeathTest = AppTest;

// A definition that loops for ever, loaded without a step budget: the load never ends by
// itself.
void loadForEver() {
    tarnwick::engine::registerGameClasses();
    script::contentStepBudget = 0;
    tarnwick::engine::EntityDefinitionsLoader loader;
    loader.loadText("var Spin = [(function() { while (true) {} })()]\n;\n", "assets/definitions/Spin.hx", nullptr);
}

TEST_F(LongLoadDeathTest, AQuitDuringALongLoadEndsTheProgram) {
    startApplication();  // each case's child process inherits the window
    for (const std::string how : {"the window closed", "SIGTERM"}) {
        EXPECT_EXIT(
            {
                // The load's pulse reads the quit within a tenth of a second; a load that
                // missed it would run on until the alarm ends it with a signal (late enough
                // for a sanitized build on a busy machine to register its classes first).
                ::alarm(30);
                if (how == "SIGTERM") {
                    std::raise(SIGTERM);  // SDL turns it into a quit event
                } else {
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                }
                loadForEver();
            },
            ::testing::ExitedWithCode(0), "Quit requested during a long load")
            << how;
    }
}

}  // namespace
}  // namespace app_testing
