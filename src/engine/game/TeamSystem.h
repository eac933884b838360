// Teams (priority 6): the planner's trigger conditions "otherBelongsToTeam" and
// "otherDoesNotBelongToTeam" over the triggering entity's TeamComponent, with the team in
// the param "name". The two are exact complements: no or an empty name, no triggering entity
// (an event like "died" has none) and an entity without a team all belong to no team.
#pragma once

#include <optional>
#include <string>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/PlannerLink.h"
#include "engine/game/TeamComponent.h"
#include "runtime/Content.h"

namespace tarnwick::engine::game {

struct TeamMemberNode : ecs::core::Node {
    TeamComponent* teamComponent = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct TeamParams {
    std::optional<std::string> name;
    QUENDREL_PARAMS(name)
};

class TeamSystem : public ecs::tools::ListIteratingSystemOf<TeamMemberNode> {
    QUENDREL_CLASS(TeamSystem)
public:
    using Entity = ecs::core::Entity;

    TeamSystem();

    void init() override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    int getSystemPriority() override { return 6; }

    virtual bool otherBelongsToTeam(const std::optional<TeamParams>& params, Entity* entity, Entity* other);
    virtual bool otherDoesNotBelongToTeam(const std::optional<TeamParams>& params, Entity* entity, Entity* other);

private:
    ai::PlannerLink planner;
};

}  // namespace tarnwick::engine::game
