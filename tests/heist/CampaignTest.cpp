// The whole campaign played as a player plays it, headless and deterministic, over the game's
// own content and through the real input path: a new game through the two tutorials, then every
// job in the order the unlock path opens them, then Fort Knox, the score, and back to the title.
//
// Each job is entered the way the player enters it: the crew into the hideout's van, the city
// map (which must reveal the jobs the last getaway unlocked, one polaroid after another), the
// job's polaroid clicked twice, the ready prompt answered. In the job, the test starts from the
// point of the path where the crew has emptied the level's containers (what holds the unlocks,
// and each safe, till or case an objective names): the game's own "moveStuff" step, with which
// every looting order ends, moves their contents to a crew member, so the walk through the rooms
// past the guards is left out (how a heist is played against its guards is StealthLoopTest's).
// The memos that come up are read and put away by clicks, every crew member is
// picked by its key and sent into the car with a right-click, the getaway button clicked; the
// results, the save, the hideout and the map are the game's. Every level is driven by the
// entities it holds (names, definitions, components), never by map coordinates.
//
// After each getaway the level's objectives must be done, the results must list every unlock
// carried away, the save must hold them, and the next visit of the map must reveal their
// polaroids; the store sells the drill, the
// shotgun and the guard uniform once their unlocks are in. The peak memory after every scene is
// printed, with the memory resident then and the heap's share of it; the peak stays under the
// budget of 200 MB. Pictures of the results
// listing unlocks, the map revealing them and the score are saved as "heist_campaign_*" under
// the build folder.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HeistScript.h"
#include "ScreenCheck.h"
#include "ecs/SizeClassPool.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/KeyboardSelectionSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/game/TeamComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/components/CarComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/UnlockComponents.h"
#include "heist/mechanics/MemoInventorySystem.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/navigation/EntranceSystem.h"
#include "heist/progression/EndScoreSystem.h"
#include "heist/progression/ObjectiveSystem.h"
#include "heist/progression/StoreSystem.h"
#include "heist/scenes/MapScene.h"
#include "heist/scenes/SplashScene.h"
#include "heist/ui/VeskerEscMenuSystem.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Reflect.h"

namespace heist_testing {
namespace campaign {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Value;
namespace te = tarnwick::engine;
namespace vc = vesker::components;

// --- The path -----------------------------------------------------------------------------

// One job of the path (docs/campaign.md) and what its unlock items unlock: levels, store items
// and targets, by the names the save records them under.
struct Leg {
    const char* level;
    std::vector<const char*> unlocks;
};
const std::vector<Leg>& path() {
    static const std::vector<Leg> legs = {
        {"Kiosk Snag", {"Minimart"}},
        {"Bar", {"Diner"}},
        {"Minimart", {"Jewelry Store", "Hardware Store"}},
        {"Diner", {"Arcade"}},
        {"Hardware Store", {"Super Fly"}},
        {"Jewelry Store", {"Warehouse"}},
        {"Arcade", {"Pier"}},
        {"Super Fly", {"Office"}},
        {"Warehouse", {"Horseplay", "Police Impound"}},
        {"Pier", {"Suspicious Alley"}},
        {"Office", {"Art Gallery", "guardDisguise"}},
        {"Horseplay", {"Police Station"}},
        {"Police Impound", {"fortAccessTruck"}},
        {"Suspicious Alley", {}},
        {"Art Gallery", {"Casino"}},
        {"Police Station", {"Central BB Bank"}},
        {"Casino", {"Pres. Palace"}},
        {"Central BB Bank", {"Fort Access"}},
        {"Pres. Palace", {"knoxVaultCard"}},
        {"Fort Access", {"Fort Knox"}},
    };
    return legs;
}
// The store's tiles that wait for an unlock, and the unlock that puts each on sale.
const std::vector<std::pair<const char*, const char*>> kStoreUnlocks = {
    {"storeTileDrill", "Jewelry Store"}, {"storeTileShotgun", "Warehouse"}, {"storeTileUniform", "guardDisguise"}};

// --- What the steps look at -----------------------------------------------------------------

ecs::core::Engine* engineOf(HeistRunner& r) { return r.game().engine.get(); }

template <class T>
T* systemOf(HeistRunner& r) {
    ecs::core::Engine* e = engineOf(r);
    return e ? e->getSystem<T>() : nullptr;
}

std::string definitionName(const Entity& e) {
    const Value made = runtime::getField(e.definition(), "definitionVarName");
    return made.isString() ? made.asString() : std::string();
}

bool isLevelUnlock(HeistRunner& r, const std::string& name) {
    const Value record = r.game().getUnlocksData();
    return !runtime::getField(runtime::getField(record, "levels"), name).isNull();
}

bool recorded(HeistRunner& r, const std::string& name) {
    const Value record = r.game().getUnlocked(name);
    return !record.isNull() && runtime::getField(record, "isUnlocked") == Value(true);
}

bool revealed(HeistRunner& r, const std::string& level) {
    const Value record = r.game().getUnlocked(level);
    return !record.isNull() && runtime::getField(record, "isRevealed") == Value(true);
}

std::vector<Entity*> itemsOf(Entity* holder) {
    std::vector<Entity*> out;
    auto* inventory = holder ? holder->get<vc::InventoryComponent>() : nullptr;
    if (!inventory || !inventory->items) return out;
    for (const Value& v : inventory->items->items)
        if (auto* item = v.as<Entity>()) out.push_back(item);
    return out;
}

// The entities of the level that hold an item carrying an unlock (a safe, a desk, a guard's
// pocket), crew and cars aside; with `containers`, also the lootable containers an objective
// names (a safe, a till, a display case), as many as it asks for.
std::vector<Entity*> unlockHolders(HeistRunner& r, bool containers = false) {
    std::vector<Entity*> out;
    ecs::core::Engine* engine = engineOf(r);
    if (!engine) return out;
    const std::vector<Entity*> crew = r.crew();
    // An objective's containers as many as it asks for (a gallery's dozen cases would fill the
    // crew member's pockets before the safe): the first, and one more for each completion the
    // objective still waits for beyond it.
    std::map<std::string, int> wanted;
    if (auto* objectives = containers ? systemOf<vesker::systems::ObjectiveSystem>(r) : nullptr) {
        for (const Value& name : objectives->objectives->items) wanted[runtime::toString(name)] = 1;
        for (const Value& name : objectives->requiredObjectives->items) ++wanted[runtime::toString(name)];
    }
    for (Entity* e = engine->entities().head; e; e = e->next) {
        if (e->get<vc::CarComponent>() || std::find(crew.begin(), crew.end(), e) != crew.end()) continue;
        const std::vector<Entity*> items = itemsOf(e);
        const bool unlocks = std::any_of(items.begin(), items.end(), [](Entity* i) { return i->has<vc::UnlockComponent>(); });
        auto* objective = e->get<vc::ObjectiveComponent>();
        const bool objectiveHolder = containers && objective && e->has<vc::LootableComponent>() && !items.empty() &&
                                     wanted[objective->name] > 0;
        if (objectiveHolder) --wanted[objective->name];
        if (objectiveHolder || unlocks) out.push_back(e);
    }
    return out;
}

// What the unlocks the crew carries name: each unlock component's level, item and target.
std::set<std::string> carriedUnlocks(HeistRunner& r) {
    std::set<std::string> names;
    for (Entity* member : r.crew())
        for (Entity* item : itemsOf(member))
            if (auto* unlock = item->get<vc::UnlockComponent>())
                for (const std::string* n : {&unlock->level, &unlock->item, &unlock->target})
                    if (!n->empty()) names.insert(*n);
    return names;
}

Entity* theCar(HeistRunner& r) {
    if (Entity* named = r.find("getawayCar"); named && named->has<vc::CarComponent>()) return named;
    ecs::core::Engine* engine = engineOf(r);
    for (Entity* e = engine ? engine->entities().head : nullptr; e; e = e->next)
        if (e->has<vc::CarComponent>()) return e;
    return nullptr;
}

// The entity itself, on the screen camera.
Target onScreen(Entity* e) {
    return {"the picture", [held = runtime::Ref<Entity>(e)](const HeistRunner&) { return held.get(); }, Target::Space::screen};
}

Target car() { return {"the getaway car", [](const HeistRunner& r) { return theCar(const_cast<HeistRunner&>(r)); }}; }
Target getawayButton() {
    return {"the car's getaway button", [](const HeistRunner& r) -> Entity* {
                Entity* c = theCar(const_cast<HeistRunner&>(r));
                auto* vehicle = c ? c->get<vc::CarComponent>() : nullptr;
                return vehicle ? vehicle->getawayButton.get() : nullptr;
            }};
}
Target polaroidOf(const std::string& level) {
    return {"the polaroid of " + level, [level](const HeistRunner& r) -> Entity* {
                auto* map = dynamic_cast<vesker::scenes::MapScene*>(const_cast<HeistRunner&>(r).game().currentScene.get());
                if (!map) return nullptr;
                for (const auto& polaroid : map->mapObjects)
                    if (auto* unlock = polaroid->get<vc::UnlockComponent>(); unlock && unlock->level == level)
                        return polaroid.get();
                return nullptr;
            }};
}
long nowMemoryMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4096 / (1024 * 1024);
}

long peakMemoryMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

// What the allocator has handed out and not had back (the rest of the resident memory is the
// libraries, the GL driver's own allocations and freed memory not given back yet), and the
// part of it the framework's pools hold.
double heapInUseMb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024 * 1024);
}

double poolsMb() {
    const std::size_t chunks = ecs::SizeClassPool::components().chunks() + ecs::SizeClassPool::shared().chunks();
    return static_cast<double>(chunks * ecs::SizeClassPool::kChunkSize) / (1024 * 1024);
}

// --- Step makers ----------------------------------------------------------------------------

void append(HeistScript& script, const HeistScript& more) { script.insert(script.end(), more.begin(), more.end()); }

// The ready prompt of a level, answered with a key (a cinematic before it takes the keys
// until its last screen, so the key is pressed again every half second).
HeistScript answerTheReadyPrompt() {
    auto frame = std::make_shared<int>(0);
    return {waitUntil("the ready prompt", [](HeistRunner& r) { return r.find("ready") != nullptr; }, 180),
            {"answer the ready prompt", [frame](HeistRunner&) { *frame = 0; },
             [frame](HeistRunner& r) {
                 if (r.find("ready") == nullptr) return true;
                 const int f = (*frame)++ % 30;
                 if (f == 0) r.pushKey(SDLK_RETURN, true);
                 if (f == 1) r.pushKey(SDLK_RETURN, false);
                 return false;
             },
             1800}};
}

// Selects the crew member alone with its quick key (the digit the player sees beside it), as
// a click on it could land on what it stands at (a safe, a till).
Step pickByItsKey(const Target& member) {
    auto phase = std::make_shared<int>(0);
    auto key = std::make_shared<SDL_Keycode>(0);
    return {"pick " + member.label + " by its key",
            [member, phase, key](HeistRunner& r) {
                *phase = 0;
                auto* keys = systemOf<te::control::KeyboardSelectionSystem>(r);
                Entity* e = member.pick(r);
                const int code = keys && e ? keys->getQuickKeyForEntity(e) : -1;
                ASSERT_TRUE(code >= SDLK_0 && code <= SDLK_9) << member.label << " has no quick key";
                *key = code;
                r.pushKey(*key, true);
            },
            [phase, key](HeistRunner& r) {
                if ((*phase)++ == 0) r.pushKey(*key, false);
                return *phase > 2;
            },
            4};
}

// Each crew member in turn picked by its key and sent into the car with a right-click on it;
// done once nobody of the crew stands on the level.
HeistScript everyoneIntoTheCar(const std::string& label, int frameLimit = 2400) {
    auto crew = std::make_shared<std::vector<runtime::Ref<Entity>>>();
    HeistScript steps = {check("the crew at hand", [crew](HeistRunner& r) {
        crew->clear();
        for (Entity* member : r.crew()) crew->emplace_back(member);
        ASSERT_FALSE(crew->empty()) << "a crew on the level";
    })};
    for (std::size_t i = 0; i < 4; ++i) {
        const Target member{"crew member " + std::to_string(i), [crew, i](const HeistRunner&) -> Entity* {
                                return i < crew->size() && (*crew)[i]->alive ? (*crew)[i].get() : nullptr;
                            }};
        const auto orderIt = [member](HeistRunner& r) { return member.pick(r) != nullptr; };
        // A member who is not there (a smaller crew, or already aboard) is skipped.
        const auto when = [orderIt](Step step) {
            auto act = step.act;
            auto done = step.done;
            auto skipped = std::make_shared<bool>(false);
            step.act = [orderIt, act, skipped](HeistRunner& r) {
                *skipped = !orderIt(r);
                if (!*skipped && act) act(r);
            };
            step.done = [done, skipped](HeistRunner& r) { return *skipped || !done || done(r); };
            return step;
        };
        steps.push_back(when(pickByItsKey(member)));
        steps.push_back(when(lookAt(car())));
        steps.push_back(when(rightClick(car())));
    }
    // The crew is let go of once aboard: the script lives for the whole run, and what its steps
    // hold would keep every scene's crew (with all it carries) alive to the end.
    steps.push_back(waitUntil(label, [crew](HeistRunner& r) {
        if (!r.crew().empty()) return false;
        crew->clear();
        return true;
    }, frameLimit));
    return steps;
}

// The memo pictures up and waiting for their click: the screen's pictures that grew in full and
// still take a click (one going away takes none).
std::vector<Entity*> memosUp(HeistRunner& r) {
    std::vector<Entity*> up;
    auto* cameras = systemOf<te::rendering::CameraSystem>(r);
    Entity* screen = cameras && cameras->screen ? cameras->screen->entity : nullptr;
    if (!screen) return up;
    for (const auto& child : screen->children()) {
        auto* clickable = child->get<te::control::ClickableComponent>();
        auto* tween = child->get<te::core::TweenerComponent>();
        auto* transform = child->get<te::core::TransformComponent>();
        if (child->alive && clickable && clickable->get_enabled() && tween && tween->field == "scaleX" &&
            !tween->isTweening() && transform && transform->get_scale().x > 0.99)
            up.push_back(child.get());
    }
    return up;
}

// Puts away every memo picture that comes up, one click each on the topmost, as a player reads
// them; done once the game is no longer held and none came up for half a second.
Step readTheMemos(const std::string& label, int frameLimit = 900) {
    auto idle = std::make_shared<int>(0);
    auto press = std::make_shared<int>(0);  // the frames of one click: move, down, up
    auto at = std::make_shared<Vec2>();
    return {label, [idle, press](HeistRunner&) { *idle = *press = 0; },
            [idle, press, at](HeistRunner& r) {
                if (*press == 1) {
                    r.pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, *at);
                    *press = 2;
                    return false;
                }
                if (*press == 2) {
                    r.pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, *at);
                    *press = 0;
                    return false;
                }
                const std::vector<Entity*> up = memosUp(r);
                if (!up.empty()) {
                    if (r.screenPointOf(onScreen(up.back()), *at)) {
                        r.pushMouse(SDL_MOUSEMOTION, 0, *at);
                        *press = 1;
                    }
                    *idle = 0;
                    return false;
                }
                if (r.game().get_menuShowing()) *idle = 0;
                return ++*idle > 30;
            },
            frameLimit};
}

// The game's own end of a looting order, run for a crew member on every container of the level
// that holds an unlock or that an objective names: what it holds moves to the crew member (it
// counts as looted and its objective as done).
Step emptyTheHolders() {
    return {"the crew empties the level's containers", [](HeistRunner& r) {
                auto* ais = systemOf<te::ai::AISystem>(r);
                const te::ai::StepHandler* move = ais ? ais->stepHandler("moveStuff") : nullptr;
                const std::vector<Entity*> crew = r.crew();
                ASSERT_TRUE(move && !crew.empty()) << "the \"moveStuff\" step and a crew";
                Entity* member = crew.front();
                auto* ai = member->get<te::ai::AIComponent>();
                ASSERT_TRUE(ai);
                for (Entity* from : unlockHolders(r, true)) {
                    auto params = runtime::newRecord();
                    params->set("from", Value(runtime::Ref<Entity>(from)));
                    params->set("to", Value(runtime::Ref<Entity>(member)));
                    const auto result = (*move)(Value(params), member, nullptr);
                    ASSERT_TRUE(result) << "moveStuff from " << app_testing::describeEntity(*from);
                    if (!ai->currentPlan) ai->currentPlan = runtime::make<te::ai::Plan>();
                    ai->checkState = false;
                    auto& steps = ai->currentPlan->steps;
                    steps.insert(steps.begin(), result->nodes.begin(), result->nodes.end());
                }
            },
            {}, 1};
}

// What the level holds for the jobs after it, checked against the path before it is taken.
Step checkTheLevelHoldsItsUnlocks(const Leg& leg) {
    return check("what " + std::string(leg.level) + " holds", [leg](HeistRunner& r) {
        std::set<std::string> held;
        for (Entity* h : unlockHolders(r))
            for (Entity* item : itemsOf(h))
                if (auto* unlock = item->get<vc::UnlockComponent>())
                    for (const std::string* n : {&unlock->level, &unlock->item, &unlock->target})
                        if (!n->empty()) held.insert(*n);
        EXPECT_EQ(held, std::set<std::string>(leg.unlocks.begin(), leg.unlocks.end()));
    });
}

// The crew comes to a job with empty pockets: nothing it carried out of the last job (money,
// loot, keys, memos) is still on it; its tools and weapons stay.
Step checkTheCrewCarriesNothingOfTheLastJob(const std::string& level) {
    return check("the crew's pockets entering " + level, [level](HeistRunner& r) {
        for (Entity* member : r.crew())
            for (Entity* item : itemsOf(member)) {
                auto* c = item->get<vc::ItemComponent>();
                if (!c) continue;
                EXPECT_FALSE(c->removeAfterLevel || c->type == "loot" || c->type == "key" || c->type == "memo")
                    << definitionName(*member) << " enters " << level << " with " << definitionName(*item);
            }
    });
}

// The unlock items a leg's crew carried to the getaway, by definition name.
using Carried = std::shared_ptr<std::vector<std::string>>;

Step takeTheUnlocks(const Leg& leg, Carried carried) {
    const std::set<std::string> wanted(leg.unlocks.begin(), leg.unlocks.end());
    return waitUntil("the unlocks of " + std::string(leg.level) + " carried",
                     [wanted, carried](HeistRunner& r) {
                         if (carriedUnlocks(r) != wanted) return false;
                         carried->clear();
                         for (Entity* member : r.crew())
                             for (Entity* item : itemsOf(member))
                                 if (item->has<vc::UnlockComponent>()) carried->push_back(definitionName(*item));
                         return true;
                     },
                     120);
}

// From the hideout, with the crew at hand, into the level: the van, the map with its reveal
// (checked: every job the last getaway unlocked moves in, one at a time), the level's polaroid
// clicked twice, the ready prompt.
HeistScript fromTheHideoutInto(const std::string& level, std::vector<std::string> revealedNow,
                               const std::string& picture) {
    HeistScript steps = everyoneIntoTheCar("the crew into the hideout's van");
    steps.push_back(click(getawayButton()));
    steps.push_back(waitForScene("Map"));
    auto mostAtOnce = std::make_shared<int>(0);
    if (!picture.empty()) {
        // The moment between two reveals: the first polaroid in its place, the last on its way.
        steps.push_back(waitUntil("the last polaroid on its way", [](HeistRunner& r) {
            auto* map = dynamic_cast<vesker::scenes::MapScene*>(r.game().currentScene.get());
            if (!map || map->revealTargets.size() != 1) return false;
            auto* tween = map->revealTargets.front()->get<te::core::TweenerComponent>();
            return tween && tween->isTweening();
        }, 600));
        steps.push_back(waitFrames(20));
        steps.push_back(::heist_testing::picture(picture));
    }
    steps.push_back(waitUntil("the map's reveal", [mostAtOnce](HeistRunner& r) {
        auto* map = dynamic_cast<vesker::scenes::MapScene*>(r.game().currentScene.get());
        if (!map) return false;
        int moving = 0;
        for (const auto& polaroid : map->mapObjects)
            if (auto* tween = polaroid->get<te::core::TweenerComponent>(); tween && tween->isTweening()) ++moving;
        *mostAtOnce = std::max(*mostAtOnce, moving);
        return map->revealTargets.empty();
    }, 1200));
    steps.push_back(check("the map reveals " + level + "'s way there", [revealedNow, mostAtOnce](HeistRunner& r) {
        EXPECT_LE(*mostAtOnce, 1) << "the polaroids move in one after another";
        for (const std::string& name : revealedNow) {
            if (!isLevelUnlock(r, name)) continue;
            EXPECT_TRUE(revealed(r, name)) << name;
            EXPECT_TRUE(polaroidOf(name).pick(r)) << "a polaroid of " << name;
        }
    }));
    steps.push_back(lookAt(polaroidOf(level)));
    steps.push_back(click(polaroidOf(level)));
    steps.push_back(waitFrames(30));
    steps.push_back(click(polaroidOf(level)));
    steps.push_back(waitForScene(level));
    append(steps, answerTheReadyPrompt());
    return steps;
}

// The unlock cards' lines on the results: every glyph inside the window, none over another
// text of the screen.
void expectCardsReadable(HeistRunner& r, vesker::ui::VeskerHUDSystem& hud) {
    auto* cameras = systemOf<te::rendering::CameraSystem>(r);
    ASSERT_TRUE(cameras && cameras->screen);
    const app_testing::ScreenCheck screen(*engineOf(r), *cameras->screen, *r.game().get_screenLayers(),
                                          HeistRunner::kWidth, HeistRunner::kHeight, [](Vec2) {});
    const auto texts = screen.drawnTexts();
    const auto onACard = [&](Entity* e) {
        for (Entity* p = e; p; p = p->parent())
            for (const Value& v : hud.unlockElements->items)
                if (v.as<Entity>() == p) return true;
        return false;
    };
    for (const auto& card : texts) {
        if (!onACard(card.entity)) continue;
        const std::string what = app_testing::describeEntity(*card.entity);
        EXPECT_TRUE(card.box.left >= 0 && card.box.right <= HeistRunner::kWidth && card.box.top >= 0 &&
                    card.box.bottom <= HeistRunner::kHeight)
            << what << " at " << card.box.toString();
        for (const auto& other : texts) {
            if (other.entity == card.entity) continue;
            for (const auto& a : card.glyphs)
                for (const auto& b : other.glyphs)
                    EXPECT_FALSE(a.intersects(b, 0)) << what << " over " << app_testing::describeEntity(*other.entity);
        }
    }
}

// The getaway and the results: every unlock carried away listed, and recorded in the save;
// then Continue, to the hideout (or where the car leads).
HeistScript getAway(const Leg& leg, Carried carried, const std::string& next, const std::string& picture) {
    HeistScript steps = {readTheMemos("the memos read")};
    append(steps, everyoneIntoTheCar("everyone into the car in " + std::string(leg.level)));
    steps.push_back(click(getawayButton()));
    steps.push_back(waitUntil("the results", [](HeistRunner& r) { return r.find("backToHideout") != nullptr; }, 120));
    steps.push_back(waitFrames(20));
    if (!picture.empty()) steps.push_back(::heist_testing::picture(picture));
    steps.push_back(check("the results of " + std::string(leg.level), [leg, carried](HeistRunner& r) {
        auto* hud = systemOf<vesker::ui::VeskerHUDSystem>(r);
        ASSERT_TRUE(hud && hud->unlockElements);
        std::vector<std::string> cards, expected;
        for (const Value& v : hud->unlockElements->items)
            if (auto* card = v.as<Entity>()) cards.push_back(definitionName(*card));
        for (const std::string& item : *carried) expected.push_back(item + "Unlocked");
        EXPECT_EQ(cards, expected) << "a card for each unlock carried away, and no other";
        for (const char* name : leg.unlocks) EXPECT_TRUE(recorded(r, name)) << name << " in the save";
        auto* objectives = systemOf<vesker::systems::ObjectiveSystem>(r);
        EXPECT_TRUE(objectives && objectives->isAllCompleted()) << "the objectives of " << leg.level;
        expectCardsReadable(r, *hud);
    }));
    steps.push_back(click(screenEntity("backToHideout")));
    steps.push_back(waitForScene(next));
    append(steps, answerTheReadyPrompt());
    return steps;
}


// The store's tiles of both pages, opened and closed by clicks in the hideout: each tile that
// waits for an unlock is offered once (and only once) the unlock is in the save.
HeistScript checkTheStore(const std::string& when) {
    auto offered = std::make_shared<std::set<std::string>>();
    const auto collect = [offered](HeistRunner& r) {
        auto* store = systemOf<vesker::systems::StoreSystem>(r);
        ASSERT_TRUE(store && store->storeItems);
        for (const Value& v : store->storeItems->items)
            if (auto* tile = v.as<Entity>()) offered->insert(definitionName(*tile));
    };
    return {
        check("the store closed before", [offered](HeistRunner&) { offered->clear(); }),
        click(screenEntity("hideoutStore")),
        waitUntil("the store's screen", [](HeistRunner& r) {
            auto* store = systemOf<vesker::systems::StoreSystem>(r);
            return store && store->storeScreen && store->storeScreen->alive && r.find("CloseStore") != nullptr;
        }, 120),
        waitFrames(40),
        check("the store's first page", collect),
        click(screenEntity("NextStorePage")),
        waitFrames(10),
        check("the store's second page", collect),
        click(screenEntity("CloseStore")),
        waitUntil("the store closed", [](HeistRunner& r) { return !r.game().get_menuShowing(); }, 120),
        check("the store " + when, [offered](HeistRunner& r) {
            for (const auto& [tile, unlock] : kStoreUnlocks)
                EXPECT_EQ(offered->count(tile), recorded(r, unlock) ? 1u : 0u)
                    << tile << " with " << unlock << (recorded(r, unlock) ? " unlocked" : " locked");
        }),
    };
}

// A new game from the title through the Jail and the Van Heist to the hideout: each tutorial's
// crew drives off in its van, and the Continue of its results leads on.
HeistScript theTutorials() {
    HeistScript steps = {
        waitUntil("the menu after the logo", [](HeistRunner& r) { return r.find("titleMenuNew") != nullptr; }, 420),
        waitFrames(10),
        click(screenEntity("titleMenuNew")),
        waitForScene("Jail"),
    };
    for (const char* tutorial : {"Jail", "Van Heist"}) {
        append(steps, answerTheReadyPrompt());
        append(steps, everyoneIntoTheCar(std::string("the crew into the van in ") + tutorial));
        steps.push_back(click(getawayButton()));
        steps.push_back(waitUntil("the results", [](HeistRunner& r) { return r.find("backToHideout") != nullptr; }, 120));
        steps.push_back(click(screenEntity("backToHideout")));
        steps.push_back(waitForScene(std::string(tutorial) == "Jail" ? "Van Heist" : "Hideout"));
    }
    append(steps, answerTheReadyPrompt());
    steps.push_back(check("the tutorial played", [](HeistRunner& r) {
        EXPECT_EQ(r.saveValue("playedTutorial"), Value(true));
    }));
    return steps;
}

// Fort Knox: its haul picked up and carried to the car; the getaway opens the score, whose five
// lines roll in with their labels; Escape opens the pause menu over it, and "Back to title"
// lands on the title with Continue lit.
HeistScript theFinalHeistAndTheScore() {
    HeistScript steps = {
        // As in every job the walk past the guards is left out: the fortress's guards are taken
        // off and its doors unlocked (the vault lies behind three of them).
        check("the fortress open", [](HeistRunner& r) {
            ecs::core::Engine* engine = engineOf(r);
            auto* entrances = systemOf<vesker::navigation::EntranceSystem>(r);
            ASSERT_TRUE(engine && entrances);
            std::vector<Entity*> guards;
            std::vector<vesker::navigation::EntranceComponent*> doors;
            for (Entity* e = engine->entities().head; e; e = e->next) {
                auto* team = e->get<te::game::TeamComponent>();
                if (team && team->name == "cops" && e->has<te::ai::AIComponent>()) guards.push_back(e);
                if (auto* door = e->get<vesker::navigation::EntranceComponent>(); door && door->locked) doors.push_back(door);
            }
            for (auto* door : doors) entrances->unlockEntrance(*door, nullptr);
            for (Entity* e : guards) engine->removeEntity(e);
        }),
        click(crewMember(0)),
        lookAt(worldEntity("knoxHaul")),
        rightClick(worldEntity("knoxHaul")),
        waitUntil("the haul picked up", [](HeistRunner& r) { return r.find("knoxHaul") == nullptr; }, 60 * 90),
    };
    append(steps, everyoneIntoTheCar("everyone into the car in Fort Knox", 60 * 90));  // back from the vault
    steps.push_back(click(getawayButton()));
    steps.push_back(waitForScene("Score"));
    append(steps, answerTheReadyPrompt());
    steps.push_back(waitUntil("the score's five lines", [](HeistRunner& r) {
        auto* roll = systemOf<vesker::systems::EndScoreSystem>(r);
        return roll && roll->currentState > vesker::systems::EndScoreSystem::GreensState;
    }, 1800));
    steps.push_back(waitFrames(2));
    steps.push_back(::heist_testing::picture("campaign_score"));
    steps.push_back(check("the score's lines and labels", [](HeistRunner& r) {
        auto* roll = systemOf<vesker::systems::EndScoreSystem>(r);
        ASSERT_TRUE(roll);
        const std::pair<Entity*, const char*> lines[] = {{roll->heistScore.get(), "Money taken"},
                                                         {roll->knoxScore.get(), "Fort Knox haul"},
                                                         {roll->playTime.get(), "Time played"},
                                                         {roll->discovery.get(), "Discovered"},
                                                         {roll->greens.get(), "Survivors"}};
        for (const auto& [line, label] : lines) {
            SCOPED_TRACE(label);
            ASSERT_TRUE(line && line->alive) << label;
            auto* value = line->get<te::rendering::PixelTextComponent>();
            EXPECT_FALSE(value->get_text().empty()) << label;
            te::rendering::PixelTextComponent* caption = nullptr;  // the line's child text
            for (const auto& child : line->children())
                if (!caption) caption = child->get<te::rendering::PixelTextComponent>();
            EXPECT_EQ(caption ? caption->get_text() : "(no label)", label);
        }
        EXPECT_EQ(roll->greens->get<te::rendering::PixelTextComponent>()->get_text(), "Both survived!");
        EXPECT_EQ(roll->knoxScore->get<te::rendering::PixelTextComponent>()->get_text(), "$1M");
        auto* cameras = systemOf<te::rendering::CameraSystem>(r);
        ASSERT_TRUE(cameras && cameras->screen);
        app_testing::ScreenCheck screen(*engineOf(r), *cameras->screen, *r.game().get_screenLayers(),
                                        HeistRunner::kWidth, HeistRunner::kHeight, [](Vec2) {});
        for (const auto& f : screen.checkDrawn())
            ADD_FAILURE() << "the score: " << f.entity << " breaks the rule \"" << app_testing::ruleName(f.rule)
                          << "\": " << f.detail;
    }));
    steps.push_back(pressKey(SDLK_ESCAPE));
    steps.push_back(waitUntil("the pause menu over the score", [](HeistRunner& r) {
        auto* menu = systemOf<vesker::ui::VeskerEscMenuSystem>(r);
        return menu && menu->escMenu && menu->escMenu->alive;
    }, 30));
    steps.push_back(waitFrames(20));
    steps.push_back(::heist_testing::picture("campaign_score_pause_menu"));
    steps.push_back(click(screenEntity("escMenuToTitle")));
    steps.push_back(waitForScene("Splash"));
    steps.push_back(waitUntil("the title's menu", [](HeistRunner& r) { return r.find("titleMenuContinue") != nullptr; }, 420));
    steps.push_back(waitFrames(20));
    steps.push_back(::heist_testing::picture("campaign_title_after_the_score"));
    steps.push_back(check("Continue lit", [](HeistRunner& r) {
        Entity* entry = r.find("titleMenuContinue");
        ASSERT_TRUE(entry);
        auto* clickable = entry->get<te::control::ClickableComponent>();
        auto* text = entry->get<te::rendering::PixelTextComponent>();
        EXPECT_TRUE(clickable && !clickable->callback.isNull()) << "Continue answers a click";
        EXPECT_TRUE(text && text->get_alpha() == 1.0) << "Continue is not dimmed";
    }));
    return steps;
}

TEST(Campaign, ANewGameReachesEveryJobTheScoreAndTheTitleAgain) {
    HeistRunner runner;
    auto since = std::make_shared<std::pair<int, double>>(0, 0.0);
    auto heapAtTheMap = std::make_shared<std::vector<double>>();  // at each visit of the city map
    runner.sceneEntered = [since, heapAtTheMap](HeistRunner& r, const std::string& scene) {
        if (scene == "Map") heapAtTheMap->push_back(heapInUseMb());
        std::printf("[ memory   ] \"%s\": peak %ld MB so far, %ld MB now (budget 200), %.1f MB of it the heap's in use, "
                    "%.1f MB of that the pools'; %d frames %.0f ms before\n",
                    scene.c_str(), peakMemoryMb(), nowMemoryMb(), heapInUseMb(), poolsMb(), r.frames - since->first,
                    r.frameWallMs - since->second);
        *since = {r.frames, r.frameWallMs};
    };
    HeistScript script = theTutorials();
    append(script, checkTheStore("at the start"));
    std::vector<std::string> unlockedLast;
    for (const Leg& leg : path()) {
        const std::string level = leg.level;
        const bool first = level == "Kiosk Snag";
        const bool twoAtOnce = level == "Diner";  // the map after the Minimart reveals two
        append(script, fromTheHideoutInto(level, unlockedLast, twoAtOnce ? "campaign_map_revealing" : ""));
        script.push_back(checkTheLevelHoldsItsUnlocks(leg));
        script.push_back(checkTheCrewCarriesNothingOfTheLastJob(level));
        auto carried = std::make_shared<std::vector<std::string>>();
        script.push_back(emptyTheHolders());
        script.push_back(takeTheUnlocks(leg, carried));
        if (first) {
            script.push_back(waitUntil("the memo up", [](HeistRunner& r) { return r.game().get_menuShowing(); }, 60));
            script.push_back(waitFrames(40));
            script.push_back(::heist_testing::picture("campaign_memo"));
        }
        append(script, getAway(leg, carried, "Hideout",
                               first ? "campaign_results_unlock" : level == "Minimart" ? "campaign_results_two_unlocks" : ""));
        for (const auto& [tile, unlock] : kStoreUnlocks)
            if (std::find(leg.unlocks.begin(), leg.unlocks.end(), std::string(unlock)) != leg.unlocks.end())
                append(script, checkTheStore("after " + level));
        unlockedLast.assign(leg.unlocks.begin(), leg.unlocks.end());
    }
    append(script, fromTheHideoutInto("Fort Knox", unlockedLast, ""));
    append(script, theFinalHeistAndTheScore());

    ASSERT_TRUE(runner.run(script)) << "scenes: " << runner.scenes.size();
    std::string faults;
    for (const auto& line : runner.trace.lines())
        if (line.message.find("ERROR") != std::string::npos || line.message.find("no entity named") != std::string::npos)
            faults += line.message + "\n";
    EXPECT_EQ(faults, "");
    for (const auto& [file, content] : runner.storedFiles())
        EXPECT_EQ(file.find(".broken"), std::string::npos) << "a save set aside: " << file;
    std::printf("[ figures  ] %d frames, %d of them drawn; peak memory %ld MB (budget 200)\n", runner.frames,
                runner.drawnFrames, peakMemoryMb());
    // What a scene leaves behind adds up over the campaign's twenty visits of the map: the heap
    // at the last visit against the second (both without a reveal; the first comes after the
    // tutorials). What the save and the run's own records gain is under 12 MB; a scene's crew
    // kept alive with what it carries, each visit, came to twice that.
    ASSERT_GE(heapAtTheMap->size(), 3u);
    if ((*heapAtTheMap)[1] == 0) return;  // an allocator that gives no figures (the sanitizers')
    // The whole campaign within the memory budget, the libraries and the GL driver included.
    EXPECT_LT(peakMemoryMb(), 200) << "the campaign's peak resident memory";
    EXPECT_LT(heapAtTheMap->back() - (*heapAtTheMap)[1], 16.0)
        << "the heap in use grew from " << (*heapAtTheMap)[1] << " MB at the second visit of the map to "
        << heapAtTheMap->back() << " MB at the last";
}

}  // namespace campaign
}  // namespace heist_testing
