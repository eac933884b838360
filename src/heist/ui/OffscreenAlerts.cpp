/*
 * Binds the alert component, a field-less component, the alert node and the AI step to the
 * runtime, so that data and scripts can reach their fields by name. The step's data goes the other
 * way in toStep, which packs the target and the two definitions into a plain record under the name
 * "offscreenAlert". The handler in OffscreenAlertSystem is what takes that record up.
 */
#include "heist/ui/OffscreenAlerts.h"

#include "heist/components/Conversions.h"
#include "heist/ui/Package.h"
#include "runtime/Objects.h"

namespace vesker::ui {

using components::EntityOrNull;
using components::Truth;
using components::VectorOrNull;
using tarnwick::engine::componentConstructor;

QUENDREL_DEFINE_CLASS(OffscreenAlertComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<OffscreenAlertComponent>& b) {
                          // Fields in the plain lists are bound with their own types. The
                          // VESKER_FIELDS_AS lists name a conversion first, which lets an optional
                          // vector, a flag or an entity reference be set from a loosely typed
                          // value.
                          QUENDREL_FIELDS(b, baseDefinition, iconDefinition, lifetime, targetTransform);
                          VESKER_FIELDS_AS(b, VectorOrNull, targetPosition);
                          VESKER_FIELDS_AS(b, Truth, useParentAsTarget, detachFromParent);
                          QUENDREL_FIELDS(b, baseTint);
                          VESKER_FIELDS_AS(b, Truth, copyParentSpriteSheetAndName);
                          VESKER_FIELDS_AS(b, EntityOrNull, mainEntity, baseEntity, iconEntity);
                          VESKER_FIELDS_AS(b, Truth, targetVisible);
                          b.constructor(componentConstructor<OffscreenAlertComponent>());
                      })

QUENDREL_DEFINE_CLASS(FragCounterComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<FragCounterComponent>& b) {
                          b.constructor(componentConstructor<FragCounterComponent>());
                      })

QUENDREL_DEFINE_NODE(OffscreenAlertNode, alert, transform)

QUENDREL_DEFINE_CLASS(OffscreenAlertAINode, &tarnwick::engine::ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<OffscreenAlertAINode>& b) {
                          VESKER_FIELDS_AS(b, EntityOrNull, target);
                          QUENDREL_FIELDS(b, baseDefinition, iconDefinition);
                          // Arguments are taken by position: target, base definition, icon
                          // definition.
                          b.constructor([](runtime::Args a) {
                              return runtime::make<OffscreenAlertAINode>(
                                  runtime::Ref<ecs::core::Entity>(runtime::argAt(a, 0).as<ecs::core::Entity>()),
                                  runtime::argAt(a, 1), runtime::argAt(a, 2));
                          });
                      })

OffscreenAlertAINode::OffscreenAlertAINode(runtime::Ref<ecs::core::Entity> t, runtime::Value base,
                                           runtime::Value icon)
    : AINode(nullptr), target(std::move(t)), baseDefinition(std::move(base)), iconDefinition(std::move(icon)) {
    // Lets the plan go on to its next step in the same frame instead of waiting for another one.
    continuousExecution = true;
}

// The keys must stay in step with the names the handler reads from its params. The definitions are
// passed on untouched, whether they are objects or names.
runtime::Value OffscreenAlertAINode::toStep() {
    auto params = runtime::newRecord();
    // An empty reference is written as a null value, which makes the handler fall back to the
    // other entity and then to the acting one.
    params->set("target", target ? runtime::Value(target) : runtime::Value());
    params->set("baseDefinition", baseDefinition);
    params->set("iconDefinition", iconDefinition);
    auto step = runtime::newRecord();
    step->set("name", "offscreenAlert");
    step->set("params", runtime::Value(params));
    return runtime::Value(step);
}

}  // namespace vesker::ui
