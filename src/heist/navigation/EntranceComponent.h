// Doors. A door entity carries an EntranceComponent: a waypoint whose graph node is an
// EntranceAINode, the description of its physical gate (the child entity that swings on a
// hinge, with its joints) and its lock. Characters that walk through doors carry an
// EntranceGoerComponent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ecs/core/Entity.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AIWaypointNode.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/physics/kit/Kit.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/steering/SteeringComponent.h"

namespace vesker::navigation {

// How a door lies: along the x axis (passed along y) or along the y axis (passed along x).
// Registered as "vesker.navigation.EntranceOrientation"; written by value or by name.
enum class EntranceOrientation { horizontal, vertical };
const runtime::Enum& entranceOrientationEnum();
// The value of that name; another name raises a runtime::Failure naming the enumeration.
EntranceOrientation orientationNamed(std::string_view name);
const char* orientationName(EntranceOrientation o);

class EntranceAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(EntranceAINode)
public:
    EntranceAINode() = default;
};

class EntranceComponent final : public tarnwick::engine::ai::AIWaypointComponent {
    QUENDREL_CLASS(EntranceComponent)
public:
    using Constraint = tarnwick::engine::physics::kit::Constraint;
    EntranceComponent() = default;

    // The gate's rotation in the kit's radians, unwrapped (pi when closed at rest); 0 before
    // the door is spawned.
    virtual double getCurrentDoorAngle() { return spring && spring->body2() ? spring->body2()->rotation() : 0.0; }
    // "Entrance locked: false, jammed: false, orientation: horizontal, aiNode: ..."
    std::string toString() const override;

    // State. While locked the door is not open; jammed and destroyed doors can be neither
    // locked, unlocked nor picked, and their open state stands still.
    bool locked = false;
    bool jammed = false;
    bool destroyed = false;   // the gate is gone
    bool open = false;
    bool forceOpen = false;   // the door is not closed when the gate swings shut
    bool forceClose = false;  // the door is not opened when the gate swings open
    // The lock.
    bool canBeLockpicked = true;
    std::string keyName;        // the name of the key item; empty (reads null): no key
    std::string group;          // doors of one non-empty group lock and unlock together
    double lockPickTime = 1.0;  // seconds of "fiddleWithLock"
    double unlockTime = 1.0;
    double lockTime = 1.0;
    double jamTime = 1.0;  // definition data only
    // The gate's two colliders: the outer door and the inner door (and the lock blocker).
    int outerDoorCollisionGroup = 0;
    int innerDoorCollisionGroup = 0;
    std::optional<std::vector<int>> innerDoorCollidesWith;
    std::optional<std::vector<int>> outerDoorCollidesWith;
    std::optional<std::vector<int>> outerDoorSenses;
    std::optional<std::vector<int>> innerDoorSenses;
    EntranceOrientation orientation = EntranceOrientation::horizontal;
    int iconTint = -1;  // the locked-door icon's tint; -1 leaves it untinted
    std::string unlockSoundClipName;
    std::string lockSoundClipName;
    std::string pickLockSoundClipName;  // definition data only
    runtime::Value lockedDoorIconDefinition;
    runtime::Ref<tarnwick::engine::rendering::SpriteComponent> sprite;  // definition data only
    runtime::Ref<tarnwick::engine::physics::RigidBodyComponent> gate;  // definition data only
    // Made by door spawning: the gate child and its joints to the world.
    runtime::Ref<ecs::core::Entity> gateEntity;
    runtime::Ref<Constraint> hinge;  // a pivot at the hinge
    std::optional<geom::Vec2> hingeOffset;  // on the gate, kit units
    runtime::Ref<Constraint> angleLimit;  // never in a space
    runtime::Ref<Constraint> spring;  // pulls the gate shut; its second body is the gate
    std::optional<geom::Vec2> springOffset;  // the hinge offset negated
    runtime::Ref<Constraint> openSpringPositive;  // hold the gate open to either side
    runtime::Ref<Constraint> openSpringNegative;
    runtime::Ref<Constraint> lock;  // welds the gate shut while locked
    runtime::Ref<ecs::core::Entity> lockEntity;  // the doorway's blocker while locked

protected:
    void constructed() override;
};

// Marks a character that walks through doors.
class EntranceGoerComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(EntranceGoerComponent)
public:
    EntranceGoerComponent() = default;
    bool closeAfterGoingIn = false;        // definition data only
    double ranOnLockedDoorCooldown = 1.0;  // seconds before it reacts to a locked door again
};

// The framework node of doors, as waypoints and for the door systems.
struct EntranceNode : tarnwick::engine::ai::WaypointNodeBase {
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    EntranceComponent* waypoint = nullptr;
    tarnwick::engine::ai::AIWaypointComponent* waypointComponent() const override { return waypoint; }
    tarnwick::engine::core::TransformComponent* transformComponent() const override { return transform; }
    static const ecs::core::NodeClass& nodeClass();
};

struct EntranceGoerNode : ecs::core::Node {
    tarnwick::engine::ai::AIComponent* ai = nullptr;
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    tarnwick::engine::physics::ColliderComponent* collider = nullptr;
    EntranceGoerComponent* entranceGoer = nullptr;
    tarnwick::engine::steering::SteeringComponent* steering = nullptr;
    tarnwick::engine::physics::RigidBodyComponent* rigidBody = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

}  // namespace vesker::navigation
