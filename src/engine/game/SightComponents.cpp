/*
 * Exposes the sight data to access by name and holds the little logic that goes with it. The
 * setters store an angle or range together with the derived form used in comparisons, so the two
 * stay in step. What an observer sees is a short list of records keyed by entity id, which the
 * canSee queries search before they look at the relayed flag. Lists read by name are copied into
 * new values, so changing such a result does not change the component.
 */
#include "engine/game/SightComponents.h"

#include <algorithm>
#include <numbers>

#include "engine/physics/FilterValues.h"
#include "engine/physics/Package.h"
#include "runtime/GeomValues.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::game {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;

namespace {

// Copies the ids, so the relay lists cannot be edited through the returned array.
Value idArray(const std::vector<int>& ids) {
    return Value(runtime::newArray(std::vector<Value>(ids.begin(), ids.end())));
}

// A value with a derived square or half angle: read and written by name through its accessors.
std::function<Value(FieldOfViewComponent&)> derivedRead(double (FieldOfViewComponent::*get)()) {
    // The call goes through a member pointer to a virtual method, so a subclass's override of the
    // accessor is honoured.
    return [get](FieldOfViewComponent& c) { return Value((c.*get)()); };
}
std::function<void(FieldOfViewComponent&, const Value&)> derivedWrite(double (FieldOfViewComponent::*set)(double)) {
    // The value is converted to a double first; the setter's own return value is dropped.
    return [set](FieldOfViewComponent& c, const Value& v) { (c.*set)(runtime::fromValue<double>(v)); };
}

// The two overloads let pointValues walk both the lists that own their points and the culled list,
// which holds pointers into them.
const RayTargetPoint& pointOf(const RayTargetPoint& p) { return p; }
const RayTargetPoint& pointOf(const RayTargetPoint* p) { return *p; }

// The area renderer's lists by name: {point, defaultPoint, discard} records, or null before
// the renderer set the observer up.
template <class List>
Value pointValues(const List& list) {
    // Any empty list reads as null and not as an empty array, so a culled list with nothing in
    // view does so too.
    if (list.empty()) return Value();
    std::vector<Value> out;
    for (const auto& entry : list) {
        const RayTargetPoint& p = pointOf(entry);
        auto r = runtime::newRecord();
        r->set("point", runtime::toValue(p.point));
        r->set("defaultPoint", Value(p.defaultPoint));
        r->set("discard", Value(p.discard));
        out.push_back(Value(r));
    }
    return Value(runtime::newArray(std::move(out)));
}

}  // namespace

// The class is registered under the physics package although its C++ namespace is the game's, so
// lookups by full name must use the physics one.
QUENDREL_DEFINE_CLASS(FieldOfViewComponent, runtime::detail::packagedName(physics::kPackage, "FieldOfViewComponent"),
                      &Component::staticClass(), [](runtime::ClassBuilder<FieldOfViewComponent>& b) {
                          using T = FieldOfViewComponent;
                          // The four derived values follow raw writes by name too.
                          b.field("fov", derivedRead(&T::get_fov), derivedWrite(&T::set_fov));
                          QUENDREL_PROPERTY(b, fov);
                          QUENDREL_FIELD(b, _fov);
                          b.field("radius", derivedRead(&T::get_radius), derivedWrite(&T::set_radius));
                          QUENDREL_PROPERTY(b, radius);
                          QUENDREL_FIELD(b, _radius);
                          b.field("nearRadius", derivedRead(&T::get_nearRadius), derivedWrite(&T::set_nearRadius));
                          QUENDREL_PROPERTY(b, nearRadius);
                          QUENDREL_FIELDS(b, _nearRadius, brightnessAffectsVision, requiredBrightness);
                          b.field("ignoreBrigthnessForTargetsCloserThan",
                                  derivedRead(&T::get_ignoreBrigthnessForTargetsCloserThan),
                                  derivedWrite(&T::set_ignoreBrigthnessForTargetsCloserThan));
                          QUENDREL_PROPERTY(b, ignoreBrigthnessForTargetsCloserThan);
                          QUENDREL_FIELDS(b, _ignoreBrigthnessForTargetsCloserThan, visionGroup, obstructors);
                          // Given a reader only, unlike the four derived values above, which also
                          // pass a writer.
                          b.field("interactionFilter", [](T& c) { return physics::filterValue(c.interactionFilter); });
                          QUENDREL_FIELDS(b, xOffset, yOffset, rotationOffset, group);
                          b.field("visibleEntities", [](T& c) { return c.visibleEntities.toValue(); });
                          b.field("relayTo", [](T& c) { return idArray(c.relayTo); });
                          b.field("relayFrom", [](T& c) { return idArray(c.relayFrom); });
                          QUENDREL_FIELDS(b, fovEntity, halfFovInRad, squaredFovRadius, squaredFovNearRadius,
                                          squaredIgnoreBrigthnessForTargetsCloserThan, targetWithinWeaponRange,
                                          enabledStateChanged, hasBeenUsedForFOW);
                          b.field("rayTargetPoints", [](T& c) { return pointValues(c.rayTargetPoints); });
                          b.field("rayTargetPointsCulled", [](T& c) { return pointValues(c.rayTargetPointsCulled); });
                          b.field("rayTargetPointsDefault", [](T& c) { return pointValues(c.rayTargetPointsDefault); });
                          // Null until a position has been stored, which keeps "no refresh yet"
                          // distinct from an eye at (0, 0).
                          b.field("previousRayCastPosition", [](T& c) {
                              return c.previousRayCastPosition ? runtime::toValue(*c.previousRayCastPosition) : Value();
                          });
                          QUENDREL_FIELD(b, previousRayCastRotation);
                          // Reads as null whatever the pointer holds; the frame buffer is not
                          // exposed.
                          b.field("currentlyVisibleFBO", [](T&) { return Value(); });
                          QUENDREL_METHODS(b, canSee, canSeeRelayed, canSeeNotRelayed);
                          // The seen entities are held inside a plain C++ container, so the
                          // collector is led to them here. Without this walk, observers that see
                          // each other could keep each other alive.
                          b.cls().addHeldValues([](runtime::Object& o, runtime::ValueVisitor visit, void* cx) {
                              static_cast<T&>(o).visibleEntities.visitHeld(visit, cx);
                          });
                          b.constructor(componentConstructor<T>());
                      })

QUENDREL_DEFINE_CLASS(FieldOfViewMarkerComponent,
                      runtime::detail::packagedName(physics::kPackage, "FieldOfViewMarkerComponent"),
                      &Component::staticClass(), [](runtime::ClassBuilder<FieldOfViewMarkerComponent>& b) {
                          QUENDREL_FIELDS(b, calculateBrightness, rgbBrightness);
                          b.constructor(componentConstructor<FieldOfViewMarkerComponent>());
                      })

// --- VisibleEntities ----------------------------------------------------------------------

const VisibilityRecord* VisibleEntities::find(int id) const {
    // The returned pointer aims into the vector, so it must not be kept across an insert, an erase
    // or a collector walk.
    for (const Entry& e : entries_)
        if (e.id == id) return &e.record;
    return nullptr;
}

bool VisibleEntities::insert(int id, VisibilityRecord record) {
    // The first record wins: if id 7 is stored as relayed, inserting it again as directly seen
    // returns false and it stays relayed. Changing the flag takes an erase and a new insert, which
    // moves the entry to the end.
    if (find(id)) return false;
    entries_.push_back({id, std::move(record)});
    return true;
}

bool VisibleEntities::erase(int id) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return false;
    // Erasing shifts the later entries down, which keeps the order of gaining but invalidates
    // iterators from this point on.
    entries_.erase(it);
    return true;
}

void VisibleEntities::visitHeld(runtime::ValueVisitor visit, void* context) {
    // The visitor may empty a reference, so the emptied records are removed in a second step,
    // after the loop has finished with the vector. No lostVisibility is dispatched for them.
    for (Entry& e : entries_) runtime::detail::visitHeld(e.record.entity, visit, context);
    std::erase_if(entries_, [](const Entry& e) { return !e.record.entity; });
}

std::vector<Ref<Entity>> VisibleEntities::entities() const {
    std::vector<Ref<Entity>> out;
    out.reserve(entries_.size());
    // Each copied reference holds its entity, so the snapshot stays usable while the records
    // themselves are erased.
    for (const Entry& e : entries_) out.push_back(e.record.entity);
    return out;
}

Value VisibleEntities::toValue() const {
    auto map = runtime::make<runtime::IntMap>();
    for (const Entry& e : entries_) {
        auto r = runtime::newRecord();
        r->set("entity", Value(e.record.entity));
        r->set("relayed", Value(e.record.relayed));
        // Keyed by the stored id, the same key that find uses.
        map->map.set(e.id, Value(r));
    }
    return Value(map);
}

// --- FieldOfViewComponent ---------------------------------------------------------------

std::string FieldOfViewComponent::toString() const {
    return "FieldOfView: " + runtime::numberToString(_fov) + " degrees / " + runtime::numberToString(_radius) +
           " meters, targetWithinWeaponRange: " + (targetWithinWeaponRange ? "true" : "false");
}

bool FieldOfViewComponent::set_enabled(bool value) {
    // Writing the same value again raises nothing. The flag is not lowered here, so switching off
    // and on before it is consumed still leaves it true.
    if (value != _enabled) {
        _enabled = value;
        enabledStateChanged = true;
    }
    return value;
}

double FieldOfViewComponent::set_fov(double value) {
    _fov = value;
    // The cone is measured to either side of the view direction, hence the half: 90 degrees gives
    // 45, about 0.785 radians.
    halfFovInRad = value * 0.5 * (std::numbers::pi / 180);
    return value;
}
double FieldOfViewComponent::get_fov() { return _fov; }

double FieldOfViewComponent::set_radius(double value) {
    _radius = value;
    // Lets a range test compare squared distances without a square root: a radius of 10 is stored
    // as 100. Assigning _radius directly would leave the old square in force.
    squaredFovRadius = value * value;
    return value;
}
double FieldOfViewComponent::get_radius() { return _radius; }

double FieldOfViewComponent::set_nearRadius(double value) {
    _nearRadius = value;
    squaredFovNearRadius = value * value;
    return value;
}
double FieldOfViewComponent::get_nearRadius() { return _nearRadius; }

double FieldOfViewComponent::set_ignoreBrigthnessForTargetsCloserThan(double value) {
    _ignoreBrigthnessForTargetsCloserThan = value;
    // The field defaults, 1.0 and its square 1.0, already agree, so the pair is consistent even if
    // this setter never runs.
    squaredIgnoreBrigthnessForTargetsCloserThan = value * value;
    return value;
}
double FieldOfViewComponent::get_ignoreBrigthnessForTargetsCloserThan() {
    return _ignoreBrigthnessForTargetsCloserThan;
}

// True for direct and relayed sight alike; a null entity has no record and gives false.
bool FieldOfViewComponent::canSee(Entity* entity) { return recordOf(entity) != nullptr; }

bool FieldOfViewComponent::canSeeRelayed(Entity* entity) {
    const VisibilityRecord* r = recordOf(entity);
    return r && r->relayed;
}

// Not the opposite of canSeeRelayed: both are false when there is no record, and with a record
// exactly one is true.
bool FieldOfViewComponent::canSeeNotRelayed(Entity* entity) {
    const VisibilityRecord* r = recordOf(entity);
    return r && !r->relayed;
}

}  // namespace tarnwick::engine::game
