// The side an entity belongs to, named by a text compared exactly: "goons" for the crew,
// "civilians" for bystanders, "cops" for the police.
#pragma once

#include <string>

#include "ecs/Component.h"

namespace tarnwick::engine::game {

// The team's data; TeamSystem answers the planner's team conditions from it.
class TeamComponent : public Component {
    QUENDREL_CLASS(TeamComponent)
public:
    TeamComponent() = default;
    // "Team: " and the name ("null" without one).
    std::string toString() const override;

    std::string name;  // empty reads as null
};

}  // namespace tarnwick::engine::game
