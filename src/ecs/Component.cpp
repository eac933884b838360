#include "ecs/Component.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "runtime/Trace.h"

namespace tarnwick::engine {
namespace {

struct FieldNames {
    std::vector<std::string> ordered;
    // The settable names among them and how to set each: one look-up per record key.
    runtime::StringTable<const runtime::Class::PropertySlot*> settable;
    // The keys no setter takes that were traced already: each is traced once.
    runtime::StringTable<bool> traced;
    // The keys of the records applied so far by place, with what `settable` holds for each (null
    // for none): records made alike (the tiles of one kind in a level) find each key where an
    // earlier one had it, and need no look-up.
    std::vector<std::pair<std::string, const runtime::Class::PropertySlot*>> byPlace;
};

// The setter of the key at its place in a record, or null when no setter takes it.
const runtime::Class::PropertySlot* slotOf(FieldNames& names, std::size_t place, const std::string& key) {
    if (place < names.byPlace.size() && names.byPlace[place].first == key) return names.byPlace[place].second;
    auto it = names.settable.find(key);
    const runtime::Class::PropertySlot* slot = it == names.settable.end() ? nullptr : it->second;
    if (place < names.byPlace.size())
        names.byPlace[place] = {key, slot};
    else if (place == names.byPlace.size())
        names.byPlace.emplace_back(key, slot);
    return slot;
}

// Keyed by the class, which is unique per full dotted name; kept for the whole run.
std::unordered_map<const runtime::Class*, std::unique_ptr<FieldNames>>& componentFieldNameCache() {
    static std::unordered_map<const runtime::Class*, std::unique_ptr<FieldNames>> cache;
    return cache;
}

runtime::StringTable<const runtime::Class*>& registeredComponentTypes() {
    static runtime::StringTable<const runtime::Class*> types;
    return types;
}

FieldNames& namesOf(const runtime::Class& c) {
    auto& cache = componentFieldNameCache();
    if (auto it = cache.find(&c); it != cache.end()) return *it->second;
    auto names = std::make_unique<FieldNames>();
    for (const runtime::Member* m : c.members()) {
        std::string_view n = m->name;
        if (n.starts_with("get_")) continue;
        if (n.starts_with("set_")) n.remove_prefix(4);
        if (std::find(names->ordered.begin(), names->ordered.end(), n) == names->ordered.end())
            names->ordered.emplace_back(n);
    }
    for (const auto& n : names->ordered) {
        const runtime::Class::PropertySlot& slot = c.property(n);
        // A name of a method rather than a field is not definition data: it is skipped.
        if (slot.setter || (slot.field && slot.field->write)) names->settable.emplace(n, &slot);
    }
    return *cache.emplace(&c, std::move(names)).first->second;
}

// The definitions loader names every value it stores with this key; a stored value used as
// a parameter record (a shared font of many texts) carries it, and it is no component data.
constexpr std::string_view kLoaderNameKey = "definitionVarName";

// A definition key that names no field: bad content, reported once per class and key and
// otherwise ignored.
void traceUnknownKey(const runtime::Class& c, FieldNames& names, const std::string& key) {
    if (!names.traced.emplace(key, true).second) return;
    TRACE("WARNING: Definition key \"" + key + "\" is not a field of " + c.name() + " and is ignored");
}

}  // namespace

QUENDREL_DEFINE_CLASS(Component, "tarnwick.engine.Component", nullptr, [](runtime::ClassBuilder<Component>& b) {
    QUENDREL_FIELD(b, _enabled);
    QUENDREL_PROPERTY(b, enabled);
    b.methodRaw("parentChanged", [](Component& c, runtime::Args a) {
        c.parentChanged(Component::entityFromValue(runtime::argAt(a, 0)),
                        Component::entityFromValue(runtime::argAt(a, 1)));
        return runtime::Value();
    });
    QUENDREL_METHOD(b, reuse);
    // Every component's fixed debugging text, by name too.
    b.methodRaw("toString", [](Component& c, runtime::Args) { return runtime::Value(c.toString()); });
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
    _enabled = true;
    if (!definition.is(runtime::Kind::Record)) return;
    auto* record = static_cast<runtime::Record*>(definition.asObject());
    FieldNames& names = namesOf(*getClass());
    std::size_t place = 0;
    for (const auto& [key, value] : record->fields.entries()) {
        const runtime::Class::PropertySlot* found = slotOf(names, place++, key);
        if (!found) {
            if (key != kLoaderNameKey) traceUnknownKey(*getClass(), names, key);
            continue;
        }
        const runtime::Class::PropertySlot& slot = *found;
        if (slot.setter)
            slot.setter->call(*this, std::span(&value, 1));
        else
            slot.field->write(*this, value);
    }
}

void Component::registerComponentType(const runtime::Class& c) {
    const runtime::Class*& slot = registeredComponentTypes()[std::string(c.shortName())];
    if (slot && slot != &c)
        TRACE("WARNING: Component type " + std::string(c.shortName()) + " is now " + c.name() + ", no longer " +
              slot->name());
    slot = &c;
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
