// The data of sight (package tarnwick.engine.physics): FieldOfViewComponent on an observer,
// FieldOfViewMarkerComponent on everything that can be seen.
//
// An observer sees within `radius` of its eye, inside a cone of `fov` degrees (everywhere
// within `nearRadius`), and, when `brightnessAffectsVision`, only targets lit at least
// `requiredBrightness` (darkness never hides a target within
// `ignoreBrigthnessForTargetsCloserThan`). Angles are degrees in the data and radians in the
// derived fields; ranges are compared squared, the squares kept beside the values by the four
// setters (which also run for definition keys and writes by name).
//
// `visibleEntities` is written only by the field-of-view system (gains and losses); the relay
// lists only by its relay step. Records hold their entity, so a record that outlives its
// entity's marker (an observer that left and rejoined) is still lost by that entity.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"
#include "ecs/signals/Signal.h"
#include "engine/game/RayTargets.h"
#include "engine/physics/kit/Kit.h"
#include "engine/rendering/gpu/fwd.h"

namespace tarnwick::engine::game {

// What an observer sees of one entity: with its own eyes (relayed false) or through a relay.
// Made when the entity is gained, never changed afterwards.
struct VisibilityRecord {
    runtime::Ref<ecs::core::Entity> entity;
    bool relayed = false;
};

// The records of an observer keyed by the seen entity's id, in the order they were gained.
class VisibleEntities {
public:
    struct Entry {
        int id;
        VisibilityRecord record;
    };
    const VisibilityRecord* find(int id) const;
    // False (and nothing changes) when a record of the id exists.
    bool insert(int id, VisibilityRecord record);
    bool erase(int id);
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    // The entities, in order: a snapshot to walk while records are lost.
    std::vector<runtime::Ref<ecs::core::Entity>> entities() const;
    // An IntMap of {entity, relayed} records, for reads by name.
    runtime::Value toValue() const;
    // The cycle collector's walk over the seen entities (observers that see each other hold
    // each other); a record whose entity the collector took is dropped.
    void visitHeld(runtime::ValueVisitor visit, void* context);

private:
    std::vector<Entry> entries_;  // few per observer: a linear search beats hashing
};

class FieldOfViewComponent : public Component {
    QUENDREL_CLASS(FieldOfViewComponent)
public:
    using Entity = ecs::core::Entity;

    FieldOfViewComponent() = default;

    // "FieldOfView: <fov> degrees / <radius> meters, targetWithinWeaponRange: <flag>"
    std::string toString() const override;
    // A change of value also raises enabledStateChanged.
    bool set_enabled(bool value) override;

    virtual double set_fov(double value);
    virtual double get_fov();
    virtual double set_radius(double value);
    virtual double get_radius();
    virtual double set_nearRadius(double value);
    virtual double get_nearRadius();
    virtual double set_ignoreBrigthnessForTargetsCloserThan(double value);
    virtual double get_ignoreBrigthnessForTargetsCloserThan();
    // Whether a record of the entity exists (any, relayed, own); false for no entity.
    virtual bool canSee(Entity* entity);
    virtual bool canSeeRelayed(Entity* entity);
    virtual bool canSeeNotRelayed(Entity* entity);

    const VisibilityRecord* recordOf(const Entity* entity) const {
        return entity ? visibleEntities.find(entity->id) : nullptr;
    }

    double _fov = 0;
    double _radius = 0;
    double _nearRadius = 0;
    bool brightnessAffectsVision = false;
    double requiredBrightness = 0.3;
    double _ignoreBrigthnessForTargetsCloserThan = 1.0;
    int visionGroup = 0;
    runtime::Value obstructors;  // an array of collision-category bits, or null
    std::optional<physics::kit::InteractionFilter> interactionFilter;  // while in the sight system
    double xOffset = 0;
    double yOffset = 0;
    double rotationOffset = 0;  // degrees
    std::string group;
    VisibleEntities visibleEntities;
    // Entity ids, each once: a receiver counts while it is in the engine. The lists hold no
    // entity, so relays both ways (allowed) make no cycle of references.
    std::vector<int> relayTo;
    std::vector<int> relayFrom;
    runtime::Ref<Entity> fovEntity;               // the eye, while in the sight system
    ecs::signals::Signal1<Entity*> gainedVisibility;  // after the record is stored
    ecs::signals::Signal1<Entity*> lostVisibility;    // after the record is removed
    double halfFovInRad = 0;
    double squaredFovRadius = 0;
    double squaredFovNearRadius = 0;
    double squaredIgnoreBrigthnessForTargetsCloserThan = 1.0;
    bool targetWithinWeaponRange = false;  // the weapon rules' flag; sight neither reads nor writes it
    bool enabledStateChanged = false;      // consumed by the sight test of a disabled observer

    // The fog-of-war area renderer's caches, made by its set-up of the observer and freed
    // when the observer leaves it. The culled list points into the other two, whose lengths
    // stay as set up.
    bool hasBeenUsedForFOW = false;
    std::vector<RayTargetPoint> rayTargetPoints;         // entry i: deduplicated point i
    std::vector<RayTargetPoint> rayTargetPointsDefault;  // the default fan
    std::vector<RayTargetPoint*> rayTargetPointsCulled;  // in view, sorted by direction
    std::optional<geom::Vec2> previousRayCastPosition;   // the eye at the last refresh
    double previousRayCastRotation = 0;
    rendering::FrameBuffer* currentlyVisibleFBO = nullptr;  // reserved: nothing sets or reads it
};

class FieldOfViewMarkerComponent : public Component {
    QUENDREL_CLASS(FieldOfViewMarkerComponent)
public:
    FieldOfViewMarkerComponent() = default;
    std::string toString() const override { return "FieldOfViewMarker"; }

    bool calculateBrightness = false;  // measure the light level at this entity
    double rgbBrightness = 1.0;        // 0 dark to just under 1; unmeasured counts as lit
};

}  // namespace tarnwick::engine::game
