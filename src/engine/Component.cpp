/*
 * Fills a component's fields from a definition record and keeps a table of component classes by
 * short name. applyDefinition takes the names a class accepts from a list built out of its
 * reflected members on first use and cached by class name, then assigns the matching keys through
 * the reflection layer. Both tables are shared by the whole process and filled on demand.
 */
#include "engine/Component.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace tarnwick::engine {
namespace {

struct FieldNames {
    std::vector<std::string> ordered;
    std::unordered_set<std::string_view> lookup;  // views into `ordered`
};

runtime::StringTable<std::unique_ptr<FieldNames>>& componentFieldNameCache() {
    static runtime::StringTable<std::unique_ptr<FieldNames>> cache;
    return cache;
}

runtime::StringTable<const runtime::Class*>& registeredComponentTypes() {
    static runtime::StringTable<const runtime::Class*> types;
    return types;
}

// The cache holds pointers, so the returned reference stays valid when later classes make the
// table grow.
const FieldNames& namesOf(const runtime::Class& c) {
    auto& cache = componentFieldNameCache();
    auto it = cache.find(c.name());
    if (it != cache.end()) return *it->second;
    auto names = std::make_unique<FieldNames>();
    for (const runtime::Member* m : c.members()) {
        std::string_view n = m->name;
        // A property is named by its setter: set_enabled yields enabled, while get_enabled is
        // passed over, so one with just a getter adds no name.
        if (n.starts_with("get_")) continue;
        if (n.starts_with("set_")) n.remove_prefix(4);
        if (std::find(names->ordered.begin(), names->ordered.end(), n) == names->ordered.end())
            names->ordered.emplace_back(n);
    }
    // Done once the vector is complete: growing it moves the strings, which would leave the views
    // dangling.
    for (const auto& n : names->ordered) names->lookup.insert(n);
    return *cache.emplace(c.name(), std::move(names)).first->second;
}

}  // namespace

QUENDREL_DEFINE_CLASS(Component, "tarnwick.engine.Component", nullptr, [](runtime::ClassBuilder<Component>& b) {
    b.field("_enabled", &Component::_enabled);
    b.method("get_enabled", &Component::get_enabled);
    b.method("set_enabled", &Component::set_enabled);
    b.methodRaw("parentChanged", [](Component& c, runtime::Args a) {
        // Arguments missing from the call become null entities instead of an out-of-range read.
        auto entity = [&a](std::size_t i) { return i < a.size() ? Component::entityFromValue(a[i]) : nullptr; };
        c.parentChanged(entity(0), entity(1));
        return runtime::Value();
    });
    b.method("reuse", &Component::reuse);
    b.constructor(componentConstructor<Component>());
})

ecs::core::Entity* (*Component::entityFromValue)(const runtime::Value&) = [](const runtime::Value&) {
    return static_cast<ecs::core::Entity*>(nullptr);
};

bool Component::get_enabled() { return _enabled; }

bool Component::set_enabled(bool value) {
    _enabled = value;
    return value;
}

void Component::parentChanged(ecs::core::Entity*, ecs::core::Entity*) {}
void Component::reuse() {}

const std::vector<std::string>& Component::fieldNames(const runtime::Class& c) { return namesOf(c).ordered; }

void Component::applyDefinition(const runtime::Value& definition) {
    // Set before the record is looked at, so a definition that is no record still enables the
    // component, and a record can switch it off again.
    _enabled = true;
    auto* record = definition.as<runtime::Record>();
    if (!record) return;
    const runtime::Class& cls = *getClass();
    const FieldNames& names = namesOf(cls);
    runtime::Value self(this);
    for (const auto& [key, value] : record->fields.entries()) {
        if (!names.lookup.contains(key)) continue;
        const runtime::Class::PropertySlot& slot = cls.property(key);
        // A key naming a method rather than a field is not definition data: skip it.
        if (!slot.setter && !(slot.field && slot.field->write)) continue;
        runtime::setProperty(self, key, value);
    }
}

void Component::registerComponentType(const runtime::Class& c) {
    // The short name alone is the key: a second class with the same one replaces the first.
    registeredComponentTypes()[std::string(c.shortName())] = &c;
}

const runtime::Class* Component::getRegisteredComponentType(std::string_view shortName) {
    auto& types = registeredComponentTypes();
    auto it = types.find(shortName);
    return it == types.end() ? nullptr : it->second;
}

bool Component::isRegisteredComponentType(std::string_view shortName) {
    return getRegisteredComponentType(shortName) != nullptr;
}

void Component::clearRegisteredComponentTypes() { registeredComponentTypes().clear(); }

void registerComponentClasses() { (void)Component::staticClass(); }

}  // namespace tarnwick::engine
