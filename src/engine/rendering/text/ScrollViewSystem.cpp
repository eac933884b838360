/*
 * Places the elements of each scroll window and moves the list by keyboard or wheel. The stage
 * listeners just store a speed in `currentDelta`. `update` first runs the placement pass, in which
 * `updateNode` positions the elements, lets them enter or leave the engine and measures the
 * content; it then applies the speed to the hovered windows and resets it. The scroll limits thus
 * use the sizes just measured, and a moved offset reaches the elements on the next update. Hover
 * arrives through callbacks that `nodeAdded` installs on the window's clickable.
 */
#include "engine/rendering/text/ScrollViewSystem.h"

#include <cmath>

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/core/ComponentViews.h"
#include "engine/rendering/gpu/Package.h"
#include "engine/services/GameServices.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

using runtime::Value;

QUENDREL_DEFINE_CLASS(ScrollViewParentComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<ScrollViewParentComponent>& b) {
                          using T = ScrollViewParentComponent;
                          QUENDREL_FIELDS(b, isActive, offset, contentHeight, height);
                          // Null until the first placement collects the elements; written null,
                          // the next placement collects them again.
                          b.field(
                              "children",
                              [](T& v) {
                                  // The flag, not the list's size, decides: a collected but empty
                                  // list reads as an empty array, not as null.
                                  if (!v.childrenCollected) return Value();
                                  auto list = runtime::newArray();
                                  for (const auto& e : v.children) list->push(Value(e));
                                  return Value(list);
                              },
                              [](T& v, const Value& value) {
                                  auto* list = value.as<runtime::Array>();
                                  // A value of another type is reported and leaves the present
                                  // list untouched.
                                  if (!list && !value.isNull())
                                      return runtime::traceMisfit("ScrollViewParentComponent", "children", value,
                                                                  "an Array of entities or null");
                                  v.children.clear();
                                  // A list written here skips the collecting step of `updateNode`,
                                  // which is also where an unset `childHeight` gets measured, so
                                  // the height must be set separately. Writing null keeps the
                                  // height of the former list.
                                  v.childrenCollected = list != nullptr;
                                  if (!list) return;
                                  for (const Value& item : list->items)
                                      if (auto* e = item.as<ecs::core::Entity>()) v.children.emplace_back(e);
                              });
                          QUENDREL_FIELD(b, childHeight);
                          // The elements it holds, so that a cycle through the list (an element
                          // whose ScrollViewElementComponent names this view) is collected.
                          b.cls().addHeldValues([](runtime::Object& o, runtime::ValueVisitor visit, void* cx) {
                              runtime::detail::visitHeld(static_cast<T&>(o).children, visit, cx);
                          });
                          b.constructor(componentConstructor<T>());
                      })

QUENDREL_DEFINE_CLASS(ScrollViewElementComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<ScrollViewElementComponent>& b) {
                          using T = ScrollViewElementComponent;
                          QUENDREL_FIELD(b, parent);
                          QUENDREL_METHOD(b, setParent);
                          b.constructor(componentConstructor<T>());
                      })

std::string ScrollViewElementComponent::toString() const {
    return "ScrollViewElement - " + (parent ? parent->toString() : std::string("null"));
}

QUENDREL_DEFINE_NODE(ScrollParentNode, transform, scrollView)

QUENDREL_DEFINE_NODE(ScrollElementNode, transform, scrollElement)

QUENDREL_DEFINE_CLASS(ScrollViewSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<ScrollViewSystem>& b) {
                          using T = ScrollViewSystem;
                          QUENDREL_FIELDS(b, currentDelta, keyScrollSpeed, mouseScrollSpeed);
                          b.constructor([](runtime::Args) { return runtime::make<T>(); });
                      })

namespace {

constexpr int KEY_UP = 38;
constexpr int KEY_DOWN = 40;

}  // namespace

double ScrollViewSystem::colliderHeight(ecs::core::Entity& entity) {
    const auto* collider = entity.find<core::ColliderView>();
    if (!collider) return 0;
    const core::ColliderView::Bounds b = collider->colliderBounds();
    // The absolute value makes the result independent of which bound is the larger one.
    return std::abs(b.maxY - b.minY);
}

bool ScrollViewSystem::complete(ecs::core::Entity& entity) {
    // The transform and the scroll view come with the node, so just the three components found
    // through views are tested.
    return entity.find<core::ColliderView>() && entity.find<core::RigidBodyView>() &&
           entity.find<core::ClickableView>();
}

void ScrollViewSystem::addToEngine(ecs::core::Engine& e, GameServices* g, platform::DisplayObjectContainer* c) {
    ListIteratingSystemOf::addToEngine(e, g, c);
    stage_ = g ? g->get_mainStage() : nullptr;
    // Without a stage there is no input, but the elements are still placed.
    if (!stage_) return;
    // The callbacks capture `this`, so the system has to be taken out of the engine before it is
    // destroyed. The ids are kept for that removal.
    keyListener_ = stage_->addEventListener(platform::events::KEY_DOWN,
                                            [this](const platform::StageEvent& ev) { keyDownListener(ev); });
    wheelListener_ = stage_->addEventListener(platform::events::MOUSE_WHEEL,
                                              [this](const platform::StageEvent& ev) { mouseWheelListener(ev); });
}

void ScrollViewSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    if (stage_) {
        stage_->removeEventListener(platform::events::KEY_DOWN, keyListener_);
        stage_->removeEventListener(platform::events::MOUSE_WHEEL, wheelListener_);
    }
    stage_ = nullptr;
}

void ScrollViewSystem::keyDownListener(const platform::StageEvent& event) {
    // A positive speed raises the offset and brings earlier elements back into the window; a
    // negative one lowers it and brings in later ones.
    if (event.keyCode == KEY_UP) currentDelta = keyScrollSpeed;
    if (event.keyCode == KEY_DOWN) currentDelta = -keyScrollSpeed;
}

void ScrollViewSystem::mouseWheelListener(const platform::StageEvent& event) {
    currentDelta = event.delta * mouseScrollSpeed;
}

void ScrollViewSystem::nodeAdded(ScrollParentNode* node) {
    ecs::core::Entity& window = *node->entity;
    // The set-up is done just here, so the collider, rigid body and clickable must already be on
    // the entity when its node is added.
    if (!complete(window)) return;
    // The callbacks hold a counted reference, so the view outlives the node for as long as the
    // clickable keeps them.
    runtime::Ref<ScrollViewParentComponent> view(node->scrollView);
    const auto hover = [view](bool active) {
        return Value(runtime::newFunction([view, active](runtime::Args) {
            view->isActive = active;
            return Value();
        }));
    };
    window.find<core::ClickableView>()->setHoverCallbacks(hover(true), hover(false));
    node->scrollView->height = colliderHeight(window);
    // Puts the first element's position on the window's low y edge: a height of 200 gives an
    // offset of -100.
    node->scrollView->offset = node->scrollView->height * -0.5;
}

void ScrollViewSystem::nodeRemoved(ScrollParentNode* node) {
    if (auto* clickable = node->entity->find<core::ClickableView>()) clickable->setHoverCallbacks({}, {});
}

void ScrollViewSystem::update(double dt) {
    ListIteratingSystemOf::update(dt);
    const double d = currentDelta;
    for (ScrollParentNode* node : nodes()) {
        ScrollViewParentComponent& v = *node->scrollView;
        if (!v.isActive || !complete(*node->entity)) continue;
        const double o = v.offset, h = v.height, c = v.contentHeight, e = v.childHeight;
        if (d < 0) {
            // `-o - h * 0.5` is the distance already scrolled. With a window of 200 and ten
            // elements of 50 (content 500), scrolling goes on while 300 > distance + 25, so until
            // 275. The last element then lies at 450 - 375 = 75 and its far edge meets the
            // window's edge at 100.
            if (c - h > -o - h * 0.5 + e * 0.5) v.offset += d * dt;
        } else if (d > 0) {
            // The way back ends when the first element's near edge meets the window's edge: with
            // the same numbers at offset -75, where that element spans -100 to -50.
            if (o < e * 0.5 - h * 0.5 && c > h + o) v.offset += d * dt;
        }
    }
    // Reset after the loop, so that each hovered window gets the same speed and an event acts
    // during one update.
    currentDelta = 0;
}

void ScrollViewSystem::updateNode(ScrollParentNode* node, double) {
    ecs::core::Entity& window = *node->entity;
    if (!complete(window)) return;
    ScrollViewParentComponent& view = *node->scrollView;
    if (!view.childrenCollected) {
        // Set even if no child has a collider, so an empty window is not searched again on each
        // update.
        view.childrenCollected = true;
        for (const auto& child : window.children()) {
            if (!child->find<core::ColliderView>()) continue;
            // This reference keeps an element alive while it is scrolled out of the engine.
            view.children.push_back(child);
            // A height set beforehand wins over the measured one.
            if (view.childHeight == 0) view.childHeight = colliderHeight(*child);
        }
    }
    double content = 0;
    for (const auto& element : view.children) {
        // The window in content coordinates, both ends included. Offset -160 and height 200 give
        // 60 to 260: with elements 50 apart, those at 100 to 250 stay and those at 0, 50 and 300
        // leave. The element's position is tested, not its edges.
        const double top = -view.offset - view.height * 0.5;
        if (top <= content && content <= top + view.height) {
            if (!element->alive && engine) {
                engine->addEntity(element.get());
                // Parented to the window again, so the local position set below counts from the
                // window.
                element->set_parent(&window);
            }
        } else if (element->alive && engine) {
            engine->removeEntity(element.get(), true);
        }
        // Elements outside are moved as well, so they are in place when they enter again.
        if (auto* t = element->get<core::TransformComponent>()) t->localPositionFromValues(0, view.offset + content);
        content += view.childHeight;
    }
    view.contentHeight = content;
}

}  // namespace tarnwick::engine::rendering
