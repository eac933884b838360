// The heists' floor plans as their maps hold them (scripts/make-levels.py writes them from the
// plans of scripts/levels/). Read from the map files: each level's objectives are its own, named
// in its map and in the texts; the staff-only areas lie exactly on the hatched floor and every
// door between it and public floor has the "staff only" sign on its public side; each unlock item
// of the campaign lies in one level. Played (the level entered with its crew): the police arrive
// and are replaced at hotspots found as the alarm finds them; from where the crew comes in, the
// waypoint graph leads the crew member with the lockpick to every objective and everything to
// take, weighing the doors as the path search does for him (a keycard door once he holds the
// keycard), and every guard's round and post can be walked by that guard, with his keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ContentGame.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/game/TeamComponent.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/navigation/HotspotSystem.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/UnlockComponents.h"
#include "heist/scenes/LevelScenes.h"
#include "runtime/Content.h"
#include "runtime/Json.h"
#include "runtime/Trace.h"

namespace content_testing::plans {
namespace {

namespace fs = std::filesystem;
namespace content = runtime::content;
namespace te = tarnwick::engine;
using ecs::core::Entity;
using geom::Vec2;
using runtime::Value;

const fs::path kAssets = fs::path(QUENDREL_SOURCE_DIR) / "assets";

Value readJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    const std::optional<Value> parsed = runtime::json::parse(text.str(), &error);
    EXPECT_TRUE(parsed) << file << ": " << error;
    return parsed ? *parsed : Value();
}

// A map object as the plans place it: its name, definition, cell and component overrides.
struct Placed {
    std::string name, definition;
    double x = 0, y = 0;  // tiles, y down as in the map file
    double rotation = 0;  // degrees, the map's bearing: 0 up the map, clockwise
    std::map<std::string, std::string> overrides;
    int column() const { return static_cast<int>(std::floor(x)); }
    int row() const { return static_cast<int>(std::floor(y)); }
};

// One level's map file: its two tile layers, what each tile id is (the tile set's "type") and
// the objects of its object layers.
struct LevelMap {
    std::string folder;
    int w = 0, h = 0;
    std::vector<int> floor, walls;
    std::map<int, std::string> types;  // by gid
    std::vector<Placed> objects;
    Value info;

    std::string floorAt(int x, int y) const { return typeOf(floor[y * w + x]); }
    std::string wallAt(int x, int y) const { return typeOf(walls[y * w + x]); }
    std::string typeOf(int gid) const {
        const auto it = types.find(gid);
        return it == types.end() ? "" : it->second;
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // A wall line: a wall, or a window or fence in it.
    bool walled(int x, int y) const {
        if (!inside(x, y)) return true;
        const std::string t = wallAt(x, y);
        return !t.empty() && t != "counter";
    }
    std::vector<const Placed*> of(const std::string& definitionPrefix) const {
        std::vector<const Placed*> out;
        for (const Placed& o : objects)
            if (o.definition.rfind(definitionPrefix, 0) == 0) out.push_back(&o);
        return out;
    }
};

std::vector<int> ints(const Value& array) {
    std::vector<int> out;
    for (int i = 0; i < content::length(array); ++i) out.push_back(runtime::toInt(content::at(array, i)));
    return out;
}

LevelMap readMap(const std::string& folder) {
    LevelMap map;
    map.folder = folder;
    const Value document = readJson(kAssets / "maps" / folder / (folder + ".json"));
    map.info = readJson(kAssets / "maps" / folder / "info.json");
    map.w = runtime::toInt(content::get(document, "width"));
    map.h = runtime::toInt(content::get(document, "height"));
    const Value tileset = content::at(content::get(document, "tilesets"), 0);
    const int first = runtime::toInt(content::get(tileset, "firstgid"));
    if (auto* tiles = content::get(tileset, "tiles").as<runtime::Record>())
        for (const auto& [id, tile] : tiles->fields.entries())
            map.types[first + std::stoi(id)] = content::text(content::get(tile, "type"));
    const Value layers = content::get(document, "layers");
    for (int i = 0; i < content::length(layers); ++i) {
        const Value layer = content::at(layers, i);
        const std::string name = content::text(content::get(layer, "name"));
        if (name == "floor") map.floor = ints(content::get(layer, "data"));
        if (name == "walls") map.walls = ints(content::get(layer, "data"));
        const Value objects = content::get(layer, "objects");
        for (int k = 0; k < content::length(objects); ++k) {
            const Value o = content::at(objects, k);
            Placed p;
            p.name = content::text(content::get(o, "name"));
            p.x = runtime::toNumber(content::get(o, "x")) / 64;
            p.y = runtime::toNumber(content::get(o, "y")) / 64;
            p.rotation = runtime::toNumber(content::get(o, "rotation"));
            if (auto* properties = content::get(o, "properties").as<runtime::Record>())
                for (const auto& [key, value] : properties->fields.entries()) {
                    if (key == "entityDefinition")
                        p.definition = content::text(value);
                    else
                        p.overrides[key] = content::text(value);
                }
            map.objects.push_back(p);
        }
    }
    return map;
}

struct Objective {
    std::string name;
    int required = 1;
};

std::vector<Objective> objectivesOf(const LevelMap& map) {
    std::vector<Objective> out;
    const Value list = content::get(map.info, "objectives");
    for (int i = 0; i < content::length(list); ++i) {
        const Value entry = content::at(list, i);
        out.push_back({content::text(content::get(entry, "name")),
                       std::max(1, runtime::toInt(content::get(entry, "requireAmount")))});
    }
    return out;
}

// The heists: every level whose info names objectives.
std::vector<LevelMap> heists() {
    std::vector<LevelMap> out;
    for (const auto& level : vesker::scenes::levelTable()) {
        LevelMap map = readMap(std::string(level.folder));
        if (!objectivesOf(map).empty()) out.push_back(std::move(map));
    }
    return out;
}

std::map<std::string, std::string> englishTexts() {
    std::map<std::string, std::string> texts;
    const Value entries = readJson(kAssets / "localisation/english/english.json");
    for (int i = 0; i < content::length(entries); ++i)
        texts[content::text(content::get(content::at(entries, i), "id"))] =
            content::text(content::get(content::at(entries, i), "content"));
    return texts;
}

// Completing an objective is stored by its name, so one done in a level must not tick another's.
TEST(LevelPlans, EachLevelsObjectivesAreItsOwnNamedInItsMapAndInTheTexts) {
    std::map<std::string, std::string> texts = englishTexts();
    std::map<std::string, std::string> levelOf;
    for (const LevelMap& map : heists()) {
        SCOPED_TRACE(map.folder);
        for (const Objective& objective : objectivesOf(map)) {
            const auto [at, fresh] = levelOf.emplace(objective.name, map.folder);
            EXPECT_TRUE(fresh) << objective.name << " is also " << at->second << "'s";
            const std::string override = "{name: \"" + objective.name + "\"}";
            const auto holders = std::count_if(map.objects.begin(), map.objects.end(), [&](const Placed& o) {
                const auto it = o.overrides.find("ObjectiveComponent");
                return it != o.overrides.end() && it->second == override;
            });
            EXPECT_GE(holders, objective.required) << objective.name << ": too few objects of the map carry it";
            EXPECT_FALSE(texts[objective.name].empty()) << objective.name << " has no text";
        }
        const std::string intel = content::text(content::get(map.info, "intel"));
        EXPECT_FALSE(intel.empty()) << "no intel";
        EXPECT_FALSE(texts[intel].empty()) << intel << " has no text";
    }
}

// The crew stands at its spawn points in index order: the hideout has one for each crew member
// it can hold (six), every level with a getaway van one for each seat (four), named and indexed
// in the order the map lists them.
TEST(LevelPlans, EveryLevelHasASpawnPointForEachSeatInIndexOrder) {
    for (const auto& level : vesker::scenes::levelTable()) {
        const LevelMap map = readMap(std::string(level.folder));
        std::vector<const Placed*> spawns = map.of("goonSpawn");
        if (spawns.empty() && map.of("getawayVan").empty()) continue;  // the score: no crew
        SCOPED_TRACE(map.folder);
        EXPECT_EQ(spawns.size(), map.folder == "hideout" ? 6u : 4u);
        for (std::size_t i = 0; i < spawns.size(); ++i) {
            EXPECT_EQ(spawns[i]->name, "crewSpawn" + std::to_string(i));
            EXPECT_EQ(spawns[i]->overrides.at("GoonSpawnComponent"), "{goonIndex: " + std::to_string(i) + "}");
        }
    }
}

// The hatched floor and the restricted hotspots are one: a crew member is suspicious exactly
// where the player sees the hatching, and the doors into it carry the sign on the side the
// public walks (the sign stands beside the doorway, on the wall, a little into the public room).
TEST(LevelPlans, TheStaffOnlyAreasLieExactlyOnTheHatchedFloorAndItsDoorsCarryTheSign) {
    for (const auto& level : vesker::scenes::levelTable()) {
        const LevelMap map = readMap(std::string(level.folder));
        SCOPED_TRACE(map.folder);
        std::vector<int> covered(map.floor.size(), 0);
        for (const Placed* area : map.of("restrictedArea")) {
            int w = 0, h = 0;
            ASSERT_EQ(std::sscanf(area->overrides.at("ColliderComponent").c_str(), "{width: %d, height: %d}", &w, &h), 2)
                << area->name;
            const int x0 = static_cast<int>(std::lround(area->x - w / 2.0));
            const int y0 = static_cast<int>(std::lround(area->y - h / 2.0));
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x) {
                    ASSERT_TRUE(map.inside(x, y)) << area->name;
                    ++covered[y * map.w + x];
                }
        }
        for (int y = 0; y < map.h; ++y)
            for (int x = 0; x < map.w; ++x) {
                // Where a wall, car or counter stands nobody can: only open floor counts.
                const bool hatched = map.floorAt(x, y) == "staffOnly" && map.wallAt(x, y).empty();
                EXPECT_EQ(covered[y * map.w + x], hatched ? 1 : 0)
                    << "cell (" << x << ", " << y << ") is " << (hatched ? "hatched" : "public") << " and lies in "
                    << covered[y * map.w + x] << " restricted areas";
            }
        std::vector<const Placed*> signs = map.of("staffOnlySign");
        for (const Placed* door : map.of("levelDoor")) {
            const int x = door->column(), y = door->row();
            const bool across = map.walled(x - 1, y) && map.walled(x + 1, y);
            const Vec2 sideA = across ? Vec2(0, -1) : Vec2(-1, 0);
            const std::string a = map.floorAt(x + static_cast<int>(sideA.x), y + static_cast<int>(sideA.y));
            const std::string b = map.floorAt(x - static_cast<int>(sideA.x), y - static_cast<int>(sideA.y));
            if ((a == "staffOnly") == (b == "staffOnly")) continue;
            const Vec2 publicSide = a == "staffOnly" ? Vec2(-sideA.x, -sideA.y) : sideA;
            const auto sign = std::find_if(signs.begin(), signs.end(), [&](const Placed* s) {
                const Vec2 off(s->x - door->x, s->y - door->y);
                return off.length() < 1.6 && off.x * publicSide.x + off.y * publicSide.y > 0.3;
            });
            EXPECT_TRUE(sign != signs.end()) << door->name << " leads into staff-only floor without a sign on its public side";
            if (sign != signs.end()) signs.erase(sign);
        }
        for (const Placed* sign : signs) ADD_FAILURE() << sign->name << " stands at no door into staff-only floor";
    }
}

// A camera looks into the room it hangs in: two steps along its bearing (the map's rotation: 0
// up the map, clockwise) lies open floor, not the wall it is fixed to.
TEST(LevelPlans, EveryCameraLooksIntoOpenFloor) {
    for (const LevelMap& map : heists()) {
        SCOPED_TRACE(map.folder);
        for (const Placed* camera : map.of("securityCamera")) {
            const double bearing = camera->rotation * M_PI / 180;
            const int x = static_cast<int>(std::floor(camera->x + 2 * std::sin(bearing)));
            const int y = static_cast<int>(std::floor(camera->y - 2 * std::cos(bearing)));
            EXPECT_TRUE(map.inside(x, y) && map.wallAt(x, y).empty() && !map.floorAt(x, y).empty())
                << camera->name << " at (" << camera->column() << ", " << camera->row() << ") looks at the bearing "
                << camera->rotation << " into cell (" << x << ", " << y << "), which is " << (map.inside(x, y) ? map.wallAt(x, y) : "off the map");
        }
    }
}

// Every unlock item of the campaign lies in one heist, where the crew can carry it away; the
// final heist and the side job hold none.
TEST(LevelPlans, EachUnlockItemLiesInOneLevel) {
    vesker::registerTheQuendrelClasses();
    auto definitions = runtime::newRecord();
    {
        runtime::trace::Capture quiet;
        tarnwick::engine::EntityDefinitionsLoader::loadStartupDefinitions(definitions);
    }
    // The unlock items: the definitions of items that carry an unlock (the polaroids carry one
    // too, but are no items).
    std::set<std::string> unlocking;
    for (const auto& [name, definition] : definitions->fields.entries()) {
        ecs::ClassMap<Value> classes;
        Entity::extendComponentDefinition(definition, classes);
        if (classes.find(&vesker::components::UnlockComponent::staticClass()) &&
            classes.find(&vesker::components::ItemComponent::staticClass()))
            unlocking.insert(name);
    }
    ASSERT_FALSE(unlocking.empty());
    std::map<std::string, std::vector<std::string>> heldIn;
    for (const auto& level : vesker::scenes::levelTable()) {
        const LevelMap map = readMap(std::string(level.folder));
        for (const Placed& o : map.objects) {
            const auto inventory = o.overrides.find("InventoryComponent");
            if (inventory == o.overrides.end()) continue;
            for (const std::string& item : unlocking)
                if (inventory->second.find("\"" + item + "\"") != std::string::npos) heldIn[item].push_back(map.folder);
        }
    }
    for (const std::string& item : unlocking) {
        SCOPED_TRACE(item);
        ASSERT_EQ(heldIn[item].size(), 1u) << "held in " << heldIn[item].size() << " levels";
        EXPECT_NE(heldIn[item][0], "fort_knox");
        EXPECT_NE(heldIn[item][0], "suspicious_alley");
    }
}

// --- The plans played --------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> heistNames() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& level : vesker::scenes::levelTable())
        if (!objectivesOf(readMap(std::string(level.folder))).empty()) out.emplace_back(level.name, level.folder);
    return out;
}

Vec2 at(Entity* e) { return e->get<te::core::TransformComponent>()->get_position(); }
std::string nameOf(const Entity* e) { return e->name.value_or("(unnamed)"); }

class LevelPlansPlayed : public ContentGame,
                         public ::testing::WithParamInterface<std::pair<std::string, std::string>> {
protected:
    void SetUp() override {
        ContentGame::SetUp();
        drawPictures(false);  // no picture is looked at
    }
    ecs::core::Engine& engine() { return *quendrel->engine; }
    bool defined(const std::string& name) {
        runtime::Record* definitions = quendrel->get_entityDefinitions();
        return definitions && !definitions->get(name).isNull();
    }
    // Whether the waypoint graph leads the character from where he stands to the entity, the
    // doors weighed for him.
    bool reaches(Entity* who, Entity* target) {
        auto* paths = engine().getSystem<te::navigation::PathFollowerSystem>();
        return paths && paths->canGoFromPositionToPosition(at(who), at(target), who);
    }
    std::string where(Entity* e) {
        const Vec2 p = at(e);
        return nameOf(e) + " at tile (" + std::to_string(static_cast<int>(std::floor(p.x))) + ", " +
               std::to_string(static_cast<int>(std::floor(-p.y))) + ")";
    }
};

TEST_P(LevelPlansPlayed, ThePoliceTheCrewAndTheGuardsFindTheirWaysThroughThePlan) {
    const auto& [name, folder] = GetParam();
    runtime::trace::Capture capture;
    ASSERT_TRUE(playLevel(name)) << capture.text();
    for (int i = 0; i < 10; ++i) frameAfter(16);  // the graph's arcs are built in the planner's updates
    auto* hotspots = engine().getSystem<te::navigation::HotspotSystem>();
    ASSERT_TRUE(hotspots);

    // The police: a first wave where the alarm looks for arrival points, and replacements.
    te::navigation::HotspotQuery arrivals;
    arrivals.category = "policeArrival";
    int firstWave = 0;
    for (auto* h : hotspots->getMatchingHotspots(arrivals, true))
        if (!h->waypoint->group.empty() && h->waypoint->name != "spawnWhenCopDies") {
            ++firstWave;
            EXPECT_TRUE(defined(h->waypoint->group)) << "the police come as \"" << h->waypoint->group << "\"";
        }
    EXPECT_GT(firstWave, 0) << "no point for the first wave";
    arrivals.name = "spawnWhenCopDies";
    const auto replacements = hotspots->getMatchingHotspots(arrivals, true);
    EXPECT_FALSE(replacements.empty()) << "no point for the replacements";
    for (auto* h : replacements) EXPECT_TRUE(defined(h->waypoint->group)) << h->waypoint->group;

    // The crew member with the lockpick, from where he comes in, to everything there is to do
    // or take; keycard doors open to him once he carries the keycard.
    Entity* picker = nullptr;
    for (Entity* member : engine().getEntitiesByTag("goon"))
        if (auto* inventory = member->get<vesker::components::InventoryComponent>(); inventory && inventory->hasItemOfType("lockpick"))
            picker = member;
    ASSERT_TRUE(picker) << "a crew member carries a lockpick";
    std::vector<Entity*> targets;
    for (Entity* e = engine().entities().head; e; e = e->next)
        if (e->has<vesker::components::ObjectiveComponent>() || e->has<vesker::components::LootableComponent>())
            targets.push_back(e);
    ASSERT_FALSE(targets.empty());
    std::vector<Entity*> behindKeycards;
    for (Entity* target : targets)
        if (!reaches(picker, target)) behindKeycards.push_back(target);
    if (!behindKeycards.empty()) {
        Entity* desk = engine().getEntityByName("keycardDesk");
        ASSERT_TRUE(desk) << where(behindKeycards.front()) << " is out of reach and no desk holds a keycard";
        ASSERT_TRUE(reaches(picker, desk)) << "the keycard's " << where(desk) << " is out of reach";
        auto* inventory = picker->get<vesker::components::InventoryComponent>();
        const runtime::Ref<Entity> card = Entity::create(quendrel->get_entityDefinitions()->get("keycard"));
        ASSERT_TRUE(inventory->addItem(card.get()));
        for (Entity* target : behindKeycards)
            EXPECT_TRUE(reaches(picker, target)) << where(target) << " is reached by no path, keycard or not";
    }

    // The guards: each can walk his whole round, with his keys, and reach his post.
    std::vector<Entity*> round;
    for (Entity* e = engine().entities().head; e; e = e->next)
        if (auto* h = e->get<te::navigation::HotspotComponent>(); h && h->group == "guardPatrol") round.push_back(e);
    std::sort(round.begin(), round.end(), [](Entity* a, Entity* b) {
        auto lower = [](std::string s) {
            for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        return lower(a->get<te::navigation::HotspotComponent>()->name) <
               lower(b->get<te::navigation::HotspotComponent>()->name);
    });
    int guards = 0;
    for (Entity* e = engine().entities().head; e; e = e->next) {
        auto* team = e->get<te::game::TeamComponent>();
        auto* ai = e->get<te::ai::AIComponent>();
        if (!team || team->name != "cops" || !ai || !e->has<te::steering::SteeringComponent>()) continue;
        ++guards;
        SCOPED_TRACE(where(e));
        if (ai->brain == std::optional<std::string>("levelGuardPost")) {
            te::navigation::HotspotQuery posts;
            posts.name = "guardPost";
            const auto found = hotspots->getMatchingHotspots(posts, true);
            EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](auto* h) { return reaches(e, h->entity); }))
                << "no post he can walk to";
            continue;
        }
        ASSERT_GE(round.size(), 2u) << "a guard on a round of fewer than two points";
        EXPECT_TRUE(std::any_of(round.begin(), round.end(), [&](Entity* p) { return reaches(e, p); }))
            << "he reaches no point of the round";
        for (std::size_t i = 0; i + 1 < round.size(); ++i) {
            auto* paths = engine().getSystem<te::navigation::PathFollowerSystem>();
            EXPECT_TRUE(paths->canGoFromPositionToPosition(at(round[i]), at(round[i + 1]), e))
                << "no way from " << where(round[i]) << " to " << where(round[i + 1]);
        }
    }
    EXPECT_GT(guards, 0) << "a heist without a guard";
}

INSTANTIATE_TEST_SUITE_P(EveryHeist, LevelPlansPlayed, ::testing::ValuesIn(heistNames()), [](const auto& info) {
    std::string id;
    for (char c : info.param.first)
        if (std::isalnum(static_cast<unsigned char>(c))) id += c;
    return id;
});

}  // namespace
}  // namespace content_testing::plans
