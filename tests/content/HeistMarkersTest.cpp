// What the player sees on the characters of a real level (Kiosk Snag, entered from the hideout
// with the crew): the ring of a selected crew member, whether selected by a click, a Shift-click
// or a number key; a sight cone on everyone of the level who watches, green until it sees the
// crew and red while it does; the level's people drawn only while the crew sees them, with a
// mark left where they were lost from sight. The selected crew member and a red cone are saved
// as "kiosk_crew_selected" and "kiosk_cone_red", the mark of a guard lost from sight as
// "kiosk_guard_lost_mark", under the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "ContentGame.h"
#include "RenderScene.h"
#include "engine/ai/AISystem.h"
#include "engine/control/KeyboardSelectionSystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/PauseSystem.h"
#include "engine/game/SightComponents.h"
#include "engine/game/TeamComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/spriter/SpriterComponent.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LOSVisualizationComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/game/SuspicionComponents.h"
#include "heist/mechanics/AlarmSystem.h"
#include "heist/ui/OffscreenAlertSystem.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Trace.h"

namespace content_testing {
namespace {

using ecs::core::Entity;
using geom::Vec2;
namespace te = tarnwick::engine;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

class HeistMarkers : public ContentGame {
protected:
    void SetUp() override {
        windowWidth = kWidth;
        windowHeight = kHeight;
        ContentGame::SetUp();
    }
    // Kiosk Snag with its crew, the ready prompt answered by a key as the player does.
    void start() {
        ASSERT_TRUE(enterWithCrew("Kiosk Snag")) << capture.text();
        auto* hud = engine().getSystem<vesker::ui::VeskerHUDSystem>();
        ASSERT_TRUE(hud);
        for (int i = 0; i < 120 && !hud->ready; ++i) frameAfter(16);
        ASSERT_TRUE(hud->ready) << "the ready prompt";
        frameAfter(16);
        tapKey(SDLK_a);
        ASSERT_FALSE(hud->ready) << "a key answers the ready prompt";
        crew = engine().getEntitiesByTag("goon");
        ASSERT_GE(crew.size(), 2u) << "the hideout sends at least two crew members";
    }
    ecs::core::Engine& engine() { return *quendrel->engine; }

    // A key held for two frames, then released, as a player taps it; with Shift held when asked.
    void tapKey(SDL_Keycode key, bool shift = false) {
        auto send = [&](Uint32 type, SDL_Keycode sym) {
            SDL_Event e{};
            e.type = type;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = sym;
            SDL_PushEvent(&e);
        };
        if (shift) send(SDL_KEYDOWN, SDLK_LSHIFT);
        send(SDL_KEYDOWN, key);
        for (int i = 0; i < 2; ++i) frameAfter(16);
        send(SDL_KEYUP, key);
        if (shift) send(SDL_KEYUP, SDLK_LSHIFT);
        for (int i = 0; i < 2; ++i) frameAfter(16);
    }
    void shiftClickOn(Entity& target) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = SDLK_LSHIFT;
        SDL_PushEvent(&e);
        clickOn(target, false);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
        frameAfter(16);
    }

    static te::control::SelectableComponent& selectable(Entity* e) {
        return *e->get<te::control::SelectableComponent>();
    }
    // The marker as drawn: its sprite shown at full strength (selected) or faint (not).
    static double markerAlpha(Entity* member) {
        Entity* marker = selectable(member).indicator.get();
        auto* sprite = marker ? marker->get<te::rendering::SpriteComponent>() : nullptr;
        if (!sprite || sprite->shouldNotBeDrawn()) return 0;
        return sprite->get_alpha();
    }
    std::string selectionLook() {
        std::string out;
        for (std::size_t i = 0; i < crew.size(); ++i)
            out += "crew " + std::to_string(i) + (selectable(crew[i]).selected ? " selected" : " not selected") +
                   ", ring alpha " + std::to_string(markerAlpha(crew[i])) + "\n";
        return out;
    }
    // Exactly the members listed are selected, each with its ring at full strength and the
    // others' rings faint.
    void expectSelected(const std::vector<Entity*>& chosen, const std::string& how) {
        for (std::size_t i = 0; i < crew.size(); ++i) {
            const bool want = std::find(chosen.begin(), chosen.end(), crew[i]) != chosen.end();
            EXPECT_EQ(selectable(crew[i]).selected, want) << how << ": crew " << i << "\n" << selectionLook();
            if (want) {
                EXPECT_EQ(markerAlpha(crew[i]), 1.0) << how << ": crew " << i << "'s ring\n" << selectionLook();
            } else {
                EXPECT_LT(markerAlpha(crew[i]), 0.5) << how << ": crew " << i << "'s ring\n" << selectionLook();
            }
        }
    }

    // Puts a character at a place facing a direction (radians; 0 faces +y, a quarter turn +x),
    // body and transform, standing still.
    static void place(Entity* e, Vec2 at, double facing) {
        if (auto* body = e->get<te::physics::RigidBodyComponent>(); body && body->body) {
            body->set_position(at);
            body->set_rotation(facing);
            body->set_velocity(Vec2(0, 0));
            body->body->setAngularVel(0);
        }
        auto* t = e->get<te::core::TransformComponent>();
        t->set_position(at);
        t->set_rotation(facing);
    }
    // Sight is looked at every tenth frame per observer: two rounds of it, with `hold` (when
    // set) putting someone back in place before each frame.
    void lookAgain() {
        for (int i = 0; i < 21; ++i) {
            if (hold) hold();
            frameAfter(16);
        }
    }
    std::function<void()> hold;
    static Vec2 position(Entity* e) { return e->get<te::core::TransformComponent>()->get_position(); }
    // The facing (as `place` takes it) that looks from a to b.
    static double facingFrom(Vec2 a, Vec2 b) { return std::atan2(b.x - a.x, b.y - a.y); }

    Entity* guard() { return engine().getEntityByName("guard"); }
    // Counts the pixels within `radius` of a place (the world point's pixel) that satisfy
    // `keep`, given the pixel's colour in each of the pictures.
    template <class Keep>
    int pixelsAround(const rendering_testing::Pixels& a, const rendering_testing::Pixels& b, Vec2 world, int radius,
                     Keep keep) {
        auto* level = dynamic_cast<vesker::scenes::LevelBase*>(quendrel->currentScene.get());
        Vec2 pixel;
        level->worldCameraComponent->worldToScreen(pixel, world);
        int count = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const int x = static_cast<int>(pixel.x) + dx, y = kHeight - 1 - (static_cast<int>(pixel.y) + dy);
                if (x < 0 || y < 0 || x >= a.width || y >= a.height || dx * dx + dy * dy > radius * radius) continue;
                if (keep(a.at(x, y), b.at(x, y))) ++count;
            }
        return count;
    }
    template <class Keep>
    int pixelsAround(const rendering_testing::Pixels& picture, Entity* e, int radius, Keep keep) {
        return pixelsAround(picture, picture, position(e), radius,
                            [&](std::array<int, 4> p, std::array<int, 4>) { return keep(p); });
    }
    // Pixels near the place that differ between the two pictures.
    int changedAround(const rendering_testing::Pixels& a, const rendering_testing::Pixels& b, Vec2 world) {
        return pixelsAround(a, b, world, 48, [](std::array<int, 4> p, std::array<int, 4> q) {
            return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
        });
    }
    // The character stands where it is put: its own will and steering off.
    static void freeze(Entity* e) {
        for (te::Component* own : std::initializer_list<te::Component*>{e->get<te::ai::AIComponent>(),
                                                                         e->get<te::steering::SteeringComponent>()})
            if (own) own->set_enabled(false);
    }
    rendering_testing::Pixels picture() {
        if (hold) hold();
        frameAfter(16);
        return rendering_testing::readPixels(kWidth, kHeight);
    }

    runtime::trace::Capture capture;
    std::vector<Entity*> crew;
};

TEST_F(HeistMarkers, SelectedCrewCarryTheirRingByClickShiftClickAndNumberKey) {
    start();
    for (Entity* member : crew) {
        Entity* marker = selectable(member).indicator.get();
        ASSERT_TRUE(marker) << "every crew member has a selection ring";
        EXPECT_EQ(marker->tag.value_or(""), member->get<vesker::control::UserCommandComponent>()->selectionIndicatorTag)
            << "the ring carries the tag the crew's orders know it by";
        EXPECT_EQ(marker->parent(), member) << "the ring goes where its crew member goes";
    }

    clickOn(*crew[0], false);
    expectSelected({crew[0]}, "a click on crew 0");
    shiftClickOn(*crew[1]);
    expectSelected({crew[0], crew[1]}, "a Shift-click on crew 1");
    clickOn(*crew[1], false);
    expectSelected({crew[1]}, "a click on crew 1 alone");

    auto* keys = engine().getSystem<te::control::KeyboardSelectionSystem>();
    ASSERT_TRUE(keys);
    Entity* first = nullptr;
    for (Entity* member : crew)
        if (keys->getQuickKeyForEntity(member) == SDLK_1) first = member;
    ASSERT_TRUE(first) << "the key 1 picks a crew member";
    tapKey(SDLK_1);
    expectSelected({first}, "the key 1");

    // On screen: the ring's bright green around the selected member, none around the others.
    auto* level = dynamic_cast<vesker::scenes::LevelBase*>(quendrel->currentScene.get());
    level->lookAtEntities({first});
    for (int i = 0; i < 3; ++i) frameAfter(16);
    const rendering_testing::Pixels shot = picture();
    rendering_testing::savePixels("kiosk_crew_selected", shot);
    // The ring's green, however dark the lighting of the street makes it.
    auto ringGreen = [](std::array<int, 4> p) { return p[1] > 110 && p[1] > p[0] + 50 && p[1] > p[2] + 50; };
    EXPECT_GT(pixelsAround(shot, first, 80, ringGreen), 100) << "the selected member's ring is drawn";
    for (Entity* member : crew) {
        if (member == first) continue;
        EXPECT_LT(pixelsAround(shot, member, 40, ringGreen), 20) << "an unselected member's ring stays faint";
    }
}

TEST_F(HeistMarkers, EveryWatcherOfTheLevelHasACone) {
    start();
    int watchers = 0;
    for (Entity* e = engine().entities().head; e; e = e->next) {
        if (!e->get<te::game::FieldOfViewComponent>()) continue;
        auto* team = e->get<te::game::TeamComponent>();
        if (team && team->name == "goons") continue;
        ++watchers;
        auto* los = e->get<vesker::components::LOSVisualizationComponent>();
        EXPECT_TRUE(los && los->enabled()) << e->toString() << " watches without a cone";
        if (los) {
            EXPECT_EQ(los->interestedInTeam, "goons") << e->toString();
        }
    }
    EXPECT_GE(watchers, 2) << "the guard and the shopkeeper";
}

TEST_F(HeistMarkers, AConeTurnsRedWhenItSeesTheCrew) {
    start();
    Entity* g = guard();
    ASSERT_TRUE(g);
    auto* los = g->get<vesker::components::LOSVisualizationComponent>();
    ASSERT_TRUE(los);
    // The guard three units from a crew member in the open street, each looking at the other.
    // Held there: left alone, the guard would turn and walk back to its round.
    freeze(g);
    const Vec2 at = position(crew[0]) + Vec2(0, 3);
    auto holdGuard = [&] {
        for (int i = 0; i < 21; ++i) {
            place(g, at, facingFrom(at, position(crew[0])));
            frameAfter(16);
        }
    };
    place(crew[0], position(crew[0]), facingFrom(position(crew[0]), at));
    holdGuard();
    ASSERT_TRUE(los->currentlySeeing) << "the guard sees the crew member in front of it";

    auto* level = dynamic_cast<vesker::scenes::LevelBase*>(quendrel->currentScene.get());
    level->lookAtEntities({g});
    holdGuard();
    const rendering_testing::Pixels withCone = picture();
    rendering_testing::savePixels("kiosk_cone_red", withCone);
    los->set_enabled(false);
    const rendering_testing::Pixels without = picture();
    los->set_enabled(true);
    // Where the cone lies, it adds red and not green.
    int reddened = 0, greened = 0;
    for (int y = 0; y < kHeight; y += 2)
        for (int x = 0; x < kWidth; x += 2) {
            const auto a = withCone.at(x, y), b = without.at(x, y);
            const int dr = a[0] - b[0], dg = a[1] - b[1];
            if (dr > 15 && dr > dg + 10) ++reddened;
            if (dg > 15 && dg > dr + 10) ++greened;
        }
    EXPECT_GT(reddened, 2000) << "the cone is drawn red over a readable area";
    EXPECT_LT(greened, reddened / 10) << "and not green";
}

TEST_F(HeistMarkers, APersonShowsWhileSeenAndLeavesAMarkWhenLost) {
    start();
    Entity* g = guard();
    ASSERT_TRUE(g);
    auto* target = g->get<te::game::FogOfWarTargetComponent>();
    ASSERT_TRUE(target);
    freeze(g);
    // The guard in the lit street three units ahead of a crew member, the crew looking away.
    const Vec2 at = position(crew[0]) + Vec2(0, 3), away = at + Vec2(40, 0);
    auto look = [&](double facing) {
        place(crew[0], position(crew[0]), facing);
        for (Entity* member : crew)
            if (member != crew[0]) place(member, position(member), std::numbers::pi);
        lookAgain();
    };
    Vec2 standing = at;
    hold = [&] { place(g, standing, std::numbers::pi); };
    auto standAt = [&](Vec2 p) {
        standing = p;
        hold();
        frameAfter(16);
    };
    const double toGuard = facingFrom(position(crew[0]), at), awayFromGuard = toGuard + std::numbers::pi;
    standAt(away);
    look(awayFromGuard);
    standAt(at);
    auto* level = dynamic_cast<vesker::scenes::LevelBase*>(quendrel->currentScene.get());
    level->lookAtEntities({g});
    look(awayFromGuard);
    ASSERT_FALSE(target->seen) << "nobody of the crew sees the guard";
    const rendering_testing::Pixels hidden = picture();
    standAt(away);
    const rendering_testing::Pixels empty = picture();
    standAt(at);
    EXPECT_LT(changedAround(hidden, empty, at), 40) << "an unseen guard is not drawn";

    look(toGuard);
    EXPECT_TRUE(target->seen) << "the crew member sees the guard in front of it";
    EXPECT_GT(changedAround(picture(), empty, at), 400) << "a seen guard is drawn";
    EXPECT_FALSE(target->_currentMarker && target->_currentMarker->alive) << "no mark while seen";

    look(awayFromGuard);
    EXPECT_FALSE(target->seen) << "the crew member turned away";
    Entity* mark = target->_currentMarker.get();
    ASSERT_TRUE(mark && mark->alive) << "a mark where the guard was lost";
    EXPECT_LT(std::hypot(position(mark).x - at.x, position(mark).y - at.y), 0.1) << "the mark stands at the guard";
    const rendering_testing::Pixels lost = picture();
    rendering_testing::savePixels("kiosk_guard_lost_mark", lost);
    EXPECT_GT(changedAround(lost, empty, at), 150) << "the mark is drawn where the guard was lost";

    look(toGuard);
    EXPECT_TRUE(target->seen) << "seen again";
    EXPECT_FALSE(mark->alive) << "the mark goes when the guard is seen again";
}

// Space pauses the heist: the sign says so and how to go on, and the pause button shows the
// play arrow; Space again hides the sign and brings back the two bars. The sign and the button
// are saved as "kiosk_paused".
TEST_F(HeistMarkers, TheTacticalPauseShowsItsSignAndTheButtonItsState) {
    start();
    auto* hud = engine().getSystem<vesker::ui::VeskerHUDSystem>();
    ASSERT_TRUE(hud->pauseIndicatorSprite && hud->pauseButtonSprite);
    auto look = [&] {
        return std::string(hud->pauseIndicatorSprite->shouldNotBeDrawn() ? "no sign" : "sign") + ", button " +
               hud->pauseButtonSprite->currentAnimationName;
    };
    EXPECT_EQ(look(), "no sign, button pause") << "running";
    tapKey(SDLK_SPACE);
    ASSERT_TRUE(hud->pauseSystem && hud->pauseSystem->isPaused);
    EXPECT_EQ(look(), "sign, button resume") << "paused";
    const rendering_testing::Pixels shot = picture();
    rendering_testing::savePixels("kiosk_paused", shot);
    // The sign's panel colour around its place at the bottom middle of the screen.
    auto panel = [](std::array<int, 4> p) {
        return std::abs(p[0] - 0x1B) < 12 && std::abs(p[1] - 0x23) < 12 && std::abs(p[2] - 0x38) < 12;
    };
    int signPixels = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 480; x < 800; ++x) signPixels += panel(shot.at(x, y));
    EXPECT_GT(signPixels, 3000) << "the sign is drawn at the bottom middle";
    tapKey(SDLK_SPACE);
    EXPECT_FALSE(hud->pauseSystem->isPaused);
    EXPECT_EQ(look(), "no sign, button pause") << "running again";
}

}  // namespace
}  // namespace content_testing

namespace content_testing {
namespace {

// The labels above a selected crew member and its action ring stand where the crew member is
// drawn, when it is opened and after the view pans and zooms; the crew member with both is
// saved as "kiosk_crew_labels_ring".
TEST_F(HeistMarkers, LabelsAndRingStandAtTheDrawnCrewMemberAsTheViewPansAndZooms) {
    start();
    Entity* member = crew[0];
    clickOn(*member, false);
    ASSERT_TRUE(selectable(member).selected);
    clickOn(*member, false, SDL_BUTTON_RIGHT);
    auto* ring = member->get<vesker::components::CharacterMenuComponent>();
    ASSERT_TRUE(ring && ring->menu) << "a right click on a crew member opens its ring";
    auto* info = member->get<vesker::components::CharacterInfoComponent>();
    ASSERT_TRUE(info && info->nameEnt) << "the crew member has a name label";
    auto* level = dynamic_cast<vesker::scenes::LevelBase*>(quendrel->currentScene.get());
    auto* camera = level->worldCameraComponent.get();
    auto drawnAt = [&] {
        Vec2 pixel;
        camera->worldToScreen(pixel, position(member));
        return pixel;
    };
    // The name stands above the crew member, the ring round it; both inside the screen.
    auto expectAtMember = [&](const std::string& when) {
        frameAfter(16);
        const Vec2 pixel = drawnAt();
        const Vec2 name = position(info->nameEnt.get()), menu = position(ring->menu.get());
        const std::string look = when + ": crew member drawn at (" + std::to_string(pixel.x) + ", " +
                                 std::to_string(pixel.y) + "), name at (" + std::to_string(name.x) + ", " +
                                 std::to_string(name.y) + "), ring at (" + std::to_string(menu.x) + ", " +
                                 std::to_string(menu.y) + ")";
        EXPECT_LT(std::abs(name.x - pixel.x), 40) << look;
        EXPECT_LT(pixel.y - name.y, 100) << look;
        EXPECT_GT(pixel.y - name.y, 10) << look << ": the name is above the crew member";
        EXPECT_LT(std::hypot(menu.x - pixel.x, menu.y - pixel.y), 10) << look;
        for (Vec2 p : {name, menu})
            EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < kWidth && p.y < kHeight) << look << ": off the screen";
    };
    expectAtMember("opened");
    for (int i = 0; i < 30; ++i) frameAfter(16);  // the ring grows in
    expectAtMember("grown");
    rendering_testing::savePixels("kiosk_crew_labels_ring", picture());

    const Vec2 before = drawnAt();
    tapKey(SDLK_RIGHT);
    ASSERT_TRUE(ring->menu && member->has<vesker::components::CharacterMenuComponent>()) << "panning keeps the ring";
    ASSERT_GT(std::abs(drawnAt().x - before.x), 20) << "the right arrow pans the view (a step is 21 pixels)";
    expectAtMember("panned right");
    tapKey(SDLK_DOWN);
    expectAtMember("panned down");

    const double zoom = camera->transform->get_scale().x;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    SDL_PushEvent(&wheel);
    for (int i = 0; i < 3; ++i) frameAfter(16);
    ASSERT_NE(camera->transform->get_scale().x, zoom) << "the wheel zooms the view";
    expectAtMember("zoomed");
}

}  // namespace
}  // namespace content_testing

namespace content_testing {
namespace {

using runtime::Value;
using vesker::ui::OffscreenAlertComponent;

// The off-screen alerts of a real level: a guard who grows suspicious of a crew member out of
// view, and police officers who arrive out of view, are each pointed at by a marker on the edge
// of the view (an amber arrow with an eye, a blue one with a light); a click on the police
// marker brings the view to the officer. Saved as "kiosk_alert_witness" and "kiosk_alert_police".
class HeistAlerts : public HeistMarkers {
protected:
    vesker::scenes::LevelBase& level() { return *dynamic_cast<vesker::scenes::LevelBase*>(quendrel->currentScene.get()); }
    // The view's centre put on a world point (the rig's limiter keeps it inside the level).
    void viewAt(Vec2 at) {
        level().cameraRig->get<te::core::TransformComponent>()->set_position(at);
        for (int i = 0; i < 3; ++i) frameAfter(16);
    }
    Vec2 viewCentre() {
        Vec2 centre;
        level().worldCameraComponent->viewportToWorld(centre, Vec2(0.5, 0.5));
        return centre;
    }
    // The alert pointing at the transform, or null.
    Entity* alertOn(te::core::TransformComponent* target) {
        for (Entity* e = engine().entities().head; e; e = e->next)
            if (auto* alert = e->get<OffscreenAlertComponent>(); alert && target && alert->targetTransform.get() == target)
                return e;
        return nullptr;
    }
    static bool drawn(Entity* e) {
        auto* sprite = e ? e->get<te::rendering::SpriteComponent>() : nullptr;
        return sprite && !sprite->shouldNotBeDrawn();
    }
    // Shown on the border of the alerts' rectangle, its arrow nearer the target than its middle,
    // the arrow and the icon drawn; `what` names the case.
    void expectPointingFromTheEdge(Entity* marker, Vec2 target, const std::string& what) {
        ASSERT_TRUE(marker) << what << ": no alert points at it";
        auto& alert = *marker->get<OffscreenAlertComponent>();
        auto* alerts = engine().getSystem<vesker::ui::OffscreenAlertSystem>();
        ASSERT_TRUE(alerts);
        const Vec2 at = position(marker), tl = alerts->viewportTL, br = alerts->viewportBR;
        const std::string look = what + ": marker at (" + std::to_string(at.x) + ", " + std::to_string(at.y) +
                                 "), rectangle (" + std::to_string(tl.x) + ", " + std::to_string(tl.y) + ") to (" +
                                 std::to_string(br.x) + ", " + std::to_string(br.y) + "), target (" +
                                 std::to_string(target.x) + ", " + std::to_string(target.y) + ")";
        EXPECT_FALSE(alert.targetVisible) << look;
        const double eps = 1e-6;
        const bool onBorder = std::abs(at.x - tl.x) < eps || std::abs(at.x - br.x) < eps ||
                              std::abs(at.y - tl.y) < eps || std::abs(at.y - br.y) < eps;
        EXPECT_TRUE(onBorder) << look;
        EXPECT_TRUE(at.x >= tl.x - eps && at.x <= br.x + eps && at.y >= br.y - eps && at.y <= tl.y + eps) << look;
        ASSERT_TRUE(alert.baseEntity && alert.iconEntity) << look;
        const Vec2 arrow = position(alert.baseEntity.get());
        EXPECT_LT((arrow - target).length(), (at - target).length() - 0.1) << look << ": the arrow points away";
        EXPECT_TRUE(drawn(alert.baseEntity.get())) << look << ": the arrow is not drawn";
        EXPECT_TRUE(drawn(alert.iconEntity.get())) << look << ": the icon is not drawn";
    }
    // Pixels of the colour around the marker's place on the screen.
    template <class Keep>
    int pixelsAtMarker(const rendering_testing::Pixels& shot, Entity* marker, Keep keep) {
        return pixelsAround(shot, shot, position(marker), 40, [&](std::array<int, 4> p, std::array<int, 4>) { return keep(p); });
    }
};

TEST_F(HeistAlerts, AGuardGrowingSuspiciousOutOfViewIsPointedAtFromTheEdge) {
    start();
    Entity* g = guard();
    ASSERT_TRUE(g);
    auto& eye = *g->get<vesker::game::EyewitnessComponent>();
    // The guard three units from the crew member who carries the most suspicious thing (the
    // pistol), each looking at the other; the crew member with it drawn.
    Entity* armed = nullptr;
    Entity* weapon = nullptr;
    double worst = 0;
    for (Entity* member : crew) {
        auto* carried = member->get<vesker::components::InventoryComponent>();
        for (const Value& item : carried && carried->items ? carried->items->items : std::vector<Value>{}) {
            auto* e = item.as<Entity>();
            auto* c = e ? e->get<vesker::components::ItemComponent>() : nullptr;
            if (c && c->suspiciousness.isNumber() && c->suspiciousness.asNumber() > worst) {
                worst = c->suspiciousness.asNumber();
                armed = member;
                weapon = e;
            }
        }
    }
    ASSERT_TRUE(weapon) << "a crew member carries a weapon";
    freeze(g);
    const Vec2 at = position(armed) + Vec2(0, 3);
    hold = [&] {
        place(g, at, facingFrom(at, position(armed)));
        place(armed, position(armed), facingFrom(position(armed), at));
    };
    hold();
    // The view a level's width away from them.
    const Vec2 away = at.x > 12 ? Vec2(0, at.y) : Vec2(24, at.y);
    viewAt(away);
    ASSERT_GT((viewCentre() - at).length(), 6) << "the guard is out of view";
    armed->get<vesker::components::InventoryComponent>()->equip(weapon);
    for (int i = 0; i < 240 && !eye.witnessIndicator; ++i) {
        hold();
        frameAfter(16);
    }
    ASSERT_TRUE(eye.witnessIndicator) << "the guard grows suspicious: " << capture.text();
    Entity* marker = alertOn(eye.witnessIndicator->get<te::core::TransformComponent>());
    hold();
    frameAfter(16);
    expectPointingFromTheEdge(marker, position(eye.witnessIndicator.get()), "the suspicious guard");
    const rendering_testing::Pixels shot = picture();
    rendering_testing::savePixels("kiosk_alert_witness", shot);
    // Amber and blue as the street's light leaves them.
    auto amber = [](std::array<int, 4> p) { return p[0] > 110 && p[1] > p[0] / 2 && p[2] < p[0] / 2; };
    EXPECT_GT(pixelsAtMarker(shot, marker, amber), 150) << "the amber arrow is drawn at the edge";

    // Looked at, the guard needs no marker: it hides.
    viewAt(at);
    EXPECT_TRUE(marker->get<OffscreenAlertComponent>()->targetVisible) << "the marker hides with the guard in view";
    EXPECT_FALSE(drawn(marker->get<OffscreenAlertComponent>()->baseEntity.get()));
}

// Where a player clicks a marker: on its icon, where the alert stands, or on the arrow that
// points out of the view.
struct AlertClick {
    const char* where;
    bool onTheArrow;
};

TEST_F(HeistAlerts, PoliceArrivingOutOfViewArePointedAtAndAClickLooksThere) {
    for (const AlertClick click : {AlertClick{"on the icon", false}, AlertClick{"on the arrow", true}}) {
        SCOPED_TRACE(click.where);
        start();
        auto* ais = engine().getSystem<te::ai::AISystem>();
        auto* alarm = engine().getSystem<vesker::systems::AlarmSystem>();
        ASSERT_TRUE(ais && alarm);
        viewAt(Vec2(0, position(crew[0]).y));
        ais->setGlobalFlag("policeCalled");
        for (int i = 0; i < 5 && !alarm->policeCalled; ++i) frameAfter(16);
        ASSERT_TRUE(alarm->policeCalled);
        alarm->timeRemaining = 0.01;  // no half-minute wait
        for (int i = 0; i < 5 && !alarm->policeSpawned; ++i) frameAfter(16);
        ASSERT_TRUE(alarm->policeSpawned) << capture.text();
        frameAfter(16);
        // The officer farthest from the view.
        Entity* far = nullptr;
        for (Entity* e = engine().entities().head; e; e = e->next) {
            auto* team = e->get<te::game::TeamComponent>();
            if (!team || team->name != "cops" || !e->get<te::ai::AIComponent>() || e == guard()) continue;
            if (!far || (position(e) - viewCentre()).length() > (position(far) - viewCentre()).length()) far = e;
        }
        ASSERT_TRUE(far) << "the police arrive: " << capture.text();
        ASSERT_GT((position(far) - viewCentre()).length(), 8) << "an officer arrives out of view";
        Entity* marker = alertOn(far->get<te::core::TransformComponent>());
        expectPointingFromTheEdge(marker, position(far), "the arriving officer");
        const rendering_testing::Pixels shot = picture();
        rendering_testing::savePixels("kiosk_alert_police", shot);
        auto blue = [](std::array<int, 4> p) { return p[2] > 120 && p[2] > p[0] + 60; };
        EXPECT_GT(pixelsAtMarker(shot, marker, blue), 150) << "the blue arrow is drawn at the edge";

        // A click on the marker brings the view to where the officer is.
        const double before = (viewCentre() - position(far)).length();
        Entity* aimedAt = click.onTheArrow ? marker->get<OffscreenAlertComponent>()->baseEntity.get() : marker;
        Vec2 pixel;
        level().worldCameraComponent->worldToScreen(pixel, position(aimedAt));
        for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            if (type == SDL_MOUSEMOTION) {
                e.motion.x = static_cast<int>(pixel.x);
                e.motion.y = static_cast<int>(pixel.y);
            } else {
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.button.x = static_cast<int>(pixel.x);
                e.button.y = static_cast<int>(pixel.y);
            }
            SDL_PushEvent(&e);
            frameAfter(16);
        }
        for (int i = 0; i < 120; ++i) frameAfter(16);
        EXPECT_LT((viewCentre() - position(far)).length(), before - 6)
            << "the view went to the officer after a click " << click.where << " at (" << pixel.x << ", " << pixel.y << ")";
        quendrel->loadScene("Splash");
        for (int i = 0; i < 5; ++i) frameAfter(16);
    }
}

}  // namespace
}  // namespace content_testing
