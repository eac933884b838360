// Kiosk Snag's guard played against, as a player plays: the crew picks the back door (the guard
// hears it and comes to look) and walks into the staff-only back room while the guard is there
// (spotted: the suspicion rises, the guard calls the police, the countdown runs and the police
// come), the police then take every crew member down (lost: their bodies where they fell, the
// failure results, the dead not in the save, no loot earned), and the till emptied while the
// guard walks the back room leaves him calm (unseen).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "HeistScript.h"
#include "KioskSnag.h"
#include "ScreenCheck.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/SightComponents.h"
#include "engine/game/TeamComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/components/AIPlanVisualizationComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/SpecialActionComponent.h"
#include "heist/game/IntimidationComponents.h"
#include "heist/game/SuspicionComponents.h"
#include "heist/mechanics/AlarmSystem.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/progression/ObjectiveSystem.h"
#include "heist/rules/DamageComponents.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Objects.h"

namespace heist_testing::stealth {
namespace {

using ecs::core::Entity;
namespace te = tarnwick::engine;
using namespace heist_testing::kiosk_snag;

vesker::game::EyewitnessComponent* guardEye(HeistRunner& r) {
    Entity* guard = r.find("guard");
    return guard ? guard->get<vesker::game::EyewitnessComponent>() : nullptr;
}
double suspicion(HeistRunner& r) {
    auto* eye = guardEye(r);
    return eye ? eye->get_currentLevel() : -1;
}

// The guard's side of the building: the back room lies right of the concrete wall at x 12.
bool guardInBackRoom(HeistRunner& r, bool back) {
    Entity* guard = r.find("guard");
    return guard && (positionOf(guard).x > 13.5) == back;
}
// A point of the back room, on the picker's way to the safe.
constexpr geom::Vec2 kBackRoom{16.5, -5.5};
// The front room's floor between the back door and the front door.
constexpr geom::Vec2 kFrontRoom{8.5, -8.5};

// Whether the current save holds the crew member of that full name.
bool saved(HeistRunner& r, const char* name) {
    auto* goons = r.saveValue("goons").as<runtime::Record>();
    return goons && goons->has(name);
}
constexpr const char* kStoryCrew[] = {"Duzidoz Dovod", "Zezi Dovod"};

// Into the back room: the lock picked, the picker walks in while the guard is there.
HeistScript intoTheBackRoom(std::shared_ptr<double> lootBefore) {
    HeistScript script = intoKioskSnag(false);
    const HeistScript steps = {
        check("the start",
              [lootBefore](HeistRunner& r) {
                  EXPECT_EQ(suspicion(r), 0) << "the guard calm";
                  const runtime::Value loot = r.saveValue("loot");
                  *lootBefore = loot.isNumber() ? loot.asNumber() : -1;
              }),
        waitFrames(1),
        click(picker()),
        rightClick(backDoorGate()),
        waitUntil("the back door picked", [](HeistRunner& r) { return backDoor(r) && !backDoor(r)->locked; }, 1200),
        // The guard hears the lock, comes to look at the door and, finding nobody in his room,
        // goes back to his round; the picker walks in while the guard is on the far side of the
        // room with his back to the door, and stands in the middle of the room, where the guard
        // sees him as his round turns him about.
        waitUntil("the guard comes to look at the door", [](HeistRunner& r) { return guardState(r) == "checkNoise"; }, 120),
        waitUntil("the guard back on his round, on the far side, his back to the door", guardAwayFromTheDoor, 3600),
        clickWorld("send the picker into the back room", kBackRoom, SDL_BUTTON_RIGHT),
    };
    script.insert(script.end(), steps.begin(), steps.end());
    return script;
}

// The officers arrive where the crew cannot see them, their pistols drawn: neither their bodies
// nor their labels (the pistol's icon, its rounds) are drawn, as the player's-eye check reads
// the screen.
Step nothingDrawnOfTheUnseenPolice() {
    return check("nothing drawn of the police the crew does not see", [](HeistRunner& r) {
        ecs::core::Engine& engine = *r.game().engine;
        auto* cameras = engine.getSystem<te::rendering::CameraSystem>();
        ASSERT_TRUE(cameras && cameras->screen);
        int unseen = 0;
        for (Entity* e = engine.entities().head; e; e = e->next) {
            const runtime::Value made = runtime::getField(e->definition(), "definitionVarName");
            auto* fog = e->get<te::game::FogOfWarTargetComponent>();
            if (fog && !fog->seen && made.isString() && made.asString() == "police") ++unseen;
        }
        ASSERT_GT(unseen, 0) << "an officer out of the crew's sight";
        const app_testing::ScreenCheck check(engine, *cameras->screen, *r.game().get_screenLayers(), HeistRunner::kWidth,
                                             HeistRunner::kHeight, [](geom::Vec2) {});
        for (const app_testing::ScreenFinding& f : check.checkUnseen()) ADD_FAILURE() << f.entity << ": " << f.detail;
    });
}

TEST(StealthLoop, SpottedTheGuardCallsThePoliceWhoComeAndTheHeistIsLostWithTheCrew) {
    HeistRunner r;
    auto lootBefore = std::make_shared<double>(0);
    HeistScript script = intoTheBackRoom(lootBefore);
    auto levels = std::make_shared<std::vector<double>>();
    auto crewCount = std::make_shared<int>(0);
    const HeistScript rest = {
        check("the crew in the level", [crewCount](HeistRunner& r) { *crewCount = static_cast<int>(r.crew().size()); }),
        waitUntil("the guard's suspicion full",
                  [levels](HeistRunner& r) {
                      const double level = suspicion(r);
                      if (level > 0) levels->push_back(level);
                      return level >= 1;
                  },
                  1800),
        check("the suspicion rose frame by frame",
              [levels](HeistRunner& r) {
                  ASSERT_GE(levels->size(), 30u) << "half a second at least from the first suspicion to full";
                  for (std::size_t i = 1; i < levels->size(); ++i)
                      if ((*levels)[i] < (*levels)[i - 1])
                          ADD_FAILURE() << "the suspicion fell at frame " << i << " of " << levels->size();
                  auto* eye = guardEye(r);
                  EXPECT_FALSE(eye->suspects->items.empty()) << "the picker fully witnessed";
              }),
        waitUntil("the guard calls the police", [](HeistRunner& r) { return alarm(r) && alarm(r)->policeCalled; }, 1800),
        waitUntil("the siren", [](HeistRunner& r) { return alarm(r)->sirenEntity != nullptr; }, 600),
        waitFrames(10),
        check("the police countdown on the HUD",
              [](HeistRunner& r) {
                  auto* hud = r.game().engine->getSystem<vesker::ui::VeskerHUDSystem>();
                  ASSERT_TRUE(hud && hud->policeCountdownText) << "the countdown shown";
                  EXPECT_GT(alarm(r)->timeRemaining, 20);
                  std::printf("[ alarm    ] the HUD's countdown reads \"%s\"\n",
                              hud->policeCountdownText->get_text().c_str());
                  EXPECT_FALSE(hud->policeCountdownText->get_text().empty());
              }),
        lookAt(worldEntity("guard")),
        picture("alarm"),
        waitUntil("the police arrive", [](HeistRunner& r) { return alarm(r)->policeSpawned; }, 2400),
        waitFrames(45),
        check("police on the level", [](HeistRunner& r) { EXPECT_NE(r.find("police"), nullptr); }),
        nothingDrawnOfTheUnseenPolice(),
        lookAt(worldEntity("police")),
        picture("police_arrive"),
        clickWorld("send the picker back out through the front room", kFrontRoom, SDL_BUTTON_RIGHT),
        waitUntil("every crew member down", [](HeistRunner& r) { return r.crew().empty(); }, 3600),
        check("the fallen crew lie as bodies",
              [crewCount](HeistRunner& r) {
                  int bodies = 0;
                  for (Entity* e = r.game().engine->entities().head; e; e = e->next) {
                      auto* body = e->get<vesker::rules::BodyComponent>();
                      auto* team = e->get<te::game::TeamComponent>();
                      if (!body || !team || team->name != "goons") continue;
                      ++bodies;
                      auto* sprite = e->get<te::rendering::SpriteComponent>();
                      ASSERT_TRUE(sprite) << "a crew body is drawn";
                      EXPECT_EQ(sprite->sheet, "bodies");
                      EXPECT_EQ(sprite->get_name(), "crew");
                      EXPECT_FALSE(body->aliveCharacter) << "a crew member is never knocked out: he is dead";
                  }
                  EXPECT_EQ(bodies, *crewCount) << "every fallen crew member leaves his body";
                  EXPECT_EQ(r.game().get_unconsciousAmount(), 0);
              }),
        waitUntil("the failure results", [](HeistRunner& r) {
            auto* hud = r.game().engine->getSystem<vesker::ui::VeskerHUDSystem>();
            return hud && hud->gameOverText; }, 120),
        waitFrames(30),
        picture("heist_lost"),
        check("the failure screen and the save",
              [lootBefore](HeistRunner& r) {
                  auto* hud = r.game().engine->getSystem<vesker::ui::VeskerHUDSystem>();
                  EXPECT_EQ(hud->gameOverText->get_text(), "Your team is dead");
                  const runtime::Value loot = r.saveValue("loot");
                  EXPECT_EQ(loot.isNumber() ? loot.asNumber() : -1, *lootBefore) << "a lost heist earns nothing";
                  EXPECT_FALSE(hud->successText) << "no rating on the failure screen";
                  EXPECT_TRUE(hud->resetButton) << "the heist can be tried again";
                  for (const char* name : kStoryCrew) EXPECT_FALSE(saved(r, name)) << name << " is dead and out of the save";
              }),
    };
    script.insert(script.end(), rest.begin(), rest.end());
    ASSERT_TRUE(r.run(script));
}

// The frames a run leaves unseen (platform::Stage::leavePicturesOut) play the game as drawn
// frames do: the walk into the back room played twice on a small window, once with every frame
// drawn, as the program draws them, and once with the frames only a picture needs drawn. The
// guard sees the picker by the light level the frames measure on the GPU: every frame's crew
// positions, the light levels on the crew and the guard and the guard's suspicion agree, and
// the frame drawn at the end is the same picture, pixel for pixel.
TEST(StealthLoop, TheFramesRunUnseenPlayAsTheDrawnOnes) {
    struct Run {
        std::vector<std::uint64_t> digests;
        std::vector<double> seen;  // per frame: the light level on each crew member and the guard, the suspicion
        std::vector<std::uint8_t> picture;
        int drawn = 0;
    };
    const auto play = [](bool everyFrameDrawn) {
        Run out;
        HeistRunner r(320, 200);
        r.takePictures = false;
        r.drawEveryFrame = everyFrameDrawn;
        HeistScript script = intoTheBackRoom(std::make_shared<double>(0));
        auto seen = std::make_shared<std::vector<double>>();
        script.push_back(waitUntil("the guard's suspicion full",
                                   [seen](HeistRunner& r) {
                                       std::vector<Entity*> watched = r.crew();
                                       watched.push_back(r.find("guard"));
                                       for (Entity* e : watched) {
                                           auto* marker = e ? e->get<te::game::FieldOfViewMarkerComponent>() : nullptr;
                                           seen->push_back(marker ? marker->rgbBrightness : -1);
                                       }
                                       seen->push_back(suspicion(r));
                                       return suspicion(r) >= 1;
                                   },
                                   1800));
        script.push_back(waitFrames(10));
        EXPECT_TRUE(r.run(script)) << (everyFrameDrawn ? "every frame drawn" : "unseen frames");
        out.digests = r.frameDigests;
        out.seen = *seen;
        out.picture = r.windowPixels();
        out.drawn = r.drawnFrames;
        return out;
    };
    const Run drawn = play(true);
    const Run unseen = play(false);
    EXPECT_LT(unseen.drawn * 10, static_cast<int>(unseen.digests.size())) << "most frames run unseen";
    EXPECT_EQ(drawn.drawn, static_cast<int>(drawn.digests.size()));
    const auto parted = std::mismatch(drawn.digests.begin(), drawn.digests.end(), unseen.digests.begin(), unseen.digests.end());
    EXPECT_TRUE(parted.first == drawn.digests.end() && parted.second == unseen.digests.end())
        << "the runs part at frame " << (parted.first - drawn.digests.begin()) << " of " << drawn.digests.size();
    EXPECT_EQ(drawn.seen, unseen.seen) << "the light levels and the suspicion";
    EXPECT_TRUE(std::any_of(drawn.seen.begin(), drawn.seen.end(), [](double v) { return v > 0 && v < 0.99; }))
        << "some light level measured";
    ASSERT_EQ(drawn.picture.size(), unseen.picture.size());
    EXPECT_TRUE(drawn.picture == unseen.picture) << "the last frame's picture";
}

bool completed(HeistRunner& r, const std::string& objective) {
    auto* objectives = r.game().engine->getSystem<vesker::systems::ObjectiveSystem>();
    if (!objectives || !objectives->completedObjectives) return false;
    const auto& names = objectives->completedObjectives->items;
    return std::find(names.begin(), names.end(), runtime::Value(objective)) != names.end();
}

// Whether the guard ever counted the entity as suspicious.
bool suspectedByTheGuard(HeistRunner& r, Entity* e) {
    auto* suspect = e ? e->get<vesker::game::SuspectComponent>() : nullptr;
    Entity* guard = r.find("guard");
    if (!suspect || !guard) return false;
    const auto& by = suspect->suspectedBy->items;
    return std::find(by.begin(), by.end(), runtime::Value(runtime::Ref<Entity>(guard))) != by.end();
}

bool tillLooted(HeistRunner& r) {
    Entity* till = r.find("till");
    auto* lootable = till ? till->get<vesker::components::LootableComponent>() : nullptr;
    return lootable && lootable->looted;
}

// The till, the other objective, emptied while the guard walks the back room.
TEST(StealthLoop, TheTillEmptiedBehindTheGuardsBackLeavesHimCalm) {
    HeistRunner r;
    r.takePictures = false;
    HeistScript script = intoKioskSnag(false);
    const HeistScript steps = {
        waitUntil("the guard in the back room", [](HeistRunner& r) { return guardInBackRoom(r, true); }, 1800),
        click(crewMember(0)),
        rightClick(worldEntity("till")),
        waitUntil("the till emptied", [](HeistRunner& r) { return tillLooted(r); }, 900),
        waitUntil("the objective counted", [](HeistRunner& r) { return completed(r, "kioskEmptyTheTill"); }, 60),
        check("the guard saw nothing",
              [](HeistRunner& r) {
                  EXPECT_EQ(suspicion(r), 0);
                  EXPECT_TRUE(guardEye(r)->suspects->items.empty());
                  for (Entity* e : r.crew()) EXPECT_FALSE(suspectedByTheGuard(r, e)) << "a crew member suspected at some time";
                  EXPECT_FALSE(alarm(r)->policeCalled);
                  auto* ai = r.find("guard")->get<te::ai::AIComponent>();
                  EXPECT_FALSE(ai->isFlagSet("aggressive"));
                  EXPECT_FALSE(ai->isFlagSet("suspicious"));
              }),
    };
    script.insert(script.end(), steps.begin(), steps.end());
    ASSERT_TRUE(r.run(script));
}

// The crew member the hideout sent with a pistol.
Target gunner() {
    return {"the crew member with the pistol",
            [](const HeistRunner& r) -> Entity* {
                for (Entity* e : r.crew()) {
                    auto* carried = e->get<vesker::components::InventoryComponent>();
                    if (carried && carried->hasItemOfType("weapon")) return e;
                }
                return nullptr;
            },
            Target::Space::world};
}
bool armed(HeistRunner& r) {
    Entity* e = gunner().pick(r);
    auto* carried = e ? e->get<vesker::components::InventoryComponent>() : nullptr;
    return carried && carried->hasItemOfTypeEquipped("weapon");
}
bool surrendered(HeistRunner& r, const char* name) {
    Entity* e = r.find(name);
    auto* ai = e ? e->get<te::ai::AIComponent>() : nullptr;
    return ai && ai->isFlagSet("intimidated");
}
// In front of the shopkeeper's counter, within a pistol's threat of him.
constexpr geom::Vec2 kBeforeTheCounter{9.5, -5.0};

// The pistol drawn with its hot key, the gunner walks up to the shopkeeper, who raises his
// hands and can then be selected and walked about like a crew member, his hands and his route
// drawn.
TEST(StealthLoop, ThePistolDrawnOnTheShopkeeperMakesHimSurrenderAndTakeOrders) {
    HeistRunner r;
    HeistScript script = intoKioskSnag(false);
    const HeistScript steps = {
        waitFrames(1),
        check("the shopkeeper free", [](HeistRunner& r) {
            ASSERT_NE(r.find("shopkeeper"), nullptr);
            EXPECT_FALSE(surrendered(r, "shopkeeper"));
            EXPECT_FALSE(r.find("shopkeeper")->has<tarnwick::engine::control::SelectableComponent>());
        }),
        click(gunner()),
        pressKey(SDLK_e),
        waitUntil("the pistol drawn", [](HeistRunner& r) { return armed(r); }, 300),
        clickWorld("walk up to the counter", kBeforeTheCounter, SDL_BUTTON_RIGHT),
        waitUntil("the shopkeeper surrenders", [](HeistRunner& r) { return surrendered(r, "shopkeeper"); }, 1200),
        check("held at gunpoint",
              [](HeistRunner& r) {
                  Entity* keeper = r.find("shopkeeper");
                  auto* held = keeper->get<vesker::game::IntimidatedComponent>();
                  EXPECT_GT(held->get_intimidationLevel(), 0);
                  ASSERT_TRUE(held->intimidators);
                  EXPECT_EQ(held->intimidators->items.size(), 1u) << "held by the gunner alone";
                  EXPECT_TRUE(keeper->has<tarnwick::engine::control::SelectableComponent>()) << "commandable";
                  EXPECT_NE(held->intimidatedIndicator.get(), nullptr) << "the raised hands over his head";
                  // What the player sees of it is drawn, and his orders show as the crew's do.
                  for (const char* line : {"no sprite sheet \"reactions\"", "WARNING: UserCommandComponent"})
                      EXPECT_FALSE(r.trace.contains(line)) << line;
              }),
        lookAt(worldEntity("shopkeeper")),
        picture("intimidated"),
        click(worldEntity("shopkeeper")),
        waitFrames(2),
        check("the shopkeeper selected by a click", [](HeistRunner& r) {
            auto* select = r.find("shopkeeper")->get<tarnwick::engine::control::SelectableComponent>();
            ASSERT_NE(select, nullptr);
            EXPECT_TRUE(select->selected);
            EXPECT_NE(select->indicator.get(), nullptr) << "the selection ring shown";
        }),
        clickWorld("walk him along his counter", {7.5, -3.5}, SDL_BUTTON_RIGHT),
        waitUntil("the shopkeeper walks where he was sent",
                  [](HeistRunner& r) { return positionOf(r.find("shopkeeper")).x < 8.5; }, 300),
        check("his route drawn as a crew member's", [](HeistRunner& r) {
            auto style = [](Entity* e, const char* field) {
                auto* plan = e ? e->get<vesker::components::AIPlanVisualizationComponent>() : nullptr;
                auto* record = plan ? plan->defaultStyle.as<runtime::Record>() : nullptr;
                return record && record->has(field) ? record->get(field).asNumber() : -1.0;
            };
            Entity* keeper = r.find("shopkeeper");
            Entity* crew = gunner().pick(r);
            for (const char* field : {"thickness", "color", "opacity"})
                EXPECT_EQ(style(keeper, field), style(crew, field)) << field;
        }),
    };
    script.insert(script.end(), steps.begin(), steps.end());
    ASSERT_TRUE(r.run(script));
}

}  // namespace
}  // namespace heist_testing::stealth
