// The crew management's hiring screen in the hideout: the candidates' cards, choosing them,
// the cost and the messages, hiring and closing.
#include "heist/progression/GoonManagementSystem.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ecs/core/Engine.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/services/GameServices.h"
#include "heist/components/ItemComponent.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/progression/AchievementSystem.h"
#include "heist/progression/GoonSupport.h"
#include "heist/progression/SaveSystem.h"
#include "platform/KeyCodes.h"
#include "runtime/Content.h"

namespace vesker::systems {

using namespace goons;  // the names the crew management's files share

namespace {


// Null entities and those without a text component are passed over, so the callers need no check.
void setCandidateText(Entity* e, const std::string& text) {
    if (auto* t = e ? e->get<te::rendering::PixelTextComponent>() : nullptr) t->set_text(text);
}

// Null in gives null out, so lookups can be chained: a card without its stats group just lights no
// stars.
Entity* firstTagged(Entity* e, const std::string& tag) {
    const auto found = e ? e->getChildEntitiesByTag(tag) : std::vector<Entity*>{};
    return found.empty() ? nullptr : found.front();
}

// The screen camera's virtual size (0 without one).
geom::Vec2 screenSize(ecs::core::Engine* engine) {
    te::rendering::CameraComponent* screen = engine->requireSystem<te::rendering::CameraSystem>().screen.get();
    return screen ? geom::Vec2{static_cast<double>(screen->get_virtualWidth()), static_cast<double>(screen->get_virtualHeight())}
                  : geom::Vec2{0, 0};
}

}  // namespace

// Returns null, after a warning, when the definition is missing. The entity is not in the engine
// yet; the caller adds it.
Ref<Entity> GoonManagementSystem::createFrom(const std::string& name, Entity* parent) {
    runtime::Record* definitions = game->get_entityDefinitions();
    const Value definition = definitions ? definitions->get(name) : Value();
    if (!definition.isObject()) {
        warn("the entity definition \"" + name + "\" is missing; nothing is made of it");
        return nullptr;
    }
    Ref<Entity> made = Entity::create(definition, parent, true);
    // A pooled entity comes back with the parent it was last given (none once it left the
    // engine), not the one asked for now: a card's marker or icon would stand off the card.
    if (made->parent() != parent) made->set_parent(parent);
    return made;
}

// Wraps a method as a callback value for a clickable, which may outlive this system. The callback
// therefore holds a weak reference to the `alive_` token and does nothing once that has expired,
// before `this` is touched.
Value GoonManagementSystem::clickHandler(void (GoonManagementSystem::*method)(Entity*)) {
    std::weak_ptr<int> alive = alive_;
    return Value(runtime::newFunction([this, alive, method](runtime::Args a) {
        if (!alive.expired()) (this->*method)(runtime::argAt(a, 0).as<Entity>());
        return Value();
    }));
}

// The selection holds positions in `hirableGoons`, so that list must not lose or reorder entries
// while a selection stands. Prices are rounded one by one, in the same way as the price checked in
// `goonHireInfoClicked`.
int GoonManagementSystem::get_totalCost() {
    int total = 0;
    for (int i : selectedForHire) total += static_cast<int>(roundHalfUp(number(hirableGoons->get(i), &Crew::price)));
    return total;
}

// Works in the hideout alone. Escape closes, and H toggles: the branch for an open screen has to
// stand before the plain H branch, which opens it.
void GoonManagementSystem::keyDownListener(const platform::StageEvent& event) {
    const ProgressLevel* level = progressLevelOf(game);
    if (!level || !level->isHideout()) return;
    if (event.keyCode == platform::Keyboard::ESCAPE)
        closeHireScreen();
    else if (event.keyCode == platform::Keyboard::letter('H') && hireScreen && hireScreen->alive)
        closeHireScreen();
    else if (event.keyCode == platform::Keyboard::letter('H'))
        hireClicked();
}

// Opens the screen: it is added to the engine, the candidates are filled up, a card is made for
// each that has none, and the whole slides into view. A second call while it is open does nothing.
void GoonManagementSystem::hireClicked() {
    if (hireScreen && hireScreen->alive) return;
    if (!hireScreen) hireScreen = createFrom("hireScreen", engine->getEntityByName("veskerHUD"));
    if (!hireScreen) return;
    engine->addEntity(hireScreen.get());
    // Balanced by `removeMenuOpen` in `closeHireScreen`.
    game->addMenuOpen(Value(hireScreen));
    while (hirableGoons->length() < kHireCandidates) hirableGoons->push(generateNewGoon(getRandomGender()));
    // Starts behind the cards already there and stops at the first that fails, so card i belongs
    // to candidate i. `cardIndex` and the selection rest on this match.
    for (int i = hirableGoonsInfoEnt->length(); i < hirableGoons->length(); ++i) {
        Ref<Entity> card = createHireGoonInfo(hirableGoons->get(i), i);
        if (!card) break;
        hirableGoonsInfoEnt->push(Value(card));
        card->set_parent(hireScreen.get());
        engine->addEntity(card.get());
    }
    // The slide runs from one and a half screen heights to the middle: on a screen 720 high, from
    // y 1080 to y 360. The transform gets the start position as well, so the screen does not stand
    // elsewhere before the tween first moves it.
    const geom::Vec2 size = screenSize(engine);
    if (auto* t = hireScreen->get<te::core::TransformComponent>()) t->positionFromValues(size.x * 0.5, size.y * 1.5);
    if (auto* tween = hireScreen->get<te::core::TweenerComponent>()) {
        auto from = runtime::newRecord(), to = runtime::newRecord();
        from->set("x", Value(size.x * 0.5));
        from->set("y", Value(size.y * 1.5));
        to->set("x", Value(size.x * 0.5));
        to->set("y", Value(size.y * 0.5));
        tween->set_values(Value(runtime::newArray({Value(from), Value(to)})));
        tween->reset(0);
    }
    // The buttons are looked up by name in the engine, so this has to follow the adding of the
    // screen.
    for (const auto& [name, method] : {std::pair{"AcceptHire", &GoonManagementSystem::acceptHireClicked},
                                       std::pair{"CancelHire", &GoonManagementSystem::closeHireScreen}}) {
        Entity* button = engine->getEntityByName(name);
        if (auto* clickable = button ? button->get<te::control::ClickableComponent>() : nullptr)
            clickable->callback = clickHandler(method);
    }
}

// Fills a card from the candidate's record and returns it without adding it to the engine; null
// when its definition is missing. The icons, though, are added here.
Ref<Entity> GoonManagementSystem::createHireGoonInfo(const Value& candidate, int index) {
    Ref<Entity> card = createFrom("charInfo", nullptr);
    if (!card) return nullptr;
    // Cards stand 160 apart: y is -100, 60 and 220 for the first three.
    ensureTransform(*card).positionFromValues(0, 160.0 * index - 100);
    const Value visuals = sf::field(candidate, &Crew::visuals);
    for (const Ref<Entity>& c : card->children()) {
        const std::string name = c->name ? *c->name : "";
        if (name == "goonName")
            setCandidateText(c.get(), runtime::toString(sf::field(candidate, &Crew::name)));
        if (name == "goonPrice")
            setCandidateText(c.get(), "$" + runtime::toString(sf::field(candidate, &Crew::price)));
        if (name == "goonQuote")
            setCandidateText(c.get(),
                             "Quote: \"" + runtime::toString(sf::field(candidate, &Crew::quote)) + "\"");
        if (auto* sprite = name == "goonMugShot" ? c->get<te::rendering::SpriteComponent>() : nullptr) {
            sprite->sheet = runtime::toString(content::get(visuals, "mugSheet"));
            sprite->set_name(runtime::toString(content::get(visuals, "mugName")));
        }
    }
    Entity* stats = firstTagged(card.get(), "goonStats");
    for (const auto& [skill, group, star] : {std::tuple{&Crew::accuracySkill, "goonAccuracy", "goonAccuracyStar"},
                                             std::tuple{&Crew::healthSkill, "goonHealth", "goonHealthStar"},
                                             std::tuple{&Crew::speedSkill, "goonSpeed", "goonSpeedStar"}}) {
        // A skill of 0.5 gives 1.5, rounded to 2 stars. The loop below stops at 3, so a skill
        // above 1 does not look for stars the card does not have; stars not reached keep the alpha
        // they came with.
        const int stars = static_cast<int>(roundHalfUp(number(candidate, skill) * 3));
        Entity* groupEntity = firstTagged(stats, group);
        for (int n = 1; n <= std::min(stars, 3); ++n)
            if (Entity* s = firstTagged(groupEntity, star + std::to_string(n)))
                if (auto* sprite = s->get<te::rendering::SpriteComponent>()) sprite->set_alpha(1);
    }
    runtime::Record* definitions = game->get_entityDefinitions();
    // Counts the icons made, not the items seen, so passed-over items leave no gap: the icons
    // stand 0, 40, 80 and so on from the icon's own place.
    int k = 0;
    for (const std::string& item : runtime::fieldNames(sf::field(candidate, &Crew::inventory))) {
        const Value definition = definitions ? definitions->get(item) : Value();
        // Also drops the inventory's "value" key when no entity definition has that name.
        if (item == "fistItem" || !definition.isObject()) continue;
        ecs::ClassMap<Value> parameters;
        Entity::extendComponentDefinition(definition, parameters);
        // An item without a sprite component has no picture to show and gets no icon.
        if (!parameters.find(&te::rendering::SpriteComponent::staticClass())) continue;
        const Value* itemParams = parameters.find(&components::ItemComponent::staticClass());
        Ref<Entity> icon = createFrom("hireItemIcon", card.get());
        if (!icon) break;
        if (auto* sprite = icon->get<te::rendering::SpriteComponent>())
            sprite->set_name(itemParams ? runtime::toString(content::get(*itemParams, "inventorySpriteName")) : "");
        auto& t = ensureTransform(*icon);
        t.localPositionFromValues(t.get_localPosition().x + 40.0 * k, t.get_localPosition().y);
        engine->addEntity(icon.get());
        ++k;
    }
    if (auto* clickable = card->get<te::control::ClickableComponent>()) {
        clickable->callback = clickHandler(&GoonManagementSystem::goonHireInfoClicked);
        clickable->secondaryCallback = clickHandler(&GoonManagementSystem::goonHireInfoSecClicked);
    }
    return card;
}

// Finds the card by identity and gives the position it shares with its candidate, or -1 for an
// entity that is not one of the cards.
int GoonManagementSystem::cardIndex(Entity* card) const {
    const auto& cards = hirableGoonsInfoEnt->items;
    const auto it = std::find_if(cards.begin(), cards.end(), [&](const Value& v) { return v.as<Entity>() == card; });
    return it == cards.end() ? -1 : static_cast<int>(it - cards.begin());
}

// `message` is the caller's own field, so the entity is made once and used again. Each call
// centres it and restarts its tween, even when it is already showing.
void GoonManagementSystem::showMessage(Ref<Entity>& message, const char* definitionName) {
    if (!message) message = createFrom(definitionName, nullptr);
    if (!message) return;
    if (!message->alive) engine->addEntity(message.get());
    const geom::Vec2 size = screenSize(engine);
    if (auto* t = message->get<te::core::TransformComponent>()) t->positionFromValues(size.x * 0.5, size.y * 0.5);
    if (auto* tween = message->get<te::core::TweenerComponent>()) tween->reset(0);
}

// The main click: an unmarked or rejected card becomes selected if the money allows it, and a
// selected card loses its mark and its place in the selection. The marker child carries the state,
// so it is removed first and decides which way the click goes.
void GoonManagementSystem::goonHireInfoClicked(Entity* card) {
    if (!card) return;
    bool select = true, affordable = true;
    // Walks a copy, since removing a marker may change the card's own list of children.
    for (const Ref<Entity>& c : std::vector<Ref<Entity>>(card->children())) {
        if (!c->name) continue;
        if (*c->name == "HireSelected") {
            engine->removeEntity(c.get());
            select = false;
            break;
        }
        if (*c->name == "HireDeselected") {
            engine->removeEntity(c.get());
            break;
        }
    }
    const int i = cardIndex(card);
    if (select && i >= 0) {
        const int price = static_cast<int>(roundHalfUp(number(hirableGoons->get(i), &Crew::price)));
        // With 1000 in hand and 700 selected, a price of 300 still fits and 301 does not. Without
        // a save system the money counts as 0.
        if (get_totalCost() + price > (saves() ? saves()->get_totalLoot() : 0)) {
            affordable = false;
            showMessage(outOfCash, "UIOutOfCash");
        }
    }
    if (select && affordable && i >= 0) {
        selectedForHire.push_back(i);
        if (Ref<Entity> marker = createFrom("hireSelected", card)) engine->addEntity(marker.get());
    } else if (const auto at = std::find(selectedForHire.begin(), selectedForHire.end(), i); at != selectedForHire.end()) {
        selectedForHire.erase(at);
    }
}

// The secondary click: marks a card as rejected, or takes that mark away again. A selected card
// goes straight to rejected and leaves the selection, which frees its price for others.
void GoonManagementSystem::goonHireInfoSecClicked(Entity* card) {
    if (!card) return;
    bool marker = true;
    for (const Ref<Entity>& c : std::vector<Ref<Entity>>(card->children())) {
        if (!c->name) continue;
        if (*c->name == "HireSelected") {
            engine->removeEntity(c.get());
            break;
        }
        if (*c->name == "HireDeselected") {
            engine->removeEntity(c.get());
            marker = false;
            break;
        }
    }
    const int i = cardIndex(card);
    if (const auto at = std::find(selectedForHire.begin(), selectedForHire.end(), i); i >= 0 && at != selectedForHire.end())
        selectedForHire.erase(at);
    // The card was already rejected, so it is left without a mark.
    if (!marker) return;
    if (Ref<Entity> m = createFrom("hireDeselected", card)) engine->addEntity(m.get());
}

// Needs the save system and a cost the money covers; `acceptHireClicked` checks both. The cost is
// taken first, while the selection and its candidates are still in place to be summed.
void GoonManagementSystem::hireSelection() {
    saves()->set_totalLoot(saves()->get_totalLoot() - get_totalCost());
    std::vector<Value> hired;
    int place = saves()->get_totalGoons();  // the crew's spawn points up to here are taken
    for (int i : selectedForHire) {
        const Value candidate = hirableGoons->get(i);
        const std::string name = runtime::toString(sf::field(candidate, &Crew::name));
        saves()->saveGoonByData(candidate);
        double rotation = 0;
        // With 4 members before the hiring, the first new one gets place 4 and the next place 5.
        // The count is read once before the loop, so saving members inside it does not shift the
        // places.
        const geom::Vec2 at = hirePlace(place++, rotation);
        spawnGoon(name, at.x, at.y, rotation);
        hired.push_back(candidate);
    }
    // Removed after the loop, because erasing inside it would shift the positions still to be read
    // from the selection. Records are compared by identity, so a second candidate with equal
    // values stays.
    auto& candidates = hirableGoons->items;
    std::erase_if(candidates, [&](const Value& c) {
        return std::any_of(hired.begin(), hired.end(), [&](const Value& h) { return h.as<Record>() == c.as<Record>(); });
    });
}

void GoonManagementSystem::acceptHireClicked(Entity* button) {
    if (!saves()) return;
    // With a limit of 8, 6 members and 3 selected are refused: the message shows, and the screen
    // stays open with its selection for the player to change.
    if (saves()->get_totalGoons() + static_cast<int>(selectedForHire.size()) > maxAvailableGoons) {
        showMessage(tooManyGoons, "UITooManyGoons");
        return;
    }
    // The money is checked again, since the store may have spent some since the selection: a
    // selection it no longer covers hires no one, and the screen closes as after any accept.
    if (get_totalCost() <= saves()->get_totalLoot()) hireSelection();
    // The positions no longer fit once hired candidates have left the list.
    selectedForHire.clear();
    closeHireScreen(button);
    saves()->writeSave = true;
    auto* achievements = &requireSystem<AchievementSystem>();
    // Read after the hiring, so the new members count.
    if (saves()->get_totalGoons() == 6) achievements->setAchievement("YOUR_POSSE");
    std::set<std::string> surnames;
    const Ref<Array> saved = saves()->getAllGoons();
    for (const Value& name : saved->items) {
        const std::string surname = word(runtime::toString(name), 1);
        // `insert` reports false for a surname already seen, which means two members share it.
        // "Dovod" is left out because two members of the starting crew bear it by design of their
        // names.
        if (!surnames.insert(surname).second && surname != "Dovod") {
            achievements->setAchievement("FAMILY_BUSINESS");
            break;
        }
    }
}

// The spawn point of that index when the level has one; else 1.25 units on from the last
// spawn point, per index past it, along the row the points stand in (to the right of a single
// one); else `spawnPosX`, `spawnPosY` and 1.25 to the right per index.
geom::Vec2 GoonManagementSystem::hirePlace(int index, double& rotation) const {
    constexpr double kApart = 1.25;
    rotation = 0;
    if (spawnPlaces_.empty()) return {spawnPosX + kApart * index, spawnPosY};
    const auto byIndex = [](const SpawnPlace& a, const SpawnPlace& b) { return a.index < b.index; };
    // Chosen by index, not by their order in the list, so the row always runs from the lowest
    // index to the highest. The early return above leaves at least one place to choose from.
    const SpawnPlace& first = *std::min_element(spawnPlaces_.begin(), spawnPlaces_.end(), byIndex);
    const SpawnPlace& last = *std::max_element(spawnPlaces_.begin(), spawnPlaces_.end(), byIndex);
    for (const SpawnPlace& p : spawnPlaces_)
        if (p.index == index) {
            rotation = p.rotation;
            return p.at;
        }
    rotation = last.rotation;
    geom::Vec2 along{1, 0};
    const geom::Vec2 row{last.at.x - first.at.x, last.at.y - first.at.y};
    // A single point, or two at the same spot, gives a length of 0; the direction then stays to
    // the right and nothing is divided by 0.
    if (const double length = std::hypot(row.x, row.y); length > 1e-9) along = {row.x / length, row.y / length};
    // With the last point at index 3 and x 3 in a row to the right, index 5 lands 2 × 1.25 = 2.5
    // further, at x 5.5. An index missing between the points would give a negative count, so at
    // least one step is taken.
    const double steps = kApart * std::max(1, index - last.index);
    return {last.at.x + along.x * steps, last.at.y + along.y * steps};
}

// Serves both as a button's callback and as a direct call, so the entity is ignored. Calling it
// with no screen open changes nothing but the reference.
void GoonManagementSystem::closeHireScreen(Entity*) {
    if (hireScreen && hireScreen->alive) {
        for (const Value& card : hirableGoonsInfoEnt->items)
            if (auto* e = card.as<Entity>(); e && e->alive) engine->removeEntity(e);
        // The cards go but the candidates stay in `hirableGoons`. The empty list makes the next
        // opening build new cards from index 0 for the same candidates.
        hirableGoonsInfoEnt = runtime::newArray();
        engine->removeEntity(hireScreen.get());
        game->removeMenuOpen(Value(hireScreen));
        if (outOfCash && outOfCash->alive) engine->removeEntity(outOfCash.get());
        outOfCash = nullptr;
        // The markers went with the cards, so the selection must not outlast them.
        selectedForHire.clear();
    }
    // Dropped even when the screen was no longer alive, so the next `hireClicked` makes a new one.
    hireScreen = nullptr;
}

}  // namespace vesker::systems
