// An entity's place in the world: a local position, rotation and scale relative to the
// transform of the entity's parent, a z-index for drawing order, and the global values
// derived through the chain of parent transforms.
//
// Lengths are game units, angles radians. Matrices (a, b, c, d, tx, ty) map (x, y) to
// (a·x + c·y + tx, b·x + d·y + ty); a global matrix is the local matrix followed by the
// parent's global matrix. A rotation θ turns the x axis to (cos θ, −sin θ) and the y axis to
// (sin θ, cos θ): rotation 0 faces +y, `forward` is (sin θ, cos θ), `right` (cos θ, −sin θ).
//
// Global values are lazy: a change only raises flags down the whole subtree (dispatching
// `localTransformChanged` and `globalTransformChanged`); a global value is recomputed on the
// first read after a change. Getters return the component's own vectors and matrices: do
// not modify them, and copy what you keep, since the next recomputation overwrites them.
//
// Tree links: `parent` and `children` are back-links kept consistent by `parentChanged`
// (a transform is in exactly its parent's `children`); a transform that dies unhooks itself
// from both sides.
#pragma once

#include <string>
#include <vector>

#include "ecs/signals/Signal.h"
#include "ecs/Component.h"
#include "geom/Mat23.h"
#include "geom/Vec2.h"

namespace tarnwick::engine::core {

class TransformComponent : public Component {
    QUENDREL_CLASS(TransformComponent)
public:
    using Vec2 = geom::Vec2;
    using Mat23 = geom::Mat23;

    TransformComponent() = default;
    ~TransformComponent() override;
    TransformComponent(const TransformComponent&) = delete;
    TransformComponent& operator=(const TransformComponent&) = delete;

    // Re-attaches to the transform of the new parent entity (none when it has none) and marks
    // a global change; the local values stay.
    void parentChanged(ecs::core::Entity* newParent, ecs::core::Entity* oldParent) override;
    // Drops every listener of both signals and forgets the entity; the placement stays.
    void reuse() override;
    // "pos: x, y, rot: r, scale { x: sx y: sy }" of the local values.
    std::string toString() const override;

    // Change flags. Writing either (whatever the value) runs its marking and returns true.
    virtual bool get_localHasChanged();
    virtual bool set_localHasChanged(bool value);
    virtual bool get_globalHasChanged();
    virtual bool set_globalHasChanged(bool value);

    // Local values. Setters mark a change only when a value differs, except the relative
    // ones (`translate`, `rotate`), which always mark. A listener of the marking may take the
    // transform off its entity: the setters then finish on the transform they hold and
    // return copies, so what they return stays good after the transform has gone.
    virtual double get_simpleLocalScale();
    virtual double set_simpleLocalScale(double value);
    virtual const Vec2& get_localScale();
    virtual Vec2 set_localScale(const Vec2& v);
    virtual Vec2 localScaleFromValues(double x, double y);
    virtual const Vec2& get_localPosition();
    virtual Vec2 set_localPosition(const Vec2& v);
    virtual Vec2 localPositionFromValues(double x, double y);
    virtual Vec2 translate(const Vec2& delta);
    virtual Vec2 translateWithValues(double dx, double dy);
    virtual double get_localRotation();
    virtual double set_localRotation(double value);

    // Global values.
    virtual const Vec2& get_scale();
    // Places the transform at a world position: under a parent the local position is derived
    // through the inverse of the parent's global matrix (rotation and scale included).
    virtual Vec2 set_position(const Vec2& v);
    virtual const Vec2& get_position();
    virtual void positionFromValues(double x, double y);
    virtual double set_rotation(double value);
    virtual double get_rotation();
    virtual double rotate(double angle);
    virtual const Vec2& get_forward();
    virtual const Vec2& get_right();
    virtual TransformComponent* get_root();
    virtual Mat23 set_local(const Mat23& m);
    virtual const Mat23& get_local();
    virtual const Mat23& get_global();

    // Directions to a world point.
    virtual void lookAt(const Vec2& v);
    // The angle to add to the rotation to face v, in [−π, π].
    virtual double angleTo(const Vec2& v);
    // The global rotation at which the transform faces v.
    virtual double globalAngleTo(const Vec2& v);
    // How far v lies ahead along the facing direction (not normalised).
    virtual double dotProduct(const Vec2& v);

    // Write-only axes of the local scale and position.
    virtual double set_scaleX(double value);
    virtual double set_scaleY(double value);
    virtual double set_x(double value);
    virtual double set_y(double value);

    // Writes the local position, rotation and scale at once and raises the change flags as a
    // local change does, but dispatches no change signal and tells no child transform: for
    // owners that place leaf transforms every frame (the images of a skeletal animation).
    void placeSilently(double x, double y, double rotation, double scaleX, double scaleY);

    // A new transform with this one's local position, scale and rotation.
    virtual runtime::Ref<TransformComponent> clone();

    ecs::core::Entity* entity = nullptr;  // set by TransformSystem while the entity is in the engine
    int zIndex = 0;
    bool transformChangedDuringCurrentFrame = true;  // cleared by the renderer, never here
    // Made on first subscription (most transforms are never listened to).
    ecs::signals::LazySignal<TransformComponent*> localTransformChanged;
    ecs::signals::LazySignal<TransformComponent*> globalTransformChanged;
    bool ignoreParentRotation = false;  // marks nothing when written
    bool _localHasChanged = true;
    bool _globalHasChanged = true;
    double _simpleLocalScale = 0;
    Vec2 _localScale{1, 1};
    Vec2 _localPosition;
    double _localRotation = 0;
    bool _globalScaleHasChanged = true;
    Vec2 _scale;
    bool _globalPositionHasChanged = true;
    Vec2 _globalPosition;
    bool _globalRotationHasChanged = true;
    double _globalRotation = 0;
    Vec2 _forward;
    Vec2 _right;
    std::vector<TransformComponent*> children;  // in order of attachment
    TransformComponent* parent = nullptr;
    Mat23 _local;
    Mat23 _global;
    Mat23 _globalWithIgnoredRotation;

    static const Vec2 up;

private:
    void markLocalChange();
    void markGlobalChange();
    void detachFromParent();
};

}  // namespace tarnwick::engine::core
