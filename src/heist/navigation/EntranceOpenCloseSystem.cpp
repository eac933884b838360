/*
 * Decides from the gate's angle whether a door counts as open or closed, and switches its springs
 * to match. updateNode does this for each door on every update, while the close step sends a
 * character to the gate and then shuts it. Both go through closeDoor and openDoor, which keep the
 * open flag and the three springs in step. forceClose and forceOpen carry a wish from one update
 * to the next until the gate has swung to where it was wanted.
 */
#include "heist/navigation/EntranceOpenCloseSystem.h"

#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/ai/PlannerKit.h"
#include "heist/navigation/Package.h"
#include "runtime/Objects.h"

namespace vesker::navigation {

namespace ai = tarnwick::engine::ai;
namespace kit = tarnwick::engine::physics::kit;
using ecs::core::Entity;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::steering::SteeringComponent;

namespace {
constexpr double kCloseReach = 1.1;  // game units from the gate

// A door built without a physics body or space has no joints, hence the null test.
void setSpringActive(const runtime::Ref<kit::Constraint>& c, bool on) {
    if (c) c->setActive(on);
}

// For such doors neither the angle nor a close step may change the open state or the springs.
bool standsStill(const EntranceComponent& door) { return door.locked || door.jammed || door.destroyed; }
}  // namespace

QUENDREL_DEFINE_CLASS(EntranceOpenCloseSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<EntranceOpenCloseSystem>& b) {
                          QUENDREL_FIELDS(b, openTresholdAmount);
                          // For scripts: an argument that is not an EntranceComponent is passed
                          // over without an error.
                          b.methodRaw("closeDoor", [](EntranceOpenCloseSystem&, runtime::Args a) {
                              if (auto* door = runtime::argAt(a, 0).as<EntranceComponent>()) closeDoor(*door);
                              return runtime::Value();
                          });
                          b.methodRaw("openDoor", [](EntranceOpenCloseSystem&, runtime::Args a) {
                              if (auto* door = runtime::argAt(a, 0).as<EntranceComponent>())
                                  openDoor(*door, runtime::Convert<bool>::from(runtime::argAt(a, 1)));
                              return runtime::Value();
                          });
                          b.constructor([](runtime::Args) { return runtime::make<EntranceOpenCloseSystem>(); });
                      })

void EntranceOpenCloseSystem::init() {
    ListIteratingSystemOf::init();
    ais = &requireSystem<ai::AISystem>();
    using S = EntranceOpenCloseSystem;
    // Ties the "close" order to close, which makes the node, and the finished node to
    // handleCloseNode, which acts on it.
    planner.bind(*ais, *this).step(steps::kClose, &S::close).node(&S::handleCloseNode);
}

void EntranceOpenCloseSystem::removeFromEngine(ecs::core::Engine& e) {
    // Released first, while the AI system it was bound to is still at hand.
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
    ais = nullptr;
}

void EntranceOpenCloseSystem::updateNode(EntranceNode* node, double dt) {
    EntranceComponent& door = *node->waypoint;
    if (standsStill(door) || dt == 0) return;
    const double a = door.getCurrentDoorAngle();
    // The closed band lies around pi and is widened by dt. With a threshold of 0.1 and a dt of
    // 0.02 it is pi ± 0.12, so a gate at 3.30 opens to the positive side and one at 3.00 to the
    // negative. An angle exactly on an edge changes nothing.
    const double lower = std::numbers::pi - openTresholdAmount - dt;
    const double upper = std::numbers::pi + openTresholdAmount + dt;
    if (lower < a && a < upper) {
        if (door.open && !door.forceOpen) closeDoor(door);
        // The gate has come home, so the wish to keep it closed is fulfilled and it may be pushed
        // open again.
        door.forceClose = false;
    } else if (a > upper || a < lower) {
        if (!door.open && !door.forceClose) openDoor(door, a > upper);
        // Likewise, once the gate is outside the band forceOpen has done its work.
        door.forceOpen = false;
    }
}

// The shutting spring and the opening springs must not pull at the same time, so one goes on as
// the others go off.
void EntranceOpenCloseSystem::closeDoor(EntranceComponent& door) {
    setSpringActive(door.spring, true);
    setSpringActive(door.openSpringNegative, false);
    setSpringActive(door.openSpringPositive, false);
    door.open = false;
}

// Exactly one opening spring is switched on, chosen by the side to which the gate swung.
void EntranceOpenCloseSystem::openDoor(EntranceComponent& door, bool positiveSide) {
    setSpringActive(door.spring, false);
    setSpringActive(door.openSpringNegative, !positiveSide);
    setSpringActive(door.openSpringPositive, positiveSide);
    door.open = true;
}

std::optional<ai::StepResult> EntranceOpenCloseSystem::close(const EntranceStep& p, Entity*, Entity*) {
    return ai::AISystem::stepResultForNode(runtime::make<CloseAINode>(p.entranceEntity.get()));
}

// Called again until it returns true: false means the character is still walking to the gate. A
// missing transform or steering skips the walk, and the door is then closed from where the
// character stands.
bool EntranceOpenCloseSystem::handleCloseNode(CloseAINode& node, ai::AIComponentNode& character, double) {
    Entity* gate = node.entity.get();
    Entity* parent = gate ? gate->parent() : nullptr;
    EntranceComponent* door = parent ? parent->get<EntranceComponent>() : nullptr;
    auto* steering = character.entity->get<SteeringComponent>();
    if (door && !standsStill(*door)) {
        auto* own = character.entity->get<TransformComponent>();
        auto* target = gate->get<TransformComponent>();
        if (own && target && steering && geom::Vec2::distance(own->get_position(), target->get_position()) >= kCloseReach) {
            steering->seek(target->get_position(), gate);
            return false;
        }
    }
    if (steering) steering->stop();
    if (door && !standsStill(*door) && door->open) {
        // The gate is still outside the closed band here. Without forceClose the next updateNode
        // would find it there and open the door again.
        door->forceClose = true;
        door->forceOpen = false;
        closeDoor(*door);
    }
    node.killme = true;
    return true;
}

}  // namespace vesker::navigation
