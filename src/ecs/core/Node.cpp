/*
 * Derives a node class's map of component class to field name from its ordered field table, at
 * construction.
 */
#include "ecs/core/Node.h"

#include "runtime/Assert.h"

namespace ecs::core {

NodeClass::NodeClass(std::string name, Node* (*construct)(void*), std::size_t size, std::size_t align,
                     std::vector<Field> fields)
    : name_(std::move(name)), construct_(construct), size_(size), align_(align), fields_(std::move(fields)) {
    // Walks the member, since the parameter `fields` has already been moved from.
    for (const Field& f : fields_) {
        QUENDREL_ASSERT(!components_.exists(f.componentClass), "a node class lists each component class once");
        components_.set(f.componentClass, f.name);
    }
}

}  // namespace ecs::core
