// The hiring screen and the score screen drawn on the offscreen GL window, read back and saved
// as pictures under the build folder: three candidate cards with stars and an equipment icon,
// the middle one selected; the five result lines after the roll-up.
#include "ScreenPictureFixture.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/services/SaveStore.h"
#include "heist/components/ItemComponent.h"
#include "heist/game/GameStats.h"
#include "heist/progression/EndScoreSystem.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/progression/SaveSystem.h"
#include "runtime/Content.h"

namespace crew_picture_test {
namespace {

using namespace screen_picture_test;

// The current save as far as the score screen reads it: the survivors' names.
class GreensSave : public te::SaveStore {
public:
    Value get(std::string_view key) const override { return key == "greens" ? Value("Zezi & Duzidoz") : Value(); }
    // Writes are dropped and save() still reports success, so whoever uses this save can go on as
    // with a real one while the names stay fixed.
    void set(const std::string&, Value, bool) override {}
    bool save() override { return true; }
    bool keepCopyAside() override { return false; }
};

class CrewPicture : public ScreenPicture {
protected:
    // Puts in place the definitions that the hiring screen is built from, so it has to run before
    // hireClicked().
    void defineHiring() {
        const Value tween = component(te::core::TweenerComponent::staticClass(),
                                      Value(record({{"component", Value("TransformComponent")}, {"field", Value("position")},
                                                    {"duration", Value(0.2)}})));
        define("hireScreen", part("", "", {at(0, 0), tween}));
        std::vector<Value> groups;
        double y = -20;
        // Three rows of stars, 20 apart from y -20 to 20. The stars are numbered from 1 and called
        // after their row, such as goonAccuracyStar1 at x 20 up to goonAccuracyStar3 at x 60.
        for (const char* g : {"goonAccuracy", "goonHealth", "goonSpeed"}) {
            std::vector<Value> stars;
            for (int n = 1; n <= 3; ++n)
                stars.push_back(part("", (std::string(g) + "Star" + std::to_string(n)).c_str(),
                                     {at(20.0 * n, 0), picture("ui-waypoint-mid", 0.25)}));
            groups.push_back(part("", g, {at(60, y)}, stars));
            y += 20;
        }
        define("charInfo", part("", "", {at(0, 0), component(te::control::ClickableComponent::staticClass())},
                                {part("goonName", "", {at(-150, -55), label()}),
                                 part("goonPrice", "", {at(80, -55), label(0xFFE066)}),
                                 part("goonQuote", "", {at(-150, 50), label(0xA0D0FF)}),
                                 part("goonMugShot", "", {at(-110, 0), picture("ui-base-icon-incognito")}),
                                 part("", "goonStats", {at(0, 0)}, groups)}));
        define("hireItemIcon", part("", "", {at(-40, 10), picture("ui-menu-item-action-drill")}));
        define("hireSelected", part("HireSelected", "", {at(150, -45), picture("ui-action-use")}));
        define("hireDeselected", part("HireDeselected", "", {at(150, -45), picture("ui-action-drop")}));
        // The definition's name "drill" is also the key in each candidate's inventory below; the
        // two have to match for the item to be found.
        auto item = record({{"name", Value("drill")}, {"type", Value("tool")}, {"inventorySpriteName", Value("ui-menu-item-action-drill")}});
        define("drill", part("", "", {at(0, 0), component(vesker::components::ItemComponent::staticClass(), Value(item)),
                                      picture("ui-menu-item-action-drill")}));
    }
};

TEST_F(CrewPicture, TheHiringScreenWithOneCardSelected) {
    camera->set_virtualWidth(400);  // the three cards stand 160 apart around the centre
    camera->set_virtualHeight(520);
    defineHiring();
    auto* saves = add(runtime::make<hs::SaveSystem>(), 6);
    // The candidates cost 2500, 3500 and 4500, so 9000 covers the middle one that gets selected,
    // though not all three together.
    saves->set_totalLoot(9000);
    addHud();
    auto* crew = add(runtime::make<hs::GoonManagementSystem>(), 6);
    const char* names[] = {"Ann Fox", "Bo Lee", "Cy Ray"};
    // Accuracy, health and speed for each candidate. Each of the three is best in a different
    // skill, so a mixed-up row of stars shows in the picture.
    const double skills[][3] = {{1.0, 0.5, 0.16}, {0.83, 1.0, 0.5}, {0.2, 0.3, 1.0}};
    // The candidates are put into the list by hand before the screen opens, which keeps names,
    // prices and skills the same in every picture.
    for (int i = 0; i < 3; ++i)
        crew->hirableGoons->push(Value(record({{"name", Value(names[i])}, {"price", Value(2500 + 1000 * i)},
                                               {"quote", Value("In and out")}, {"visualName", Value("lookM")},
                                               {"visuals", Value(record({{"mugSheet", Value("ui_screen")},
                                                                         {"mugName", Value("ui-base-icon-incognito")}}))},
                                               {"accuracySkill", Value(skills[i][0])}, {"healthSkill", Value(skills[i][1])},
                                               {"speedSkill", Value(skills[i][2])},
                                               {"inventory", Value(record({{"drill", Value(record({}))}}))}})));
    crew->hireClicked();
    // Stops the test here if a card is missing, as the next line takes the second one without a
    // check.
    ASSERT_EQ(crew->hirableGoonsInfoEnt->length(), 3);
    Entity* middle = crew->hirableGoonsInfoEnt->get(1).as<Entity>();
    const Value args[] = {Value(middle)};
    // Calls the card's click callback directly with the card as its argument, so the test needs no
    // pointer position or hit test.
    runtime::callFunction(Value(), middle->get<te::control::ClickableComponent>()->callback, args);
    // The screen's position tween lasts 0.2, so frames are run before the picture is taken;
    // otherwise the cards could be caught on their way.
    for (int i = 0; i < 30; ++i) frame();
    // The selection holds indices into the candidates, not names: 1 is the middle card.
    EXPECT_EQ(crew->selectedForHire, std::vector<int>{1});
    const auto p = cleanFrame(0x202830);
    rendering_testing::savePixels("hiring_screen_one_selected", p);
    // Only a lower bound, which catches an empty or nearly empty screen. The layout itself is to
    // be judged by eye from the saved picture.
    EXPECT_GT(litPixels(p), 800);
    crew->closeHireScreen();
}

TEST_F(CrewPicture, TheScoreScreenAfterItsRollUp) {
    // These are static, so they are set before the score system is added and put back to 0 at the
    // end of the test.
    vesker::game::GameStats::AccumulatedLoot = 5432100;
    vesker::game::GameStats::FortKnoxLoot = 3600000;
    vesker::game::GameStats::PlayTime = 3725;
    vesker::game::GameStats::Discovery = 87;
    auto container = Entity::construct(Value(), nullptr, false, std::string("finalScoreContainer"));
    container->add(Component::create<te::core::TransformComponent>());
    double y = 50;
    // One text line for each result, found by its tag within the container. They stand 30 apart,
    // from y 50 to 170.
    for (const char* tag : {"heistsScore", "knoxScore", "playtime", "discover", "greens"}) {
        auto line = Entity::construct(Value(), container.get(), false, std::nullopt, std::string(tag));
        auto t = Component::create<te::core::TransformComponent>();
        t->localPositionFromValues(110, y);
        line->add(t);
        // label() gives a whole component entry with class and parameters; the component is
        // created directly here, so only the parameters under "d" are passed.
        line->add(Component::create<te::rendering::PixelTextComponent>(runtime::content::get(label(), "d")));
        y += 30;
    }
    engine->addEntity(container.get());
    GreensSave save;
    // The game gets a plain pointer to a local object. It is set before the score system is added
    // and has to be cleared before this function returns, or it would point at a dead save.
    game.currentSave = &save;
    auto* score = add(runtime::make<hs::EndScoreSystem>(), 5);
    // The results roll up over many frames, so 1440 are run. The check below asks for the greens
    // state or a later one, which leaves the exact frame of the change open.
    for (int i = 0; i < 60 * 24; ++i) frame();
    EXPECT_GE(score->currentState, hs::EndScoreSystem::GreensState);
    const auto p = cleanFrame(0x000000);
    rendering_testing::savePixels("score_screen_rolled_up", p);
    EXPECT_GT(litPixels(p), 300);
    game.currentSave = nullptr;
    vesker::game::GameStats::AccumulatedLoot = vesker::game::GameStats::FortKnoxLoot = vesker::game::GameStats::PlayTime = 0;
    vesker::game::GameStats::Discovery = 0;
}

}  // namespace
}  // namespace crew_picture_test
