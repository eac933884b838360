// The heist HUD on the running test level, with keys through the real event pump and the
// manual clock: the ready prompt, the Space key, the pause reactions and their black bars,
// the secured loot and its counter, the police countdown, the removal, the layout at
// 1280 x 800, and two pictures (the ready prompt over the level; the running HUD, paused,
// with the countdown).
#include "TestLevelHudFixture.h"

#include <functional>

namespace app_testing {
namespace {

TEST_F(TestLevelHudTest, TheReadyPromptHoldsTheLevelUntilAKeyAfterTheFirstFrameThatIsNotEscape) {
    startLevel();
    VeskerHUDSystem& h = *hud();
    EXPECT_TRUE(h.ready && h.ready->alive);
    EXPECT_FALSE(h.allowPauseToggling);
    EXPECT_FALSE(h.pauseButtonSprite->get_visible()) << "the pause button waits for the prompt";
    EXPECT_TRUE(h.lootCounter && h.pauseIndicator && h.helpScreen && h.areyousure) << capture.text();
    EXPECT_FALSE(h.areyousure->alive) << "the question is put only at the getaway";
    EXPECT_EQ(labels(), std::vector<std::string>{"begin"});

    pushKey(SDLK_a, true);  // in the first frame: refused
    frames(1);
    // The release is only queued here and handled by a later frame, so that the next press of the
    // same key counts as a new one.
    pushKey(SDLK_a, false);
    EXPECT_DOUBLE_EQ(game->getTimeAdjustmentFactor(), VeskerHUDSystem::READY_SLOW_FACTOR);
    EXPECT_TRUE(h.ready);
    tap(SDLK_ESCAPE);
    EXPECT_TRUE(h.ready) << "Escape belongs to the pause menu";
    tap(SDLK_ESCAPE);  // which it closes again
    tap(SDLK_a);
    EXPECT_FALSE(h.ready);
    EXPECT_TRUE(h.allowPauseToggling);
    EXPECT_TRUE(h.pauseButtonSprite->get_visible());
    // One more frame runs before the factor and the labels are read, because the resume is
    // reported after the acceptance.
    frames(1);
    EXPECT_DOUBLE_EQ(game->getTimeAdjustmentFactor(), 1.0);
    // The prompt's own slow factor is a pause too: it began with "paused", and the resume
    // after the acceptance reports "resumed".
    EXPECT_EQ(labels(), (std::vector<std::string>{"begin", "paused", "readyClicked", "resumed"}));
}

// The hint under the help picture stays hidden once the prompt is answered, even when its
// characters are laid out after that (a prompt answered before the text system's first pass,
// or a text changed later); the help button shows the picture alone.
TEST_F(TestLevelHudTest, TheAnsweredPromptKeepsTheHelpHintHiddenWhenItsTextIsLaidOutAgain) {
    startLevel();
    VeskerHUDSystem& h = *hud();
    // The hint is fetched by its place among the children, so their number is asserted first.
    ASSERT_TRUE(h.helpScreen && h.helpScreen->children().size() == 2);
    auto* hint = h.helpScreen->children()[1]->get<tarnwick::engine::rendering::PixelTextComponent>();
    ASSERT_TRUE(hint);
    // Counts the sprites in the help screen's whole tree that would be drawn at this moment, those
    // of the single characters included.
    const auto drawn = [&] {
        int n = 0;
        // The lambda calls itself for the children, so it needs a spelled-out std::function type;
        // a variable declared with auto could not be named in its own initializer.
        const std::function<void(const ecs::core::Entity&)> walk = [&](const ecs::core::Entity& e) {
            const auto* sprite = e.get<tarnwick::engine::rendering::SpriteComponent>();
            n += sprite && !sprite->shouldNotBeDrawn();
            for (const auto& child : e.children()) walk(*child);
        };
        walk(*h.helpScreen);
        return n;
    };
    frames(1);
    EXPECT_EQ(drawn(), 1 + 4) << "the picture and the hint's four characters (a space has none)";
    h.readyClicked(nullptr);
    // The new text has seven letters, which would show up as seven sprites if the new layout
    // forgot that the hint is hidden.
    hint->set_text("go on now");
    frames(1);
    EXPECT_EQ(drawn(), 0) << "the hint laid out again after the answer stays hidden";
    h.helpClicked(nullptr);
    frames(1);
    EXPECT_EQ(drawn(), 1) << "the help button shows the picture";
}

TEST_F(TestLevelHudTest, AResumeAcceptsThePromptAndACinematicOrTheOpenPauseMenuRefusesIt) {
    startLevel();
    frames(1);
    auto* menu = game->engine->getSystem<vesker::ui::VeskerEscMenuSystem>();
    ASSERT_TRUE(menu);
    // The open menu is made by hand from its two marks, the system's own flag and its place among
    // the game's open menus. Both are taken back below.
    menu->isShowing = true;
    game->addMenuOpen(Value(Ref<vesker::ui::VeskerEscMenuSystem>(menu)));
    tap(SDLK_a);
    EXPECT_TRUE(hud()->ready) << "refused while the pause menu shows";
    menu->isShowing = false;
    game->removeMenuOpen(Value(Ref<vesker::ui::VeskerEscMenuSystem>(menu)));
    // A running cinematic refuses it too.
    auto cinematic = runtime::make<te::game::CinematicSystem>();
    game->engine->addSystem(cinematic.get(), 6, game.get());
    // The pause menu is out of the way by now, so a refusal here is owed to the cinematic.
    cinematic->isRunning = true;
    tap(SDLK_a);
    EXPECT_TRUE(hud()->ready) << "refused while a cinematic runs";
    cinematic->isRunning = false;

    // resume() is called without a key press or a click, and the prompt has to go all the same.
    // Its acceptance is reported as "readyClicked" and not as "resumed".
    pause()->resume();  // the end of an opening cinematic
    frames(1);
    EXPECT_FALSE(hud()->ready);
    EXPECT_TRUE(hud()->allowPauseToggling);
    const std::vector<std::string> l = labels();
    EXPECT_EQ(count(l, "readyClicked"), 1);
    EXPECT_EQ(count(l, "resumed"), 0) << "that resume was the acceptance";
}

TEST_F(TestLevelHudTest, SpaceTogglesThePauseOncePerPressUnlessAMenuOrTheHelpScreenSwallowsIt) {
    startRunning();
    VeskerHUDSystem& h = *hud();
    pushKey(SDLK_SPACE, true);
    // Both presses reach the same stretch of frames: a toggle on every event would pause and
    // resume again, and the heist would be running at the check.
    pushKey(SDLK_SPACE, true);  // a repeat while held
    frames(2);
    EXPECT_TRUE(pause()->isPaused);
    EXPECT_TRUE(h.pauseIndicatorSprite->get_visible());
    // The button shows what a click would do, so its animation is "resume" while the heist is
    // paused and "pause" while it runs.
    EXPECT_EQ(h.pauseButtonSprite->defaultAnimationName, "resume");
    EXPECT_TRUE(game->get_drawBlackBars());
    // The bars are kept as a count. The pause raises it to 1 and the resume takes it back to 0.
    EXPECT_EQ(game->blackBars, 1);
    pushKey(SDLK_SPACE, false);
    frames(1);
    tap(SDLK_SPACE);
    frames(1);
    EXPECT_FALSE(pause()->isPaused);
    EXPECT_FALSE(h.pauseIndicatorSprite->get_visible());
    EXPECT_EQ(h.pauseButtonSprite->defaultAnimationName, "pause");
    EXPECT_EQ(game->blackBars, 0);

    // Kept in a variable so that the value added and the value removed are the same one.
    const Value menu(runtime::newRecord());
    game->addMenuOpen(menu);
    tap(SDLK_SPACE);
    EXPECT_FALSE(pause()->isPaused) << "an open menu swallows it";
    game->removeMenuOpen(menu);
    h.helpClicked(nullptr);
    tap(SDLK_SPACE);
    EXPECT_FALSE(pause()->isPaused) << "the help screen swallows it";
    h.helpClicked(nullptr);
    tap(SDLK_SPACE);
    frames(1);
    EXPECT_TRUE(pause()->isPaused) << "released after each swallowed press: armed again";

    click(h.pauseButton.get());
    frames(1);
    EXPECT_FALSE(pause()->isPaused) << "the pause button toggles too";
    const std::vector<std::string> l = labels();
    EXPECT_EQ(count(l, "paused"), 3) << "the prompt's and two toggles";
    // The three come from the accepted prompt, the second Space and the click on the button.
    // "pauseClicked" stands at one, because Space toggles without that label.
    EXPECT_EQ(count(l, "resumed"), 3);
    EXPECT_EQ(count(l, "pauseClicked"), 1);
    EXPECT_EQ(count(l, "helpClicked"), 2);
}

TEST_F(TestLevelHudTest, TheCounterRollsUpToTheLootSecuredInCarsWithCrewAboard) {
    startRunning();
    VeskerHUDSystem& h = *hud();
    Entity* second = spawn("crewMate");
    Ref<Entity> carried = cash(1000);
    // The loot lies in the crew member's own inventory and starts to count when its carrier is in
    // the car.
    ASSERT_TRUE(inventory(crew)->addItem(carried.get()));
    frames(1);
    EXPECT_EQ(h.currentLoot, 0) << "loot walking the level counts nothing";
    board(car, crew);
    std::vector<std::string> shown;
    for (int i = 0; i < 20; ++i) {
        frames(1);
        shown.push_back(counter());
    }
    // A frame adds 5 % of 1000: the first shows $50, the second $100, the nineteenth $950 and the
    // twentieth $1000.
    EXPECT_EQ(shown.front(), "$50");
    EXPECT_EQ(shown[1], "$100");
    EXPECT_EQ(shown[18], "$950");
    EXPECT_EQ(shown.back(), "$1000") << "20 frames at 5 % a frame";
    EXPECT_EQ(game->engine->getSystem<vesker::systems::SaveSystem>()->get_currentLevelLoot(), 1000);
    // The text is set every frame but laid out again only when it changes.
    int layouts = 0;
    for (int i = 0; i < 10; ++i) {
        frames(1);
        // Adds one for a frame that ends with the text marked as changed. The sum has to stay 0
        // while the amount stands still.
        layouts += h.lootCounterText->_textChanged;
    }
    EXPECT_EQ(layouts, 0);

    // A second crew member and a loose 500 item: the item counts once per car.
    Ref<Entity> bag = cash(500);
    ASSERT_TRUE(inventory(car)->addItem(bag.get()));
    Ref<Entity> more = cash(7);
    ASSERT_TRUE(inventory(second)->addItem(more.get()));
    board(car, second);
    frames(1);
    // 1000 with the first crew member, 500 loose in the car and 7 with the second make 1507.
    // Counting the loose bag once per crew member would give 2007.
    EXPECT_EQ(h.currentLoot, 1507);
    // The first crew member gets out: the counter drops at once.
    inventory(car)->items->items.erase(inventory(car)->items->items.begin());
    frames(1);
    EXPECT_EQ(h.currentLoot, 507);
    EXPECT_EQ(counter(), "$507");

    // Below $10 the counter still climbs by $1 a frame.
    inventory(car)->items->items.erase(inventory(car)->items->items.begin());  // the 500 bag
    // The amount is changed in place, which leaves 9 as all the loot aboard, and the shown figure
    // restarts from 0. At 5 % a frame would add $0.45, so it is the $1 minimum that reaches $9 in
    // nine frames.
    inventory(second)->items->items.front().as<Entity>()->get<hc::ItemComponent>()->amount = 9;
    h.visualLoot = 0;
    frames(9);
    EXPECT_EQ(counter(), "$9");
    EXPECT_FALSE(h.gameOver);
}

TEST_F(TestLevelHudTest, TheHeistFailsWithoutCrewOrWithoutCars) {
    // crewWalking keeps the level's own crew member, body puts a crew body on the level, and
    // bodyAwake links that body to a living character.
    struct Case {
        const char* what;
        bool car, crewWalking, body, bodyAwake;
        const char* reason;  // null: no failure
    };
    // The heist goes on while there is a car and a crew member who walks or lies knocked out. A
    // body with no living character behind it does not count as crew.
    const Case cases[] = {
        {"crew and a car", true, true, false, false, nullptr},
        {"no car left", false, true, false, false, "No more getaway cars"},
        {"the crew knocked out, still alive", true, false, true, true, nullptr},
        {"the crew dead", true, false, true, false, "Your team is dead"},
    };
    startLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->reloadScene();
        frames(2);
        tap(SDLK_a);
        VeskerHUDSystem& h = *hud();
        ASSERT_FALSE(h.ready);
        adoptLevelCrew();
        // The arrangement is put together with no frame in between, so the HUD judges the finished
        // state. Otherwise the row with the knocked-out crew could fail after the crew member is
        // removed and before the body is there.
        if (!c.car) game->engine->removeEntity(car);
        Entity* walker = c.crewWalking ? crew : nullptr;
        if (!walker) game->engine->removeEntity(crew);
        if (walker) {
            // Both components are added so that their removal by the failure can be seen.
            walker->add(te::Component::create<vesker::control::UserCommandComponent>());
            walker->add(te::Component::create<te::control::SelectableComponent>());
        }
        if (c.body) {
            Entity* body = spawn("crewBody");
            // The link to a living character is what separates a knocked-out crew member from a
            // dead one. The last row leaves it out and fails.
            if (c.bodyAwake)
                body->get<vesker::rules::BodyComponent>()->aliveCharacter = Ref<Entity>(spawn("guardMate"));
        }
        frames(1);
        EXPECT_EQ(h.gameOver != nullptr, c.reason != nullptr);
        if (c.reason && h.gameOverText) {
            EXPECT_EQ(h.gameOverText->get_text(), c.reason);
        }
        // Of the failing rows, the one without a car still has a walker, who must lose both
        // command and selection when the heist ends.
        if (walker && !c.car) {
            EXPECT_FALSE(walker->get<vesker::control::UserCommandComponent>()) << "no more orders";
            EXPECT_FALSE(walker->get<te::control::SelectableComponent>());
        }
    }
}

TEST_F(TestLevelHudTest, TheHideoutShowsTheWholeMoneyAtOnceAndNeverFails) {
    game->registerScene("Hideout", TestLevelHideoutScene::staticClass());
    game->start("Hideout");
    ASSERT_TRUE(hud()) << capture.text();
    VeskerHUDSystem& h = *hud();
    // Three frames of a 5 % roll-up would reach about $18518, so the full figure shows that the
    // hideout skips it.
    game->engine->getSystem<vesker::systems::SaveSystem>()->set_totalLoot(123456);
    frames(3);
    EXPECT_EQ(counter(), "$123456") << "no roll-up";
    EXPECT_FALSE(h.gameOver) << "no crew and no car, yet no failure in the hideout";
    // The missing button is named once a game, whatever an earlier game traced: the HUD is
    // left without it.
    EXPECT_TRUE(capture.contains("\"hideoutHire\"")) << "the missing button is named";
    EXPECT_FALSE(h.hireButton);
}

TEST_F(TestLevelHudTest, ThePoliceCountdownRunsUntilThePoliceArrive) {
    startRunning();
    VeskerHUDSystem& h = *hud();
    auto& a = *alarm();
    frames(1);
    EXPECT_FALSE(h.policeCountdown);
    // The countdown element appears once the police have been called; the frame before this showed
    // none.
    a.policeCalled = true;
    // The alarm counts its frame down before the HUD reads it (600.5 reads 600.48 s).
    const std::pair<double, const char*> cases[] = {
        {75.4, "cops arriving in 1:15!"}, {9.5, "cops arriving in 0:09!"}, {600.5, "cops arriving in 10:00!"}};
    // At 0.02 s a frame the texts are made from 75.38, 9.48 and 600.48 seconds. The seconds are
    // padded to two digits, as in 0:09, and the minutes may take more than one, as in 10:00.
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(::testing::Message() << seconds << " s left");
        a.timeRemaining = seconds;
        frames(1);
        ASSERT_TRUE(h.policeCountdownText);
        EXPECT_EQ(h.policeCountdownText->get_text(), text);
    }
    // One element serves all three texts: it is made once and then rewritten, so the label appears
    // once.
    EXPECT_EQ(count(labels(), "policeCountdown"), 1);
    // policeCalled is still true here, so the arrival has to outrank the call. Otherwise a later
    // frame would make the countdown anew.
    a.policeSpawned = true;
    frames(3);
    EXPECT_FALSE(h.policeCountdown) << "removed once the police are here, and not made again";
    EXPECT_EQ(count(labels(), "policeCountdown"), 1);
}

TEST_F(TestLevelHudTest, TheLayoutFollowsTheScreenCameraWhateverTheArguments) {
    startRunning();
    VeskerHUDSystem& h = *hud();
    useDesignSize();
    alarm()->policeCalled = true;
    alarm()->timeRemaining = 30;
    frames(1);
    // The results elements come later; stand-ins of the same shape take their places here.
    auto element = [&](VeskerHUDSystem::EntityRef& entity) {
        // The entity hangs under hudBase. Its transform is returned so that it can be stored in
        // the field that stageResize places.
        entity = Entity::create(game->entityDefinitions->get("quendrelOverlayLogo"), h.hudBase.get());
        game->engine->addEntity(entity.get());
        return entity->get<VeskerHUDSystem::Transform>();
    };
    h.successTransform = element(h.success);
    h.finalLootTransform = element(h.finalLoot);
    h.resetButtonTransform = element(h.resetButton);
    // Positions written relative to this base would come out shifted by (100, 50), which would put
    // the loot counter at (120, 825).
    h.hudBase->get<VeskerHUDSystem::Transform>()->positionFromValues(100, 50);  // a parent elsewhere
    for (int i = 0; i < 3; ++i) {
        VeskerHUDSystem::EntityRef unlock;
        element(unlock);
        h.unlockElements->push(Value(unlock));
    }
    // Neither argument is a usable size, yet the places below fit the 1280 x 800 design screen:
    // the centred elements stand at x = 640, and the pause button at 1280 - 40 and 800 - 40.
    h.stageResize(-1, 12345);
    auto at = [](VeskerHUDSystem::Transform* t) { return t->get_position(); };
    const std::pair<VeskerHUDSystem::Transform*, geom::Vec2> expected[] = {
        {h.lootCounterTransform, {20, 775}},
        {h.pauseButtonTransform, {1240, 760}},
        {h.policeCountdownTransform, {640, 650}},
        {h.successTransform, {640, 200}},
        {h.finalLootTransform, {640, 600}},
        {h.resetButtonTransform, {25, 775}},
        {h.unlockElements->items[2].as<Entity>()->get<VeskerHUDSystem::Transform>(), {1150, 600}},
    };
    for (const auto& [transform, place] : expected) {
        SCOPED_TRACE(::testing::Message() << "the transform placed at " << place.x << ", " << place.y);
        ASSERT_TRUE(transform);
        EXPECT_NEAR(at(transform).x, place.x, 1e-9);
        EXPECT_NEAR(at(transform).y, place.y, 1e-9);
    }
    // Removed buttons: a later resize skips them instead of writing through a null transform.
    h.removeResetButton();
    h.removeBackToHideoutButton();
    EXPECT_FALSE(h.resetButton);
    h.stageResize(0, 0);
}

TEST_F(TestLevelHudTest, SkipToMapResetAndCharacterCounting) {
    startLevel();
    VeskerHUDSystem& h = *hud();
    EXPECT_EQ(h.characterTotal, 0) << "the level's guard and crew member have no team";
    Ref<Entity> skipper = Entity::create(game->entityDefinitions->get("skipper"), nullptr, false,
                                         std::nullopt, std::string("skipToMap"));
    game->engine->addEntity(skipper.get());
    ASSERT_TRUE(skipper->get<te::control::ClickableComponent>()) << capture.text();
    // Added while the HUD is running, the guard raises the total straight away, with no frame in
    // between.
    Entity* guard = spawn("guardMate");
    spawn("crewMate");
    EXPECT_EQ(h.characterTotal, 1) << "crew members are not counted";
    game->engine->removeEntity(guard);
    EXPECT_EQ(h.characterTotal, 1) << "never lowered";
    frames(1);  // the first frame wires the shortcut
    int toMap = 0;
    // Counts the firings of the signal. Both clicks come before another frame runs, so a scene
    // change cannot hide a second one.
    h.goToMap->add(ecs::signals::Signal0::Callback::value(Value(runtime::newFunction([&](runtime::Args) {
        ++toMap;
        return Value();
    }))));
    click(skipper.get());
    click(skipper.get());
    EXPECT_EQ(toMap, 1) << "the shortcut fires once";
    ASSERT_TRUE(h.loading);
    h.removeLoadingText();  // the reset below makes its own

    h.helpClicked(nullptr);
    ASSERT_TRUE(h.helpShowing);
    int resets = 0;
    h.levelReset->add(ecs::signals::Signal0::Callback::value(Value(runtime::newFunction([&](runtime::Args) {
        ++resets;
        return Value();
    }))));
    // The reset fires levelReset during the call itself, while the reload waits for the frames
    // below. In between, the help screen and the loading text stand over the old level.
    h.resetClicked(nullptr);
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(h.helpShowing) << "the help screen stays up as the cover";
    EXPECT_TRUE(h.loading && h.loading->alive);
    frames(2);  // the reload asked at the end of the frame, made at the next
    // From here on the HUD is fetched anew, because h belongs to the level before the reload.
    ASSERT_TRUE(hud());
    EXPECT_FALSE(hud()->loading) << "a new HUD of the reloaded level";
    EXPECT_TRUE(hud()->ready);
    EXPECT_EQ(count(labels(), "resetClicked"), 1);
}

TEST_F(TestLevelHudTest, ThePauseButtonTakesAClickThroughTheEventPump) {
    startRunning();
    useDesignSize();
    hud()->stageResize(0, 0);
    frames(2);
    geom::Vec2 pixel;
    // SDL mouse events carry window pixels, so the button's world position is converted first.
    // That needs the new screen size and the layout to be settled, hence the resize and the frames
    // above.
    screen().worldToScreen(pixel, hud()->pauseButtonTransform->get_position());
    // The first click pauses and the second, on the same spot, resumes.
    for (bool pausedAfter : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "pausedAfter " << (pausedAfter ? "true" : "false"));
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = static_cast<int>(pixel.x);
        motion.motion.y = static_cast<int>(pixel.y);
        SDL_PushEvent(&motion);
        // Frames run between the motion and the press, so that the pointer is known to be over the
        // button when the press arrives.
        frames(3);
        pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, pixel);
        pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, pixel);
        frames(2);
        EXPECT_EQ(pause()->isPaused, pausedAfter);
    }
    EXPECT_EQ(count(labels(), "pauseClicked"), 2);
}

TEST_F(TestLevelHudTest, CharactersOnTheLevelBeforeInitAreCountedAndTheDemoShowsItsLogo) {
    state().demo = true;
    startLevel();
    int logos = 0;
    // Walks the engine's linked list of entities and recognises the logo by the name of its
    // sprite.
    for (Entity* e = game->engine->entities().head; e; e = e->next)
        if (auto* sprite = e->get<VeskerHUDSystem::Sprite>(); sprite && sprite->get_name() == "ui-action-steal") ++logos;
    EXPECT_EQ(logos, 1) << "the first demo level shows the logo";
    spawn("guardMate");
    spawn("guardMate");
    spawn("crewMate");
    // This HUD joins a level that is already under way and has missed the spawns, so its init has
    // to count who is there.
    auto late = runtime::make<VeskerHUDSystem>();
    game->engine->addSystem(late.get(), late->getSystemPriority(), game.get());
    late->init();
    EXPECT_EQ(late->characterTotal, 2) << "the two guards already there, not the crew member";
    // Taken out again so that two HUD systems do not stay in the engine.
    game->engine->removeSystem(late.get());
}

TEST_F(TestLevelHudTest, RemovalLeavesNoListenersAndNoBlackBarsWhenTheLevelIsLeftPaused) {
    startRunning();
    VeskerHUDSystem* h = hud();
    // Nobody is aboard, so this puts the question and freezes the time.
    h->getawayClicked();
    frames(1);
    EXPECT_TRUE(h->areyousure->alive);
    EXPECT_DOUBLE_EQ(game->getTimeAdjustmentFactor(), 0.0);
    // Looked up while the dialog is still in the engine and clicked after its removal.
    Entity* no = h->areyousure->getChildEntitiesByTag(std::string("no")).front();
    game->engine->removeEntity(h->areyousure.get());
    click(no);  // the dialog already gone: the answer still resumes
    frames(1);
    EXPECT_DOUBLE_EQ(game->getTimeAdjustmentFactor(), 1.0);

    // Left paused by a scene change, then by a reload: no bars cover the next scene.
    for (bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reload" : "scene change");
        // Left paused on purpose, so that the HUD holds a black bar when it is removed. The count
        // belongs to the game, which outlives the scene, and a bar not given back would cover the
        // next level.
        tap(SDLK_SPACE);
        frames(1);
        ASSERT_TRUE(hud()->holdsBlackBars);
        ASSERT_EQ(game->blackBars, 1);
        const Ref<VeskerHUDSystem> leaving(hud());  // kept past its removal to look at
        // One more listener on the signal, so that the removal has something to empty.
        hud()->getAwayEvent->add(ecs::signals::Signal0::Callback::value(
            Value(runtime::newFunction([](runtime::Args) { return Value(); }))));
        // Both ways lead to the test level again, so the second pass finds a level it can pause.
        if (reload)
            game->reloadScene();
        else
            game->loadScene("TestLevelHud");
        frames(1);
        EXPECT_FALSE(leaving->getAwayEvent || leaving->levelReset || leaving->goToHideout || leaving->goToMap)
                << "the signals emptied and dropped";
        EXPECT_FALSE(leaving->holdsBlackBars);
        EXPECT_EQ(game->blackBars, 0);
        EXPECT_FALSE(game->get_drawBlackBars());
        frames(1);
        // Answers the new level's prompt, since Space has to be able to pause in the next pass.
        tap(SDLK_a);
        frames(1);
    }
}

TEST_F(TestLevelHudTest, PicturesOfThePromptAndOfThePausedHudWithTheCountdown) {
    startLevel();
    useDesignSize();
    // The screen size has just changed, so the HUD is laid out again before the picture.
    hud()->stageResize(0, 0);
    frames(2);
    rendering_testing::savePixels("testlevel_hud_ready", rendering_testing::readPixels(320, 240));
    tap(SDLK_a);
    alarm()->policeCalled = true;
    alarm()->timeRemaining = 75.4;
    // The countdown is made while the heist still runs. The pause comes after it, so that the
    // picture shows both.
    frames(2);
    tap(SDLK_SPACE);
    frames(3);
    // Asserted before the picture is saved, so that it cannot be taken without the pause or the
    // countdown.
    ASSERT_TRUE(pause()->isPaused);
    ASSERT_TRUE(hud()->policeCountdown);
    rendering_testing::savePixels("testlevel_hud_paused", rendering_testing::readPixels(320, 240));
}

}  // namespace
}  // namespace app_testing
