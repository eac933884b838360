// The pause menu on the running test level, keys through the real event pump: one toggle per
// Escape press (repeats and focus), the time factor over a running and over a paused heist,
// the help screen closed first, each entry, the menu without the HUD (the map scene's
// Halloween entry), demo mode, the hideout saving the crew, continue during a cinematic, and
// a picture of the menu over the level.
#include "RecordingSaves.h"
#include "TestLevelHudFixture.h"
#include "heist/progression/GoonManagementSystem.h"

namespace app_testing {
namespace {

using vesker::ui::VeskerEscMenuSystem;

// Shared lookups over the pause menu. They go through the engine of the moment, so a lookup made
// after a reload or a scene change reaches the new menu system and not the one that left.
class TestLevelHudPauseMenuTest : public TestLevelHudTest {
protected:
    void SetUp() override {
        TestLevelHudTest::SetUp();
        // The title entry ends on a scene of this name, so the name has to be registered before
        // that entry is clicked.
        registerRecordingScene("Splash");
    }
    // Dereferences the lookup unchecked: the running scene must have the menu system.
    VeskerEscMenuSystem& menu() const { return *game->engine->getSystem<VeskerEscMenuSystem>(); }
    // Searches the menu's children for the tag and takes the first match, or gives null when there
    // is none. The menu must have been built already, since escMenu is not checked here.
    Entity* entry(const char* tag) const {
        std::vector<Entity*> found = menu().escMenu->getChildEntitiesByTag(std::string(tag));
        return found.empty() ? nullptr : found.front();
    }
    // The entry is in the menu and in the engine.
    bool offered(const char* tag) const {
        Entity* e = entry(tag);
        return e && e->alive;
    }
    // escMenu is empty once the system has been removed, so the entity is tested together with the
    // flag.
    bool open() const { return menu().escMenu && menu().isShowing; }
};

TEST_F(TestLevelHudPauseMenuTest, EscapeTogglesOncePerPressAndOnlyAReleaseWithFocusRearmsIt) {
    startRunning();
    pushKey(SDLK_ESCAPE, true);
    pushKey(SDLK_ESCAPE, true);  // the key's repeats
    pushKey(SDLK_ESCAPE, true);
    frames(1);
    EXPECT_TRUE(open()) << "held: opened once";
    EXPECT_TRUE(game->get_menuShowing());
    pushKey(SDLK_ESCAPE, false);
    frames(1);
    tap(SDLK_ESCAPE);
    EXPECT_FALSE(open()) << "a second press closes it";
    EXPECT_FALSE(game->get_menuShowing());

    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frames(1);
    ASSERT_FALSE(game->get_hasFocus());
    // This tap opens the menu, but its release comes while the window has no focus and leaves the
    // toggle unarmed. The next tap is therefore ignored on its way down, and its release, now with
    // focus, arms the toggle for the tap that closes the menu.
    tap(SDLK_ESCAPE);
    EXPECT_TRUE(open()) << "the press opens without focus";
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(1);
    tap(SDLK_ESCAPE);
    EXPECT_TRUE(open()) << "its release without focus did not re-arm the toggle";
    tap(SDLK_ESCAPE);
    EXPECT_FALSE(open()) << "the release with focus did";
}

TEST_F(TestLevelHudPauseMenuTest, OverARunningHeistTheFactorFallsToZeroAndComesBackWithResumed) {
    startRunning();
    VeskerHUDSystem& h = *hud();
    tap(SDLK_ESCAPE);
    EXPECT_DOUBLE_EQ(game->getTimeAdjustmentFactor(), 0.0);
    EXPECT_TRUE(pause()->isPaused);
    EXPECT_FALSE(h.pauseButtonSprite->get_visible());
    EXPECT_TRUE(h.pauseIndicatorSprite->get_visible()) << "hidden by the menu, shown by the pause it began";
    EXPECT_FALSE(h.wasPausedBeforeMenu);
    // The accepted ready prompt has already left a "resumed" label, so the check is on an increase
    // by one.
    const int resumedBefore = count(labels(), "resumed");
    tap(SDLK_ESCAPE);
    frames(1);
    EXPECT_FALSE(pause()->isPaused);
    EXPECT_DOUBLE_EQ(game->getTimeAdjustmentFactor(), 1.0);
    EXPECT_EQ(count(labels(), "resumed"), resumedBefore + 1);
    EXPECT_TRUE(h.pauseButtonSprite->get_visible());
}

TEST_F(TestLevelHudPauseMenuTest, OverAPausedHeistEscapePutsTheFactorBackAndContinueLeavesZero) {
    startRunning();
    VeskerHUDSystem& h = *hud();
    tap(SDLK_SPACE);
    frames(1);
    ASSERT_TRUE(pause()->isPaused);
    // A Space pause slows the heist to 0.02 and does not stop it. The menu keeps that factor in
    // beforeEscWasPausedWith, sets 0 while it is open, and a closing Escape writes the old one
    // back: 0.02, 0, 0.02.
    ASSERT_DOUBLE_EQ(game->getTimeAdjustmentFactor(), 0.02);
    tap(SDLK_ESCAPE);
    EXPECT_DOUBLE_EQ(game->getTimeAdjustmentFactor(), 0.0);
    EXPECT_TRUE(h.wasPausedBeforeMenu);
    EXPECT_DOUBLE_EQ(menu().beforeEscWasPausedWith, 0.02);
    tap(SDLK_ESCAPE);
    EXPECT_DOUBLE_EQ(game->getTimeAdjustmentFactor(), 0.02);
    EXPECT_TRUE(pause()->isPaused) << "still paused";

    // Opened over the same pause again, this time to be left through the continue entry, which
    // closes the menu but leaves the factor at 0.
    tap(SDLK_ESCAPE);
    click(entry("escMenuContinue"));
    frames(2);
    EXPECT_FALSE(open());
    EXPECT_DOUBLE_EQ(game->getTimeAdjustmentFactor(), 0.0) << "continue restores nothing over a paused heist";
    EXPECT_TRUE(h.pauseButtonSprite->get_visible());
}

TEST_F(TestLevelHudPauseMenuTest, TheHelpScreenClosesFirstAndEachEntryDoesItsPart) {
    startRunning();
    VeskerHUDSystem& h = *hud();
    // Planted by hand: an opening that finds the help screen up is expected to close it and to
    // leave this flag at true.
    h.wasPausedBeforeMenu = true;  // from an earlier opening
    h.helpClicked(nullptr);
    tap(SDLK_ESCAPE);
    EXPECT_FALSE(h.helpShowing) << "closed by the opening";
    EXPECT_TRUE(h.wasPausedBeforeMenu) << "the previous opening's";
    EXPECT_FALSE(offered("escMenuCheatHalloween")) << "no Halloween entry on a level";
    EXPECT_TRUE(offered("escMenuHelp") && offered("escMenuReset"));
    EXPECT_EQ(menu().escMenu->get<VeskerHUDSystem::Transform>()->get_position().x, 100);

    click(entry("escMenuFullscreen"));
    click(entry("escMenuMusic"));  // no music director here: nothing
    EXPECT_TRUE(open()) << "full screen and music leave the menu open";
    EXPECT_EQ(count(labels(), "fullscreenClicked"), 1);

    click(entry("escMenuHelp"));
    EXPECT_FALSE(open());
    EXPECT_TRUE(h.helpShowing);
    EXPECT_TRUE(pause()->isPaused) << "help keeps the pause";
    // helpClicked is a toggle, so this call takes the help screen down before Escape is tried
    // again.
    h.helpClicked(nullptr);

    tap(SDLK_ESCAPE);
    click(entry("escMenuReset"));
    EXPECT_FALSE(open());
    EXPECT_EQ(count(labels(), "resetClicked"), 1);
    frames(2);
    // h still names the HUD of the level that was reset, so the new one is fetched through hud().
    ASSERT_TRUE(hud() && hud()->ready) << "the level again";

    frames(1);
    // The reloaded level stands behind its own ready prompt, which a key other than Escape
    // answers.
    tap(SDLK_a);
    tap(SDLK_ESCAPE);
    click(entry("escMenuToTitle"));
    EXPECT_FALSE(open());
    frames(2);
    EXPECT_EQ(game->currentScene->name, "Splash");
}

TEST_F(TestLevelHudPauseMenuTest, WithoutTheHudTheMenuOffersTheHalloweenSwitch) {
    game->registerScene("MenuOnly", TestLevelMenuOnlyScene::staticClass());
    game->start("MenuOnly");
    frames(2);
    tap(SDLK_ESCAPE);
    ASSERT_TRUE(open());
    EXPECT_FALSE(menu().hudSystem);
    EXPECT_FALSE(offered("escMenuHelp"));
    EXPECT_FALSE(offered("escMenuReset"));
    ASSERT_TRUE(offered("escMenuCheatHalloween"));
    Entity* halloween = entry("escMenuCheatHalloween");
    // The caption is a child of the entry. The pointer is kept over both clicks, so the text has
    // to change in place.
    auto* text = halloween->getChildEntitiesByTag(std::string("escMenuCheatHalloweenText"))
                     .front()
                     ->get<VeskerHUDSystem::Text>();
    click(halloween);
    EXPECT_EQ(text->get_text(), "Halloween mode ON");
    click(halloween);
    EXPECT_EQ(text->get_text(), "Halloween mode OFF");
    EXPECT_EQ(state().calls, (std::vector<std::string>{"toggleHalloween", "toggleHalloween"}));
    click(entry("escMenuQuit"));  // the game ends at the end of the frame; no frame follows here
    EXPECT_TRUE(open()) << "quit leaves the menu open";
}

TEST_F(TestLevelHudPauseMenuTest, DemoModeResetsTheDemoAndTheHideoutSavesTheCrew) {
    state().demo = true;
    startRunning();
    tap(SDLK_ESCAPE);
    // In demo mode the title entry carries another caption and calls resetDemo.
    EXPECT_EQ(entry("escMenuToTitle")->get<VeskerHUDSystem::Text>()->get_text(), "Reset Demo");
    click(entry("escMenuToTitle"));
    frames(1);
    EXPECT_EQ(state().calls, std::vector<std::string>{"resetDemo"});

    state().demo = false;
    game->registerScene("TheHideout", TestLevelHideoutScene::staticClass());
    game->start("TheHideout");
    frames(2);
    auto* saves = dynamic_cast<test_support::RecordingSaves*>(game->engine->getSystem<vesker::systems::SaveSystem>());
    ASSERT_TRUE(saves);
    // Earlier saves may be counted already, so the check is against the figure just before Escape.
    const int saved = saves->goonsSaved;
    tap(SDLK_ESCAPE);
    EXPECT_EQ(saves->goonsSaved, saved + 2) << "the crew mate, by the save system's own Escape saving and the menu's";
}

TEST_F(TestLevelHudPauseMenuTest, ContinueDuringACinematicLetsItRunAgain) {
    startRunning();
    auto cinematic = runtime::make<te::game::CinematicSystem>();
    // The cinematic is added by hand and marked as running. Opening the menu pauses it, and both
    // ways out, the continue entry and a second Escape, have to release it.
    game->engine->addSystem(cinematic.get(), 6, game.get());
    cinematic->isRunning = true;
    tap(SDLK_ESCAPE);
    EXPECT_TRUE(cinematic->isPaused);
    click(entry("escMenuContinue"));
    EXPECT_FALSE(cinematic->isPaused) << "a cinematic left frozen would ignore its skip";
    tap(SDLK_ESCAPE);
    EXPECT_TRUE(cinematic->isPaused);
    tap(SDLK_ESCAPE);
    EXPECT_FALSE(cinematic->isPaused);
}

TEST_F(TestLevelHudPauseMenuTest, RemovalClosesTheMenuWithoutResumingAndAPictureOfIt) {
    startRunningOnTheDesignScreen();
    tap(SDLK_ESCAPE);
    frames(2);
    rendering_testing::savePixels("testlevel_pause_menu", rendering_testing::readPixels(320, 240));
    std::vector<te::rendering::PixelTextComponent*> entries;
    // The tags are listed in the order the entries stand from top to bottom. A missing entry goes
    // in as null and is not dereferenced.
    for (const char* tag : {"escMenuContinue", "escMenuFullscreen", "escMenuToTitle", "escMenuQuit", "escMenuMusic",
                            "escMenuHelp", "escMenuReset"})
        entries.push_back(entry(tag) ? entry(tag)->get<te::rendering::PixelTextComponent>() : nullptr);
    expectApartTopToBottom(entries);
    // Holds the menu system past the reload that takes it out of the engine, so that its state can
    // still be read.
    const Ref<VeskerEscMenuSystem> leaving(&menu());
    game->reloadScene();
    frames(1);
    EXPECT_FALSE(leaving->isShowing);
    EXPECT_FALSE(leaving->escMenu);
    // The removal must also withdraw the menu from the game's open menus, because an open menu
    // swallows keys such as Space.
    EXPECT_FALSE(game->get_menuShowing());
}

}  // namespace
}  // namespace app_testing
