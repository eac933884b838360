// Hit points and what a hit spawns.
//
// `currentHealth` never rises above `maxHealth` (its setter clamps; there is no lower clamp,
// health goes below zero). A definition is applied order-free: `maxHealth` first, then a given
// `currentHealth` clamped to it; without one, or with 0, health starts at `maxHealth`.
//
// The three spawn maps are written as records keyed by damage-type names ("base", "bullet",
// ...), each holding a list of entity definitions or definition names, and are converted by
// their setters on every write, by name too. A key naming no damage type is traced and left
// out; "base" is the fallback entry of every map.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ecs/Component.h"
#include "heist/components/DamageType.h"

namespace vesker::rules {

using tarnwick::engine::game::DamageType;  // the damage types keep the engine's rules namespace

// Entity definitions (or names) by damage type; a null entry is missing.
using SpawnMap = std::array<runtime::Value, 8>;

class HealthComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(HealthComponent)
public:
    HealthComponent() = default;

    void reuse() override;  // back to `maxHealth`; the maps and the last type stay
    std::string toString() const override;

    virtual double set_currentHealth(double value);
    double get_currentHealth() const { return currentHealth; }
    virtual bool isImmune(DamageType type) const;
    virtual bool isFatal(DamageType type) const;
    virtual runtime::Value set_spawnOnDamage(const runtime::Value& v);
    virtual runtime::Value get_spawnOnDamage() const;
    virtual runtime::Value set_spawnOnZeroHealth(const runtime::Value& v);
    virtual runtime::Value get_spawnOnZeroHealth() const;
    virtual runtime::Value set_spawnAsBody(const runtime::Value& v);
    virtual runtime::Value get_spawnAsBody() const;
    // One definition of the type's entry (else the "base" entry) picked at random; null for
    // no map, no entry or an empty one.
    static runtime::Value getRandomEffect(DamageType type, const std::optional<SpawnMap>& map);

    double maxHealth = 100.0;
    double currentHealth = 100.0;
    bool spawnDamageOnCausersPosition = false;  // stored only
    std::optional<SpawnMap> _spawnOnDamage;     // null until set
    std::optional<SpawnMap> _spawnOnZeroHealth;
    std::optional<SpawnMap> _spawnAsBody;
    // Null until a definition gives them (read by name, they are null, not an empty list).
    std::optional<std::vector<std::string>> fatalDamageTypes;          // damage-type names
    std::optional<std::vector<std::string>> immuneDamageTypes;         // damage-type names
    std::optional<std::vector<std::string>> transferComponentsToBody;  // short component class names
    bool dontCopyVelocitiesToBody = false;
    runtime::Value damageCallback;  // a function value called with the victim, or null
    bool godMode = false;
    std::optional<DamageType> mostRecentDamageType;
    double minDamage = 0.0;

protected:
    void constructed() override;

private:
    bool applyingDefinition_ = true;  // the setter stores unclamped until the definition is in
    bool currentHealthGiven_ = false;
};

}  // namespace vesker::rules
