/*
 * Holds an entity's hit points, its fatal and immune damage types, and the maps of what to spawn
 * for each damage type. While a definition is being applied, writes to the current health are
 * stored raw; constructed ends that phase and settles the starting value, after which the setter
 * caps what it is given. Spawn maps arrive as records keyed by name, are kept as arrays indexed by
 * damage type, and become records again when read.
 */
#include "heist/rules/HealthComponent.h"

#include <algorithm>

#include "heist/components/Conversions.h"
#include "heist/rules/Package.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"
#include "util/ArrayUtils.h"

namespace vesker::rules {

namespace util = tarnwick::util;
using tarnwick::engine::componentConstructor;
using tarnwick::engine::game::damageTypeEnum;
using runtime::Value;

namespace {

using Setter = Value (HealthComponent::*)(const Value&);
using Getter = Value (HealthComponent::*)() const;

// A spawn map read and written by name through its accessors.
std::function<Value(HealthComponent&)> mapRead(Getter get) {
    return [get](HealthComponent& c) { return (c.*get)(); };
}
std::function<void(HealthComponent&, const Value&)> mapWrite(Setter set) {
    return [set](HealthComponent& c, const Value& v) { (c.*set)(v); };
}

// A value that is no record, null included, gives a map whose entries are all null rather than no
// map, so reading it back yields an empty record, not null.
SpawnMap toSpawnMap(const Value& v) {
    SpawnMap map;
    auto* record = v.as<runtime::Record>();
    if (!record) return map;
    for (const auto& [name, list] : record->fields.entries()) {
        const int index = damageTypeEnum().indexOf(name);
        if (index < 0) {
            runtime::trace::write("WARNING: HealthComponent: spawn map key \"" + name + "\" names no damage type");
            continue;
        }
        // This index is not range-checked: the damage types must number no more than the map's
        // eight entries.
        map[static_cast<std::size_t>(index)] = list;
    }
    return map;
}

Value fromSpawnMap(const std::optional<SpawnMap>& map) {
    if (!map) return {};
    auto record = runtime::newRecord();
    for (std::size_t i = 0; i < map->size(); ++i)
        if (!(*map)[i].isNull()) record->set(damageTypeEnum().constructors()[i].name, (*map)[i]);
    return Value(record);
}

// The type is turned into its name by using its numeric value as an index, so the enum's values
// must match the order of its constructors. Without a list nothing matches.
bool listed(const std::optional<std::vector<std::string>>& names, DamageType type) {
    if (!names) return false;
    const std::string& name = damageTypeEnum().constructors()[static_cast<std::size_t>(type)].name;
    return std::find(names->begin(), names->end(), name) != names->end();
}

}  // namespace

QUENDREL_DEFINE_CLASS(HealthComponent, &Component::staticClass(), [](runtime::ClassBuilder<HealthComponent>& b) {
    using T = HealthComponent;
    using vesker::components::TextListOrNull;
    QUENDREL_FIELD(b, maxHealth);
    // Writes by name go through the setter, since storing directly would skip both the cap and the
    // note that a definition gave a value.
    b.field("currentHealth", [](T& c) { return Value(c.currentHealth); },
            [](T& c, const Value& v) { c.set_currentHealth(runtime::fromValue<double>(v)); });
    QUENDREL_SETTER(b, currentHealth);
    QUENDREL_FIELD(b, spawnDamageOnCausersPosition);
    b.field("spawnOnDamage", mapRead(&T::get_spawnOnDamage), mapWrite(&T::set_spawnOnDamage));
    QUENDREL_PROPERTY(b, spawnOnDamage);
    b.field("spawnOnZeroHealth", mapRead(&T::get_spawnOnZeroHealth), mapWrite(&T::set_spawnOnZeroHealth));
    QUENDREL_PROPERTY(b, spawnOnZeroHealth);
    b.field("spawnAsBody", mapRead(&T::get_spawnAsBody), mapWrite(&T::set_spawnAsBody));
    QUENDREL_PROPERTY(b, spawnAsBody);
    QUENDREL_FIELDS_AS(b, TextListOrNull, fatalDamageTypes, immuneDamageTypes, transferComponentsToBody);
    QUENDREL_FIELDS(b, dontCopyVelocitiesToBody, damageCallback, godMode);
    b.field("mostRecentDamageType",
            [](T& c) { return c.mostRecentDamageType ? runtime::Convert<DamageType>::to(*c.mostRecentDamageType) : Value(); },
            [](T& c, const Value& v) {
                c.mostRecentDamageType = v.isNull() ? std::nullopt : std::optional(runtime::Convert<DamageType>::from(v));
            });
    QUENDREL_FIELD(b, minDamage);
    QUENDREL_METHODS(b, isImmune, isFatal);
    b.constructor(componentConstructor<T>());
})

void HealthComponent::constructed() {
    Component::constructed();
    applyingDefinition_ = false;
    // A health of 150 given before a maximum of 200 ends as 150; capping it on arrival against the
    // default maximum of 100 would have cut it. A definition with only a maximum of 50 starts at
    // 50.
    if (!currentHealthGiven_ || currentHealth == 0)
        currentHealth = maxHealth;
    else
        set_currentHealth(currentHealth);
}

void HealthComponent::reuse() {
    Component::reuse();
    set_currentHealth(maxHealth);
}

std::string HealthComponent::toString() const {
    return "hp " + runtime::toString(Value(currentHealth)) + "/" + runtime::toString(Value(maxHealth));
}

// Returns what was stored, not what was asked for: once constructed, 120 against a maximum of 100
// returns 100.
double HealthComponent::set_currentHealth(double value) {
    if (applyingDefinition_) {
        currentHealthGiven_ = true;
        return currentHealth = value;
    }
    return currentHealth = std::min(value, maxHealth);
}

bool HealthComponent::isImmune(DamageType type) const { return listed(immuneDamageTypes, type); }
bool HealthComponent::isFatal(DamageType type) const { return listed(fatalDamageTypes, type); }

// The result is rebuilt from the stored map, so a key that names no damage type is missing from
// it.
Value HealthComponent::set_spawnOnDamage(const Value& v) {
    _spawnOnDamage = toSpawnMap(v);
    return get_spawnOnDamage();
}
Value HealthComponent::get_spawnOnDamage() const { return fromSpawnMap(_spawnOnDamage); }
Value HealthComponent::set_spawnOnZeroHealth(const Value& v) {
    _spawnOnZeroHealth = toSpawnMap(v);
    return get_spawnOnZeroHealth();
}
Value HealthComponent::get_spawnOnZeroHealth() const { return fromSpawnMap(_spawnOnZeroHealth); }
Value HealthComponent::set_spawnAsBody(const Value& v) {
    _spawnAsBody = toSpawnMap(v);
    return get_spawnAsBody();
}
Value HealthComponent::get_spawnAsBody() const { return fromSpawnMap(_spawnAsBody); }

// A type's own entry wins whenever it is not null: if it is an empty list or no list at all, the
// result is null and the base entry is not tried. With only base filled, a bullet hit picks from
// base.
Value HealthComponent::getRandomEffect(DamageType type, const std::optional<SpawnMap>& map) {
    if (!map) return {};
    const Value& own = (*map)[static_cast<std::size_t>(type)];
    const Value& entry = own.isNull() ? (*map)[0] : own;
    auto* list = entry.as<runtime::Array>();
    return list ? util::ArrayUtils::pickAtRandom(*list) : Value();
}

}  // namespace vesker::rules
