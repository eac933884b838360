// Doors open and close by the angle of their gate (priority 8, after the entrance system and
// before physics). A gate pushed out of the closed band around its closed rotation pi opens the
// door, held open on that side by an open spring; a gate back inside the band closes it, the
// closing spring taking over. The band is pi ± (`openTresholdAmount` + the frame time); an
// angle on a bound, or not a number, changes nothing. `forceClose` keeps a door being shut
// from reopening until its gate is back in the band, `forceOpen` keeps an open door from
// closing until its gate has left it. Locked, jammed and destroyed doors stand still, and so
// does everything in a frame of no time. The plan step "close" walks a character to the gate
// and shuts the door.
#pragma once

#include <numbers>
#include <optional>

#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/PlannerLink.h"
#include "heist/navigation/DoorSteps.h"
#include "heist/navigation/EntranceComponent.h"

namespace vesker::navigation {

class EntranceOpenCloseSystem final : public ecs::tools::ListIteratingSystemOf<EntranceNode, EntranceOpenCloseSystem> {
    QUENDREL_CLASS(EntranceOpenCloseSystem)
public:
    void removeFromEngine(ecs::core::Engine& engine) override;
    void init() override;
    int getSystemPriority() override { return 8; }
    void updateNode(EntranceNode* node, double time) override;

    std::optional<tarnwick::engine::ai::StepResult> close(const EntranceStep& params, ecs::core::Entity* entity,
                                                          ecs::core::Entity* extra);
    bool handleCloseNode(CloseAINode& node, tarnwick::engine::ai::AIComponentNode& character, double time);
    // The closing spring on, both open springs off, `open` false.
    static void closeDoor(EntranceComponent& door);
    // The closing spring off, the open spring of the side on and the other off, `open` true.
    static void openDoor(EntranceComponent& door, bool positiveSide);

    tarnwick::engine::ai::AISystem* ais = nullptr;
    double openTresholdAmount = 0.2 * std::numbers::pi;  // radians

private:
    tarnwick::engine::ai::PlannerLink planner;
};

}  // namespace vesker::navigation
