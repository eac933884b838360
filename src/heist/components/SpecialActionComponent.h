// A character's timed special actions by name (picking a lock, making a call) and the state
// of the one running, which the special-action system fills and clears.
#pragma once

#include <optional>
#include <string>

#include "ecs/Component.h"
#include "geom/Vec2.h"

namespace vesker::components {

class SpecialActionComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(SpecialActionComponent)
public:
    SpecialActionComponent() = default;
    // "SpecialActionComponent (<action>), <left>s left of <duration> show progress <flag>, <actions>"
    std::string toString() const override;
    // A new map of the record's action objects by field name, each filled in place with 0 for
    // a missing or null `minDuration`, `maxDuration` and `suspiciousness`. A field whose
    // value is no object is left out, traced.
    virtual runtime::Ref<runtime::StringMap> set_actions(const runtime::Value& value);
    virtual runtime::Ref<runtime::StringMap> get_actions();

    std::string currentAction;  // empty reads null: none runs
    double currentSuspiciousness = 0;
    double timeLeft = 0;  // seconds
    double duration = 0;  // seconds
    bool showProgress = false;
    std::optional<geom::Vec2> progressPosition;
    bool actionActive = false;
    runtime::Ref<runtime::StringMap> _actions;  // null until `actions` is written
};

}  // namespace vesker::components
