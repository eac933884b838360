/*
 * Keeps each camera's size, view, frame buffers and place in the depth order in step with the
 * stage and its transform. A joining camera passes through nodeAdded, which sizes it, makes its
 * buffers and sorts it in; updateNode then refreshes it, and nodeRemoved detaches it. A stage
 * resize only resizes and raises `stageResized`; the buffers follow in the next update. The colour
 * and height-map slots share the same helpers, where the slot's address tells which one is meant.
 * Without a game, cameras join at size 0 x 0 and get no buffers.
 */
#include "engine/rendering/cameras/CameraSystem.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/gpu/Package.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/services/GameServices.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

using core::TransformComponent;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;

QUENDREL_DEFINE_NODE(CameraNode, transform, camera)

CameraSystem::CameraSystem() { depthSortedCameras.reserve(5); }

// Without a game or its resize signal there is no subscription, and a camera keeps the size it got
// on joining unless onStageResize is called directly.
void CameraSystem::addToEngine(ecs::core::Engine& e, GameServices* g, platform::DisplayObjectContainer* c) {
    ListIteratingSystemOf::addToEngine(e, g, c);
    if (game && game->get_stageResized()) game->get_stageResized()->add<&CameraSystem::onStageResize>(this);
}

void CameraSystem::removeFromEngine(ecs::core::Engine& e) {
    // The frame buffers are the system's: cameras that stay in the engine keep none.
    for (CameraNode* node : nodes()) {
        destroyFrameBuffer(node->camera->frameBuffer);
        destroyFrameBuffer(node->camera->heightmapFrameBuffer);
    }
    ListIteratingSystemOf::removeFromEngine(e);
    // The list holds plain pointers, so clearing it frees no camera; it only makes sure that none
    // is reached through the system afterwards.
    depthSortedCameras.clear();
    depthSortedCameras.shrink_to_fit();
    if (game && game->get_stageResized()) game->get_stageResized()->remove<&CameraSystem::onStageResize>(this);
}

void CameraSystem::update(double time) {
    ListIteratingSystemOf::update(time);
    // Cleared only after the base has updated the nodes: clearing it in updateNode would let the
    // first camera see the resize and hide it from the others.
    stageResized = false;
}

// --- Frame buffers ------------------------------------------------------------------------

namespace {
// The colour buffer's scale, kept to (0, 1]; the height map is always at full size.
double scaleOf(const CameraComponent& camera, const std::unique_ptr<FrameBuffer>& slot) {
    const double s = camera.frameBufferScale;
    // Zero, negative and not-a-number scales fail these comparisons and count as 1, as does
    // anything above 1: 0.5 stays 0.5, while 0 and 2 both give 1.
    return &slot == &camera.frameBuffer && s > 0 && s < 1 ? s : 1.0;
}
// Cuts off the fraction but keeps at least one pixel: 801 at scale 0.5 gives 400, and 1 at scale
// 0.5 gives 1 instead of 0.
int scaled(int size, double scale) { return std::max(1, static_cast<int>(size * scale)); }
}  // namespace

// Replaces whatever the slot holds. The old buffer goes first, so without a context the slot ends
// up empty, and followFlag tries again on later updates while the flag is on.
void CameraSystem::makeFrameBuffer(CameraComponent& camera, std::unique_ptr<FrameBuffer>& slot) {
    destroyFrameBuffer(slot);
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    RenderingContext* context = game ? game->get_context() : nullptr;
    if (!context) return;  // nothing to render into without a GL context
    const double scale = scaleOf(camera, slot);
    slot = FrameBuffer::createMaxSizeAndQuality(*context, scale == 1 ? camera._width : scaled(camera._width, scale),
                                                scale == 1 ? camera._height : scaled(camera._height, scale));
    // Remembers the limited scale, not the raw `frameBufferScale`. followFlag compares limited
    // values too, so a raw scale of 2 does not make it rebuild the buffer on every update.
    if (&slot == &camera.frameBuffer) camera.frameBufferMadeAt = scale;
}

void CameraSystem::destroyFrameBuffer(std::unique_ptr<FrameBuffer>& slot) {
    if (!slot) return;
    slot->destroy();
    slot.reset();
}

// Cheap enough for every update: with the flag on, a buffer of the right scale is left alone. Only
// the scale is compared, never the size, so a stage resize has to go through makeFrameBuffer
// directly.
void CameraSystem::followFlag(CameraComponent& camera, bool on, std::unique_ptr<FrameBuffer>& slot) {
    if (on && (!slot || (&slot == &camera.frameBuffer && camera.frameBufferMadeAt != scaleOf(camera, slot))))
        makeFrameBuffer(camera, slot);
    else if (!on && slot)
        destroyFrameBuffer(slot);
}

// --- Nodes --------------------------------------------------------------------------------

void CameraSystem::nodeAdded(CameraNode* node) {
    CameraComponent& camera = *node->camera;
    // The size comes before the buffers, because makeFrameBuffer reads it from the camera.
    camera.resize(game ? game->get_w() : 0, game ? game->get_h() : 0);
    camera.entity = node->entity;
    camera.transform = node->transform;
    if (camera.updateViewMatrixWhenTransformChanges)
        camera.setViewPositionAndScale(node->transform->get_position(), node->transform->get_scale());
    if (camera.renderToTexture) makeFrameBuffer(camera, camera.frameBuffer);
    if (camera.renderHeightmap) makeFrameBuffer(camera, camera.heightmapFrameBuffer);
    // The loop below sorts the whole list, not just the newcomer, so depths changed since the last
    // join take effect here as well.
    depthSortedCameras.push_back(&camera);
    // Stable: a camera moves only past cameras of strictly greater depth.
    for (std::size_t i = 1; i < depthSortedCameras.size(); ++i) {
        // Insertion sort: with depths 0, 1, 1 in the list, a new camera of depth 0 moves past both
        // 1s, stops behind the older 0 and lands in second place.
        CameraComponent* c = depthSortedCameras[i];
        std::size_t j = i;
        while (j > 0 && depthSortedCameras[j - 1]->depth - c->depth > 0) {
            depthSortedCameras[j] = depthSortedCameras[j - 1];
            --j;
        }
        depthSortedCameras[j] = c;
    }
    // Whichever camera joins first fills an empty `current`, whatever it is meant for; a default
    // world camera has usually claimed the place earlier, when it was created.
    if (!current) current = runtime::Ref<CameraComponent>(&camera);
}

void CameraSystem::updateNode(CameraNode* node, double) {
    CameraComponent& camera = *node->camera;
    TransformComponent& transform = *node->transform;
    // The buffers are made again even when they exist, since their size is out of date. This
    // branch does not look for flags that were switched off; followFlag destroys such buffers one
    // update later. A camera that opts out of the resize keeps its old buffers.
    if (stageResized && camera.resizeWhenStageResizes) {
        if (camera.renderToTexture) makeFrameBuffer(camera, camera.frameBuffer);
        if (camera.renderHeightmap) makeFrameBuffer(camera, camera.heightmapFrameBuffer);
    } else {
        followFlag(camera, camera.renderToTexture, camera.frameBuffer);
        followFlag(camera, camera.renderHeightmap, camera.heightmapFrameBuffer);
    }
    // After a stage resize the view is set even if the transform did not move, and even for a
    // camera that does not follow its transform.
    if ((transform.transformChangedDuringCurrentFrame && camera.updateViewMatrixWhenTransformChanges) ||
        (stageResized && camera.resizeWhenStageResizes))
        camera.setViewPositionAndScale(transform.get_position(), transform.get_scale());
}

void CameraSystem::nodeRemoved(CameraNode* node) {
    CameraComponent& camera = *node->camera;
    camera.entity = nullptr;
    camera.transform = nullptr;
    camera.renderLayers.clear();
    // Most often the scene is ending: the next one's cameras take the targets of their size.
    RenderingContext* context = game ? game->get_context() : nullptr;
    // Buffers handed to the context here are what takeFrameBuffer looks for in
    // FrameBuffer::createMaxSizeAndQuality. An empty slot falls to destroyFrameBuffer, which
    // ignores it.
    for (std::unique_ptr<FrameBuffer>* slot : {&camera.frameBuffer, &camera.heightmapFrameBuffer}) {
        if (context && *slot)
            context->keepFrameBuffer(std::move(*slot));
        else
            destroyFrameBuffer(*slot);
    }
    // No remaining camera moves up: the field stays null until a scene assigns it, another camera
    // joins (for `current`) or a default camera is created.
    if (current.get() == &camera) current = nullptr;
    if (screen.get() == &camera) screen = nullptr;
    // The list does not own its cameras, so a pointer left behind would dangle once the entity is
    // gone. Erasing keeps the order of the rest, and no new sort is needed.
    auto it = std::find(depthSortedCameras.begin(), depthSortedCameras.end(), &camera);
    if (it != depthSortedCameras.end()) depthSortedCameras.erase(it);
}

// Several resizes before one update cost one rebuild: each sets the size at once, but the buffers
// are made only in that update, at the latest size.
void CameraSystem::onStageResize(int width, int height) {
    stageResized = true;
    // The projection always follows the stage; `resizeWhenStageResizes` decides only what
    // the next update refreshes.
    for (CameraNode* node : nodes()) node->camera->resize(width, height);
}

// --- Default cameras ----------------------------------------------------------------------

Ref<Entity> CameraSystem::createDefaultCamera(const std::vector<int>& renderLayers, int depth, bool clear) {
    // Builds the entity from a definition record. For layers {3, 1}, depth 0 and clear true, the
    // camera's entry carries depth 0, clear true and renderLayers [3, 1], while the transform's
    // entry names only its class.
    auto layers = runtime::newArray();
    for (int i : renderLayers) layers->push(i);
    auto params = runtime::newRecord();
    params->set("depth", depth);
    params->set("clear", clear);
    params->set("renderLayers", Value(layers));
    auto transformEntry = runtime::newRecord();
    transformEntry->set("c", Value(runtime::ClassValue::of(TransformComponent::staticClass())));
    auto cameraEntry = runtime::newRecord();
    cameraEntry->set("c", Value(runtime::ClassValue::of(CameraComponent::staticClass())));
    cameraEntry->set("d", Value(params));
    auto definition = runtime::newRecord();
    definition->set("components", Value(runtime::newArray({Value(transformEntry), Value(cameraEntry)})));
    return Entity::create(Value(definition), nullptr, true);
}

Ref<Entity> CameraSystem::createDefaultWorldCamera(const std::vector<int>& renderLayers, int depth, bool clear) {
    Ref<Entity> entity = createDefaultCamera(renderLayers, depth, clear);
    // Claimed before the entity joins the engine, so nodeAdded finds `current` taken and leaves
    // it. A second world camera does not replace the first.
    if (!current) current = runtime::Ref<CameraComponent>(entity->get<CameraComponent>());
    return entity;
}

Ref<Entity> CameraSystem::createDefaultScreenCamera(const std::vector<int>& renderLayers, int depth, bool clear) {
    Ref<Entity> entity = createDefaultCamera(renderLayers, depth, clear);
    // nodeAdded never fills `screen`, so apart from scenes that assign it, this is the only place
    // where it gets a camera.
    if (!screen) screen = runtime::Ref<CameraComponent>(entity->get<CameraComponent>());
    return entity;
}

// --- Registration -------------------------------------------------------------------------

namespace {
// A value that is not an array, null included, gives an empty list, and so a camera that draws no
// layers.
std::vector<int> intList(const Value& v) {
    std::vector<int> out;
    if (auto* a = v.as<runtime::Array>())
        for (const Value& i : a->items) out.push_back(runtime::toInt(i));
    return out;
}

// Default arguments do not carry over to a call through a member pointer, so each registration
// passes its own. They have to match the defaults in the header: 0 and true for the world camera,
// 1 and false for the screen camera.
template <Ref<Entity> (CameraSystem::*Create)(const std::vector<int>&, int, bool)>
Value createByName(CameraSystem& s, runtime::Args a, int depth, bool clear) {
    const Value& d = runtime::argAt(a, 1);
    const Value& c = runtime::argAt(a, 2);
    return Value((s.*Create)(intList(runtime::argAt(a, 0)), d.isNull() ? depth : runtime::toInt(d),
                             c.isNull() ? clear : runtime::fromValue<bool>(c)));
}
}  // namespace

QUENDREL_DEFINE_CLASS(CameraSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<CameraSystem>& b) {
                          using S = CameraSystem;
                          QUENDREL_FIELDS(b, current, screen);
                          // Each read builds a new array, so changing that array does not reorder
                          // the system's own list.
                          b.field("depthSortedCameras", [](S& s) {
                              auto a = runtime::newArray();
                              for (CameraComponent* c : s.depthSortedCameras) a->push(Value(c));
                              return Value(a);
                          });
                          QUENDREL_FIELD(b, stageResized);
                          QUENDREL_METHOD(b, onStageResize);
                          b.methodRaw("createDefaultWorldCamera", [](S& s, runtime::Args a) {
                              return createByName<&S::createDefaultWorldCamera>(s, a, 0, true);
                          });
                          b.methodRaw("createDefaultScreenCamera", [](S& s, runtime::Args a) {
                              return createByName<&S::createDefaultScreenCamera>(s, a, 1, false);
                          });
                          b.constructor([](runtime::Args) { return runtime::make<CameraSystem>(); });
                      })

}  // namespace tarnwick::engine::rendering
