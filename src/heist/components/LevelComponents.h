// Three small markers of a level: an objective (as a rule an item: picking it up achieves
// it; the objective system then completes it once), a readable memo, and a crew member's
// spawn point.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "engine/navigation/HotspotObjective.h"

namespace vesker::components {

class ObjectiveComponent : public tarnwick::engine::Component, public tarnwick::engine::navigation::HotspotObjective {
    QUENDREL_CLASS(ObjectiveComponent)
public:
    ObjectiveComponent() = default;
    std::string toString() const override { return ""; }
    // A goer of the crew's team ("goons") achieves the objective of a hotspot it enters.
    void hotspotEnteredBy(ecs::core::Entity& goer) override;

    bool wasCompleted = false;  // achieved
    bool completed = false;     // taken into account by the objective system
    bool repeatable = false;
    std::string name;
};

class MemoComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(MemoComponent)
public:
    MemoComponent() = default;
    std::string toString() const override { return "Memo"; }

    runtime::Value screenEntity;  // made on the screen layer when the memo is read
    bool shown = false;           // a memo is shown once
};

class GoonSpawnComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(GoonSpawnComponent)
public:
    GoonSpawnComponent() = default;
    std::string toString() const override { return "GoonSpawner " + std::to_string(goonIndex); }

    int goonIndex = 0;
};

}  // namespace vesker::components
