/*
 * Keeps text fields at the screen position of their entities by projecting each world position
 * through the current camera on every update. A field joins the display container when its node is
 * added and draws through one sprite batch shared by the system's fields. The camera is looked up
 * at `init` and again while none is known; once found, it is kept.
 */
#include "engine/rendering/text/TextSystem.h"

#include "ecs/core/Engine.h"
#include "engine/rendering/gpu/Package.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/services/GameServices.h"
#include "platform/DisplayObjectContainer.h"

namespace tarnwick::engine::rendering {

QUENDREL_DEFINE_NODE(TextNode, transform, text)

QUENDREL_DEFINE_CLASS(TextSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<TextSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<TextSystem>(); });
                      })

TextSystem::TextSystem() = default;
// Destroying the owned batch needs the complete SpriteBatch type, which is included here.
TextSystem::~TextSystem() = default;

void TextSystem::addToEngine(ecs::core::Engine& e, GameServices* g, platform::DisplayObjectContainer* c) {
    ListIteratingSystemOf::addToEngine(e, g, c);
    pos.setxy(0, 0);
}

void TextSystem::removeFromEngine(ecs::core::Engine& e) {
    // The fields still shown leave the container and the batch, which goes with the system.
    for (TextNode* node : nodes()) {
        // Done while the node list is still filled, and before the batch is destroyed below, as
        // the fields hold plain pointers to it.
        if (container) container->removeChild(*node->text->textField);
        node->text->textField->batch = nullptr;
    }
    ListIteratingSystemOf::removeFromEngine(e);
    overlayBatch.reset();
}

void TextSystem::init() {
    ListIteratingSystemOf::init();
    fetchCamera();
}

void TextSystem::fetchCamera() {
    auto* cameras = engine->getSystem<CameraSystem>();
    camera = cameras ? cameras->current : nullptr;
}

void TextSystem::update(double dt) {
    if (!camera) fetchCamera();
    ListIteratingSystemOf::update(dt);
}

void TextSystem::updateNode(TextNode* node, double) {
    // Without a camera the field keeps its last position.
    if (camera) updatePosition(*node->text->textField, *node->transform, *camera);
}

void TextSystem::nodeAdded(TextNode* node) {
    TextField& field = *node->text->textField;
    // Made with the first field that finds a graphics context; until then the fields get a null
    // batch.
    if (!overlayBatch && game && game->get_context()) overlayBatch = std::make_unique<SpriteBatch>(*game->get_context(), 16);
    field.batch = overlayBatch.get();
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    field.context = game ? game->get_context() : nullptr;
    if (container) container->addChild(field);
    if (!camera) fetchCamera();
    // Placed at once, so the field need not wait for the next update to reach its position.
    if (camera) updatePosition(field, *node->transform, *camera);
}

void TextSystem::nodeRemoved(TextNode* node) {
    TextField& field = *node->text->textField;
    if (container) container->removeChild(field);
    field.batch = nullptr;
}

void TextSystem::updatePosition(TextField& field, core::TransformComponent& transform, CameraComponent& cam) {
    // `pos` is scratch shared by all fields, so its result is copied out before the next call.
    cam.worldToScreen(pos, transform.get_position());
    field.x = pos.x;
    field.y = pos.y;
}

}  // namespace tarnwick::engine::rendering
