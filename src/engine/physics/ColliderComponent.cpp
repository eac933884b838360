/*
 * Turns sizes, point lists and ready kit shapes into one shape list with running bounds and a
 * radius, and answers nearest-contact and point queries. The add methods all end in addShape,
 * which places the new shape by the current offset, while a later change of offset goes through
 * setOffset and moves the shapes already there. Construction works in a fixed order: shapes from
 * the definition sizes, then callback types, then mirroring, so each step reaches what the earlier
 * ones made. The registration at the end opens the same state by name, with list reads giving
 * fresh arrays and written sizes stored for construction to use.
 */
#include "engine/physics/ColliderComponent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ecs/core/Entity.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/Package.h"
#include "runtime/GeomValues.h"
#include "runtime/SafeCall.h"

namespace tarnwick::engine::physics {

using geom::Vec2;
using runtime::Ref;
using runtime::Value;

namespace {

// Zero, negative and NaN sizes fail the comparison, so they make no shape, just like a missing
// value.
bool positiveNumber(const Value& v) { return v.isNumber() && v.asNumber() > 0; }

// x and y of a value by name; a missing or non-numeric field reads as 0.
Vec2 pointOf(const Value& v) {
    // Each coordinate has its own try, so a failing read of x does not cost the value of y.
    auto number = [&v](const char* name) {
        if (!v.isObject()) return 0.0;
        try {
            const Value f = runtime::getField(v, name);
            return f.isNumber() ? f.asNumber() : 0.0;
        } catch (const runtime::Failure&) {
            return 0.0;
        }
    };
    return {number("x"), number("y")};
}

// Tells a point from a nested list; a read that fails counts as having no x.
bool hasFieldX(const Value& v) {
    if (v.isNull() || !v.isObject()) return false;
    try {
        return !runtime::getField(v, "x").isNull();
    } catch (const runtime::Failure&) {
        return false;
    }
}

// Yields one point per entry, so a misfit entry becomes (0, 0) instead of shortening the outline.
// Anything but an array gives no points.
std::vector<Vec2> pointsOf(const Value& list) {
    std::vector<Vec2> pts;
    if (auto* a = list.as<runtime::Array>())
        for (const Value& p : a->items) pts.push_back(pointOf(p));
    return pts;
}

}  // namespace

// Needs the definition fields, callback types and mirror flags to be set beforehand. A shape added
// afterwards gets neither the callback types nor the mirroring from here.
void ColliderComponent::constructed() {
    Component::constructed();
    if (positiveNumber(_definitionRadius)) addCircle(_definitionRadius.asNumber());
    // A box needs both sizes, and it is added beside the circle, so a definition with a radius, a
    // width and a height makes two shapes.
    if (positiveNumber(_definitionWidth) && positiveNumber(_definitionHeight))
        addBox(_definitionWidth.asNumber(), _definitionHeight.asNumber());
    _definitionRadius = _definitionWidth = _definitionHeight = Value();
    for (const Value& cb : cbTypes)
        for (const Ref<kit::Shape>& s : shapes) s->cbTypes.push_back(cb);
    // Mirror: (x, y) → (−y, −x) first with flipXY, then the flipX and flipY mirrors.
    const double fx = flipX ? -1.0 : 1.0;
    const double fy = flipY ? -1.0 : 1.0;
    double sx = fx, sy = fy, angle = 0;
    // Swapping the axes is done as a quarter turn followed by a scale. With flipXY alone the angle
    // is 90 degrees and the scale (1, -1), so (1, 0) turns to (0, 1) and ends at (0, -1), which is
    // (-y, -x). The product fx * fy reverses the turn when just one of the other flags is set.
    if (flipXY) {
        sx = fy;
        sy = -fx;
        angle = std::numbers::pi / 2 * fx * fy;
    }
    // With flipXY the angle is never 0, so this leaves early only when no flag is set.
    if (sx == 1 && sy == 1 && angle == 0) return;
    for (const Ref<kit::Shape>& s : shapes) {
        s->rotate(angle);
        s->scale(sx, sy);
    }
}

double ColliderComponent::get_radius() { return _radius; }
// Before anything has widened the bounds they are inverted infinities, and the result is infinity;
// the same holds for the height.
double ColliderComponent::get_width() { return std::abs(maxX - minX); }
double ColliderComponent::get_height() { return std::abs(maxY - minY); }
std::optional<Vec2> ColliderComponent::get_offset() { return _offset; }

// Without an offset the shape keeps the centre it was made with.
void ColliderComponent::place(kit::Shape& s) const {
    if (_offset) s.setLocalCOM({-_offset->x, -_offset->y});
}

// Sets the centres outright, so repeated calls do not add up: offset (4, -2) puts every centre at
// (-4, 2) whatever came before. Clearing the offset moves all centres to (0, 0). The bounds are
// not shifted.
void ColliderComponent::setOffset(const std::optional<Vec2>& offset) {
    _offset = offset;
    const Vec2 at = offset ? Vec2(-offset->x, -offset->y) : Vec2();
    for (const Ref<kit::Shape>& s : shapes) s->setLocalCOM(at);
}

Value ColliderComponent::set_offset(const Value& value) {
    if (value.isNull()) {
        setOffset(std::nullopt);
        return Value();
    }
    // A value that is not an object still sets an offset, (0, 0); only null clears it.
    setOffset(pointOf(value));
    return value;
}

void ColliderComponent::offsetFromValues(double x, double y) { setOffset(Vec2(x, y)); }

double ColliderComponent::set_offsetX(double x) {
    // The other coordinate is kept, or starts at 0 when there was no offset.
    offsetFromValues(x, _offset ? _offset->y : 0.0);
    return x;
}

double ColliderComponent::set_offsetY(double y) {
    offsetFromValues(_offset ? _offset->x : 0.0, y);
    return y;
}

// Adds to the shapes already there and does not replace them. The first item alone decides how the
// whole list is read, so points and outlines must not be mixed.
Value ColliderComponent::set_vertices(const Value& value) {
    auto* a = value.as<runtime::Array>();
    if (!a || a->items.empty()) return value;
    if (hasFieldX(a->items[0])) {
        addPolygon(pointsOf(value));
    } else {
        for (const Value& outline : a->items) addPolygon(pointsOf(outline));
    }
    return value;
}

// The bounds start inverted, so the first point sets both ends of each axis; after that they can
// only grow.
void ColliderComponent::widen(double x, double y) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

// Two opposite corners are enough to widen the bounds over the whole circle, taken as centred on
// the origin without the offset. The temporary Ref keeps the new shape alive until addShape has
// stored its own.
void ColliderComponent::addCircle(double radius) {
    _radius = std::max(_radius, radius);
    widen(-radius, -radius);
    widen(radius, radius);
    addShape(runtime::make<kit::Circle>(radius).get());
}

void ColliderComponent::addBox(double width, double height) {
    widen(-width / 2, -height / 2);
    widen(width / 2, height / 2);
    // Half the longer side, not the half diagonal. After a circle of radius 5, a box of 20 by 6
    // gives max(5, 10, 3) = 10, and the bounds become 20 wide and 10 high.
    _radius = std::max({_radius, width / 2, height / 2});
    addShape(kit::Polygon::box(width, height).get());
}

// A plain point (3, 4) becomes the vertex (3, -4), and the bounds take (3, -4) too. The radius is
// left alone.
void ColliderComponent::addPolygon(const std::vector<Vec2>& points, Points kind) {
    std::vector<Vec2> vertices;
    vertices.reserve(points.size());
    for (const Vec2& p : points) {
        vertices.emplace_back(p.x, kind == Points::Kit ? p.y : -p.y);
        widen(p.x, -p.y);
    }
    addShape(runtime::make<kit::Polygon>(std::move(vertices)).get());
}

void ColliderComponent::addPolygonFromVec2List(const std::vector<Vec2>& vertices) {
    addShape(runtime::make<kit::Polygon>(vertices).get());
}

// Changes neither bounds nor radius; the adders that track them do so before calling.
void ColliderComponent::addShape(kit::Shape* shape) {
    place(*shape);
    shapes.emplace_back(shape);
}

// Compares squared distances, which avoids the roots. The test is strict, so with maxDistance 5 an
// entity exactly 5 away (25 < 25) is not found, and of equally near ones the first listed wins.
// The predicate must not change collidingWithEntities, since the loop is iterating over it, and it
// is asked again for an entity listed twice.
ecs::core::Entity* ColliderComponent::getNearestEntityCollidingWith(
    const Vec2& position, double maxDistance, const std::function<bool(ecs::core::Entity*)>& predicate) {
    double best = maxDistance * maxDistance;
    ecs::core::Entity* nearest = nullptr;
    for (ecs::core::Entity* e : collidingWithEntities) {
        if (predicate && !predicate(e)) continue;
        auto* t = e->get<core::TransformComponent>();
        if (!t) continue;
        const double d = Vec2::dsq(position, t->get_position());
        if (d < best) best = d, nearest = e;
    }
    return nearest;
}

bool ColliderComponent::contains(const Vec2& point) {
    for (const Ref<kit::Shape>& s : shapes)
        if (s->contains(point)) return true;
    return false;
}

// Made as from a definition holding only the offset, the categories and the mirror flags (so
// it makes no shapes and mirrors nothing), then given copies of the shapes.
Ref<ColliderComponent> ColliderComponent::clone() {
    auto c = Component::create<ColliderComponent>();
    c->collisionGroup = collisionGroup;
    c->collidesWith = collidesWith;
    c->senses = senses;
    c->flipX = flipX;
    c->flipY = flipY;
    c->flipXY = flipXY;
    c->_offset = _offset;
    // Pushed directly, because addShape would place the copies again and undo the mirroring:
    // offset (4, 0) with flipX leaves a centre at (4, 0), and placing would return it to (-4, 0).
    for (const Ref<kit::Shape>& s : shapes) c->shapes.push_back(s->copy());
    return c;
}

std::string ColliderComponent::toString() const {
    using runtime::numberToString;
    return "Collider g: " + std::to_string(collisionGroup) + ", c: " + std::to_string(collidingWithEntities.size()) +
           ", radius: " + numberToString(_radius) + ", width: " + numberToString(std::abs(maxX - minX)) +
           ", height: " + numberToString(std::abs(maxY - minY));
}

// --- Registration -------------------------------------------------------------------------

namespace {
Value intArray(const std::vector<int>& v) {
    auto a = runtime::newArray();
    for (int i : v) a->push(Value(i));
    return Value(a);
}
// Anything but an array gives an empty list, so writing null to collidesWith or senses clears it.
std::vector<int> intsOf(const Value& v) {
    std::vector<int> out;
    if (auto* a = v.as<runtime::Array>())
        for (const Value& x : a->items) out.push_back(runtime::fromValue<int>(x));
    return out;
}
}  // namespace

QUENDREL_DEFINE_CLASS(ColliderComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<ColliderComponent>& b) {
                          using T = ColliderComponent;
                          QUENDREL_FIELD(b, collisionGroup);
                          b.field(
                              "collidesWith", [](T& c) { return intArray(c.collidesWith); },
                              [](T& c, const Value& v) { c.collidesWith = intsOf(v); });
                          b.field(
                              "senses", [](T& c) { return intArray(c.senses); },
                              [](T& c, const Value& v) { c.senses = intsOf(v); });
                          // Has a reader only; the array is a snapshot, and changing it does not
                          // alter the contacts.
                          b.field("collidingWithEntities", [](T& c) {
                              auto a = runtime::newArray();
                              for (ecs::core::Entity* e : c.collidingWithEntities) a->push(Value(e));
                              return Value(a);
                          });
                          b.field(
                              "cbTypes",
                              [](T& c) {
                                  auto a = runtime::newArray();
                                  for (const Value& x : c.cbTypes) a->push(x);
                                  return Value(a);
                              },
                              [](T& c, const Value& v) {
                                  // Cleared first, so a value that is not an array leaves no
                                  // callback types. Shapes made earlier are not updated, as the
                                  // types are handed out in constructed.
                                  c.cbTypes.clear();
                                  if (auto* a = v.as<runtime::Array>()) c.cbTypes = a->items;
                              });
                          // The array is new on each read, but its entries are the collider's own
                          // shapes, so changing one changes the collider.
                          b.field("shapes", [](T& c) {
                              auto a = runtime::newArray();
                              for (const auto& s : c.shapes) a->push(Value(s));
                              return Value(a);
                          });
                          // As definition keys, the size of a circle and of a box added at construction.
                          b.field(
                              "radius", [](T& c) { return Value(c._radius); },
                              [](T& c, const Value& v) { c._definitionRadius = v; });
                          QUENDREL_FIELD(b, _radius);
                          b.field(
                              "width", [](T& c) { return Value(c.get_width()); },
                              [](T& c, const Value& v) { c._definitionWidth = v; });
                          b.field(
                              "height", [](T& c) { return Value(c.get_height()); },
                              [](T& c, const Value& v) { c._definitionHeight = v; });
                          QUENDREL_FIELDS(b, minX, maxX, minY, maxY, flipX, flipY, flipXY);
                          QUENDREL_METHODS(b, get_radius, get_width, get_height);
                          b.methodRaw("get_offset", [](T& c, runtime::Args) {
                              return c._offset ? runtime::toValue(*c._offset) : Value();
                          });
                          QUENDREL_METHODS(b, set_offset, offsetFromValues, set_offsetX, set_offsetY,
                                           set_vertices, addCircle, addBox);
                          // Points given by name are always taken as plain, so their y is negated.
                          b.methodRaw("addPolygon", [](T& c, runtime::Args a) {
                              c.addPolygon(pointsOf(runtime::argAt(a, 0)));
                              return Value();
                          });
                          // The predicate, a function of the entity, keeps an entity while it
                          // answers true; one that fails is traced and keeps none.
                          b.methodRaw("getNearestEntityCollidingWith", [](T& c, runtime::Args a) {
                              const Value& max = runtime::argAt(a, 1);
                              const Value& test = runtime::argAt(a, 2);
                              // A predicate of the wrong kind ends the call with null, without
                              // searching.
                              if (!test.isNull() && !test.as<runtime::Function>()) {
                                  runtime::traceMisfit("ColliderComponent.getNearestEntityCollidingWith",
                                                       "predicate", test, "a function or null");
                                  return Value();
                              }
                              std::function<bool(ecs::core::Entity*)> predicate;
                              // With null the std::function stays empty, and the search then skips
                              // the filter.
                              if (!test.isNull())
                                  predicate = [&test](ecs::core::Entity* e) {
                                      const Value args[] = {Value(e)};
                                      return runtime::callSafely(test, args, "ColliderComponent predicate") ==
                                             Value(true);
                                  };
                              return Value(c.getNearestEntityCollidingWith(
                                  runtime::fromValue<Vec2>(runtime::argAt(a, 0)),
                                  max.isNumber() ? max.asNumber() : 100000.0, predicate));
                          });
                          QUENDREL_METHODS(b, contains, clone);
                          b.constructor(componentConstructor<ColliderComponent>());
                      })

}  // namespace tarnwick::engine::physics
