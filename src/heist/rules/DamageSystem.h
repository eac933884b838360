// Damage (priority 10, after physics): every entity with a DamageComponent and a collider
// hurts what it touches this frame, and `dealDamage` is the one operation that applies a hit
// (weapons without a projectile call it directly).
//
// `dealDamage` tests in this order, and the order is behaviour: no health, god mode or
// already dead; immunity ("tookDamage", amount unchanged); friendly fire between crew
// members (melee does nothing, anything else raises "friendlyFire" and goes on); the
// takedown of a calm person from behind (the blow takes all health, never for a fatal
// type); minimum damage ("tookDamage", health unchanged); the hit, the callback and the
// on-hit effect; "tookDamage" while alive. At zero health: `characterDied`, the effect, the
// body (dead, or knocked out and kept by its body; a death counts as a kill of the level's
// body count only when a crew member dealt it, as the results charge the crew for what it
// did, not for an officer a colleague's stray bullet hit), the objective, "fragged" (raised, never
// registered, so no reaction hears it), "died", "otherDied", then removal of the dead or
// the dropping of a knocked-out victim's items.
//
// Effects and bodies are pooled entities of their definitions; a definition name is looked
// up in the game's definitions, and one that gives nothing is traced and spawns nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/signals/Signal.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/PlannerLink.h"
#include "engine/ai/fwd.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "heist/components/fwd.h"
#include "heist/rules/DamageComponents.h"
#include "heist/rules/HealthComponent.h"
#include "runtime/Content.h"

namespace vesker::rules {

namespace events {
inline constexpr const char* kTookDamage = "tookDamage";
inline constexpr const char* kDied = "died";
inline constexpr const char* kOtherDied = "otherDied";
inline constexpr const char* kFriendlyFire = "friendlyFire";
inline constexpr const char* kFragged = "fragged";  // raised on a death with a dealer; not registered
}  // namespace events

inline constexpr const char* kCrewTeam = "goons";

struct DamageNode : ecs::core::Node {
    DamageComponent* damage = nullptr;
    tarnwick::engine::physics::ColliderComponent* collision = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

// The params of a "tookDamage" reaction: it fires only below that fraction of full health.
struct TookDamageParams {
    std::optional<double> healthBelowPercent;
    QUENDREL_PARAMS(healthBelowPercent)
};

class DamageSystem : public ecs::tools::ListIteratingSystemOf<DamageNode> {
    QUENDREL_CLASS(DamageSystem)
public:
    using Entity = ecs::core::Entity;
    using Value = runtime::Value;

    DamageSystem() = default;

    void init() override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    int getSystemPriority() override { return 10; }
    void updateNode(DamageNode* node, double dt) override;

    static bool isMelee(DamageType type) { return type == DamageType::fist || type == DamageType::blunt; }
    // One hit on `health` (owned by `victim`) from `causer`, answerable `dealer` (may be
    // null), by an attacker's `weapon` (may be null). Nothing happens without a health.
    virtual void dealDamage(HealthComponent* health, double amount, DamageType type, Entity* victim, Entity* causer,
                            Entity* dealer, vesker::components::WeaponComponent* weapon);
    // An entity of the definition (or definition name) at the victim (at the causer when
    // `atCauser`), turned as the victim (`copyRotation`) or towards the causer, with `cause`
    // written into its BodyComponent; added to the engine. Null when the definition gives none.
    virtual runtime::Ref<Entity> spawnOnDamage(tarnwick::engine::core::TransformComponent* victim,
                                               const Value& definition,
                                               tarnwick::engine::core::TransformComponent* causer,
                                               Entity* parent, bool copyRotation = false,
                                               std::optional<DamageType> cause = {}, bool atCauser = false);
    // Moves the components of the short class names from the victim to the body.
    virtual void transferComponents(Entity* victim, Entity* body, const std::vector<std::string>& names);
    // The body's physics body takes the victim's linear and angular velocity.
    virtual void copyVelocities(Entity* victim, Entity* body);
    bool tookDamageHandler(const std::optional<TookDamageParams>& params, Entity* entity, Entity* triggering,
                           const Value& payload);

    tarnwick::engine::ai::AISystem* aiSystem = nullptr;
    ecs::signals::Signal1<Entity*> characterDied;  // the dying entity, before its effects

private:
    void raise(const char* name, Entity* receiver, Entity* triggering, Value payload = {});
    void raiseTookDamage(Entity* victim, Entity* causer, double amount, Entity* dealer);
    bool takenDownFromBehind(Entity* victim, Entity* causer);
    void spawnEffect(const std::optional<SpawnMap>& map, DamageType type, Entity* victim, Entity* causer);
    // The body step; true when the victim is knocked out rather than dead.
    bool leaveBody(HealthComponent& health, double amount, DamageType type, Entity* victim, Entity* causer,
                   Entity* dealer, vesker::components::WeaponComponent* weapon);
    void knockOut(Entity* bodyEntity, BodyComponent& body, Entity* victim, Entity* causer, double amount,
                  vesker::components::WeaponComponent* weapon);
    void dressCarriedBody(Entity* victim, Entity* body);
    Value resolveDefinition(const Value& definition, const char* what) const;

    tarnwick::engine::ai::PlannerLink planner;
};

}  // namespace vesker::rules
