#include "engine/rendering/layers/RenderSystem.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/gpu/Package.h"
#include "engine/rendering/cameras/CameraPannerSystem.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/layers/Layer.h"
#include "engine/rendering/layers/LayerSettings.h"
#include "engine/rendering/layers/LightmapLightingSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/services/GameServices.h"
#include "runtime/Content.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::rendering {

namespace {

// An entity as a trace line names it: by its name, else by the definition it was made from.
std::string describe(const ecs::core::Entity& e) {
    if (e.name && !e.name->empty()) return "the entity \"" + *e.name + "\"";
    const runtime::Value var = runtime::content::get(e.definition(), "definitionVarName");
    if (var.isString()) return "the entity of the definition \"" + var.asString() + "\"";
    return "an entity of no name or definition";
}

}  // namespace

using runtime::Value;

QUENDREL_DEFINE_NODE(RenderNode, sprite, transform)

RenderSystem::RenderSystem() = default;
RenderSystem::~RenderSystem() = default;

// --- Lifecycle ----------------------------------------------------------------------------

void RenderSystem::addToEngine(ecs::core::Engine& e, GameServices* g, platform::DisplayObjectContainer* c) {
    context = g ? g->get_context() : nullptr;
    if (context) {
        defaultSpriteBatch = std::make_unique<SpriteBatch>(*context, 256);
        heightmapSpriteBatch = std::make_unique<SpriteBatch>(*context, 256);
    }
    layers_.clear();
    // The batches and the layer map exist before the nodes already present are added.
    ListIteratingSystemOf::addToEngine(e, g, c);
    if (game && game->get_stageResized()) game->get_stageResized()->add<&RenderSystem::onStageResized>(this);
}

void RenderSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    if (defaultSpriteBatch) defaultSpriteBatch->destroy();
    if (heightmapSpriteBatch) heightmapSpriteBatch->destroy();
    defaultSpriteBatch.reset();
    heightmapSpriteBatch.reset();
    context = nullptr;
    destroyLayers();
    for (CameraView& v : views_) v = CameraView{};
    camera = nullptr;
    cameraSystem = nullptr;
    if (game && game->get_stageResized()) game->get_stageResized()->remove<&RenderSystem::onStageResized>(this);
}

void RenderSystem::destroyLayers() {
    for (auto& [index, slot] : layers_) slot.layer->destroy();
    layers_.clear();
    changedLayer_.clear();
}

void RenderSystem::init() {
    ListIteratingSystemOf::init();
    cameraSystem = runtime::Ref<CameraSystem>(engine->getSystem<CameraSystem>());
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    runtime::IntMap* table = game ? game->get_layerDefinitions() : nullptr;
    if (!table || !engine) return;
    for (const auto& entry : table->map.entries()) {
        auto* settings = entry.second.as<runtime::Record>();
        auto* cls = settings ? settings->get(LayerSettings::SYSTEM).as<runtime::ClassValue>() : nullptr;
        if (!cls) continue;
        ecs::core::System* system = engine->getSystem(cls->cls);
        auto* layer = dynamic_cast<RenderLayer*>(system);
        if (!layer) continue;
        LayerSlot& slot = layers_[entry.first];
        slot = LayerSlot{};
        slot.layer = layer;
        slot.system = runtime::Ref<runtime::Object>(system);
    }
}

// --- Layers -------------------------------------------------------------------------------

RenderLayer* RenderSystem::addLayer(int layerIndex) {
    LayerSlot& slot = layers_[layerIndex];
    if (slot.layer) slot.layer->destroy();  // replaced: nothing else reaches it any more
    slot = LayerSlot{};
    slot.owned = std::make_unique<Layer>(layerIndex);
    slot.owned->changedLayer = &changedLayer_;
    slot.layer = slot.owned.get();
    return slot.layer;
}

bool RenderSystem::drawnBySystem(int layerIndex) const {
    auto it = layers_.find(layerIndex);
    return it != layers_.end() && it->second.system;
}

RenderLayer* RenderSystem::findLayer(int layerIndex, bool create) {
    auto it = layers_.find(layerIndex);
    if (it != layers_.end()) return it->second.layer;
    return create ? addLayer(layerIndex) : nullptr;
}

void RenderSystem::nodeAdded(RenderNode* node) {
    SpriteComponent& sprite = *node->sprite;
    sprite.spritesheetManager = game ? game->get_spritesheetManager() : nullptr;
    if (!sprite.update()) {
        // A sheet that was never loaded is a content fault worth a line (its first sprite's
        // entity named); a sprite without sheet, or drawn before any manager, says nothing.
        if (!sprite.sheet.empty() && sprite.spritesheetManager && unknownSheetsTraced_.insert(sprite.sheet).second)
            runtime::trace::write("WARNING: RenderSystem: no sprite sheet \"" + sprite.sheet + "\" is loaded, so " +
                                  describe(*node->entity) + " and every other sprite of that sheet are not drawn");
        sprite.spritesheetManager = nullptr;
        return;  // no atlas: in no layer, never drawn
    }
    findLayer(sprite.layer, true)->addTile(node);
    node->layerIndex = sprite.layer;
    node->inLayer = true;
}

void RenderSystem::nodeRemoved(RenderNode* node) {
    if (!node->inLayer) return;
    // The layer it was filed under, whatever the sprite's `layer` says now.
    if (RenderLayer* layer = findLayer(node->layerIndex)) layer->removeTile(node);
    node->inLayer = false;
    node->sprite->spritesheetManager = nullptr;
}

// The colour passes reported the nodes of the layers they drew; the layers no camera drew
// are looked through here. Sprites handed to a system layer are that system's.
void RenderSystem::moveSpritesThatChangedLayer() {
    for (auto& [index, slot] : layers_) {
        if (!slot.owned) continue;
        if (!slot.owned->visited) slot.owned->collectChangedLayer(changedLayer_);
        slot.owned->visited = false;
    }
    // A node may be reported twice (two cameras) or have left meanwhile.
    for (RenderNode* node : changedLayer_) {
        const int wanted = node->sprite->layer;
        if (!node->inLayer || wanted == node->layerIndex) continue;
        if (RenderLayer* old = findLayer(node->layerIndex)) old->removeTile(node);
        findLayer(wanted, true)->addTile(node);
        node->layerIndex = wanted;
        node->sprite->culled = false;  // a layer without culling never tests it again
    }
    changedLayer_.clear();
}

void RenderSystem::updateSpritesUsingSheet(std::string_view sheetName) {
    for (RenderNode* node : nodes())
        if (node->sprite->sheet == sheetName) node->sprite->update();
}

// --- Drawing ------------------------------------------------------------------------------

void RenderSystem::onStageResized(int, int) {
    CameraComponent* current = cameraSystem ? cameraSystem->current.get() : nullptr;
    clear(current ? current->backgroundColor : 0xFFFFFF);
}

void RenderSystem::clear(int color) {
    const auto [r, g, b, a] = RenderingContext::opaque(static_cast<std::uint32_t>(color));
    if (context) {
        context->clearTarget(r, g, b, a);
        return;
    }
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

int RenderSystem::viewSlot(CameraComponent& c) {
    int free = -1;
    for (int i = 0; i < RenderLayer::CAMERA_SLOTS; ++i) {
        if (views_[static_cast<std::size_t>(i)].camera.get() == &c) return i;
        if (free < 0 && !views_[static_cast<std::size_t>(i)].camera) free = i;
    }
    if (free >= 0) {
        CameraView& v = views_[static_cast<std::size_t>(free)];
        v = CameraView{};
        v.camera = runtime::Ref<CameraComponent>(&c);
        v.halfWidth = -1;  // no rectangle yet
    }
    return free;
}

void RenderSystem::releaseUnseenViews() {
    for (int i = 0; i < RenderLayer::CAMERA_SLOTS; ++i) {
        CameraView& v = views_[static_cast<std::size_t>(i)];
        if (!v.camera) continue;
        if (v.seen) {
            v.seen = false;
            continue;
        }
        // The camera left: a camera that takes the slot later starts afresh.
        for (auto& [index, slot] : layers_) slot.layer->forgetCamera(i);
        v = CameraView{};
    }
}

void RenderSystem::setViewportAndBars(const CameraComponent& c) {
    const int w = c._width;
    const int h = c._height;
    if (!c.hasVirtualSize()) {
        glViewport(0, 0, w, h);
        return;
    }
    const int barX = runtime::truncToInt(c.screenWidth * 0.5 - w * 0.5);
    const int barY = runtime::truncToInt(c.screenHeight * 0.5 - h * 0.5);
    glEnable(GL_SCISSOR_TEST);
    // A bar of no height or width, or past the window's edge (the window has the design's
    // shape), has nothing to clear.
    const int screenW = c.screenWidth, screenH = c.screenHeight;
    auto bar = [this, screenW, screenH](int x, int y, int width, int height) {
        if (width <= 0 || height <= 0 || x >= screenW || y >= screenH) return;
        glScissor(x, y, width, height);
        clear(0);
    };
    bar(0, 0, w + 2 * barX, barY);
    bar(barX, h + barY, w + 2 * barX, h + 2 * barY);
    if (game && game->get_drawBlackBars()) {
        bar(w + barX, barY, w + 2 * barX, h + barY);
        bar(0, barY, barX, h + 2 * barY);
    }
    glViewport(barX, barY, w, h);
    // The camera's own clear stays inside its viewport, so the bars stay black.
    glScissor(barX, barY, w, h);
}

void RenderSystem::beginDefaultBatch(CameraComponent& c) {
    defaultSpriteBatch->begin(&c.projectionMatrix, &c.viewMatrix, false, c.screenProjection);
}

void RenderSystem::drawCamera(CameraComponent& c, double dt) {
    camera = &c;
    core::TransformComponent& transform = *c.transform;
    const int slot = viewSlot(c);
    CameraView scratch;
    CameraView& view = slot >= 0 ? views_[static_cast<std::size_t>(slot)] : scratch;
    view.seen = true;
    view.heightmapDrawn = false;
    // The rectangle follows the camera's moves and its viewport's size.
    const bool resized = slot < 0 || view.halfWidth != c.halfWidth || view.halfHeight != c.halfHeight;
    culling = transform.transformChangedDuringCurrentFrame || resized;
    // The layers test their sprites again only when the rectangle changed: a camera marked moved
    // where it stands (the rig's position limiter writes its position every frame) sees what it
    // saw before.
    bool rectangleChanged = false;
    if (culling) {
        cameraPosition = transform.get_position();
        cameraScale = transform.get_scale();
        const double xMin = cameraPosition.x - c.halfWidth / cameraScale.x - cullMargin;
        const double xMax = c.halfWidth / cameraScale.x + cameraPosition.x + cullMargin;
        const double yMin = cameraPosition.y - c.halfHeight / cameraScale.y - cullMargin;
        const double yMax = c.halfHeight / cameraScale.y + cameraPosition.y + cullMargin;
        rectangleChanged =
            resized || view.xMin != xMin || view.xMax != xMax || view.yMin != yMin || view.yMax != yMax;
        view.xMin = xMin;
        view.xMax = xMax;
        view.yMin = yMin;
        view.yMax = yMax;
        view.halfWidth = c.halfWidth;
        view.halfHeight = c.halfHeight;
        transform.transformChangedDuringCurrentFrame = false;
    }
    cullXMin = view.xMin;
    cullXMax = view.xMax;
    cullYMin = view.yMin;
    cullYMax = view.yMax;

    FrameBuffer* target = c.renderToTexture ? c.frameBuffer.get() : nullptr;
    if (target) target->redrawnEachPass = c.clear;
    if (target) target->begin();
    if (target && c.frameBufferMadeAt != 1)
        glViewport(0, 0, target->get_width(), target->get_height());  // the whole view, fewer pixels
    else
        setViewportAndBars(c);
    if (c.clear) clear(c.backgroundColor);
    glDisable(GL_SCISSOR_TEST);

    runtime::IntMap* table = game ? game->get_layerDefinitions() : nullptr;
    defaultSpriteBatch->setBlendFunction(c.blendSrc, c.blendDst);
    beginDefaultBatch(c);
    for (int index : c.renderLayers) {
        RenderLayer* layer = findLayer(index);
        if (!layer || !layer->visible) continue;
        const runtime::Record* settings = LayerSettings::of(table, index);
        if (!settings) continue;  // a layer without settings is not drawn
        // Only a system drawing the layer itself has a batch of its own; a sprite layer under
        // the same settings (its system is not in this scene) draws with the shared one.
        const bool ownBatch =
            drawnBySystem(index) && LayerSettings::isFalse(settings, LayerSettings::USE_DEFAULT_SPRITE_BATCH);
        if (ownBatch) defaultSpriteBatch->end();
        layer->renderColor(dt, *defaultSpriteBatch, cullXMin, cullXMax, cullYMin, cullYMax,
                           LayerSettings::isTrue(settings, LayerSettings::Y_SORT),
                           LayerSettings::isTrue(settings, LayerSettings::Z_SORT), rectangleChanged,
                           LayerSettings::isTrue(settings, LayerSettings::CULLING), game, slot);
        if (ownBatch) beginDefaultBatch(c);
    }
    defaultSpriteBatch->end();
    if (target) target->end();

    if (c.renderHeightmap && c.heightmapFrameBuffer) drawHeightmap(c, view);
    // Once a frame, with the window as the target again.
    if (c.afterRender) c.afterRender(c);
}

// The layers' height-map pass into the camera's height-map target. When no layer has anything
// for it, a target the last pass left clear (or a camera that does not clear) stays as it is:
// the pass would change no pixel.
void RenderSystem::drawHeightmap(CameraComponent& c, CameraView& view) {
    runtime::IntMap* table = game ? game->get_layerDefinitions() : nullptr;
    std::vector<RenderLayer*>& layers = heightmapLayers_;
    layers.clear();
    bool drawn = false;
    for (int index : c.renderLayers) {
        RenderLayer* layer = findLayer(index);
        if (!layer || !layer->visible) continue;
        if (LayerSettings::isFalse(LayerSettings::of(table, layer->layerIndex), LayerSettings::RENDER_HEIGHTMAP))
            continue;
        layers.push_back(layer);
        drawn = drawn || layer->drawsHeightmap();
    }
    FrameBuffer* target = c.heightmapFrameBuffer.get();
    view.heightmapDrawn = true;
    if (!drawn && (!c.clear || view.clearHeightmap == target)) {
        // A target left clear holds nothing anywhere; one that is not cleared, anything.
        if (c.clear)
            view.heightmapCover.reset(c._width, c._height);
        else
            view.heightmapCover.coverWhole();
        return;
    }
    target->redrawnEachPass = c.clear;
    target->begin();
    if (c.clear) clear(0);
    heightmapBoxes_.clear();
    heightmapSpriteBatch->quadBounds = &heightmapBoxes_;
    heightmapSpriteBatch->begin(&c.projectionMatrix, &c.viewMatrix);
    for (RenderLayer* layer : layers) layer->renderHeightmap(*heightmapSpriteBatch);
    heightmapSpriteBatch->end();
    heightmapSpriteBatch->quadBounds = nullptr;
    coverHeightmap(c, view);
    // A pass whose clear was left out (RenderingContext::leavesOutDraws) did not leave it clear.
    const bool leftOut = context && context->leavesOutDraws();
    target->end();
    view.clearHeightmap = drawn || leftOut ? nullptr : target;
}

// The viewport cells the height-map pass's quads touch, through the camera's projection and
// view as the vertex shader applies them.
void RenderSystem::coverHeightmap(const CameraComponent& c, CameraView& view) {
    HeightmapCover& cover = view.heightmapCover;
    if (!c.clear) {
        cover.coverWhole();
        return;
    }
    cover.reset(c._width, c._height);
    const util::Mat4& p = c.projectionMatrix;
    const util::Mat4& v = c.viewMatrix;
    // Projection times view, column-major; a point (x, y, 0, 1) needs columns 0, 1 and 3.
    auto row = [&](int r, int col) {
        double sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += static_cast<double>(p[static_cast<std::size_t>(k * 4 + r)]) * v[static_cast<std::size_t>(col * 4 + k)];
        return sum;
    };
    const double xx = row(0, 0), xy = row(0, 1), xw = row(0, 3), yx = row(1, 0), yy = row(1, 1), yw = row(1, 3);
    const double halfW = c._width / 2.0, halfH = c._height / 2.0;
    for (const std::array<float, 4>& box : heightmapBoxes_) {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (int k = 0; k < 4; ++k) {
            const double wx = box[k & 1 ? 2 : 0], wy = box[k & 2 ? 3 : 1];
            const double px = (xx * wx + xy * wy + xw + 1) * halfW, py = (yx * wx + yy * wy + yw + 1) * halfH;
            x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
        }
        cover.cover(x0, y0, x1, y1);
    }
}

const HeightmapCover* RenderSystem::heightmapCoverOf(const CameraComponent& c) const {
    for (const CameraView& v : views_)
        if (v.camera.get() == &c) return v.heightmapDrawn ? &v.heightmapCover : nullptr;
    return nullptr;
}

void RenderSystem::update(double dt) {
    if (!cameraSystem || !defaultSpriteBatch) return;
    wasBlendEnabled = glIsEnabled(GL_BLEND);
    // By index: a camera's hook may change the camera list.
    const auto& cameras = cameraSystem->depthSortedCameras;
    for (std::size_t i = 0; i < cameras.size(); ++i) drawCamera(*cameras[i], dt);
    releaseUnseenViews();
    moveSpritesThatChangedLayer();
    camera = nullptr;
    if (wasBlendEnabled)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glViewport(0, 0, game ? game->get_w() : 0, game ? game->get_h() : 0);
}

// --- Registration -------------------------------------------------------------------------

QUENDREL_DEFINE_CLASS(RenderSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<RenderSystem>& b) {
                          using S = RenderSystem;
                          b.field("cameraSystem", [](S& s) { return Value(s.cameraSystem); });
                          QUENDREL_FIELDS(b, wasBlendEnabled, culling, cullMargin, cullXMin, cullXMax,
                                          cullYMin, cullYMax);
                          QUENDREL_METHODS(b, onStageResized, clear);
                          b.methodRaw("updateSpritesUsingSheet", [](S& s, runtime::Args a) {
                              s.updateSpritesUsingSheet(runtime::toString(runtime::argAt(a, 0)));
                              return Value();
                          });
                          b.constructor([](runtime::Args) { return runtime::make<RenderSystem>(); });
                      })

void registerRenderSystemClasses() {
    (void)CameraComponent::staticClass();
    (void)CameraSystem::staticClass();
    (void)CameraPannerComponent::staticClass();
    (void)CameraPannerSystem::staticClass();
    (void)RenderSystem::staticClass();
    (void)LightmapLightingSystem::staticClass();
    (void)LightSourceComponent::staticClass();
}

}  // namespace tarnwick::engine::rendering
