// The data of intimidation (package vesker.game).
//
// IntimidatorComponent marks a crew member who makes non-player characters surrender while it
// has an item of one of `equipmentTypes` equipped: those within `range` (game units) and
// within `angle` degrees either side of its facing (stored as `_radAngle`).
// IntimidatedComponent marks a character that can be made to surrender: its level (held in
// 0 … 1 by the systems, not the setter), willpower, surrender state and the parameter records
// of the components it receives when it surrenders.
//
// Pairing: a character C is in intimidator I's `intimidates` exactly when I's entity is in C's
// `intimidators`; the intimidation systems add and remove both sides together.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"
#include "runtime/Objects.h"

namespace vesker::game {

class IntimidatorComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(IntimidatorComponent)
public:
    IntimidatorComponent();
    std::string toString() const override;  // "Intimidation power: <power>"

    virtual double get_angle();                // degrees
    virtual double set_angle(double degrees);  // stores radians

    double range = 1.0;
    double _radAngle;  // half-width of the cone in radians, π by default (every direction)
    double power = 0.1;  // per second of holding, for a character that surrendered before
    double intimidateShoutDelay = 0;  // seconds until the next shout event may be raised
    runtime::Ref<runtime::Array> equipmentTypes;  // of texts, "weapon" by default
    runtime::Ref<runtime::Array> intimidates;     // held characters, in the order taken
    runtime::Value intimidatorIndicatorDefinition;
    runtime::Ref<ecs::core::Entity> intimidatorIndicator;
};

class IntimidatedComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(IntimidatedComponent)
public:
    IntimidatedComponent();
    std::string toString() const override;  // "Intimidated, level: <level>"

    virtual double get_intimidationLevel() { return _intimidationLevel; }
    // Adds (value − old level) to `delta`, then stores the value. No clamping.
    virtual double set_intimidationLevel(double value);

    double delta = 0;
    double _intimidationLevel = 0;
    double willpower = 0.2;  // level lost per second
    bool hasBeenIntimidated = false;
    double intimidationThreshold = 0.1;
    bool hasDroppedToZero = false;
    runtime::Value userCommandParameters;
    runtime::Value selectableParameters;
    runtime::Ref<runtime::Array> equipmentTypes;  // armed with one of these, it cannot be held
    runtime::Value aiPlanVisualizationParameters;
    runtime::Ref<runtime::Array> intimidators;  // holders, in the order they took it
    runtime::Value intimidatedIndicatorDefinition;
    runtime::Ref<ecs::core::Entity> intimidatedIndicator;
};

}  // namespace vesker::game
