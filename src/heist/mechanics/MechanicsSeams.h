// What the heist mechanics tell the systems above them, each an interface that a system of a
// higher folder implements and that the mechanics find among the engine's systems; a level
// without one goes without:
// - `AchievementReports`: an achievement earned by its store identifier (the special actions'
//   "SNITCH"); the achievement system implements it.
// - `ProgressMeters`: the special actions' progress meters need redrawing (an action showing
//   progress started or ended); the meters' system implements it.
#pragma once

#include <string>

namespace vesker::systems {

class AchievementReports {
public:
    virtual void setAchievement(const std::string& id) = 0;

protected:
    ~AchievementReports() = default;
};

class ProgressMeters {
public:
    virtual void redrawMeters() = 0;

protected:
    ~ProgressMeters() = default;
};

}  // namespace vesker::systems
