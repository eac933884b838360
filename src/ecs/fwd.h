// Forward declarations of the entity-component framework, so headers that only pass
// entities, systems and nodes around stay light.
#pragma once

namespace runtime {
class Class;
}

namespace platform {
// The display container a scene hands to its systems; the framework only passes it on.
class DisplayObjectContainer;
}  // namespace platform

namespace tarnwick::engine {
class Component;
class GameServices;
}  // namespace tarnwick::engine

namespace ecs {
template <class V>
class ClassMap;
}

namespace ecs::signals {
class Listener;
template <class... A>
class Delegate;
class SignalBase;
template <class... A>
class Signal;
}  // namespace ecs::signals

namespace ecs::core {
class ComponentMatchingFamily;
class Engine;
class Entity;
class EntityList;
class IFamily;
struct Node;
class NodeClass;
class NodeList;
class NodePool;
class System;
class SystemList;
}  // namespace ecs::core

namespace ecs::tools {
class ListIteratingSystem;
template <class N, class Self = void>
class ListIteratingSystemOf;
}  // namespace ecs::tools
