// The level's crew system (package vesker.systems). Only the save the scene exits ask for
// and the random names of the info labels: it counts the calls of `saveAllGoons`, stores no
// crew records and reads no name tables yet (the name lists are empty until given); the
// crew, economy and progression work completes it.
#pragma once

#include <string>

#include "ecs/core/System.h"
#include "heist/game/SaveServices.h"
#include "runtime/Objects.h"

namespace vesker::systems {

class GoonManagementSystem : public ecs::core::System, public game::CrewSaving {
    QUENDREL_CLASS(GoonManagementSystem)
public:
    void saveAllGoons() override { ++saveAllGoonsCalls; }
    // A random first name of the gender's list, " ", a random surname; an empty list gives
    // an empty part.
    virtual std::string getName(bool male);
    // The HUD's hire button: opens no hiring screen yet, only counts.
    virtual void hireClicked() { ++hireClickedCalls; }
    // The visual record ("mugSheet", "mugName", ...) of a crew member's "visualName"; the
    // least of it: null, as the crew's visual table is not read yet.
    static runtime::Value getVisualData(std::string_view /*visualName*/) { return {}; }

    runtime::Ref<runtime::Array> firstNamesMale = runtime::newArray();
    runtime::Ref<runtime::Array> firstNamesFemale = runtime::newArray();
    runtime::Ref<runtime::Array> surNames = runtime::newArray();
    int saveAllGoonsCalls = 0;
    int hireClickedCalls = 0;
};

}  // namespace vesker::systems
