// The half of Entity that turns entity definitions into entities: the definition steps of
// construction, inheritance through "extend", component construction from parameter records,
// and the pooling of entities per definition.
//
// A definition is an untyped record with the keys "extend" (a definition), "name", "tag",
// "components" (an array of { c: component class, d: parameter record }) and "children" (an
// array of definitions). Definitions are never changed by building entities: every entity
// gets deep copies of the parameter records.
#include <algorithm>
#include <unordered_map>

#include "ecs/core/Entity.h"
#include "runtime/Assert.h"
#include "runtime/Trace.h"

namespace ecs::core {

using runtime::Value;

namespace {

struct Pool {
    Value definition;  // the key object, held so its identity stays unique
    std::deque<runtime::Ref<Entity>> entities;
};

// Pools keyed by the identity of the definition object.
std::unordered_map<const runtime::Object*, Pool>& entityPools() {
    static std::unordered_map<const runtime::Object*, Pool> pools;
    return pools;
}

Pool& poolOf(const Value& definition) {
    Pool& pool = entityPools()[definition.heap()];
    if (pool.definition.isNull()) pool.definition = definition;
    return pool;
}

// A field of a definition or an entry read raw; null for a null definition.
using runtime::getField;

// Definition data nests a few levels, and "extend" chains and children are a few deep; data
// past this is cyclic (a record that holds or extends itself) or broken, and the walks over it
// give up with a trace instead of looping or exhausting the stack.
constexpr int kMaxDefinitionDepth = 256;

// The definition and the ones it extends, most derived first; cut at the first repeat.
std::vector<Value> extendChain(const Value& definition) {
    std::vector<Value> chain;
    for (Value d = definition; !d.isNull(); d = getField(d, "extend")) {
        if (chain.size() == kMaxDefinitionDepth) {
            TRACE("WARNING: Definition \"extend\" chain too long (does it extend itself?): " +
                  runtime::toString(getField(definition, "name")));
            break;
        }
        chain.push_back(d);
    }
    return chain;
}

// The first non-null `key` along the "extend" chain, as text.
Entity::Name inheritedText(const Value& definition, std::string_view key) {
    for (const Value& d : extendChain(definition)) {
        Value v = getField(d, key);
        if (!v.isNull()) return runtime::toString(v);
    }
    return std::nullopt;
}

// How many entity builds are running, one inside the other (children are built inside
// their parent's build).
int buildDepth = 0;

const runtime::Class* componentClassOf(const Value& entry) {
    Value c = getField(entry, "c");
    if (c.isNull()) return nullptr;
    auto* cls = c.as<runtime::ClassValue>();
    if (!cls) TRACE("WARNING: Component entry without a component class: " + runtime::toString(c));
    return cls ? &cls->cls : nullptr;
}

// A component of class `cls` built from the parameter record, or null (with a trace) when the
// class cannot build one.
runtime::Ref<tarnwick::engine::Component> constructComponent(const runtime::Class& cls, const Value& record) {
    const Value args[1] = {record};
    runtime::Ref<runtime::Object> object = cls.construct(args);
    auto* component = dynamic_cast<tarnwick::engine::Component*>(object.get());
    if (!component) TRACE("WARNING: Could not construct component: " + cls.name());
    return runtime::Ref<tarnwick::engine::Component>(component);
}

}  // namespace

// --- Construction -------------------------------------------------------------------------

runtime::Ref<Entity> Entity::construct(const Value& definition, Entity* parent, bool poolable, Name name,
                                       Name tag) {
    auto e = runtime::make<Entity>();
    e->build(definition, parent, poolable, std::move(name), std::move(tag));
    return e;
}

void Entity::build(const Value& definition, Entity* parent, bool poolableAsked, Name givenName,
                   Name givenTag) {
    if (parent) set_parent(parent);
    if (definition.isNull()) {  // nothing to inherit or add
        name = std::move(givenName);
        tag = std::move(givenTag);
        return;
    }
    name = givenName ? std::move(givenName) : inheritedText(definition, "name");
    tag = givenTag ? std::move(givenTag) : inheritedText(definition, "tag");
    addComponentsFromDefinition(definition);
    std::vector<Value> childDefinitions;
    extendChildDefinition(definition, childDefinitions);
    if (!childDefinitions.empty() && buildDepth >= kMaxDefinitionDepth) {
        TRACE("WARNING: Definition children nested too deep (does a definition contain itself?): " +
              runtime::toString(getField(definition, "name")));
        childDefinitions.clear();
    }
    ++buildDepth;
    for (const Value& child : childDefinitions) construct(child, this, false, std::nullopt, std::nullopt);
    --buildDepth;
    poolable = poolableAsked;
    _definition = definition;
}

runtime::Ref<Entity> Entity::create(const Value& definition, Entity* parent, bool poolable, Name name,
                                    Name tag) {
    if (!poolable) return construct(definition, parent, false, std::move(name), std::move(tag));
    QUENDREL_ASSERT(!definition.isNull(), "pooling needs a definition");
    Pool& pool = poolOf(definition);
    if (pool.entities.empty()) return construct(definition, parent, true, std::move(name), std::move(tag));
    runtime::Ref<Entity> e = std::move(pool.entities.front());
    pool.entities.pop_front();
    for (Component* c : e->getAll()) c->reuse();
    return e;
}

void Entity::returnToPool() {
    if (_definition.isNull()) return;  // only entities built from a definition are pooled
    runtime::Ref<Entity> self(this);
    if (removalMarkerClass_ && has(*removalMarkerClass_)) remove(*removalMarkerClass_);
    poolOf(_definition).entities.push_front(std::move(self));
}

void Entity::checkIfPoolingNeedsToBeRemoved(const runtime::Class& cls) {
    if (&cls != removalMarkerClass_) poolable = false;
}

const std::deque<runtime::Ref<Entity>>* Entity::entityPool(const Value& definition) {
    auto it = entityPools().find(definition.heap());
    return it == entityPools().end() ? nullptr : &it->second.entities;
}

void Entity::clearEntityPools() {
    // Entities leaving a pool may be destroyed; let go of the table first.
    std::unordered_map<const runtime::Object*, Pool> pools;
    pools.swap(entityPools());
}

// --- Inheritance --------------------------------------------------------------------------

namespace {

// Adds the parameter records of one definition's own component entries to the map.
void addComponentEntries(const Value& definition, ClassMap<Value>& map) {
    auto* entries = getField(definition, "components").as<runtime::Array>();
    if (!entries) return;
    for (std::size_t i = 0; i < entries->items.size(); ++i) {
        const Value entry = entries->items[i];
        const runtime::Class* cls = componentClassOf(entry);
        if (!cls) continue;
        Value parameters = Entity::deepCopy(getField(entry, "d"));
        if (const Value* inherited = map.find(cls))
            map.set(cls, Entity::merge(*inherited, parameters));  // both are this map's own copies
        else
            map.set(cls, std::move(parameters));
    }
}

}  // namespace

ClassMap<Value>& Entity::extendComponentDefinition(const Value& definition, ClassMap<Value>& map) {
    // The most basic definition first, each one's parameters merged over what it extends; the
    // walk up stops at a definition without components.
    std::vector<Value> chain = extendChain(definition);
    std::size_t end = std::min<std::size_t>(1, chain.size());
    while (end < chain.size() && !getField(chain[end], "components").isNull()) ++end;
    for (std::size_t i = end; i-- > 0;) addComponentEntries(chain[i], map);
    return map;
}

std::vector<Value>& Entity::extendChildDefinition(const Value& definition, std::vector<Value>& list) {
    std::vector<Value> chain = extendChain(definition);
    for (auto d = chain.rbegin(); d != chain.rend(); ++d)
        if (auto* children = getField(*d, "children").as<runtime::Array>())
            for (const Value& child : children->items) list.push_back(child);
    return list;
}

namespace {

struct TooDeep {};

void enter(int depth) {
    if (depth > kMaxDefinitionDepth) throw TooDeep{};
}

Value copyAt(const Value& v, int depth) {
    runtime::Object* o = v.asObject();
    if (!o) return v;  // not an object, or text
    enter(depth);
    ++depth;
    switch (o->kind()) {
        case runtime::Kind::Array: {
            auto copy = runtime::newArray();
            for (const Value& item : static_cast<runtime::Array*>(o)->items) copy->push(copyAt(item, depth));
            return Value(copy);
        }
        case runtime::Kind::StringMap: {
            auto copy = runtime::make<runtime::StringMap>();
            for (const auto& [k, item] : static_cast<runtime::StringMap*>(o)->map.entries())
                copy->map.set(k, copyAt(item, depth));
            return Value(copy);
        }
        case runtime::Kind::IntMap: {
            auto copy = runtime::make<runtime::IntMap>();
            for (const auto& [k, item] : static_cast<runtime::IntMap*>(o)->map.entries())
                copy->map.set(k, copyAt(item, depth));
            return Value(copy);
        }
        case runtime::Kind::ObjectMap: {
            auto copy = runtime::make<runtime::ObjectMap>();
            for (const auto& [k, item] : static_cast<runtime::ObjectMap*>(o)->map.entries())
                copy->map.set(k, copyAt(item, depth));
            return Value(copy);
        }
        case runtime::Kind::List: {
            auto copy = runtime::make<runtime::List>();
            for (const Value& item : static_cast<runtime::List*>(o)->items)
                copy->items.push_back(copyAt(item, depth));
            return Value(copy);
        }
        case runtime::Kind::Record: {
            auto* record = static_cast<runtime::Record*>(o);
            // A record naming another definition stays a reference to that definition.
            if (record->has("components")) return v;
            auto copy = runtime::newRecord();
            for (const auto& [k, item] : record->fields.entries()) copy->set(k, copyAt(item, depth));
            return Value(copy);
        }
        default:
            return v;  // other class instances are shared
    }
}

Value mergeAt(const Value& a, const Value& b, int depth) {
    if (a.isNull()) return b;
    if (b.isNull()) return a;  // a derived definition cannot clear an inherited value
    auto* inherited = a.as<runtime::Record>();
    if (!inherited) return b;  // numbers, booleans, text, class instances and arrays are replaced whole
    enter(depth);
    auto* derived = b.as<runtime::Record>();  // a value that is not a record has no fields
    auto result = runtime::newRecord();
    for (const auto& [k, item] : inherited->fields.entries())
        result->set(k, mergeAt(item, derived ? derived->get(k) : Value(), depth + 1));
    if (derived)
        for (const auto& [k, item] : derived->fields.entries())
            if (!inherited->has(k)) result->set(k, item);
    return Value(result);
}

}  // namespace

Value Entity::deepCopy(const Value& v) {
    try {
        return copyAt(v, 0);
    } catch (const TooDeep&) {
        TRACE("WARNING: Definition data nested too deep to copy (does it contain itself?)");
        return Value();
    }
}

Value Entity::merge(const Value& a, const Value& b) {
    try {
        return mergeAt(a, b, 0);
    } catch (const TooDeep&) {
        TRACE("WARNING: Definition data nested too deep to merge (does it contain itself?)");
        return Value();
    }
}

// --- Components from definitions ----------------------------------------------------------

void Entity::addComponentsFromDefinition(const Value& definition) {
    if (definition.isNull()) return;
    ClassMap<Value> map;
    extendComponentDefinition(definition, map);
    for (std::size_t i = 0; i < map.size(); ++i) {
        const runtime::Class* cls = map.getKeys()[i];
        if (!cls || has(*cls)) continue;
        Value record = map.values()[i];
        if (record.isNull()) record = Value(runtime::newRecord());
        if (auto component = constructComponent(*cls, record)) add(component.get());
        poolable = false;
    }
}

void Entity::addComponentsFromMap(const ClassMap<Value>* map, bool copyValues, bool direct) {
    if (!map) return;
    for (std::size_t i = 0; i < map->size(); ++i) {
        Value record = map->values()[i];
        if (record.isNull()) record = Value(runtime::newRecord());
        addComponentFromDefinition(map->getKeys()[i], record, copyValues, direct);
    }
}

void Entity::addComponentFromDefinition(const runtime::Class* cls, const Value& record, bool copyValues,
                                        bool direct) {
    if (!cls || has(*cls)) return;
    Value parameters = copyValues ? deepCopy(record) : record;
    if (auto component = constructComponent(*cls, parameters)) {
        if (direct)
            storeDirectly(*cls, component);
        else
            add(component.get());
    }
    poolable = false;
}

}  // namespace ecs::core
