// The crew management's spawning of the saved crew at the level's spawn points, and the crew
// records it keeps up to date as the crew gets into the car, gets out and dies.
#include "heist/progression/GoonManagementSystem.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/core/GarbageComponent.h"
#include "engine/game/TeamComponent.h"
#include "engine/services/GameServices.h"
#include "engine/services/GameState.h"
#include "engine/spriter/SpriterComponent.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/mechanics/GoonNode.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/progression/GoonSupport.h"
#include "heist/progression/SaveSystem.h"
#include "heist/rules/HealthComponent.h"
#include "runtime/Content.h"

namespace vesker::systems {

using namespace goons;  // the names the crew management's files share

bool GoonManagementSystem::sceneSpawnsSavedCrew() const {
    te::GameState* state = game->get_gameState();
    if (state && state->get_isDemo()) return true;
    // The hideout and the two tutorials: the scenes whose getaway writes the save.
    const ProgressLevel* level = progressLevelOf(game);
    return level && level->writesSaveOnGetaway();
}

void GoonManagementSystem::nodeAdded(GoonSpawnNode* node) {
    if (allGoons->length() == 0) createStartingGoons();
    const int index = node->spawner->goonIndex;
    const geom::Vec2 at = node->transform->get_position();
    const double rotation = node->transform->get_rotation();
    spawnPlaces_.push_back({index, at, rotation});
    // A heist entered without a crew chosen in the hideout (the first one, straight from the
    // jail's map) takes the saved crew: with no one to spawn it would fail at once.
    const bool savedCrew = sceneSpawnsSavedCrew() || missionGoons.empty();
    if (savedCrew && index >= 0 && index < allGoons->length()) {
        spawnGoon(runtime::toString(allGoons->get(index)), at.x, at.y, rotation);
        missionGoons.clear();
    } else if (index >= 0 && index < static_cast<int>(missionGoons.size())) {
        spawnGoon(missionGoons[static_cast<std::size_t>(index)], at.x, at.y, rotation);
    }
    node->entity->add(te::core::GarbageComponent::reusableInstance());
}

Entity* GoonManagementSystem::spawnGoon(const std::string& name, double x, double y, double rotation) {
    Ref<Entity> goon = createFrom("goonBase", nullptr);
    if (!goon) return nullptr;
    auto& info = ensure<components::CharacterInfoComponent>(*goon);
    auto& health = ensure<rules::HealthComponent>(*goon);
    auto& spriter = ensure<te::spriter::SpriterComponent>(*goon);
    auto& inventory = ensure<components::InventoryComponent>(*goon);
    Value record = saves() ? saves()->loadGoon(name) : Value(runtime::newRecord());
    if (const Value look = sf::field(record, &Crew::visualName); look.isNull() || runtime::toString(look).empty())
        record = generateNewGoon(isMale(name));
    Record& r = *record.as<Record>();
    inventory.removeAllItems();
    createItems(record, *goon);
    info.set_name(name);
    const std::string_view maxHealthKey = sf::keyOf(&Crew::maxHealth), speedKey = sf::keyOf(&Crew::speedSkill);
    if (number(record, &Crew::maxHealth) == 0) r.set(maxHealthKey, Value(5));
    health.maxHealth = number(record, &Crew::maxHealth);
    if (number(record, &Crew::health) == 0) r.set(sf::keyOf(&Crew::health), r.get(maxHealthKey));
    health.set_currentHealth(number(record, &Crew::health));
    info.health = clamp01(sf::field(record, &Crew::healthSkill));
    info.quote = runtime::toString(sf::field(record, &Crew::quote));
    info.accuracy = clamp01(sf::field(record, &Crew::accuracySkill));
    info.speed = clamp01(sf::field(record, &Crew::speedSkill));
    if (auto* steering = goon->get<te::steering::SteeringComponent>())
        for (const char* mode : {"walk", "run"}) {
            const auto it = steering->modes.find(mode);
            if (it == steering->modes.end()) continue;
            if (!r.has(speedKey)) r.set(speedKey, Value(0));
            // A copy: the component may share the default modes with every other character.
            const auto& m = *it->second;
            it->second = runtime::make<te::steering::MovementModeDefinition>(m.maxSpeed + info.speed * 5,
                                                                              m.maxAngularSpeed, m.stepInterval);
        }
    info.visuals = getVisualData(runtime::toString(sf::field(record, &Crew::visualName)));
    if (!info.visuals.isNull()) {
        spriter.defaultCharMaps = {runtime::toString(content::get(info.visuals, "name"))};
        if (const Value suffix = content::get(info.visuals, "animationSuffix"); !suffix.isNull())
            spriter.animationSuffix = runtime::toString(suffix);
    }  // else the look of "goonBase" stays
    info.isMale = isMale(name);
    auto& transform = ensureTransform(*goon);
    transform.positionFromValues(x, y);
    transform.set_rotation(rotation);
    engine->addEntity(goon.get());
    return goon.get();
}

// The record's items, ordered by "inventoryOrder" and then in creation order. A stackable item
// comes back in stacks of its `maxStack`, or in one stack when that is 0 (no limit): what the
// crew member carried comes back whole. The inventory refuses what does not fit; at most its
// `maxSize` entities of one name are made, so an edited count makes no more of them than it
// could ever hold. A name that gives no item is skipped (traced).
void GoonManagementSystem::createItems(const Value& record, Entity& goon) {
    auto& inventory = *goon.get<components::InventoryComponent>();
    runtime::Record* definitions = game->get_entityDefinitions();
    std::vector<Ref<Entity>> made;
    const Value items = sf::field(record, &Crew::inventory);
    const std::string who = runtime::toString(sf::field(record, &Crew::name));
    for (const std::string& name : runtime::fieldNames(items)) {
        const Value entry = content::get(items, name);
        if (!entry.as<Record>()) continue;  // the kit's "value" beside the items of a new crew member
        const Value amount = sf::field(entry, &sf::CarriedItem::amount);
        int count = runtime::toInt(amount);
        if (count == 0) count = 1;
        const Value definition = definitions ? definitions->get(name) : Value();
        if (count > 0 && !definition.isObject()) {
            warn("the crew record of " + who + " names \"" + name + "\", which has no entity definition; it is skipped");
            continue;
        }
        for (int entities = 0; count > 0 && entities < inventory.maxSize; ++entities) {
            Ref<Entity> item = Entity::create(definition, nullptr, true);
            auto* data = item->get<components::ItemComponent>();
            if (!data) {
                warn("the crew record of " + who + " names \"" + name + "\", which is no item; it is skipped");
                break;
            }
            if (data->removeAfterLevel) break;
            const int units = !data->stackable ? 1 : data->maxStack > 0 ? std::min(count, data->maxStack) : count;
            if (data->stackable) data->amount = units;
            count -= units;
            made.push_back(item);
        }
    }
    const Value listed = sf::field(record, &Crew::inventoryOrder);
    const std::string order = listed.isNull() ? std::string() : runtime::toString(listed);
    for (std::size_t from = 0; from < order.size();) {
        const std::size_t comma = std::min(order.find(',', from), order.size());
        const std::string name = order.substr(from, comma - from);
        from = comma + 1;
        const auto it = std::find_if(made.begin(), made.end(), [&](const Ref<Entity>& e) {
            return e && runtime::toString(content::get(e->definition(), "definitionVarName")) == name;
        });
        if (it == made.end()) continue;
        inventory.addItem(it->get());
        *it = nullptr;
    }
    for (const Ref<Entity>& item : made)
        if (item) inventory.addItem(item.get());
    keepStartingItemsNotSaved(inventory, items);
}

// The definition's starting items are made when the crew member enters the engine. One the
// record holds (the fist every kit lists) has just been made from the record: made again, the
// crew member would carry one more of it after every scene.
void GoonManagementSystem::keepStartingItemsNotSaved(components::InventoryComponent& inventory, const Value& saved) {
    auto* starting = content::array(inventory._items);
    if (!starting) return;
    auto kept = runtime::newArray();
    for (const Value& entry : starting->items) {
        const std::string name = entry.isString() ? runtime::toString(entry)
                                                  : runtime::toString(content::get(entry, "definitionVarName"));
        if (name.empty() || !content::has(saved, name)) kept->push(entry);
    }
    inventory._items = Value(kept);
}

void GoonManagementSystem::saveAllGoons() {
    if (!saves() || !engine) return;
    const std::shared_ptr<ecs::core::NodeList> characters = engine->getNodeList(GoonNode::nodeClass());
    for (GoonNode* node : ecs::core::NodesOf<GoonNode>(*characters)) {
        auto* team = node->entity->get<te::game::TeamComponent>();
        if (team && team->name == "goons") saves()->saveGoon(node);
    }
}

// The mission crew stands in the saved crew's order, whatever order its members board in: the
// heist's spawn points then take them in the order the hideout's took them, so everyone joins
// the heist where the hideout had them and keeps the quick key they had there. A member the
// save does not list yet goes after the others.
void GoonManagementSystem::enteredCar(Entity* entity) {
    const ProgressLevel* level = progressLevelOf(game);
    auto* info = entity ? entity->get<components::CharacterInfoComponent>() : nullptr;
    if (level && level->isHideout() && info) {
        const std::string name = runtime::toString(info->get_name());
        const auto rank = [this](const std::string& member) {
            const auto& saved = allGoons->items;
            return std::find_if(saved.begin(), saved.end(), [&](const Value& v) { return runtime::toString(v) == member; }) -
                   saved.begin();
        };
        if (std::find(missionGoons.begin(), missionGoons.end(), name) == missionGoons.end())
            missionGoons.insert(std::find_if(missionGoons.begin(), missionGoons.end(),
                                             [&](const std::string& m) { return rank(m) > rank(name); }),
                                name);
    }
    if (saves()) saves()->saveGoonByEntity(entity);
}

void GoonManagementSystem::carUnloaded() {
    const ProgressLevel* level = progressLevelOf(game);
    if (level && level->isHideout()) missionGoons.clear();
}

// Only a crew member's death removes a record: other characters draw their names from the
// same tables, and a guard of a crew member's name must not delete that member.
void GoonManagementSystem::characterDied(Entity* entity) {
    auto* info = entity ? entity->get<components::CharacterInfoComponent>() : nullptr;
    auto* team = entity ? entity->get<te::game::TeamComponent>() : nullptr;
    if (info && team && team->name == "goons" && saves()) saves()->removeGoon(runtime::toString(info->get_name()));
    if (saves()) allGoons = saves()->getAllGoons();
}

}  // namespace vesker::systems
