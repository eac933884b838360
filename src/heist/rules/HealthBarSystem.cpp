/*
 * Draws a health gauge over entities that have both health and a bar component. On each update the
 * system compares the entity's health with what the component last stored; only a difference makes
 * the component store the new values and its shape rebuild its rectangles. Shapes belong to their
 * components and are merely attached to the system's sprite, which owns the layer they draw with.
 * That sprite exists from init to removeFromEngine, so attaching and detaching do nothing outside
 * that span.
 */
#include "heist/rules/HealthBarSystem.h"

#include <algorithm>
#include <cmath>

#include "ecs/core/Engine.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "heist/components/CharacterComponents.h"
#include "heist/rules/Package.h"

namespace vesker::rules {

using tarnwick::engine::componentConstructor;
using tarnwick::engine::game::Rectangle;
using tarnwick::engine::game::RectangleLayer;
namespace core = tarnwick::engine::core;
namespace rendering = tarnwick::engine::rendering;

QUENDREL_DEFINE_CLASS(HealthBarComponent, &Component::staticClass(), [](runtime::ClassBuilder<HealthBarComponent>& b) {
    QUENDREL_FIELDS(b, width, height, border, background, dropShadow, onlyDrawIfNotFull, borderColor, backgroundColor,
                    healthColor, dropShadowColor, offsetX, offsetY, dropShadowOffsetX, dropShadowOffsetY, padding, p2,
                    currHealth, currMaxHealth, w2, h2, hidden);
    QUENDREL_METHODS(b, redraw);
    b.constructor(componentConstructor<HealthBarComponent>());
})

QUENDREL_DEFINE_NODE(HealthBarNode, transform, health, bar)

QUENDREL_DEFINE_CLASS(HealthBarSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<HealthBarSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<HealthBarSystem>(); });
                      })

// --- The bar ---------------------------------------------------------------------------------

void HealthBarComponent::constructed() {
    Component::constructed();
    // These are computed once, so a later change of width, height or padding does not reach w2, h2
    // or p2. A width of 65 gives w2 = 32.
    w2 = static_cast<int>(width / 2);
    h2 = static_cast<int>(height / 2);
    currHealth = currMaxHealth = 1.0;
    p2 = 2 * padding;
}

bool HealthBarComponent::set_enabled(bool value) {
    if (value == enabled()) return value;
    Component::set_enabled(value);
    // This redraws the health stored before the bar was switched off. updateNode skips disabled
    // bars, so a change made meanwhile is caught by its comparison on the next update.
    if (value)
        bar->redraw(currHealth / currMaxHealth);
    else
        bar->clear();
    return value;
}

void HealthBarComponent::redraw(double health, double maxHealth) {
    currHealth = health;
    currMaxHealth = maxHealth;
    bar->redraw(maxHealth == 0 ? 0 : health / maxHealth);  // no maximum: an empty fill
}

void HealthBarShape::redraw(double fraction) {
    const HealthBarComponent& b = bar;
    if (b.onlyDrawIfNotFull && fraction >= 1.0) return;  // a full bar keeps what it showed
    rectangles.clear();
    if (b.hidden) return;
    // render draws in the order of this list, so the fill is pushed last to land over the shadow
    // and background.
    if (b.border) rectangles.push_back({0, 0, b.width, b.height, b.borderColor, 1, 2});
    if (b.dropShadow)
        rectangles.push_back({b.padding + b.dropShadowOffsetX, b.padding + b.dropShadowOffsetY,
                              b.width - b.p2 + b.dropShadowOffsetX, b.height - b.p2 + b.dropShadowOffsetY,
                              b.dropShadowColor, 1, 0});
    if (b.background)
        rectangles.push_back({b.padding, b.padding, b.width - b.p2, b.height - b.p2, b.backgroundColor, 1, 0});
    // With width 64, padding 2 and health 33 of 100, trunc(21.12) - 4 gives 17 pixels. Health
    // below zero counts as 0 here, and health above the maximum as full.
    const double fill = std::trunc(b.width * std::clamp(fraction, 0.0, 1.0)) - b.p2;
    rectangles.push_back({b.padding, b.padding, fill, b.height - b.p2, b.healthColor, 1, 0});
}

void HealthBarShape::render() {
    if (!layer) return;
    for (const Rectangle& r : rectangles) layer->draw(r, x, y);
}

void HealthBarSprite::render() {
    if (!layer || !game || numChildren() == 0) return;
    layer->begin(game->get_w(), game->get_h());
    DisplayObjectContainer::render();
    layer->end();
}

// --- The system ------------------------------------------------------------------------------

HealthBarSystem::HealthBarSystem() = default;
HealthBarSystem::~HealthBarSystem() = default;

void HealthBarSystem::init() {
    ListIteratingSystemOf::init();
    cameraSystem = &requireSystem<rendering::CameraSystem>();
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    rendering::RenderingContext* context = game ? game->get_context() : nullptr;
    sprite = std::make_unique<HealthBarSprite>(context ? std::make_unique<RectangleLayer>(*context) : nullptr, game);
    for (HealthBarNode* n : nodes()) nodeAdded(n);  // the nodes offered before init had no sprite
    if (container) container->addChild(*sprite);
    tempPos = {0, 0};
}

void HealthBarSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    if (sprite && container) container->removeChild(*sprite);
    // Detaching must come before the reset: nodeRemoved does nothing without a sprite, and the
    // shapes outlive it, so they would keep a pointer to a destroyed layer.
    for (HealthBarNode* n : nodes()) nodeRemoved(n);
    sprite.reset();
    cameraSystem = nullptr;
    camera = nullptr;
}

void HealthBarSystem::nodeAdded(HealthBarNode* node) {
    if (!sprite) return;
    HealthBarShape& shape = *node->bar->bar;
    shape.layer = sprite->layer.get();
    sprite->addChild(shape);
}

void HealthBarSystem::nodeRemoved(HealthBarNode* node) {
    if (!sprite) return;
    HealthBarShape& shape = *node->bar->bar;
    sprite->removeChild(shape);
    shape.layer = nullptr;
}

void HealthBarSystem::update(double dt) {
    // Read anew on each update so that a switch of camera takes effect at once. Without a camera,
    // updateNode still refreshes the rectangles but leaves the position alone.
    camera = cameraSystem->current.get();
    ListIteratingSystemOf::update(dt);
}

void HealthBarSystem::updateNode(HealthBarNode* node, double) {
    HealthBarComponent& bar = *node->bar;
    if (!bar.enabled()) return;
    auto* menu = node->entity->get<vesker::components::CharacterMenuComponent>();
    const bool hide = menu && menu->enabled();
    const HealthComponent& health = *node->health;
    if (health.currentHealth != bar.currHealth || health.maxHealth != bar.currMaxHealth || bar.hidden != hide) {
        // Set before the redraw, because the shape reads this flag from the component while
        // rebuilding.
        bar.hidden = hide;
        bar.redraw(health.currentHealth, health.maxHealth);
    }
    if (!camera) return;
    camera->worldToScreen(tempPos, node->transform->get_position());
    // Half the size is subtracted to centre the bar on the offset point: with the defaults, a
    // screen x of 200.7 becomes 200 + 6 - 32 = 174.
    bar.bar->x = std::trunc(tempPos.x) + bar.offsetX - bar.w2;
    bar.bar->y = std::trunc(tempPos.y) + bar.offsetY - bar.h2;
}

}  // namespace vesker::rules
