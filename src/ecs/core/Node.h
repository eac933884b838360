// Nodes and node classes.
//
// A node bundles, for one entity, the components one system needs. A node class derives from
// `Node`, declares one pointer field per required component and describes itself with a
// `NodeClass`: its full name, how to make a blank node and its component table (component
// class to field, in field order). Every listed component is required.
//
//   struct PhysicsNode : ecs::core::Node {
//       RigidBodyComponent* rigidBody = nullptr;
//       ColliderComponent* collider = nullptr;
//       TransformComponent* transform = nullptr;
//       static const ecs::core::NodeClass& nodeClass();
//   };
//   // PhysicsSystem.cpp: "tarnwick.engine.physics.PhysicsNode", each field named once
//   QUENDREL_DEFINE_NODE(PhysicsNode, rigidBody, collider, transform)
//
// The full name is made as a registered class's is (`kPackage` of the node's namespace,
// runtime/Bind.h).
//
// Nodes are made and owned by node pools (a family's), in blocks, and recycled, never freed
// while the family lives; a node keeps no state besides `entity`, its links and its component fields.
// The node's fields do not own: the entity owns its components, the engine its entities.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ecs/ClassMap.h"
#include "ecs/fwd.h"
#include "ecs/Component.h"
#include "runtime/Bind.h"

namespace ecs::core {

// Plain data, without a virtual table: a node class is trivially destructible (its pool
// frees the storage without running destructors) and is told apart by its NodeClass.
struct Node {
    Entity* entity = nullptr;  // null while the node waits in a node pool
    Node* previous = nullptr;  // links of the container that holds the node (a list or a pool)
    Node* next = nullptr;
};

class NodeClass {
public:
    using Setter = void (*)(Node&, tarnwick::engine::Component*);
    using Getter = tarnwick::engine::Component* (*)(const Node&);
    struct Field {
        const runtime::Class* componentClass;
        std::string name;
        Setter set;
        Getter get;
    };

    template <class N>
    static NodeClass make(std::string fullName, std::vector<Field> fields) {
        static_assert(std::is_base_of_v<Node, N>, "a node class derives from Node");
        static_assert(std::is_trivially_destructible_v<N>, "a node holds only its entity, links and component pointers");
        return NodeClass(
            std::move(fullName), [](void* at) -> Node* { return ::new (at) N(); }, sizeof(N), alignof(N),
            std::move(fields));
    }

    // The table entry of a component field: `field<&MyNode::transform>("transform")`.
    template <auto Member>
    static Field field(std::string name) {
        using Traits = MemberTraits<decltype(Member)>;
        using C = typename Traits::Component;
        using N = typename Traits::Owner;
        static_assert(std::is_base_of_v<tarnwick::engine::Component, C>, "node fields hold components");
        Setter set = [](Node& node, tarnwick::engine::Component* c) {
            static_cast<N&>(node).*Member = static_cast<C*>(c);
        };
        Getter get = [](const Node& node) -> tarnwick::engine::Component* {
            return static_cast<const N&>(node).*Member;
        };
        return Field{&C::staticClass(), std::move(name), set, get};
    }

    const std::string& name() const noexcept { return name_; }
    // A blank node built in `at` (size() bytes aligned to alignment()): entity, links and
    // component fields null. Node pools allocate the storage, in blocks.
    Node* construct(void* at) const { return construct_(at); }
    std::size_t size() const noexcept { return size_; }
    std::size_t alignment() const noexcept { return align_; }
    // The component table in field order.
    const std::vector<Field>& fields() const noexcept { return fields_; }
    // The same table as a class map of component class to field name.
    const ClassMap<std::string>& getComponents() const noexcept { return components_; }

private:
    template <class M>
    struct MemberTraits;
    template <class C, class N>
    struct MemberTraits<C * N::*> {
        using Component = C;
        using Owner = N;
    };

    NodeClass(std::string name, Node* (*construct)(void*), std::size_t size, std::size_t align,
              std::vector<Field> fields);

    std::string name_;
    Node* (*construct_)(void*);
    std::size_t size_;
    std::size_t align_;
    std::vector<Field> fields_;
    ClassMap<std::string> components_;
};

}  // namespace ecs::core

// Defines N::nodeClass(): the node class under its package's name with the component fields
// listed, in field order.
#define QUENDREL_DEFINE_NODE(N, ...)                                                              \
    const ::ecs::core::NodeClass& N::nodeClass() {                                                \
        static const auto cls = ::ecs::core::NodeClass::make<N>(                                  \
            ::runtime::detail::packagedName(kPackage, #N), {QUENDREL_FOR_EACH(QUENDREL_NODE_FIELD_, N, __VA_ARGS__)}); \
        return cls;                                                                               \
    }
#define QUENDREL_NODE_FIELD_(N, name) ::ecs::core::NodeClass::field<&N::name>(#name),
