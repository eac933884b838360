/*
 * Binds two components to the runtime's reflection, so that definitions and scripts reach their
 * fields by name, and gives each a test for a hidden icon. Both tests go through one helper that
 * looks only at the sprite of the `_icon` entity. The `looted` and `packed` flags are plain state,
 * which no method here reads or changes.
 */
#include "heist/components/LootableComponent.h"

#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/components/Conversions.h"
#include "heist/components/Package.h"

namespace vesker::components {

using tarnwick::engine::componentConstructor;

QUENDREL_DEFINE_CLASS(LootableComponent, &Component::staticClass(), [](runtime::ClassBuilder<LootableComponent>& b) {
    QUENDREL_FIELDS(b, lootingTime, indicatorDefinition);
    VESKER_FIELDS_AS(b, Truth, noIndicator);
    QUENDREL_FIELDS(b, replaceWith, replaceWithNothing, spawnWhenLooted);
    VESKER_FIELDS_AS(b, Truth, pickable);
    VESKER_FIELDS_AS(b, EntityOrNull, _base, _icon, _value, _name);
    VESKER_FIELDS_AS(b, Truth, looted);
    QUENDREL_METHODS(b, isInvisible);
    b.constructor(componentConstructor<LootableComponent>());
})

QUENDREL_DEFINE_CLASS(PackableComponent, &Component::staticClass(), [](runtime::ClassBuilder<PackableComponent>& b) {
    QUENDREL_FIELDS(b, duration, indicatorDefinition);
    VESKER_FIELDS_AS(b, Truth, noIndicator);
    QUENDREL_FIELDS(b, replaceWith, spawnWhenPacked);
    VESKER_FIELDS_AS(b, EntityOrNull, _base, _icon, _value, _name);
    VESKER_FIELDS_AS(b, Truth, packed);
    QUENDREL_METHODS(b, isInvisible);
    b.constructor(componentConstructor<PackableComponent>());
})

namespace {
// An absent icon entity and an icon without a sprite both give false: the answer is true only for
// a sprite that exists and is switched off.
bool hiddenIcon(const ecs::core::Entity* icon) {
    auto* sprite = icon ? icon->get<tarnwick::engine::rendering::SpriteComponent>() : nullptr;
    return sprite && !sprite->get_visible();
}
}  // namespace

std::string LootableComponent::toString() const { return pickable ? "Lootable + pickable" : "Lootable"; }
bool LootableComponent::isInvisible() { return hiddenIcon(_icon.get()); }
bool PackableComponent::isInvisible() { return hiddenIcon(_icon.get()); }

}  // namespace vesker::components
