// Base of every component. A component is built from a parameter record (the "d" of a
// component entry in an entity definition): each field of the record whose name is one of
// the class's field names is set on the component by name, through its property setter
// where the class has one. A key that no setter takes is bad content: traced once per class
// and key ("WARNING: Definition key "<key>" is not a field of <class> and is ignored").
//
// C++ cannot run a subclass's field defaults before its base constructor, so construction
// is two-phase: the C++ constructor only gives the fields their defaults; Component::create
// then applies the record and calls constructed(), the rest of the constructor body
// (overrides call their base's constructed() first). Build components with create<T>() or
// through their registered class, never with a bare constructor when a record is given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ecs/SizeClassPool.h"
#include "ecs/fwd.h"
#include "runtime/Bind.h"

namespace tarnwick::engine {

// Components (and every subclass) are allocated from the framework's size-class pool.
class Component : public runtime::Object {
    QUENDREL_CLASS(Component)
    QUENDREL_POOLED_ALLOCATION(components)
public:
    Component() = default;

    template <class T>
    static runtime::Ref<T> create(const runtime::Value& definition = {}) {
        runtime::Ref<T> c = runtime::make<T>();
        Component& base = *c;
        base.applyDefinition(definition);
        base.constructed();
        return c;
    }

    bool enabled() const { return _enabled; }
    virtual bool get_enabled();
    virtual bool set_enabled(bool value);
    // Called after the owning entity's parent changed (either may be null).
    virtual void parentChanged(ecs::core::Entity* newParent, ecs::core::Entity* oldParent);
    // Called when a pooled entity is taken out of its pool; resets run-time state.
    virtual void reuse();

    // The names under which a record may set fields on components of class `c`: its member
    // names, inherited first, without "get_" names, "set_x" counted as "x". Built once per
    // class and kept for the whole run.
    static const std::vector<std::string>& fieldNames(const runtime::Class& c);

    // The registry of component classes by short class name. A class registered under a
    // short name another class holds replaces it, and the replacement is traced.
    static void registerComponentType(const runtime::Class& c);
    static const runtime::Class* getRegisteredComponentType(std::string_view shortName);
    static bool isRegisteredComponentType(std::string_view shortName);
    static void clearRegisteredComponentTypes();

    bool _enabled = true;

    // How a Value holding an entity becomes an Entity*: installed by the entity framework
    // when it registers its classes (this layer sits below it and cannot name the type).
    static ecs::core::Entity* (*entityFromValue)(const runtime::Value&);

protected:
    // The rest of construction, after the record was applied.
    virtual void constructed() {}

private:
    void applyDefinition(const runtime::Value& definition);
};

// A registered constructor for component class T: one argument, the parameter record.
template <class T>
std::function<runtime::Ref<T>(runtime::Args)> componentConstructor() {
    return [](runtime::Args a) { return Component::create<T>(a.empty() ? runtime::Value() : a[0]); };
}

void registerComponentClasses();

}  // namespace tarnwick::engine
