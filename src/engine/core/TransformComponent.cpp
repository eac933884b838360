/*
 * Keeps an entity's placement as local position, rotation and scale, and derives matrices and
 * global values from them on demand. Setters write local values and raise flags; getters recompute
 * what is flagged and otherwise answer from the cache. A change runs down the tree through
 * markGlobalChange, which flags each child in turn, while get_global runs up the tree to the root.
 * Setters of global values convert back to local ones through the parent. The parent pointer and
 * the parent's child list describe the same link and must change together.
 */
#include "engine/core/TransformComponent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Package.h"
#include "runtime/GeomValues.h"
#include "ecs/core/Entity.h"

namespace tarnwick::engine::core {

using geom::Mat23;
using geom::Vec2;

// The direction a transform faces at rotation 0; globalAngleTo measures from it.
const Vec2 TransformComponent::up{0, 1};

namespace {
// The matrix of rotation θ under the transform convention (x axis to (cos θ, −sin θ)).
Mat23 rotationMatrix(double theta) {
    const double cs = std::cos(theta);
    const double sn = std::sin(theta);
    // For a quarter turn this is {0, -1, 1, 0, 0, 0}: the x axis goes to (0, -1), which is
    // clockwise with y up.
    return {cs, -sn, sn, cs, 0, 0};
}

// From the end: the children that go are mostly the latest (a text's characters leave last
// first), so taking a long family apart stays linear.
void eraseLast(std::vector<TransformComponent*>& list, TransformComponent* t) {
    auto it = std::find(list.rbegin(), list.rend(), t);
    // The base of a reverse iterator lies one element after it, so stepping on once gives the
    // forward iterator to the element found. A transform that is not in the list changes nothing.
    if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

TransformComponent::~TransformComponent() {
    detachFromParent();
    // The children live on without a parent; their pointers must not outlast this object.
    for (TransformComponent* child : children) child->parent = nullptr;
}

void TransformComponent::detachFromParent() {
    if (parent) eraseLast(parent->children, this);
    parent = nullptr;
}

// --- Change marking -----------------------------------------------------------------------

// Both markings hold the transform while they dispatch: a listener may remove it from its
// entity, which may have been its only holder. A setter that goes on using the transform
// after its marking (to store or return a value) holds it itself, to its end.
void TransformComponent::markLocalChange() {
    runtime::Hold hold(this);
    _localHasChanged = true;
    // The global flags go up only after this dispatch, so a listener that needs the new global
    // values belongs on globalTransformChanged.
    localTransformChanged.dispatch(this);
    markGlobalChange();
}

void TransformComponent::markGlobalChange() {
    runtime::Hold hold(this);
    // The flags go up before the dispatch, so a listener that reads this transform's global values
    // gets the new ones. The children are flagged after it, so their cached values may still be
    // the old ones at that point.
    _globalHasChanged = true;
    _globalPositionHasChanged = true;
    _globalRotationHasChanged = true;
    _globalScaleHasChanged = true;
    transformChangedDuringCurrentFrame = true;
    globalTransformChanged.dispatch(this);
    // By index: a listener may re-parent transforms during the walk.
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->set_globalHasChanged(true);
}

// Writes the whole placement and raises the flags even for equal values. Neither signal is sent
// and the children are not flagged, so their cached global values stay as they were.
void TransformComponent::placeSilently(double x, double y, double rotation, double scaleX, double scaleY) {
    _localPosition.setxy(x, y);
    _localRotation = rotation;
    _localScale.setxy(scaleX, scaleY);
    _localHasChanged = true;
    _globalHasChanged = true;
    _globalPositionHasChanged = true;
    _globalRotationHasChanged = true;
    _globalScaleHasChanged = true;
    transformChangedDuringCurrentFrame = true;
}

bool TransformComponent::get_localHasChanged() { return _localHasChanged; }
// The argument is ignored: passing false marks a change as well.
bool TransformComponent::set_localHasChanged(bool) {
    markLocalChange();
    return true;
}
bool TransformComponent::get_globalHasChanged() { return _globalHasChanged; }
// The argument is ignored here too. markGlobalChange calls this on each child, and that recursion
// carries a change to the whole subtree.
bool TransformComponent::set_globalHasChanged(bool) {
    markGlobalChange();
    return true;
}

// --- Local values -------------------------------------------------------------------------

double TransformComponent::get_simpleLocalScale() { return _simpleLocalScale; }

double TransformComponent::set_simpleLocalScale(double value) {
    runtime::Hold hold(this);
    // Compares with the real scale and not with the stored simple value, so a scale of (2, 3) set
    // by another method is still replaced when 2 is asked for again.
    if (_localScale.x != value || _localScale.y != value) {
        _localScale.setxy(value, value);
        markLocalChange();
    }
    // Stored even when the scale did not change. The other scale setters leave this field alone,
    // so it can differ from _localScale.
    _simpleLocalScale = value;
    return value;
}

const Vec2& TransformComponent::get_localScale() { return _localScale; }

Vec2 TransformComponent::set_localScale(const Vec2& v) { return localScaleFromValues(v.x, v.y); }

Vec2 TransformComponent::localScaleFromValues(double x, double y) {
    runtime::Hold hold(this);
    // An equal value marks nothing: no signal is sent and the cached matrices stay valid.
    if (_localScale.x != x || _localScale.y != y) {
        _localScale.setxy(x, y);
        markLocalChange();
    }
    return _localScale;
}

const Vec2& TransformComponent::get_localPosition() { return _localPosition; }

Vec2 TransformComponent::set_localPosition(const Vec2& v) { return localPositionFromValues(v.x, v.y); }

Vec2 TransformComponent::localPositionFromValues(double x, double y) {
    runtime::Hold hold(this);
    if (_localPosition.x != x || _localPosition.y != y) {
        _localPosition.setxy(x, y);
        markLocalChange();
    }
    // Read after the dispatch, so if a listener moved the transform again, the caller gets the
    // position now in force.
    return _localPosition;
}

Vec2 TransformComponent::translate(const Vec2& delta) { return translateWithValues(delta.x, delta.y); }

Vec2 TransformComponent::translateWithValues(double dx, double dy) {
    runtime::Hold hold(this);
    _localPosition.x += dx;
    _localPosition.y += dy;
    // Marks without comparing, so even a move by (0, 0) sends both signals.
    markLocalChange();
    return _localPosition;
}

double TransformComponent::get_localRotation() { return _localRotation; }

double TransformComponent::set_localRotation(double value) {
    runtime::Hold hold(this);
    if (_localRotation != value) {
        _localRotation = value;
        markLocalChange();
    }
    return _localRotation;
}

double TransformComponent::rotate(double angle) {
    runtime::Hold hold(this);
    // The sum is not wrapped to one turn: rotating twice by 3 stores 6, while get_rotation gives
    // about -0.28 for a root with positive scale.
    _localRotation += angle;
    markLocalChange();
    return _localRotation;
}

// Needs no Hold of its own, since after the marking it uses only its argument. The same goes for
// the three setters below.
double TransformComponent::set_scaleX(double value) {
    if (_localScale.x != value) {
        _localScale.x = value;
        markLocalChange();
    }
    return value;
}

double TransformComponent::set_scaleY(double value) {
    if (_localScale.y != value) {
        _localScale.y = value;
        markLocalChange();
    }
    return value;
}

double TransformComponent::set_x(double value) {
    if (_localPosition.x != value) {
        _localPosition.x = value;
        markLocalChange();
    }
    return value;
}

double TransformComponent::set_y(double value) {
    if (_localPosition.y != value) {
        _localPosition.y = value;
        markLocalChange();
    }
    return value;
}

// --- Matrices -------------------------------------------------------------------------------

const Mat23& TransformComponent::get_local() {
    if (_localHasChanged) {
        const double cs = std::cos(_localRotation);
        const double sn = std::sin(_localRotation);
        // The order is a, b, c, d, tx, ty: (a, b) is the turned x axis times the x scale, (c, d)
        // the turned y axis times the y scale. Scale (2, 3) without rotation gives {2, 0, 0, 3, x,
        // y}.
        _local = {_localScale.x * cs, -_localScale.x * sn, _localScale.y * sn,
                  _localScale.y * cs, _localPosition.x,    _localPosition.y};
    }
    _localHasChanged = false;
    return _local;
}

Mat23 TransformComponent::set_local(const Mat23& m) {
    runtime::Hold hold(this);
    _localPosition.setxy(m.tx, m.ty);
    // The scales are the lengths of the two axes, so they are never negative, and the rotation
    // comes from the x axis alone. For {0, -2, 2, 0, 0, 0} this gives scale (2, 2) and rotation
    // pi/2.
    _localScale.setxy(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
    _localRotation = -std::atan2(m.b, m.a);
    markLocalChange();
    // Rebuilt from the position, scale and rotation just stored, so the caller sees the matrix the
    // transform really holds.
    return get_local();
}

const Mat23& TransformComponent::get_global() {
    // Brings _local up to date first, as both the answer for a root and the products below are
    // built from it.
    get_local();
    if (!parent) return _local;  // _globalHasChanged stays raised without a parent
    if (_globalHasChanged) {
        _globalHasChanged = false;
        // Recurses up to the root, and each ancestor refreshes its own cache on the way.
        const Mat23& p = parent->get_global();
        if (!ignoreParentRotation) {
            // Applies the local matrix first and the parent's second: local position (1, 0) under
            // an unrotated parent at (5, 0) with scale 2 ends at (7, 0).
            _global = _local.concat(p);
        } else {
            // Cancel the parent's rotation: the local placement happens in an unrotated
            // parent frame.
            _globalWithIgnoredRotation.set(_local);
            // Turns the local matrix, offset included, by the opposite of the parent's rotation.
            // The product with the parent's matrix then turns it back, so under an evenly scaled
            // parent only the parent's position and scale remain in effect.
            _globalWithIgnoredRotation =
                _globalWithIgnoredRotation.concat(rotationMatrix(-parent->get_rotation()));
            _global = _globalWithIgnoredRotation.concat(p);
        }
    }
    return _global;
}

// --- Global values ----------------------------------------------------------------------

double TransformComponent::get_rotation() {
    if (_globalRotationHasChanged) {
        const Mat23& g = get_global();
        // Negated because b holds minus the sine. The result lies between -pi and pi, whatever the
        // local rotations add up to.
        _globalRotation = -std::atan2(g.b, g.a);
        _globalRotationHasChanged = false;
    }
    return _globalRotation;
}

const Vec2& TransformComponent::get_position() {
    if (_globalPositionHasChanged) {
        const Mat23& g = get_global();
        _globalPosition.setxy(g.tx, g.ty);
        _globalPositionHasChanged = false;
    }
    return _globalPosition;
}

const Vec2& TransformComponent::get_scale() {
    if (_globalScaleHasChanged) {
        const Mat23& g = get_global();
        const double sign = g.a > 0 ? 1.0 : g.a < 0 ? -1.0 : 0.0;
        _scale.setxy(std::sqrt(g.a * g.a + g.b * g.b), sign * std::sqrt(g.c * g.c + g.d * g.d));
        _globalScaleHasChanged = false;
    }
    return _scale;
}

Vec2 TransformComponent::set_position(const Vec2& v) {
    positionFromValues(v.x, v.y);
    return v;
}

void TransformComponent::positionFromValues(double x, double y) {
    if (!parent) {
        // Without a parent, local and global position are the same. This path stays quiet for an
        // equal position, while the one below marks on each call.
        localPositionFromValues(x, y);
        return;
    }
    // The local position whose image under the parent's global matrix (and, with
    // ignoreParentRotation, the cancelling rotation first) is (x, y).
    const Mat23& p = parent->get_global();
    Vec2 local;
    // The inverse is empty when the parent's matrix cannot be inverted. Otherwise, under an
    // unrotated parent at (10, 0) with scale 2, the global point (14, 0) becomes local (2, 0).
    if (auto inverse = p.inverse())
        local = inverse->transform({x, y});
    else
        local = {x - p.tx, y - p.ty};  // a parent scaled to nothing: at least the offset
    if (ignoreParentRotation) {
        // get_global applies the cancelling rotation before the parent's matrix, so it has to be
        // undone after the parent's matrix has been undone.
        if (auto undo = rotationMatrix(-parent->get_rotation()).inverse()) local = undo->transform(local);
    }
    _localPosition = local;
    markLocalChange();
}

double TransformComponent::set_rotation(double value) {
    if (parent && !ignoreParentRotation) {
        // A global rotation of 1.5 under a parent turned by 0.5 is stored as 1. With no parent, or
        // with the parent's rotation ignored, the value is stored as the local rotation unchanged.
        _localRotation = value - parent->get_rotation();
        markLocalChange();
    } else {
        set_localRotation(value);
    }
    return value;
}

const Vec2& TransformComponent::get_forward() {
    const double r = get_rotation();
    // Rotation counts clockwise from up: 0 gives (0, 1) and pi/2 gives (1, 0). The returned
    // reference is to a member that the next call overwrites, so copy it to keep it.
    _forward.setxy(std::sin(r), std::cos(r));
    return _forward;
}

const Vec2& TransformComponent::get_right() {
    // A quarter turn clockwise from forward, so at rotation 0 this is (1, 0).
    const double r = get_rotation() + std::numbers::pi * 0.5;
    _right.setxy(std::sin(r), std::cos(r));
    return _right;
}

TransformComponent* TransformComponent::get_root() {
    // A transform without a parent is its own root, so the result is never null.
    TransformComponent* t = this;
    while (t->parent) t = t->parent;
    return t;
}

// --- Directions -------------------------------------------------------------------------

double TransformComponent::angleTo(const Vec2& v) {
    const Vec2 d = v - get_position();
    const Vec2 f = get_forward();
    // The signed angle from forward to v, clockwise positive, taken from the cross and dot
    // products. At the origin with rotation 0, the point (1, 0) gives -atan2(-1, 0), which is
    // pi/2.
    return -std::atan2(f.x * d.y - f.y * d.x, f.x * d.x + f.y * d.y);
}

double TransformComponent::globalAngleTo(const Vec2& v) {
    const Vec2 d = v - get_position();
    // Measured from the fixed up direction, so the transform's own rotation plays no part: a point
    // straight to the right gives pi/2 however it is turned.
    return -std::atan2(up.x * d.y - up.y * d.x, up.x * d.x + up.y * d.y);
}

double TransformComponent::dotProduct(const Vec2& v) {
    const Vec2 d = v - get_position();
    const Vec2 f = get_forward();
    // Forward has length 1 and d is not normalized, so this is the distance to v along forward,
    // negative for a point behind. At the origin with rotation 0, the point (3, 4) gives 4.
    return f.x * d.x + f.y * d.y;
}

void TransformComponent::lookAt(const Vec2& v) {
    // angleTo is relative to the current forward, so it is added and not assigned: rotation 0.5
    // with a target 0.2 further clockwise stores 0.7.
    _localRotation += angleTo(v);
    markLocalChange();
}

// --- Entity hooks -------------------------------------------------------------------------

void TransformComponent::parentChanged(ecs::core::Entity* newParent, ecs::core::Entity*) {
    // The transform leaves the children of the transform it is attached to (the old
    // parent's, normally), so it never sits in two lists.
    detachFromParent();
    // Without a new parent, or with one that has no transform, this transform stays a root.
    if (newParent) {
        if (auto* p = newParent->get<TransformComponent>()) {
            // Room for a few at the first, as an entity's children make.
            if (p->children.capacity() == 0) p->children.reserve(3);
            // The list entry and the pointer are set together, because detachFromParent follows
            // the pointer to find the list to leave.
            p->children.push_back(this);
            parent = p;
        }
    }
    // The local values are kept across the move, so the global ones may differ under the new
    // parent and must be worked out again, for the children too.
    markGlobalChange();
}

// Drops the listeners and the entity link only; the placement, the flags, the parent and the
// children are left as they are.
void TransformComponent::reuse() {
    localTransformChanged.removeAll();
    globalTransformChanged.removeAll();
    entity = nullptr;
}

runtime::Ref<TransformComponent> TransformComponent::clone() {
    // Only the five local values go into the definition; the parent, the listeners, zIndex and
    // ignoreParentRotation are not passed on.
    auto definition = runtime::newRecord();
    definition->set("x", _localPosition.x);
    definition->set("y", _localPosition.y);
    definition->set("scaleX", _localScale.x);
    definition->set("scaleY", _localScale.y);
    definition->set("rotation", _localRotation);
    return Component::create<TransformComponent>(runtime::Value(definition));
}

std::string TransformComponent::toString() const {
    using runtime::numberToString;
    // Prints the local values, so for a child this is not its place in the world.
    return "pos: " + numberToString(_localPosition.x) + ", " + numberToString(_localPosition.y) +
           ", rot: " + numberToString(_localRotation) + ", scale " + _localScale.toString();
}

// --- Registration -------------------------------------------------------------------------

QUENDREL_DEFINE_CLASS(TransformComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<TransformComponent>& b) {
                          using runtime::Value;
                          using T = TransformComponent;
                          QUENDREL_FIELDS(b, entity, zIndex, transformChangedDuringCurrentFrame,
                                          ignoreParentRotation, _localHasChanged, _globalHasChanged,
                                          _simpleLocalScale, _localScale, _localPosition, _localRotation,
                                          _globalScaleHasChanged, _scale, _globalPositionHasChanged,
                                          _globalPosition, _globalRotationHasChanged, _globalRotation,
                                          _forward, _right);
                          // Each read builds a new array, so changing that array does not change
                          // the tree.
                          b.field("children", [](T& t) {
                              auto out = runtime::newArray();
                              for (T* c : t.children) out->push(Value(c));
                              return Value(out);
                          });
                          b.field("parent", [](T& t) { return Value(t.parent); });
                          QUENDREL_FIELDS(b, _local, _global, _globalWithIgnoredRotation);
                          QUENDREL_METHODS(b, get_localHasChanged, set_localHasChanged, get_globalHasChanged,
                                           set_globalHasChanged, get_simpleLocalScale, set_simpleLocalScale,
                                           get_localScale, set_localScale, localScaleFromValues,
                                           get_localPosition, set_localPosition, localPositionFromValues,
                                           translate, translateWithValues, get_localRotation,
                                           set_localRotation, get_scale, set_position, get_position,
                                           positionFromValues, set_rotation, get_rotation, rotate,
                                           get_forward, get_right, get_root, set_local, get_local, get_global,
                                           lookAt, angleTo, globalAngleTo, dotProduct, set_scaleX, set_scaleY,
                                           set_x, set_y, clone);
                          b.staticField("up", [] { return runtime::toValue(TransformComponent::up); });
                          b.constructor(componentConstructor<TransformComponent>());
                      })

}  // namespace tarnwick::engine::core
