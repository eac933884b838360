// How the engine talks to the keeper of one node class's node list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

#include "ecs/fwd.h"

namespace ecs::core {

class IFamily {
public:
    virtual ~IFamily() = default;
    virtual void newEntity(Entity* entity) = 0;
    virtual void removeEntity(Entity* entity) = 0;
    virtual void componentAddedToEntity(Entity* entity, const runtime::Class* componentClass) = 0;
    virtual void componentRemovedFromEntity(Entity* entity, const runtime::Class* componentClass) = 0;
    // The family is being discarded: its node list is emptied, with `nodeRemoved` per node.
    virtual void cleanUp() = 0;
    // Shared: a system may keep a node list after the engine has let go of it.
    virtual const std::shared_ptr<NodeList>& nodeList() const = 0;
    // Whether adding or removing a component of the class can change the family's list; the
    // engine tells a family of component changes of such classes only.
    virtual bool concerns(const runtime::Class* componentClass) const = 0;
    // A component class every entity of the list has, or null when there is none: the engine
    // asks a family with such a class about an entity only when the entity has a component
    // under it, and a family without one about every entity.
    virtual const runtime::Class* keyClass() const { return nullptr; }
    // Whether an entity with components of these classes (and no others) could be taken: the
    // engine asks the family about an entity coming in only when it could. The answer for a
    // set of classes stays the same while the family lives. By default, whether the set holds
    // the key class (always without one).
    virtual bool mayTake(std::span<const runtime::Class* const> classes) const {
        const runtime::Class* key = keyClass();
        return !key || std::find(classes.begin(), classes.end(), key) != classes.end();
    }

    // Its place in the engine's order of creation (1 for the first family made), set by the
    // engine as it makes the family.
    std::uint64_t serial = 0;
};

}  // namespace ecs::core
