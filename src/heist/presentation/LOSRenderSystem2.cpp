/*
 * Builds sight cones by sweeping around an observer over the nearby wall edges, and keeps track of
 * whether that observer sees someone. renderPass opens the batch and runs the base iteration,
 * which leads to updateNode: the seeing state is settled first, then drawCone may follow. drawCone
 * lets sweepCone collect walls through shapesInCircle and addSegment, and turns each emitted wedge
 * into a triangle. The pools, counters and sweep are shared by the observers, so cones are built
 * strictly one after another. init has to come first, as it finds the systems and creates the
 * batch and its shader.
 */
#include "heist/presentation/LOSRenderSystem2.h"

#include <epoxy/gl.h>

#include <cmath>
#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/SightComponents.h"
#include "engine/game/TeamComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/kit/Kit.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/ShaderProgram.h"
#include "engine/rendering/gpu/TriangleBatch.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/services/GameServices.h"
#include "engine/spriter/SpriterComponent.h"
#include "heist/components/LOSVisualizationComponent.h"
#include "heist/presentation/Package.h"
#include "runtime/Content.h"
#include "runtime/Trace.h"
#include "util/ArrayUtils.h"
#include "util/MathUtils.h"

namespace vesker::systems {

namespace kit = tarnwick::engine::physics::kit;
using tarnwick::engine::game::TeamComponent;

QUENDREL_DEFINE_NODE(LOSVisualizationNode, fov, los, transform)

QUENDREL_DEFINE_CLASS(LOSRenderSystem2, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<LOSRenderSystem2>& b) {
                          QUENDREL_FIELDS(b, endPointCounter, segmentCounter, currentNapeX, currentNapeY, currentRadius,
                                          meter, canSeeSomeoneNotRelayed, wasBlendEnabled);
                          b.constructor([](runtime::Args) { return runtime::make<LOSRenderSystem2>(); });
                      })

namespace {
constexpr char kEvent[] = "losConeChanged";
const std::vector<int> kDebugColors = {0x00FF00, 0xFF0000, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
}  // namespace

LOSRenderSystem2::LOSRenderSystem2() {
    visible = true;
    layerIndex = tarnwick::engine::rendering::layers::LAYER_LOS;
}

LOSRenderSystem2::~LOSRenderSystem2() = default;

void LOSRenderSystem2::init() {
    ListIteratingSystemOf::init();
    if (engine) {
        aiSystem = engine->getSystem<tarnwick::engine::ai::AISystem>();
        physicsSystem = engine->getSystem<tarnwick::engine::physics::PhysicsSystem>();
        cameraSystem = engine->getSystem<tarnwick::engine::rendering::CameraSystem>();
    }
    // Registered before the context test below, so the event can be matched even where nothing is
    // rendered.
    if (aiSystem) aiSystem->registerTriggerHandler(kEvent, &LOSRenderSystem2::losConeChangedHandler);
    auto* context = game->get_context();
    if (!context) return;
    triangleBatch = std::make_unique<tarnwick::engine::rendering::TriangleBatch>(*context, BATCH_TRIANGLES);
    try {
        shader_ = std::make_unique<tarnwick::engine::rendering::ShaderProgram>(context, "shaders/vertex.loscone.vert",
                                                                               "shaders/fragment.loscone.frag");
        triangleBatch->set_shader(shader_.get());
    } catch (const runtime::Failure& failure) {
        // Drawn with the default shader the fan would cover the whole circle: no cone at all.
        runtime::trace::write(std::string("LOSRenderSystem2: no sight cones, the shaders "
                                          "\"shaders/vertex.loscone.vert\" and \"shaders/fragment.loscone.frag\" "
                                          "did not build: ") +
                              failure.what());
        // With no batch, drawing_ stays false in later passes: observers are still checked and
        // events raised, but drawCone is never reached.
        triangleBatch->destroy();
        triangleBatch = nullptr;
    }
}

void LOSRenderSystem2::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    aiSystem = nullptr;
    physicsSystem = nullptr;
    cameraSystem = nullptr;
    camera = nullptr;
    teamComponent = nullptr;
    if (triangleBatch) triangleBatch->destroy();
    // The batch was given the shader as a raw pointer, so it goes before the shader does.
    triangleBatch = nullptr;
    shader_ = nullptr;
    // The counters keep their old values here. sweepCone zeroes them before it fills the pools
    // again, which addSegment relies on.
    segments.clear();
    endpoints.clear();
}

// Run at the start of each pass as well as in update, so a pass works with the camera that is
// current at that moment. Without a physics system meter keeps its last value, 1 at the start.
void LOSRenderSystem2::refreshViews() {
    camera = cameraSystem ? cameraSystem->current.get() : nullptr;
    if (physicsSystem) meter = physicsSystem->meter;
}

void LOSRenderSystem2::update(double) { refreshViews(); }

void LOSRenderSystem2::nodeAdded(LOSVisualizationNode* node) {
    node->los->points = runtime::newArray();
    node->los->colorDebug = tarnwick::util::ArrayUtils::pickAtRandom(kDebugColors);
}

void LOSRenderSystem2::nodeRemoved(LOSVisualizationNode* node) { node->los->points = nullptr; }

bool LOSRenderSystem2::losConeChangedHandler(const runtime::Value& params, ecs::core::Entity*, ecs::core::Entity*,
                                             const runtime::Value& payload) {
    const runtime::Value wanted = runtime::content::get(params, "newState");
    const runtime::Value given = runtime::content::get(payload, "newState");
    return wanted == given;
}

// --- The drawing pass ---------------------------------------------------------------------

void LOSRenderSystem2::renderColor(double dt, tarnwick::engine::rendering::SpriteBatch&, double, double, double,
                                   double, bool, bool, bool, bool, tarnwick::engine::GameServices*, int) {
    renderPass(dt);
}

void LOSRenderSystem2::renderPass(double dt) {
    refreshViews();
    // A pass without a camera or batch still visits the observers below, so the seeing state does
    // not depend on drawing.
    drawing_ = camera && triangleBatch;
    if (drawing_) {
        // Read before the batch begins and put back after it ends, so whatever the batch does to
        // blending stays inside the pass.
        wasBlendEnabled = glIsEnabled(GL_BLEND) == GL_TRUE;
        triangleBatch->resize(camera->_width, camera->_height);
        if (camera->transform)
            triangleBatch->setViewPositionAndScale(camera->transform->get_position(), camera->transform->get_scale());
        else
            triangleBatch->setViewPositionAndScale({0, 0}, {1, 1});
        triangleBatch->begin();
        // Once per pass is enough: it comes before the observers are visited, and each drawn cone
        // then queries the space in shapesInCircle.
        if (physicsSystem && physicsSystem->worldSpace) physicsSystem->worldSpace->syncBroadphase();
    }
    // The base version is named on purpose: this class's own update only refreshes the views and
    // would visit no observer.
    ListIteratingSystemOf::update(dt);
    if (!drawing_) return;
    triangleBatch->end();
    if (wasBlendEnabled)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    drawing_ = false;
}

void LOSRenderSystem2::updateNode(LOSVisualizationNode* node, double) {
    components::LOSVisualizationComponent& los = *node->los;
    // A disabled component is left wholly alone: currentlySeeing keeps its last value and no event
    // is raised.
    if (!los.enabled()) return;
    canSeeSomeoneNotRelayed = seesSomeoneOfInterest(*node);
    if (canSeeSomeoneNotRelayed != los.currentlySeeing) reportState(*node, canSeeSomeoneNotRelayed);
    if (!drawing_ || hidden(*node->entity)) return;
    const int color = canSeeSomeoneNotRelayed ? los.colorSeeing : los.colorNotSeeing;
    // A colour of -1 turns the cone off for that state alone, so an observer can, for example,
    // show its cone only while it sees someone.
    if (color == -1) return;
    gradientColors[0] = gradientColors[1] = color;
    drawCone(*node, gradientColors[0]);
}

// Every own-eyes record is examined (no early stop), as the team test may read each one.
bool LOSRenderSystem2::seesSomeoneOfInterest(LOSVisualizationNode& node) {
    const std::string& team = node.los->interestedInTeam;
    bool seeing = false;
    for (const auto& entry : node.fov->visibleEntities) {
        if (entry.record.relayed) continue;
        // Without a team name any own-eyes record counts, even one with no entity. With a name,
        // the entity must exist and carry a TeamComponent of that name.
        if (team.empty()) {
            seeing = true;
            continue;
        }
        teamComponent = entry.record.entity ? entry.record.entity->get<TeamComponent>() : nullptr;
        if (teamComponent && teamComponent->name == team) seeing = true;
    }
    // Cleared so that no pointer to a component is kept beyond the loop.
    teamComponent = nullptr;
    return seeing;
}

void LOSRenderSystem2::reportState(LOSVisualizationNode& node, bool seeing) {
    // Stored before the event goes out, so a handler that reads the component finds the new state.
    // It is also stored without an AI system, so the same change is not reported again on the next
    // pass.
    node.los->currentlySeeing = seeing;
    if (!aiSystem) return;
    auto payload = runtime::newRecord();
    payload->set("newState", seeing);
    aiSystem->trigger(kEvent, tarnwick::engine::ai::EntityRefs{runtime::Ref<ecs::core::Entity>(node.entity)},
                      node.entity, runtime::Value(payload));
}

// Either component can hide the observer: a spriter that may be drawn does not overrule a hidden
// sprite. An entity with neither counts as visible.
bool LOSRenderSystem2::hidden(ecs::core::Entity& entity) const {
    if (auto* spriter = entity.get<tarnwick::engine::spriter::SpriterComponent>(); spriter && spriter->shouldNotBeDrawn())
        return true;
    auto* sprite = entity.get<tarnwick::engine::rendering::SpriteComponent>();
    return sprite && sprite->shouldNotBeDrawn();
}

// The fan in the observer's global transform: vertices are offsets from its position along
// the world axes, each carrying the half-angle and the radius for the fragment shader.
void LOSRenderSystem2::drawCone(LOSVisualizationNode& node, int color) {
    tarnwick::engine::game::FieldOfViewComponent& fov = *node.fov;
    // The sweep works in physics units, the batch in world units, so lengths are multiplied by
    // meter here and by its inverse on the way back. With a meter of 0.5, an observer at x = 100
    // sweeps from 50, and a wall point at 60 comes back as 120, an offset of 20.
    const geom::Vec2 at = node.transform->get_position() * meter;
    const geom::Mat23& m = node.transform->get_global();
    // The colour is split into bytes before packing: 0xFF8000 gives 255, 128 and 0, with alpha
    // fixed at 255.
    const auto packed = static_cast<float>(
        tarnwick::util::MathUtils::colorToFloat((color >> 16) & 255, (color >> 8) & 255, color & 255, 255));
    const auto half = static_cast<float>(fov.halfFovInRad), radius = static_cast<float>(fov.get_radius());
    const double inverse = 1 / meter;
    tarnwick::engine::rendering::TriangleBatch& batch = *triangleBatch;
    // An observer without an interaction filter passes null on to the wall query.
    sweepCone(at.x, at.y, fov.get_radius() * meter, fov.interactionFilter ? &*fov.interactionFilter : nullptr,
              [&](double x1, double y1, double x2, double y2) {
                  // Offsets in double before the cast: rays shared by two wedges stay straight.
                  batch.addTriangleWithFloatsNoTexture(
                      m, packed, 0, 0, static_cast<float>(x2 * inverse - m.tx), static_cast<float>(y2 * inverse - m.ty),
                      static_cast<float>(x1 * inverse - m.tx), static_cast<float>(y1 * inverse - m.ty), half, radius,
                      half, radius, half, radius);
              });
}

// --- Geometry -----------------------------------------------------------------------------

void LOSRenderSystem2::sweepCone(double x, double y, double r, const kit::InteractionFilter* filter,
                                 tarnwick::util::EmitFn emit) {
    // The centre has to be set before any wall is added, as addSegment measures its angles and
    // distances from it.
    currentNapeX = x;
    currentNapeY = y;
    currentRadius = r;
    visibility.center = tarnwick::util::Point(x, y);
    // The cast drops the fraction: a radius of 25 gives 27.5 and so 27.
    visibility.loadMap(static_cast<int>(r * 1.1), 1);
    // From here the pool entries are handed out again from the front, overwriting the previous
    // observer's walls. Nothing may hold on to a segment or end point from one sweep to the next.
    endPointCounter = segmentCounter = 0;
    // Zero-length walls at the corners block nothing; they break the fan at the diagonals,
    // so no wedge of open floor spans more than a quarter turn.
    for (const auto& [cx, cy] : {std::pair{x - r, y - r}, {x + r, y - r}, {x + r, y + r}, {x - r, y + r}})
        addSegment(cx, cy, cx, cy);
    shapesInCircle(x, y, 1.2 * r, filter);
    // The sweep covers the full circle whatever the observer's view angle. Narrowing it to the
    // cone is left to the half-angle that drawCone gives each vertex.
    visibility.sweep(360, r, emit);
}

void LOSRenderSystem2::addSegment(double x1, double y1, double x2, double y2) {
    // Reuses the entry at the counter and grows the pool only when the counter has reached its
    // end. This holds only while the counter is never larger than the pool.
    auto take = [](auto& pool, int& counter) -> auto& {
        if (counter == static_cast<int>(pool.size())) pool.emplace_back();
        return pool[static_cast<std::size_t>(counter++)];
    };
    tarnwick::util::EndPoint& p1 = take(endpoints, endPointCounter);
    tarnwick::util::EndPoint& p2 = take(endpoints, endPointCounter);
    tarnwick::util::Segment& s = take(segments, segmentCounter);
    p1.x = x1, p1.y = y1, p1.visualize = true, p1.segment = &s;
    p2.x = x2, p2.y = y2, p2.visualize = false, p2.segment = &s;
    s.p1 = &p1;
    s.p2 = &p2;
    p1.angle = std::atan2(y1 - currentNapeY, x1 - currentNapeX);
    p2.angle = std::atan2(y2 - currentNapeY, x2 - currentNapeX);
    const double mx = (x1 + x2) / 2 - currentNapeX, my = (y1 + y2) / 2 - currentNapeY;
    // The squared distance from the centre to the wall's midpoint, which orders walls as the
    // distance itself would. From (0, 0), a wall from (2, -1) to (2, 3) has its midpoint at (2, 1)
    // and d = 5.
    s.d = mx * mx + my * my;
    double dA = p2.angle - p1.angle;
    // Brings the difference into the range above -pi up to pi, so a wall across the atan2 seam
    // keeps its direction. From 170 to -170 degrees the raw difference is -340, which becomes 20,
    // and p1 is rightly the begin point.
    if (dA <= -std::numbers::pi) dA += 2 * std::numbers::pi;
    if (dA > std::numbers::pi) dA -= 2 * std::numbers::pi;
    // A zero-length wall has a difference of 0, so p2 becomes its begin point. Exactly one of the
    // two ends carries the flag in each case.
    p1.begin = dA > 0;
    p2.begin = !p1.begin;
    visibility.segments.push_back(&s);
    // The angles and begin flags must be final by now, because the insert puts the points in
    // sorted order.
    visibility.sortedEndPointInsert(&p1);
    visibility.sortedEndPointInsert(&p2);
}

void LOSRenderSystem2::shapesInCircle(double x, double y, double r, const kit::InteractionFilter* filter) {
    kit::Space* space = physicsSystem ? physicsSystem->worldSpace.get() : nullptr;
    if (!space) return;
    shapes_.clear();
    // The box is given as corner and size: a centre of (10, 10) with r = 4 gives the corner (6, 6)
    // and sides of 8.
    space->shapesInAABB(kit::AABB{x - r, y - r, 2 * r, 2 * r}, filter, shapes_);
    for (kit::Shape* shape : shapes_) {
        // Circles have no outline edges and so do not block the cone. The cast to Polygon below
        // depends on this test, and the body is needed to turn local points into world points.
        if (shape->isCircle() || !shape->body()) continue;
        const kit::Body& body = *shape->body();
        const std::vector<geom::Vec2>& outline = static_cast<kit::Polygon*>(shape)->outline();
        for (std::size_t i = 0, n = outline.size(); i < n; ++i) {
            const geom::Vec2 a = body.localPointToWorld(outline[i]);
            // The remainder closes the outline: with four corners, the edge from corner 3 leads
            // back to corner 0.
            const geom::Vec2 b = body.localPointToWorld(outline[(i + 1) % n]);
            addSegment(a.x, a.y, b.x, b.y);
        }
    }
    // Emptied after use so that no shape pointers are kept between queries, while the vector's
    // capacity stays for the next one.
    shapes_.clear();
}

}  // namespace vesker::systems
