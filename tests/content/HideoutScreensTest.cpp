// The hideout's store and hiring screens over the game's own content at 1280 x 800, opened and
// answered by clicks through the event pump as a player does: the store opened, closed and
// opened again shows every tile of its page, named and priced, on its panel; with no money a
// tile or a card is refused in words, and Buy or Hire them only closes the screen; the hiring
// screen's cards, names and quotes lie on its panel and on the screen. The
// screens are saved as "hideout_store_<round>", "hideout_store_broke" and "hideout_hire" under
// the build folder to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ContentGame.h"
#include "RenderScene.h"
#include "engine/control/ClickableComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/progression/SaveSystem.h"
#include "heist/progression/StoreSystem.h"
#include "heist/ui/VeskerEscMenuSystem.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Content.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace content_testing {
namespace {

using ecs::core::Entity;
namespace te = tarnwick::engine;

// A drawn area on the screen, in the 1280 x 800 design pixels of the screen layer.
struct Box {
    double left, top, right, bottom;
    bool inside(const Box& o, double slack = 0) const {
        return left >= o.left - slack && right <= o.right + slack && top >= o.top - slack && bottom <= o.bottom + slack;
    }
};

std::string describe(const Box& b) {
    return "(" + std::to_string(static_cast<int>(b.left)) + ", " + std::to_string(static_cast<int>(b.top)) + ") - (" +
           std::to_string(static_cast<int>(b.right)) + ", " + std::to_string(static_cast<int>(b.bottom)) + ")";
}

// Where the entity's own sprite is drawn; none when it draws nothing.
std::optional<Box> drawnBox(Entity& e) {
    auto* sprite = e.get<te::rendering::SpriteComponent>();
    auto* t = e.get<te::core::TransformComponent>();
    if (!sprite || !t || !e.alive || sprite->shouldNotBeDrawn()) return std::nullopt;
    float v[8];
    sprite->getVertices(v, sprite->get_indice());
    const geom::Vec2 p = t->get_position(), k = t->get_scale();
    Box b{1e9, 1e9, -1e9, -1e9};
    for (int i = 0; i < 4; ++i) {
        const double x = p.x + v[2 * i] * k.x, y = p.y + v[2 * i + 1] * k.y;
        b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
    }
    return b;
}

// Every box drawn by the entity and the entities under it (its text's characters included).
void collectBoxes(Entity& e, std::vector<Box>& out) {
    if (auto b = drawnBox(e)) out.push_back(*b);
    for (const auto& child : e.children()) collectBoxes(*child, out);
}

// The text of the entity's first child with a text that is neither the count nor the price.
std::string nameOnTile(Entity& tile) {
    for (const auto& child : tile.children()) {
        auto* text = child->get<te::rendering::PixelTextComponent>();
        if (text && !child->tag) return text->get_text();
    }
    return "";
}

std::string taggedText(Entity& e, const char* tag) {
    const auto found = e.getChildEntitiesByTag(std::string(tag));
    auto* text = found.empty() ? nullptr : found.front()->get<te::rendering::PixelTextComponent>();
    return text ? text->get_text() : "?";
}

class HideoutScreens : public ContentGame {
protected:
    HideoutScreens() {
        windowWidth = 1280;
        windowHeight = 800;
    }
    void SetUp() override {
        ContentGame::SetUp();
        ASSERT_TRUE(enter("Hideout"));
        hud = quendrel->engine->getSystem<vesker::ui::VeskerHUDSystem>();
        ASSERT_TRUE(hud);
        for (int i = 0; i < 120 && !hud->ready; ++i) frameAfter(16);
        ASSERT_TRUE(hud->ready) << "the ready prompt";
        hud->readyClicked(nullptr);
        drawPictures(false);  // but for the pictures saved (savePicture)
        frames(10);
        store = quendrel->engine->getSystem<vesker::systems::StoreSystem>();
        crew = quendrel->engine->getSystem<vesker::systems::GoonManagementSystem>();
        saves = quendrel->engine->getSystem<vesker::systems::SaveSystem>();
        ASSERT_TRUE(store && crew && saves);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frameAfter(16);
    }
    // A click on the named entity where it is drawn, then time for a screen to slide in.
    bool clickNamed(const char* name) {
        Entity* e = quendrel->engine->getEntityByName(name);
        if (!e) return false;
        clickOn(*e, true);
        frames(40);
        return true;
    }
    // The first sprite child of the screen entity that takes no clicks (the backdrop under the
    // screen does): the panel everything else stands on.
    std::optional<Box> panelOf(Entity& screen) {
        for (const auto& child : screen.children())
            if (!child->has<te::control::ClickableComponent>())
                if (auto b = drawnBox(*child)) return b;
        return std::nullopt;
    }
    bool messageShown(const runtime::Ref<Entity>& message) {
        if (!message || !message->alive) return false;
        auto* t = message->get<te::core::TransformComponent>();
        return t && t->get_scale().x > 0.5;
    }

    vesker::ui::VeskerHUDSystem* hud = nullptr;
    vesker::systems::StoreSystem* store = nullptr;
    vesker::systems::GoonManagementSystem* crew = nullptr;
    vesker::systems::SaveSystem* saves = nullptr;
};

TEST_F(HideoutScreens, TheStoreOpenedAgainShowsItsTilesNamedAndPricedOnItsPanel) {
    runtime::trace::Capture capture;
    saves->set_totalLoot(5000);
    const std::optional<std::string> table = runtime::assets::readText("assets/goons/storeItems.json");
    ASSERT_TRUE(table);
    const runtime::Value items = runtime::content::get(*runtime::json::parse(*table), "items");
    const Box screen{0, 0, 1280, 800};
    for (const char* round : {"first", "reopened", "reopened_after_buying"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(clickNamed("hideoutStore"));
        ASSERT_TRUE(store->storeScreen && store->storeScreen->alive);
        const std::optional<Box> panel = panelOf(*store->storeScreen);
        ASSERT_TRUE(panel && panel->inside(screen)) << (panel ? describe(*panel) : "no panel");
        int offered = 0;
        for (int i = 0; i < runtime::content::length(items); ++i) {
            const runtime::Value item = runtime::content::at(items, i);
            const bool unlocked = runtime::toString(runtime::content::get(item, "unlockName")).empty();
            const runtime::Value page = runtime::content::get(item, "page");
            offered += unlocked && page.isNumber() && page.asNumber() == 0;
        }
        ASSERT_EQ(store->storeItems->length(), offered);
        for (int i = 0; i < store->storeItems->length(); ++i) {
            Entity& tile = *store->storeItems->get(i).as<Entity>();
            const std::string name = nameOnTile(tile);
            EXPECT_FALSE(name.empty() || name[0] == '$') << "tile " << i << " is named \"" << name << "\"";
            EXPECT_EQ(taggedText(tile, "storePrice").substr(0, 1), "$") << name;
            std::vector<Box> drawn;
            collectBoxes(tile, drawn);
            EXPECT_GE(drawn.size(), 3u) << name << ": a picture, its name and its price";
            for (const Box& b : drawn) EXPECT_TRUE(b.inside(*panel)) << name << " draws at " << describe(b);
        }
        savePicture(std::string("hideout_store_") + round);
        if (std::string(round) == "reopened") {
            clickOn(*store->storeItems->get(0).as<Entity>(), true);  // one unit of the first item
            ASSERT_EQ(store->selectedItems->length(), 1);
            ASSERT_TRUE(clickNamed("BuyStoreItems"));
        } else {
            ASSERT_TRUE(clickNamed("CloseStore"));
        }
        EXPECT_FALSE(store->storeScreen) << "closed";
    }
    EXPECT_FALSE(capture.contains("ERROR")) << capture.text();
}

TEST_F(HideoutScreens, ATileTheMoneyDoesNotCoverIsRefusedInWordsAndBuyThenOnlyCloses) {
    saves->set_totalLoot(0);
    ASSERT_TRUE(clickNamed("hideoutStore"));
    Entity& tile = *store->storeItems->get(0).as<Entity>();
    clickOn(tile, true);
    EXPECT_TRUE(messageShown(store->outOfCash)) << "a tile the money does not cover";
    EXPECT_EQ(taggedText(tile, "storePrice").substr(0, 1), "$") << "the price shows with no money";
    // The message stands on its own panel at the screen's centre, clear of the buttons.
    std::vector<Box> message;
    collectBoxes(*store->outOfCash, message);
    ASSERT_FALSE(message.empty());
    for (const char* button : {"NextStorePage", "BuyStoreItems", "CloseStore"}) {
        std::vector<Box> drawn;
        collectBoxes(*quendrel->engine->getEntityByName(button), drawn);
        for (const Box& m : message)
            for (const Box& b : drawn)
                EXPECT_TRUE(m.right <= b.left || b.right <= m.left || m.bottom <= b.top || b.bottom <= m.top)
                        << button << " at " << describe(b) << " under the message at " << describe(m);
    }
    frames(10);
    savePicture("hideout_store_broke");
    frames(140);
    EXPECT_FALSE(messageShown(store->outOfCash)) << "the message is gone after two seconds";
    ASSERT_TRUE(clickNamed("BuyStoreItems"));
    EXPECT_FALSE(store->storeScreen) << "Buy with nothing chosen buys nothing and closes the store";
    EXPECT_EQ(saves->get_totalLoot(), 0);
}

TEST_F(HideoutScreens, TheHiringCardsNamesAndQuotesLieOnThePanel) {
    saves->set_totalLoot(0);
    ASSERT_TRUE(clickNamed("hideoutHire"));
    ASSERT_TRUE(crew->hireScreen && crew->hireScreen->alive);
    const std::optional<Box> panel = panelOf(*crew->hireScreen);
    ASSERT_TRUE(panel && panel->inside(Box{0, 0, 1280, 800})) << (panel ? describe(*panel) : "no panel");
    ASSERT_EQ(crew->hirableGoonsInfoEnt->length(), 3);
    for (int i = 0; i < 3; ++i) {
        Entity& card = *crew->hirableGoonsInfoEnt->get(i).as<Entity>();
        std::vector<Box> drawn;
        collectBoxes(card, drawn);
        for (const Box& b : drawn) EXPECT_TRUE(b.inside(*panel)) << "card " << i << " draws at " << describe(b);
    }
    // With no money a click on a card is refused in words; Hire them then hires no one and
    // closes the screen.
    const int crewBefore = saves->get_totalGoons();
    clickOn(*crew->hirableGoonsInfoEnt->get(1).as<Entity>(), true);
    EXPECT_TRUE(messageShown(crew->outOfCash)) << "a candidate the money does not cover";
    EXPECT_TRUE(crew->selectedForHire.empty());
    frames(10);
    savePicture("hideout_hire");
    frames(140);
    ASSERT_TRUE(clickNamed("AcceptHire"));
    EXPECT_FALSE(crew->hireScreen);
    EXPECT_EQ(saves->get_totalGoons(), crewBefore);
    EXPECT_EQ(saves->get_totalLoot(), 0);
}

// Escape closes the store or the hiring screen and nothing more: the pause menu opens on the
// next press, not over the hideout the same press uncovers.
TEST_F(HideoutScreens, EscapeClosesTheStoreOrTheHiringScreenAndOpensNoPauseMenu) {
    auto* menu = quendrel->engine->getSystem<vesker::ui::VeskerEscMenuSystem>();
    ASSERT_TRUE(menu);
    struct Screen {
        const char* button;
        std::function<bool()> open;
    };
    const std::vector<Screen> screens = {
        {"hideoutStore", [&] { return store->storeScreen && store->storeScreen->alive; }},
        {"hideoutHire", [&] { return crew->hireScreen && crew->hireScreen->alive; }},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.button);
        ASSERT_TRUE(clickNamed(screen.button));
        ASSERT_TRUE(screen.open());
        pressKey(SDLK_ESCAPE);
        frames(2);
        EXPECT_FALSE(screen.open()) << "Escape closes the screen";
        EXPECT_FALSE(menu->escMenu) << "the same press opens no pause menu";
        pressKey(SDLK_ESCAPE);
        frames(2);
        EXPECT_TRUE(menu->escMenu) << "the next press opens the pause menu";
        pressKey(SDLK_ESCAPE);
        frames(2);
        EXPECT_FALSE(menu->escMenu) << "and the one after closes it";
    }
}

}  // namespace
}  // namespace content_testing
