/*
 * Builds the icon and text children of an indicator when its node is added, then decides each
 * frame which of them show. The node pass works out from the fog target whether showing is
 * allowed, and update then walks the offered action targets and calls show or hide on the
 * indicators. Hovering bypasses that state: its callbacks call setShown directly, so `visible`
 * describes the action state alone. The children stay in the component's three slots until
 * nodeRemoved takes them away.
 */
#include "heist/rules/IndicatorSystem.h"

#include "ecs/core/Engine.h"
#include "engine/control/ClickableComponent.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/RulesSeams.h"
#include "engine/game/SightComponents.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/components/ActionableComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/rules/Package.h"
#include "runtime/Objects.h"

namespace vesker::rules {

using tarnwick::engine::Component;
using tarnwick::engine::componentConstructor;
using tarnwick::engine::game::ActionTargets;
using tarnwick::engine::game::FieldOfViewMarkerComponent;
using tarnwick::engine::game::findSystem;
using tarnwick::engine::game::FogOfWarTargetComponent;
namespace control = tarnwick::engine::control;
namespace core = tarnwick::engine::core;
namespace rendering = tarnwick::engine::rendering;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;

QUENDREL_DEFINE_CLASS(IndicatorComponent, &Component::staticClass(), [](runtime::ClassBuilder<IndicatorComponent>& b) {
    QUENDREL_FIELDS(b, requiresLineOfSight, requiresDiscovery, overwriteAbove, overwriteBelow, iconDefinition,
                    aboveTextDefinition, belowTextDefinition, icon, aboveContent, belowContent, allowVisibility,
                    visible);
    QUENDREL_METHODS(b, show, hide);
    b.constructor(componentConstructor<IndicatorComponent>());
})

QUENDREL_DEFINE_NODE(IndicatorNode, indicator, sprite)

QUENDREL_DEFINE_CLASS(IndicatorSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<IndicatorSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<IndicatorSystem>(); });
                      })

void IndicatorComponent::setShown(bool shown) {
    // A text slot is null when there was nothing to write, and the slots are null again after
    // nodeRemoved, so each is tested first.
    for (const Ref<Entity>& e : {icon, aboveContent, belowContent})
        if (e) rendering::SpriteComponent::setVisibility(e.get(), shown);
}

void IndicatorComponent::show() {
    // The flag starts out true, so a new indicator has to be hidden once before show takes effect.
    // Repeated calls for the same target end here without touching the sprites.
    if (!allowVisibility || visible) return;
    visible = true;
    setShown(true);
}

void IndicatorComponent::hide() {
    if (!visible) return;
    visible = false;
    setShown(false);
}

namespace {

Value componentEntry(const runtime::Class& cls, Ref<runtime::Record> fields) {
    auto entry = runtime::newRecord();
    entry->set("c", Value(runtime::ClassValue::of(cls)));
    entry->set("d", Value(std::move(fields)));
    return Value(entry);
}

// {"extend": base, "components": [entry]}
Value extending(const Value& base, Value entry) {
    auto def = runtime::newRecord();
    def->set("extend", base);
    def->set("components", Value(runtime::newArray({std::move(entry)})));
    return Value(def);
}

// For the text "Key" this gives {"extend": base, "components": [{"c": PixelTextComponent, "d":
// {"text": "Key"}}]}, so font and placement are left to the base definition.
Value textDefinition(const Value& base, const std::string& text) {
    auto fields = runtime::newRecord();
    fields->set("text", Value(text));
    return extending(base, componentEntry(rendering::PixelTextComponent::staticClass(), fields));
}

}  // namespace

// The caller keeps the returned Ref in the component, which is how nodeRemoved finds the child
// again.
Ref<Entity> IndicatorSystem::addChild(Entity* parent, const Value& definition) {
    Ref<Entity> child = Entity::create(definition, parent, true);
    engine->addEntity(child.get());
    return child;
}

void IndicatorSystem::nodeAdded(IndicatorNode* node) {
    IndicatorComponent& ind = *node->indicator;
    Entity* entity = node->entity;
    // Sheet and name are read once, here: a later change of the entity's sprite is not carried
    // over to the icon by this system.
    auto iconFields = runtime::newRecord();
    iconFields->set("sheet", Value(node->sprite->sheet));
    iconFields->set("name", Value(node->sprite->get_name()));
    iconFields->set("tint", Value(0xFFF9A8));
    Ref<Entity> icon = addChild(entity, extending(ind.iconDefinition,
                                                  componentEntry(rendering::SpriteComponent::staticClass(), iconFields)));
    // Must be stored before addHoverCallbacks runs, because that adds the clickable to this icon.
    ind.icon = icon;
    addHoverCallbacks(*node);
    std::string above = ind.overwriteAbove;
    std::string below = ind.overwriteBelow;
    // The item only fills texts the overwrites left empty, and it fills the local copies, so the
    // component's own fields stay as configured. An amount of zero or less leaves the below text
    // empty, and then no child is made for it.
    if (auto* item = entity->get<vesker::components::ItemComponent>()) {
        if (above.empty()) above = "$" + item->name;
        if (item->amount > 0 && below.empty()) below = (item->type == "loot" ? "$ " : "") + std::to_string(item->amount);
    }
    if (!above.empty()) ind.aboveContent = addChild(entity, textDefinition(ind.aboveTextDefinition, above));
    if (!below.empty()) ind.belowContent = addChild(entity, textDefinition(ind.belowTextDefinition, below));
    // The order of the two tests matters. Line of sight and discovery both true become true and
    // false; discovery alone skips this block and ends as true and true, which updateNode reads as
    // "not discovered yet".
    if (ind.requiresLineOfSight) {
        ind.requiresDiscovery = false;
        requireSight(entity);
    }
    if (ind.requiresDiscovery) ind.requiresLineOfSight = true;
}

// The entity's own sight components, added again, or new ones.
void IndicatorSystem::requireSight(Entity* entity) {
    // updateNode reads `seen` from this target.
    Ref<Component> target(entity->get<FogOfWarTargetComponent>());
    entity->add(target ? target : Ref<Component>(Component::create<FogOfWarTargetComponent>()));
    Ref<Component> marker(entity->get<FieldOfViewMarkerComponent>());
    entity->add(marker ? marker : Ref<Component>(Component::create<FieldOfViewMarkerComponent>()));
}

// Entities that take orders get none: their indicator follows the offered actions only.
void IndicatorSystem::addHoverCallbacks(IndicatorNode& node) {
    Entity* entity = node.entity;
    if (entity->has<vesker::control::ActionableComponent>()) return;
    // An entity's own clickable is reused, and its enter and leave callbacks are replaced below.
    Ref<control::ClickableComponent> clickable(entity->get<control::ClickableComponent>());
    if (!clickable) clickable = Component::create<control::ClickableComponent>();
    IndicatorComponent* ind = node.indicator;
    // The callbacks hold a plain pointer to the component, so they must not run after it is gone;
    // nodeRemoved takes away the icon that carries them.
    clickable->enterCallback = Value(runtime::make<runtime::NativeFunction>([ind](runtime::Args) {
        if (ind->allowVisibility) ind->setShown(true);
        return Value();
    }));
    clickable->leaveCallback = Value(runtime::make<runtime::NativeFunction>([ind](runtime::Args) {
        ind->setShown(false);
        return Value();
    }));
    node.indicator->icon->add(clickable);
}

void IndicatorSystem::updateNode(IndicatorNode* node, double) {
    IndicatorComponent& ind = *node->indicator;
    auto* target = node->entity->get<FogOfWarTargetComponent>();
    if (!target) return;
    // Clearing the requirement makes the line below yield true in this same frame, and it stays
    // true when `seen` later turns false.
    if (ind.requiresDiscovery && target->seen) {
        ind.requiresLineOfSight = false;
        target->dontHide = true;
    }
    ind.allowVisibility = ind.requiresLineOfSight ? target->seen : true;
}

void IndicatorSystem::update(double dt) {
    // The node pass comes first so that show, called below, tests this frame's allowVisibility and
    // not the last one's.
    ListIteratingSystemOf::update(dt);
    const ActionTargets* crew = findSystem<ActionTargets>(engine);
    if (!crew) return;
    for (Entity* target : crew->offeredActionTargets()) {
        if (!target) continue;
        // Each target goes over the whole node list. With targets A then B, A's indicator is shown
        // in the first round and hidden in the second, which leaves B's.
        for (IndicatorNode* n : nodes()) {
            if (n->entity == target)
                n->indicator->show();
            else
                n->indicator->hide();
        }
    }
}

void IndicatorSystem::nodeRemoved(IndicatorNode* node) {
    IndicatorComponent& ind = *node->indicator;
    for (Ref<Entity>* slot : {&ind.icon, &ind.aboveContent, &ind.belowContent}) {
        if (!*slot) continue;
        // A child that is still alive leaves through the engine; one that is already dead is only
        // detached from its parent.
        if ((*slot)->alive)
            engine->removeEntity(slot->get(), true);
        else
            (*slot)->set_parent(nullptr);
        *slot = nullptr;
    }
}

}  // namespace vesker::rules
