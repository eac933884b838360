// The hiring screen under test: the crew fixture with hand-made screen definitions (the screen,
// a card with its named parts, star groups and markers, an icon, the two messages and the
// buttons), candidates of known prices, and the hideout's keys sent through the real event
// pump of an offscreen window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CrewFixture.h"
#include "PlatformFixture.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"

namespace saves_test {

using tarnwick::engine::control::ClickableComponent;
using tarnwick::engine::core::TweenerComponent;
using tarnwick::engine::rendering::PixelTextComponent;
using tarnwick::engine::rendering::SpriteComponent;

// A definition of the name, tag and components, with the children.
inline Value hirePart(const char* name, const char* tag, std::vector<Value> components, std::vector<Value> children = {}) {
    // Both arrays are put on the record even when empty, so a part without children still carries
    // a "children" array.
    auto d = record({{"components", Value(runtime::newArray(std::move(components)))},
                     {"children", Value(runtime::newArray(std::move(children)))}});
    // An empty name or tag is left off the record, so the definition then has no such field at
    // all. Parts that are looked up by tag pass "" as their name, and the named ones pass "" as
    // their tag.
    if (*name) d->set("name", Value(name));
    if (*tag) d->set("tag", Value(tag));
    return Value(d);
}

// Tests prepare candidates, open the screen with a key, call the card and button handlers directly
// and then read the crew system, the save system or the entities. The keys are the only input that
// passes through the window; clicks skip hit testing, so the cards' positions do not matter here.
class HiringFixture : public CrewFixture {
protected:
    // The order counts: the application exists before its stage is handed to the game, and
    // reload() comes last, when the scene, the definitions, the two buttons and the money are in
    // place.
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const char* argv[] = {"heist_progression_tests"};
        app = std::make_unique<platform::Application>(1, argv, platform::testing::smallWindow(), &clock);
        app->pumpEvents();
        CrewFixture::SetUp();
        Component::registerComponentType(ClickableComponent::staticClass());
        game.stage = &app->stage();
        // The flags are those of a hideout scene that also writes the save. H opens the screen
        // only in such a hideout; a test that needs another scene replaces this one.
        game.currentScene = runtime::make<Level>(true, true);
        defineScreen();
        auto hudEntity = Entity::construct(Value(), nullptr, false, std::string("veskerHUD"));
        engine->addEntity(hudEntity.get());
        // The handlers are reached through these two entities: a test finds the button by its name
        // and calls the callback on its ClickableComponent, so both the name and the component are
        // needed.
        for (const char* name : {"AcceptHire", "CancelHire"}) {
            auto b = Entity::construct(Value(), nullptr, false, std::string(name));
            b->add(Component::create<ClickableComponent>());
            engine->addEntity(b.get());
        }
        // The limit the price tests count against: 2500 and 600 make 3100 and are refused, while a
        // single candidate at 3000 just fits.
        saves->set_totalLoot(3000);
        reload();
    }
    // The screen is closed while the engine and the window still stand. The application goes last,
    // because game.stage points into it.
    void TearDown() override {
        crew->closeHireScreen();
        CrewFixture::TearDown();
        app.reset();
    }
    // The variable name is also written into the definition itself, so that a test can tell from
    // an entity's definition() what it was made from, as the icon tests do with "hireItemIcon".
    void defineNamed(const char* name, Value d) {
        d.as<runtime::Record>()->set("definitionVarName", Value(name));
        define(name, d);
    }
    void defineScreen() {
        const auto t = [] { return component(TransformComponent::staticClass()); };
        const auto text = [&](const char* name) { return hirePart(name, "", {t(), component(PixelTextComponent::staticClass())}); };
        const auto star = [&](const char* tag) {
            // The alpha of an unlit star. The star test expects exactly 0.3 where a star stays
            // dark and 1.0 where the skill lights it.
            return hirePart("", tag, {t(), component(SpriteComponent::staticClass(), Value(record({{"alpha", Value(0.3)}})))});
        };
        std::vector<Value> groups;
        for (const char* g : {"goonAccuracy", "goonHealth", "goonSpeed"}) {
            // Star tags are the group's tag with "Star" and a number from 1 to 3, so "goonSpeed"
            // holds "goonSpeedStar1" to "goonSpeedStar3".
            const std::string s = std::string(g) + "Star";
            groups.push_back(hirePart("", g, {t()}, {star((s + "1").c_str()), star((s + "2").c_str()), star((s + "3").c_str())}));
        }
        defineNamed("hireScreen", hirePart("", "", {t(), component(TweenerComponent::staticClass())}));
        defineNamed("charInfo", hirePart("", "", {t(), component(ClickableComponent::staticClass())},
                                         {text("goonName"), text("goonPrice"), text("goonQuote"),
                                          hirePart("goonMugShot", "", {t(), component(SpriteComponent::staticClass())}),
                                          hirePart("", "goonStats", {t()}, groups)}));
        // The x of -50 is where the first icon is expected on its card; a change here also changes
        // the position the icon test compares.
        defineNamed("hireItemIcon", hirePart("", "", {component(TransformComponent::staticClass(), Value(record({{"x", Value(-50)}}))),
                                                     component(SpriteComponent::staticClass())}));
        // The markers need real names, since marked() finds them among a card's children by name.
        defineNamed("hireSelected", hirePart("HireSelected", "", {t()}));
        defineNamed("hireDeselected", hirePart("HireDeselected", "", {t()}));
        for (const char* message : {"UIOutOfCash", "UITooManyGoons"})
            defineNamed(message, hirePart("", "", {t(), component(TweenerComponent::staticClass())}));
    }
    // Candidates of the prices and skills (accuracy, health, speed), as the screen will offer them.
    void candidates(std::vector<double> prices, std::vector<double> skills = {}) {
        // The whole list is replaced, so call this while the screen is closed; opening it then
        // makes one card for each candidate.
        crew->hirableGoons = runtime::newArray();
        int i = 0;
        for (double price : prices) {
            // Index 0 becomes "CandA Lee0" and index 2 "CandC Lee2". The number gives each
            // candidate a surname of his own, so hiring several does not make a family by
            // accident.
            const std::string name = std::string("Cand") + char('A' + i) + " Lee" + std::to_string(i);
            // The one skill list serves all the candidates, and a skill left out at its end is 0:
            // {1.0, 0.83} gives accuracy 1.0, health 0.83 and speed 0.
            crew->hirableGoons->push(Value(record({{"name", Value(name)}, {"price", Value(price)},
                                                   {"visualName", Value("lookM")},
                                                   {"visuals", Value(record({{"name", Value("lookM")},
                                                                             {"mugSheet", Value("mugs")},
                                                                             {"mugName", Value("m1")}}))},
                                                   {"quote", Value("Hi")},
                                                   {"accuracySkill", Value(skills.empty() ? 0.0 : skills[0])},
                                                   {"healthSkill", Value(skills.size() > 1 ? skills[1] : 0.0)},
                                                   {"speedSkill", Value(skills.size() > 2 ? skills[2] : 0.0)},
                                                   {"inventory", Value(record({}))}})));
            ++i;
        }
    }
    // A key pressed and released through the window's event pump.
    void key(SDL_Keycode sym, SDL_Scancode scancode) {
        // Both events are queued first and one pump then delivers them in order, so the key is up
        // again when this returns.
        platform::testing::pushKey(SDL_KEYDOWN, sym, scancode);
        platform::testing::pushKey(SDL_KEYUP, sym, scancode);
        app->pumpEvents();
    }
    void pressH() { key(SDLK_h, SDL_SCANCODE_H); }
    void pressEscape() { key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE); }
    // The pointer is borrowed from the current screen. Closing and opening makes new cards, so
    // fetch the card again afterwards instead of keeping the pointer.
    Entity* card(int i) { return crew->hirableGoonsInfoEnt->get(i).as<Entity>(); }
    // The handlers a primary or secondary click on the card calls.
    void click(int i, bool primary = true) {
        // The component is used without a null check; the "charInfo" definition has to keep its
        // ClickableComponent.
        auto* c = card(i)->get<ClickableComponent>();
        const Value args[] = {Value(card(i))};
        runtime::callFunction(Value(), primary ? c->callback : c->secondaryCallback, args);
    }
    void accept() {
        Entity* button = engine->getEntityByName("AcceptHire");
        const Value args[] = {Value(button)};
        // The callback is read at the moment of the call, so the handler that runs is the one the
        // button holds then. Nothing here checks that the screen is open.
        runtime::callFunction(Value(), button->get<ClickableComponent>()->callback, args);
    }
    // Closed can mean no entity at all or one that is no longer alive, so both are tested.
    bool open() const { return crew->hireScreen && crew->hireScreen->alive; }
    bool marked(int i, const char* marker) {
        // The alive test matters: a marker that was removed but is still listed among the children
        // must not count as shown.
        for (const Ref<Entity>& c : card(i)->children())
            if (c->name && *c->name == marker && c->alive) return true;
        return false;
    }
    static std::string textOf(Entity* card, const char* name) {
        // Only direct children are searched, which is where the name, price and quote stand.
        // Without a match the "?" makes the comparison fail with a readable value instead of a
        // crash.
        for (const Ref<Entity>& c : card->children())
            if (c->name && *c->name == name) return c->get<PixelTextComponent>()->get_text();
        return "?";
    }
    // Card indexes, returned by value, so a result kept by a test does not change with later
    // clicks.
    std::vector<int> selected() const { return crew->selectedForHire; }

    // The application is given this clock's address. Members are destroyed in reverse order, so
    // the clock has to stay declared before app to outlive it.
    platform::ManualClock clock;
    std::unique_ptr<platform::Application> app;
};

}  // namespace saves_test
