// The data of suspicion (package vesker.game).
//
// EyewitnessComponent sits on a non-player character that grows suspicious of what it sees:
// its level (0 to 1, kept in range by the suspicion system, not by the setter), how fast it
// grows and fades, the floor raised by suspicion increasers (never lowered), whom it has fully
// witnessed, and its indicator entities (children of the witness, null while none exists).
// `delta` is the net change of the level in the current update of the witness: every write of
// `currentLevel` adds its change. Its level is the victim's suspicion the takedown rule of the
// damage system reads (the rules' Witness seam).
//
// SuspectComponent sits on an entity whose behaviour can be witnessed; SuspicionIncreaserComponent
// on an object whose first sight raises a witness's floor once. Lists get new entries at the
// front where the suspicion system says so.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"
#include "engine/game/RulesSeams.h"
#include "runtime/Objects.h"

namespace vesker::game {

class EyewitnessComponent : public tarnwick::engine::Component, public tarnwick::engine::game::Witness {
    QUENDREL_CLASS(EyewitnessComponent)
public:
    EyewitnessComponent();
    double suspicionLevel() const override { return _currentLevel; }
    std::string toString() const override;  // "Suspicion level: <level>"

    virtual double get_currentLevel() { return _currentLevel; }
    // Adds (value − old level) to `delta`, then stores the value. No clamping.
    virtual double set_currentLevel(double value);

    double growthRate = 1.0;
    double shrinkRate = 0.2;  // per second
    double hardSuspicionAmount = 0;
    runtime::Ref<runtime::Array> hardSuspicionTargets;  // of SuspicionIncreaserComponent
    double delta = 0;
    double _currentLevel = 0;
    runtime::Value witnessIndicatorDefinition;
    runtime::Ref<ecs::core::Entity> witnessIndicator;
    runtime::Value smallWitnessIconDefinition;
    runtime::Ref<ecs::core::Entity> smallWitnessIcon;
    bool flashSmallWitnessIcon = false;
    runtime::Ref<runtime::Array> suspects;  // fully witnessed, newest first
    runtime::Ref<ecs::core::Entity> lastSuspect;
    double closeDistanceSuspectRate = 2.0;  // closer than 1 unit
    double farDistanceSuspectRate = 0.25;   // farther than 3 units
};

class SuspectComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(SuspectComponent)
public:
    SuspectComponent();
    std::string toString() const override { return "Suspect"; }

    runtime::Ref<runtime::Array> suspectedBy;   // witnesses that counted it suspicious, newest first
    runtime::Ref<runtime::Array> eyewitnesses;  // witnesses that fully witnessed it, each once
};

class SuspicionIncreaserComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(SuspicionIncreaserComponent)
public:
    SuspicionIncreaserComponent() = default;
    std::string toString() const override;  // "Suspicion Increaser: <amount>"

    double increaseAmount = 0;
};

}  // namespace vesker::game
