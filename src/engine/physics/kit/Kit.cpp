// The kit over Box2D. Sections: the space's Box2D side (units, contact bookkeeping, sensing
// between non-dynamic bodies); shapes; bodies; constraints; spaces (stepping, rays, queries);
// registration.
//
// Contact bookkeeping: Box2D reports touching per fixture pair, and one kit shape may be
// several fixtures (a split polygon). A count per pair of kit shapes turns fixture events
// into one BEGIN when the first fixture pair touches and one END when the last stops.
// Events are queued while Box2D works and delivered after it: at the end of `step`, once the
// step is over, or, for the END of a body or shape that leaves the simulation between steps,
// as soon as it has left. So listeners never run inside Box2D's calls, and they may add and
// remove bodies: what their changes end is queued behind the events still to deliver.
#include "engine/physics/kit/Kit.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <numbers>
#include <cmath>
#include <unordered_map>

#include "engine/physics/kit/Decompose.h"
#include "engine/physics/kit/Package.h"
#include "runtime/Assert.h"
#include "runtime/GeomValues.h"

namespace tarnwick::engine::physics::kit {

using runtime::Ref;

// The shape pairs the space keeps: SpaceImpl, which the header names, holds them, so their types
// have names of the kit's own rather than of this file's anonymous namespace.
namespace space_pairs {

struct PairKey {
    Shape* a;
    Shape* b;
    static PairKey of(Shape* x, Shape* y) { return x < y ? PairKey{x, y} : PairKey{y, x}; }
    friend bool operator==(const PairKey&, const PairKey&) = default;
};
struct PairHash {
    std::size_t operator()(const PairKey& k) const noexcept {
        const auto a = reinterpret_cast<std::uintptr_t>(k.a);
        const auto b = reinterpret_cast<std::uintptr_t>(k.b);
        return std::hash<std::uintptr_t>{}(a * 0x9E3779B97F4A7C15ull ^ (b + (a << 6) + (a >> 2)));
    }
};

}  // namespace space_pairs
using space_pairs::PairHash;
using space_pairs::PairKey;

namespace {

Shape* shapeOf(const b2Fixture* f) {
    return reinterpret_cast<Shape*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

// Largest reach of a ray, in Box2D units: rays of unbounded reach stop here.
constexpr double kMaxRayLength = 1.0e6;

}  // namespace

// --- The space's Box2D side -----------------------------------------------------------------

struct SpaceImpl final : b2ContactListener, b2ContactFilter {
    explicit SpaceImpl(Space& s, const Vec2& gravity, double lengthScale)
        : owner(s), scale(lengthScale), inv(1.0 / lengthScale), world(b2Vec2(0, 0)) {
        world.SetContactListener(this);
        world.SetContactFilter(this);
        world.SetGravity(toB2(gravity));
    }

    b2Vec2 toB2(const Vec2& v) const { return b2Vec2(static_cast<float>(v.x * inv), static_cast<float>(v.y * inv)); }
    Vec2 toKit(const b2Vec2& v) const { return {v.x * scale, v.y * scale}; }

    // --- Contacts ---
    void BeginContact(b2Contact* c) override { touch(shapeOf(c->GetFixtureA()), shapeOf(c->GetFixtureB()), +1); }
    void EndContact(b2Contact* c) override { touch(shapeOf(c->GetFixtureA()), shapeOf(c->GetFixtureB()), -1); }

    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        const Shape* a = shapeOf(fa);
        const Shape* b = shapeOf(fb);
        if (a->sensorEnabled() || b->sensorEnabled()) return a->filter().shouldSense(b->filter());
        return a->filter().shouldCollide(b->filter());
    }

    void touch(Shape* a, Shape* b, int delta) {
        const PairKey key = PairKey::of(a, b);
        if (delta > 0) {
            if (++counts[key] == 1) events.push_back({CbEvent::BEGIN, Ref<Shape>(a), Ref<Shape>(b)});
            return;
        }
        auto it = counts.find(key);
        if (it == counts.end()) return;
        if (--it->second == 0) {
            counts.erase(it);
            events.push_back({CbEvent::END, Ref<Shape>(a), Ref<Shape>(b)});
        }
    }

    // Sensing pairs of a shape that leaves the simulation end with it, in the order they began.
    void forgetPassive(const Shape* s) {
        endPassiveIf([s](const PairKey& k) { return k.a == s || k.b == s; });
    }

    // Ends the passive pairs that pass `gone`, in the order they began (a vector, not a hash
    // set: the order of events must not depend on where the shapes lie in memory).
    template <class Gone>
    void endPassiveIf(Gone gone) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < passive.size(); ++i) {
            const PairKey k = passive[i];
            if (gone(k))
                touch(k.a, k.b, -1);
            else
                passive[kept++] = k;
        }
        passive.resize(kept);
    }
    // Pairs are kept as found (the sensing shape first) and compared in either order.
    static bool listed(const std::vector<PairKey>& list, const PairKey& k) {
        const PairKey key = PairKey::of(k.a, k.b);
        return std::any_of(list.begin(), list.end(), [&](const PairKey& x) { return PairKey::of(x.a, x.b) == key; });
    }

    // Box2D makes no contact unless one body is dynamic. Kinematic sensors sense static and
    // kinematic shapes here, after the step, with the same pairing and counting.
    void sensePassive() {
        current.clear();
        for (const Ref<Body>& body : bodies) {
            if (!body->isKinematic() || !body->native_) continue;
            for (b2Fixture* f = body->native_->GetFixtureList(); f; f = f->GetNext()) {
                struct Query final : b2QueryCallback {
                    SpaceImpl* self;
                    b2Fixture* f;
                    bool ReportFixture(b2Fixture* g) override {
                        const b2Body* gb = g->GetBody();
                        if (gb == f->GetBody() || gb->GetType() == b2_dynamicBody) return true;
                        Shape* sa = shapeOf(f);
                        Shape* sb = shapeOf(g);
                        if (!sa->sensorEnabled() && !sb->sensorEnabled()) return true;
                        if (!sa->filter().shouldSense(sb->filter())) return true;
                        const PairKey k{sa, sb};
                        if (!listed(self->current, k) &&
                            b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, f->GetBody()->GetTransform(),
                                          gb->GetTransform()))
                            self->current.push_back(k);
                        return true;
                    }
                } q;
                q.self = this;
                q.f = f;
                world.QueryAABB(&q, f->GetAABB(0));
            }
        }
        endPassiveIf([this](const PairKey& k) { return !listed(current, k); });
        for (const PairKey& k : current)
            if (!listed(passive, k)) {
                passive.push_back(k);
                touch(k.a, k.b, +1);
            }
    }

    // Delivers what a change between steps ended.
    void flush() {
        if (!stepping) dispatch();
    }

    // Delivers the queue in order, and then what the listeners' changes queued meanwhile; a
    // dispatch reached from inside a listener leaves that to the running one. A listener may
    // drop the space's last other reference: the space lives until the delivery is over.
    void dispatch() {
        if (dispatching || events.empty()) return;
        const runtime::Hold keep(&owner);
        dispatching = true;
        struct Done {
            SpaceImpl& w;
            ~Done() {
                w.dispatching = false;
                w.delivering.clear();  // left over only when a listener threw
            }
        } done{*this};
        while (!events.empty()) {
            delivering.clear();
            delivering.swap(events);
            for (const Event& e : delivering) {
                const InteractionCallback cb{e.a.get(), e.b.get()};
                for (std::size_t i = 0; i < listeners.size(); ++i) {
                    Ref<InteractionListener> l = listeners[i];
                    if (l->event == e.event && l->handler) l->handler(cb);
                }
            }
        }
    }

    static SpaceImpl* of(const Body* b);
    static bool mark(Shape& s, std::uint32_t stamp) {
        if (s.queryStamp_ == stamp) return false;
        s.queryStamp_ = stamp;
        return true;
    }

    struct Event {
        CbEvent event;
        Ref<Shape> a, b;
    };

    Space& owner;
    double scale, inv;
    b2World world;
    double linearDrag = 0, angularDrag = 0;
    bool stepping = false;
    bool dispatching = false;
    std::uint32_t stamp = 0;
    std::vector<Ref<Body>> bodies;
    std::vector<Ref<Constraint>> constraints;
    Ref<Body> worldBody;  // made by Space::world
    std::vector<Ref<InteractionListener>> listeners;
    std::unordered_map<PairKey, int, PairHash> counts;
    // Sensing pairs between non-dynamic bodies: those that touch, in the order they began, and
    // this step's, in the order found (few: kinematic sensors over static shapes).
    std::vector<PairKey> passive, current;
    std::vector<Event> events, delivering;
};

SpaceImpl* SpaceImpl::of(const Body* b) { return b && b->space_ ? b->space_->impl_ : nullptr; }

// --- Shapes -----------------------------------------------------------------------------------

Shape::~Shape() { QUENDREL_ASSERT(fixtures_.empty(), "a shape dies only outside a simulated body"); }

void Shape::copyCommonTo(Shape& s) const {
    s.material_ = material_;
    s.filter_ = filter_;
    s.sensor_ = sensor_;
    s.cbTypes = cbTypes;
}

void Shape::geometryChanged() {
    if (type_ == Type::POLYGON) static_cast<Polygon*>(this)->piecesValid_ = false;
    if (body_ && body_->native_) {
        body_->destroyFixtures(*this);
        body_->createFixtures(*this);
        body_->space()->impl_->flush();
    }
}

Vec2 Shape::localCOM() const {
    if (type_ == Type::CIRCLE) return static_cast<const Circle*>(this)->centre_;
    const auto& pts = static_cast<const Polygon*>(this)->outline_;
    if (pts.empty()) return {};
    const double a2 = signedArea2(pts);
    if (std::abs(a2) < 1e-300) {
        Vec2 m;
        for (const Vec2& p : pts) m += p;
        return m / static_cast<double>(pts.size());
    }
    Vec2 c;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Vec2& p = pts[i];
        const Vec2& q = pts[(i + 1) % pts.size()];
        c += (p + q) * p.cross(q);
    }
    return c / (3.0 * a2);
}

void Shape::setLocalCOM(const Vec2& p) { translate(p - localCOM()); }

void Shape::translate(const Vec2& d) {
    if (d.x == 0 && d.y == 0) return;
    if (type_ == Type::CIRCLE) {
        static_cast<Circle*>(this)->centre_ += d;
    } else {
        for (Vec2& p : static_cast<Polygon*>(this)->outline_) p += d;
    }
    geometryChanged();
}

void Shape::rotate(double angle) {
    if (angle == 0) return;
    if (type_ == Type::CIRCLE) {
        static_cast<Circle*>(this)->centre_.rotate(angle);
    } else {
        for (Vec2& p : static_cast<Polygon*>(this)->outline_) p.rotate(angle);
    }
    geometryChanged();
}

void Shape::scale(double sx, double sy) {
    if (sx == 1 && sy == 1) return;
    if (type_ == Type::CIRCLE) {
        auto* c = static_cast<Circle*>(this);
        c->centre_ = {c->centre_.x * sx, c->centre_.y * sy};
        c->radius_ *= std::sqrt(std::abs(sx * sy));
    } else {
        for (Vec2& p : static_cast<Polygon*>(this)->outline_) p = {p.x * sx, p.y * sy};
    }
    geometryChanged();
}

double Shape::area() const {
    if (type_ == Type::CIRCLE) {
        const double r = static_cast<const Circle*>(this)->radius_;
        return 3.141592653589793 * r * r;
    }
    return std::abs(signedArea2(static_cast<const Polygon*>(this)->outline_)) * 0.5;
}

AABB Shape::localBounds() const {
    if (type_ == Type::CIRCLE) {
        const auto* c = static_cast<const Circle*>(this);
        return {c->centre_.x - c->radius_, c->centre_.y - c->radius_, 2 * c->radius_, 2 * c->radius_};
    }
    const auto& pts = static_cast<const Polygon*>(this)->outline_;
    if (pts.empty()) return {};
    double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (const Vec2& p : pts) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void Shape::setMaterial(const Material& m) {
    if (m == material_) return;
    material_ = m;
    if (fixtures_.empty()) return;
    const double s = body_->space()->lengthScale();
    for (b2Fixture* f : fixtures_) {
        f->SetDensity(static_cast<float>(m.density * s * s));
        f->SetFriction(static_cast<float>(m.dynamicFriction));
        f->SetRestitution(static_cast<float>(m.elasticity));
    }
    body_->native_->ResetMassData();
}

void Shape::setFilter(const InteractionFilter& f) {
    if (f == filter_) return;
    filter_ = f;
    for (b2Fixture* fx : fixtures_) fx->Refilter();
}

void Shape::setSensorEnabled(bool on) {
    if (on == sensor_) return;
    sensor_ = on;
    for (b2Fixture* fx : fixtures_) fx->SetSensor(on);
}

bool Shape::contains(const Vec2& point) const {
    const Vec2 p = body_ ? body_->worldPointToLocal(point) : point;
    if (type_ == Type::CIRCLE) {
        const auto* c = static_cast<const Circle*>(this);
        return Vec2::dsq(p, c->centre_) <= c->radius_ * c->radius_;
    }
    // Crossing number over the outline (concave outlines included).
    const auto& pts = static_cast<const Polygon*>(this)->outline_;
    bool inside = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vec2& a = pts[i];
        const Vec2& b = pts[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

Circle::Circle(double radius, const Vec2& localCentre) : Shape(Type::CIRCLE), radius_(radius), centre_(localCentre) {}

Ref<Shape> Circle::copy() const {
    auto c = runtime::make<Circle>(radius_, centre_);
    copyCommonTo(*c);
    return c;
}

Polygon::Polygon(std::vector<Vec2> outline) : Shape(Type::POLYGON), outline_(std::move(outline)) {}

Ref<Polygon> Polygon::box(double width, double height) {
    const double hw = width * 0.5, hh = height * 0.5;
    return runtime::make<Polygon>(std::vector<Vec2>{{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}});
}

const std::vector<std::vector<Vec2>>& Polygon::convexPieces() const {
    if (!piecesValid_) {
        pieces_ = convexDecomposition(outline_);
        piecesValid_ = true;
    }
    return pieces_;
}

Ref<Shape> Polygon::copy() const {
    auto p = runtime::make<Polygon>(outline_);
    copyCommonTo(*p);
    return p;
}

// --- Bodies -----------------------------------------------------------------------------------

Body::Body(BodyType type, const Vec2& position) : type_(type), position_(position) {}

Body::~Body() {
    for (const Ref<Shape>& s : shapes_) s->body_ = nullptr;
}

Vec2 Body::position() const {
    if (native_) {
        const Vec2 p = SpaceImpl::of(this)->toKit(native_->GetPosition());
        // Keep the exact value last written while Box2D has not moved the body.
        const b2Vec2 written = SpaceImpl::of(this)->toB2(position_);
        if (written.x == native_->GetPosition().x && written.y == native_->GetPosition().y) return position_;
        return p;
    }
    return position_;
}

void Body::setPosition(const Vec2& p) {
    position_ = p;
    if (!native_) return;
    QUENDREL_ASSERT(!space_->stepping(), "no pose change during a step");
    native_->SetTransform(SpaceImpl::of(this)->toB2(p), native_->GetAngle());
    native_->SetAwake(true);
}

double Body::rotation() const {
    if (native_ && static_cast<float>(rotation_) != native_->GetAngle()) return native_->GetAngle();
    return rotation_;
}

void Body::setRotation(double angle) {
    rotation_ = angle;
    if (!native_) return;
    QUENDREL_ASSERT(!space_->stepping(), "no pose change during a step");
    native_->SetTransform(native_->GetPosition(), static_cast<float>(angle));
    native_->SetAwake(true);
}

Vec2 Body::velocity() const {
    if (!native_) return velocity_;
    const b2Vec2 v = native_->GetLinearVelocity();
    const b2Vec2 written = SpaceImpl::of(this)->toB2(velocity_);
    if (written.x == v.x && written.y == v.y) return velocity_;
    return SpaceImpl::of(this)->toKit(v);
}

void Body::setVelocity(const Vec2& v) {
    velocity_ = v;
    if (!native_ || isStatic()) return;
    native_->SetLinearVelocity(SpaceImpl::of(this)->toB2(v));
    if (v.x != 0 || v.y != 0) native_->SetAwake(true);
}

double Body::angularVel() const {
    if (native_ && static_cast<float>(angularVel_) != native_->GetAngularVelocity()) return native_->GetAngularVelocity();
    return angularVel_;
}

void Body::setAngularVel(double w) {
    angularVel_ = w;
    if (!native_ || isStatic()) return;
    native_->SetAngularVelocity(static_cast<float>(w));
    if (w != 0) native_->SetAwake(true);
}

void Body::setForce(const Vec2& f) {
    force_ = f;
    if (native_ && (f.x != 0 || f.y != 0)) native_->SetAwake(true);
}

void Body::applyImpulse(const Vec2& impulse) {
    if (!isDynamic()) return;
    if (native_) {
        native_->ApplyLinearImpulseToCenter(SpaceImpl::of(this)->toB2(impulse), true);
        return;
    }
    const double m = mass();
    if (m > 0) velocity_ += impulse / m;
}

void Body::applyAngularImpulse(double impulse) {
    if (!isDynamic() || !native_) return;
    const double s = space_->lengthScale();
    native_->ApplyAngularImpulse(static_cast<float>(impulse / (s * s)), true);
}

void Body::kickAngular(double dw) {
    if (!isDynamic()) return;
    if (!native_) {
        angularVel_ += dw;
        return;
    }
    native_->SetAngularVelocity(native_->GetAngularVelocity() + static_cast<float>(dw));
    native_->SetAwake(true);
}

Vec2 Body::localVectorToWorld(const Vec2& v) const { return v.rotated(rotation()); }
Vec2 Body::localPointToWorld(const Vec2& p) const { return position() + p.rotated(rotation()); }
Vec2 Body::worldPointToLocal(const Vec2& p) const { return (p - position()).rotated(-rotation()); }

double Body::mass() const {
    double m = 0;
    for (const Ref<Shape>& s : shapes_) m += s->material().density * s->area();
    return m;
}

double Body::inertia() const {
    double inertia = 0;
    for (const Ref<Shape>& s : shapes_) {
        const double area = s->area();
        inertia += s->material().density * area * (area / (2 * std::numbers::pi) + s->localCOM().lengthSq());
    }
    return inertia;
}

void Body::scaleShapes(double sx, double sy) {
    for (const Ref<Shape>& s : shapes_) s->scale(sx, sy);
}

void Body::setBullet(bool on) {
    bullet_ = on;
    if (native_) native_->SetBullet(on);
}

void Body::setAllowRotation(bool on) {
    allowRotation_ = on;
    if (native_) native_->SetFixedRotation(!on);
}

void Body::setOwnDrag(double linear, double angular) {
    ownDrag_.emplace(linear, angular);
    if (!native_) return;
    native_->SetLinearDamping(static_cast<float>(linear));
    native_->SetAngularDamping(static_cast<float>(angular));
}

bool Body::isSleeping() const { return native_ && !isStatic() && !native_->IsAwake(); }

void Body::addShape(Shape* shape) {
    if (shape->body_ == this) return;
    Ref<Shape> keep(shape);
    if (shape->body_) shape->body_->removeShape(shape);
    QUENDREL_ASSERT(!(space_ && space_->stepping()), "no shape change during a step");
    shapes_.push_back(keep);
    shape->body_ = this;
    if (native_) createFixtures(*shape);
}

void Body::removeShape(Shape* shape) {
    auto it = std::find_if(shapes_.begin(), shapes_.end(), [shape](const Ref<Shape>& s) { return s.get() == shape; });
    if (it == shapes_.end()) return;
    QUENDREL_ASSERT(!(space_ && space_->stepping()), "no shape change during a step");
    Ref<Shape> keep = *it;
    if (native_) destroyFixtures(*shape);
    shape->body_ = nullptr;
    shapes_.erase(it);
    if (space_) space_->impl_->flush();
}

void Body::setSpace(Space* space) {
    if (space == space_) return;
    Ref<Body> keep(this);
    if (space_) {
        QUENDREL_ASSERT(!space_->stepping(), "nothing leaves a space during a step");
        destroyNative();
        auto& list = space_->impl_->bodies;
        list.erase(std::find(list.begin(), list.end(), keep));
        space_->impl_->flush();
    }
    space_ = space;
    if (space_) {
        QUENDREL_ASSERT(!space_->stepping(), "nothing enters a space during a step");
        space_->impl_->bodies.push_back(keep);
        createNative();
    }
}

void Body::capture() {
    position_ = position();
    rotation_ = rotation();
    velocity_ = velocity();
    angularVel_ = angularVel();
}

void Body::createNative() {
    SpaceImpl& w = *space_->impl_;
    b2BodyDef def;
    def.type = isStatic() ? b2_staticBody : isKinematic() ? b2_kinematicBody : b2_dynamicBody;
    def.position = w.toB2(position_);
    def.angle = static_cast<float>(rotation_);
    if (!isStatic()) {
        def.linearVelocity = w.toB2(velocity_);
        def.angularVelocity = static_cast<float>(angularVel_);
    }
    def.linearDamping = static_cast<float>(ownDrag_ ? ownDrag_->first : w.linearDrag);
    def.angularDamping = static_cast<float>(ownDrag_ ? ownDrag_->second : w.angularDrag);
    def.bullet = bullet_;
    def.fixedRotation = !allowRotation_;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    native_ = w.world.CreateBody(&def);
    for (const Ref<Shape>& s : shapes_) createFixtures(*s);
    for (Constraint* c : constraints_) c->activate();
}

void Body::destroyNative() {
    if (!native_) return;
    capture();
    for (Constraint* c : constraints_) c->deactivate();
    SpaceImpl& w = *space_->impl_;
    for (const Ref<Shape>& s : shapes_) {
        w.forgetPassive(s.get());
        s->fixtures_.clear();
    }
    w.world.DestroyBody(native_);  // ends the touching contacts (queued END)
    native_ = nullptr;
}

void Body::createFixtures(Shape& s) {
    SpaceImpl& w = *space_->impl_;
    b2FixtureDef def;
    def.density = static_cast<float>(s.material().density * w.scale * w.scale);
    def.friction = static_cast<float>(s.material().dynamicFriction);
    def.restitution = static_cast<float>(s.material().elasticity);
    def.isSensor = s.sensorEnabled();
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&s);
    if (s.isCircle()) {
        const auto& c = static_cast<const Circle&>(s);
        if (!(c.radius() > 0)) return;
        b2CircleShape shape;
        shape.m_p = w.toB2(c.centre());
        shape.m_radius = static_cast<float>(c.radius() * w.inv);
        def.shape = &shape;
        s.fixtures_.push_back(native_->CreateFixture(&def));
        return;
    }
    for (const auto& piece : static_cast<const Polygon&>(s).convexPieces()) {
        b2Vec2 pts[kMaxPieceVertices];
        int n = 0;
        for (const Vec2& p : piece) {
            const b2Vec2 q = w.toB2(p);
            // Box2D welds points closer than half its linear slop; a piece left with fewer
            // than three would become its placeholder box, so it is skipped instead.
            bool near = false;
            for (int k = 0; k < n; ++k) near = near || b2DistanceSquared(pts[k], q) < 0.25f * b2_linearSlop * b2_linearSlop;
            if (!near) pts[n++] = q;
        }
        double area2 = 0;
        for (int k = 0; k < n; ++k) area2 += b2Cross(pts[k], pts[(k + 1) % n]);
        if (n < 3 || std::abs(area2) < 1e-6) continue;
        b2PolygonShape shape;
        shape.Set(pts, n);
        def.shape = &shape;
        s.fixtures_.push_back(native_->CreateFixture(&def));
    }
}

void Body::destroyFixtures(Shape& s) {
    space_->impl_->forgetPassive(&s);
    for (b2Fixture* f : s.fixtures_) native_->DestroyFixture(f);
    s.fixtures_.clear();
}

// --- Constraints ------------------------------------------------------------------------------

Constraint::Constraint(Body* b1, Body* b2, const Vec2& a1, const Vec2& a2)
    : body1_(b1), body2_(b2), anchor1_(a1), anchor2_(a2) {}

Constraint::~Constraint() { QUENDREL_ASSERT(!native_ && !space_, "a constraint dies only outside a space"); }

void Constraint::setSpace(Space* space) {
    if (space == space_) return;
    Ref<Constraint> keep(this);
    if (space_) {
        QUENDREL_ASSERT(!space_->stepping(), "nothing leaves a space during a step");
        deactivate();
        for (Body* b : {body1_.get(), body2_.get()}) {
            auto& list = b->constraints_;
            if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
        }
        auto& list = space_->impl_->constraints;
        list.erase(std::find(list.begin(), list.end(), keep));
    }
    space_ = space;
    if (space_) {
        QUENDREL_ASSERT(!space_->stepping(), "nothing enters a space during a step");
        space_->impl_->constraints.push_back(keep);
        body1_->constraints_.push_back(this);
        if (body2_ != body1_) body2_->constraints_.push_back(this);
        activate();
    }
}

void Constraint::setActive(bool on) {
    if (on == active_) return;
    active_ = on;
    if (on)
        activate();
    else
        deactivate();
}

void Constraint::rebuild() {
    if (!native_) return;
    deactivate();
    activate();
}

void Constraint::activate() {
    if (native_ || !active_ || !space_ || body1_->space_ != space_ || body2_->space_ != space_) return;
    if (!body1_->native_ || !body2_->native_) return;
    native_ = createNative(*space_->impl_, body1_->native_, body2_->native_);
}

void Constraint::deactivate() {
    if (!native_) return;
    space_->impl_->world.DestroyJoint(native_);
    native_ = nullptr;
}

WeldJoint::WeldJoint(Body* b1, Body* b2, const Vec2& a1, const Vec2& a2, double phase)
    : Constraint(b1, b2, a1, a2), phase_(phase) {}

b2Joint* WeldJoint::createNative(SpaceImpl& w, b2Body* a, b2Body* b) {
    b2WeldJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = w.toB2(anchor1_);
    def.localAnchorB = w.toB2(anchor2_);
    def.referenceAngle = static_cast<float>(phase_);
    return w.world.CreateJoint(&def);
}

PivotJoint::PivotJoint(Body* b1, Body* b2, const Vec2& a1, const Vec2& a2) : Constraint(b1, b2, a1, a2) {}

b2Joint* PivotJoint::createNative(SpaceImpl& w, b2Body* a, b2Body* b) {
    b2RevoluteJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = w.toB2(anchor1_);
    def.localAnchorB = w.toB2(anchor2_);
    return w.world.CreateJoint(&def);
}

DistanceJoint::DistanceJoint(Body* b1, Body* b2, const Vec2& a1, const Vec2& a2, double jointMin, double jointMax)
    : Constraint(b1, b2, a1, a2), min_(jointMin), max_(jointMax) {}

void DistanceJoint::setStiff(bool on) {
    if (on == stiff_) return;
    stiff_ = on;
    rebuild();
}

b2Joint* DistanceJoint::createNative(SpaceImpl& w, b2Body* a, b2Body* b) {
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = w.toB2(anchor1_);
    def.localAnchorB = w.toB2(anchor2_);
    def.length = static_cast<float>(max_ * w.inv);
    def.minLength = static_cast<float>(min_ * w.inv);
    def.maxLength = def.length;
    if (!stiff_) {
        // The spring is the kit's (beforeStep): Box2D's joint only joins the bodies, with a
        // window wide enough never to act.
        def.minLength = 0;
        def.maxLength = b2_maxFloat;
    }
    return w.world.CreateJoint(&def);
}

void DistanceJoint::beforeStep(SpaceImpl& w) {
    if (stiff_ || !(frequency_ > 0)) return;
    b2Body* a = body1_->native_;
    b2Body* b = body2_->native_;
    const b2Vec2 pa = a->GetWorldPoint(w.toB2(anchor1_));
    const b2Vec2 pb = b->GetWorldPoint(w.toB2(anchor2_));
    b2Vec2 d = pb - pa;
    const float length = d.Normalize();
    if (length < b2_epsilon) return;  // no direction to pull along
    const float lo = static_cast<float>(min_ * w.inv), hi = static_cast<float>(max_ * w.inv);
    const float stretch = length - std::clamp(length, lo, hi);
    const b2Vec2 ra = pa - a->GetWorldCenter(), rb = pb - b->GetWorldCenter();
    const float inverse = (a->GetType() == b2_dynamicBody ? 1 / a->GetMass() : 0) +
                          (b->GetType() == b2_dynamicBody ? 1 / b->GetMass() : 0) +
                          (a->GetType() == b2_dynamicBody ? b2Cross(ra, d) * b2Cross(ra, d) / a->GetInertia() : 0) +
                          (b->GetType() == b2_dynamicBody ? b2Cross(rb, d) * b2Cross(rb, d) / b->GetInertia() : 0);
    if (!(inverse > 0)) return;
    const float mass = 1 / inverse;
    const float omega = static_cast<float>(2 * std::numbers::pi * frequency_);
    const b2Vec2 va = a->GetLinearVelocityFromWorldPoint(pa), vb = b->GetLinearVelocityFromWorldPoint(pb);
    const float closing = b2Dot(vb - va, d);
    float force = -mass * (omega * omega * stretch + 2 * static_cast<float>(damping_) * omega * closing);
    const float cap = static_cast<float>(maxForce_ * w.inv) * mass;
    force = std::clamp(force, -cap, cap);
    if (force == 0) return;
    a->ApplyForce(-force * d, pa, true);
    b->ApplyForce(force * d, pb, true);
}

AngleJoint::AngleJoint(Body* b1, Body* b2, double jointMin, double jointMax, double ratio)
    : Constraint(b1, b2, {}, {}), min_(jointMin), max_(jointMax), ratio_(ratio) {}

// --- Spaces -----------------------------------------------------------------------------------

Space::Space(const Vec2& gravity, double lengthScale) : impl_(new SpaceImpl(*this, gravity, lengthScale)) {}

Space::~Space() {
    clearListeners();  // the owner of a listener may be going too
    clear();
    delete impl_;
}

double Space::lengthScale() const noexcept { return impl_->scale; }
Vec2 Space::gravity() const { return impl_->toKit(impl_->world.GetGravity()); }
void Space::setGravity(const Vec2& g) { impl_->world.SetGravity(impl_->toB2(g)); }
double Space::worldLinearDrag() const noexcept { return impl_->linearDrag; }
double Space::worldAngularDrag() const noexcept { return impl_->angularDrag; }

void Space::setWorldLinearDrag(double d) {
    impl_->linearDrag = d;
    for (const Ref<Body>& b : impl_->bodies)
        if (b->native_ && !b->ownDrag_) b->native_->SetLinearDamping(static_cast<float>(d));
}

void Space::setWorldAngularDrag(double d) {
    impl_->angularDrag = d;
    for (const Ref<Body>& b : impl_->bodies)
        if (b->native_ && !b->ownDrag_) b->native_->SetAngularDamping(static_cast<float>(d));
}

bool Space::stepping() const noexcept { return impl_->stepping; }

void Space::step(double dt, int velocityIterations, int positionIterations) {
    SpaceImpl& w = *impl_;
    QUENDREL_ASSERT(!w.stepping, "a space does not step inside its own step");
    {
        w.stepping = true;
        struct Done {
            SpaceImpl& w;
            ~Done() { w.stepping = false; }
        } done{w};
        for (const Ref<Body>& b : w.bodies) {
            const Vec2& f = b->force_;
            if ((f.x != 0 || f.y != 0) && b->native_ && b->isDynamic())
                b->native_->ApplyForceToCenter(w.toB2(f), false);
        }
        for (const Ref<Constraint>& c : w.constraints)
            if (c->native_) c->beforeStep(w);
        w.world.Step(static_cast<float>(dt), velocityIterations, positionIterations);
        // A step without time: contacts are brought up to where the step left the bodies, so
        // the events below describe the end of the step, not its start.
        w.world.Step(0.0f, velocityIterations, positionIterations);
        w.sensePassive();
    }
    w.dispatch();  // after the step: the listeners may change the space
}

void Space::addListener(InteractionListener* l) {
    Ref<InteractionListener> r(l);
    if (std::find(impl_->listeners.begin(), impl_->listeners.end(), r) == impl_->listeners.end())
        impl_->listeners.push_back(r);
}

void Space::removeListener(InteractionListener* l) {
    auto& list = impl_->listeners;
    if (auto it = std::find(list.begin(), list.end(), Ref<InteractionListener>(l)); it != list.end()) list.erase(it);
}

void Space::clearListeners() { impl_->listeners.clear(); }
const std::vector<Ref<InteractionListener>>& Space::listeners() const noexcept { return impl_->listeners; }
const std::vector<Ref<Body>>& Space::bodies() const noexcept { return impl_->bodies; }

Body* Space::world() {
    if (!impl_->worldBody) impl_->worldBody = runtime::make<Body>(BodyType::STATIC);
    if (impl_->worldBody->space() != this) impl_->worldBody->setSpace(this);
    return impl_->worldBody.get();
}

void Space::clear() {
    while (!impl_->constraints.empty()) impl_->constraints.back()->setSpace(nullptr);
    while (!impl_->bodies.empty()) impl_->bodies.back()->setSpace(nullptr);
    impl_->events.clear();
    impl_->counts.clear();
    impl_->passive.clear();
}

namespace {

bool admits(const InteractionFilter* filter, const Shape& s) { return !filter || filter->shouldCollide(s.filter()); }

// Where a ray that starts inside the fixture leaves it, as a fraction of the segment p1→p2;
// negative when it does not leave before p2.
float exitFraction(const b2Fixture* f, const b2Vec2& p1, const b2Vec2& p2) {
    b2RayCastInput back;
    back.p1 = p2;
    back.p2 = p1;
    back.maxFraction = 1.0f;
    b2RayCastOutput out;
    if (!f->RayCast(&out, back, 0)) return -1.0f;
    return 1.0f - out.fraction;
}

}  // namespace

std::optional<RayResult> Space::rayCastNoSync(const Ray& ray, bool inner, const InteractionFilter* filter) {
    return rayCast(ray, inner, filter);
}

std::optional<RayResult> Space::rayCast(const Ray& ray, bool inner, const InteractionFilter* filter) {
    SpaceImpl& w = *impl_;
    const double dirLength = ray.direction.length();
    if (!(dirLength > 0) || !(ray.maxDistance > 0)) return std::nullopt;
    const double reach = std::min(ray.maxDistance * w.inv, kMaxRayLength);
    const Vec2 unit = ray.direction / dirLength;
    const b2Vec2 p1 = w.toB2(ray.origin);
    const b2Vec2 p2(static_cast<float>(p1.x + unit.x * reach), static_cast<float>(p1.y + unit.y * reach));
    if (p1 == p2) return std::nullopt;

    struct Nearest final : b2RayCastCallback {
        const InteractionFilter* filter;
        Vec2 origin;
        b2Fixture* fixture = nullptr;
        b2Vec2 normal;
        float fraction = 2.0f;
        float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2& n, float fr) override {
            const Shape& s = *shapeOf(f);
            if (!admits(filter, s)) return -1.0f;
            // A split shape around the origin: the ray meets its inner seams, not its outline.
            if (s.fixtures_.size() > 1 && s.contains(origin)) return -1.0f;
            if (fr < fraction) fixture = f, normal = n, fraction = fr;
            return fr;
        }
    } cb;
    cb.filter = filter;
    cb.origin = ray.origin;
    w.world.RayCast(&cb, p1, p2);

    std::optional<RayResult> best;
    if (cb.fixture) best = RayResult{Vec2(cb.normal.x, cb.normal.y), cb.fraction * reach * w.scale, false, Ref<Shape>(shapeOf(cb.fixture))};

    if (inner) {
        // Shapes that contain the origin: hit where the ray leaves them (across the pieces of
        // a split polygon).
        struct Containing final : b2QueryCallback {
            const InteractionFilter* filter;
            b2Vec2 p;
            std::vector<b2Fixture*> found;
            bool ReportFixture(b2Fixture* f) override {
                if (admits(filter, *shapeOf(f)) && f->TestPoint(p)) found.push_back(f);
                return true;
            }
        } q;
        q.filter = filter;
        q.p = p1;
        b2AABB box;
        box.lowerBound = p1 - b2Vec2(1e-4f, 1e-4f);
        box.upperBound = p1 + b2Vec2(1e-4f, 1e-4f);
        w.world.QueryAABB(&q, box);
        for (b2Fixture* f : q.found) {
            Shape* s = shapeOf(f);
            float t = exitFraction(f, p1, p2);
            b2Fixture* last = f;
            for (std::size_t guard = 0; t >= 0 && guard < s->fixtures_.size(); ++guard) {
                const b2Vec2 at = p1 + (t + 1e-5f) * (p2 - p1);
                b2Fixture* next = nullptr;
                for (b2Fixture* g : s->fixtures_)
                    if (g != last && g->TestPoint(at)) next = g;
                if (!next) break;
                const float more = exitFraction(next, at, p2);
                t = more < 0 ? -1.0f : t + 1e-5f + more * (1.0f - t - 1e-5f);
                last = next;
            }
            if (t < 0) continue;
            const double distance = t * reach * w.scale;
            if (best && best->distance <= distance) continue;
            // The normal of the surface where the ray leaves, turned to face the origin.
            b2RayCastOutput out{};
            Vec2 normal(-unit.x, -unit.y);
            if (last->RayCast(&out, b2RayCastInput{p2, p1, 1.0f}, 0)) normal = {-out.normal.x, -out.normal.y};
            best = RayResult{normal, distance, true, Ref<Shape>(s)};
        }
    }
    return best;
}

namespace {

// Whether the fixture's exact outline comes within `radius` of the point set (a point or a
// polygon, in Box2D units): Box2D's skin around polygons does not count.
bool overlaps(const b2Fixture* f, const b2Vec2* pts, int count, double radius) {
    b2DistanceInput in;
    in.proxyA.Set(f->GetShape(), 0);
    in.proxyB.Set(pts, count, 0.0f);
    in.transformA = f->GetBody()->GetTransform();
    in.transformB.SetIdentity();
    in.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    const double own = f->GetType() == b2Shape::e_circle ? f->GetShape()->m_radius : 0.0;
    return out.distance <= radius + own + 1e-6;
}

struct AreaQuery final : b2QueryCallback {
    const InteractionFilter* filter;
    const b2Vec2* pts;
    int count;
    double radius;
    std::uint32_t stamp;
    std::vector<Shape*>* out;
    bool ReportFixture(b2Fixture* f) override {
        Shape* s = shapeOf(f);
        if (!admits(filter, *s) || !overlaps(f, pts, count, radius)) return true;
        if (SpaceImpl::mark(*s, stamp)) out->push_back(s);
        return true;
    }
};

}  // namespace

void Space::shapesInCircle(const Vec2& centre, double radius, const InteractionFilter* filter, std::vector<Shape*>& out) {
    SpaceImpl& w = *impl_;
    const b2Vec2 c = w.toB2(centre);
    const double r = radius * w.inv;
    if (!(r >= 0)) return;
    AreaQuery q;
    q.filter = filter;
    q.pts = &c;
    q.count = 1;
    q.radius = r;
    q.stamp = ++w.stamp;
    q.out = &out;
    b2AABB box;
    box.lowerBound = c - b2Vec2(static_cast<float>(r), static_cast<float>(r));
    box.upperBound = c + b2Vec2(static_cast<float>(r), static_cast<float>(r));
    w.world.QueryAABB(&q, box);
}

void Space::shapesInAABB(const AABB& aabb, const InteractionFilter* filter, std::vector<Shape*>& out) {
    SpaceImpl& w = *impl_;
    const b2Vec2 lo = w.toB2({aabb.x, aabb.y});
    const b2Vec2 hi = w.toB2({aabb.x + aabb.width, aabb.y + aabb.height});
    const b2Vec2 pts[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    AreaQuery q;
    q.filter = filter;
    q.pts = pts;
    q.count = 4;
    q.radius = 0;
    q.stamp = ++w.stamp;
    q.out = &out;
    b2AABB box;
    box.lowerBound = b2Vec2(std::min(lo.x, hi.x), std::min(lo.y, hi.y));
    box.upperBound = b2Vec2(std::max(lo.x, hi.x), std::max(lo.y, hi.y));
    w.world.QueryAABB(&q, box);
}

namespace {

// The box anyShapeNear looks in, in Box2D units: the caller's grown a little beyond float
// rounding; none when a coordinate is not finite (anything may be near).
std::optional<b2AABB> nearBox(const AABB& aabb, double inv) {
    const double x0 = aabb.x * inv, y0 = aabb.y * inv;
    const double x1 = (aabb.x + aabb.width) * inv, y1 = (aabb.y + aabb.height) * inv;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return std::nullopt;
    // A ray's end points and hits are rounded to floats: the margin is far wider than that
    // rounding and than the 1e-4 box an inner cast searches around its origin.
    const double margin = 1e-3 + 1e-5 * std::max({std::abs(x0), std::abs(y0), std::abs(x1), std::abs(y1)});
    b2AABB box;
    box.lowerBound = b2Vec2(static_cast<float>(std::min(x0, x1) - margin), static_cast<float>(std::min(y0, y1) - margin));
    box.upperBound = b2Vec2(static_cast<float>(std::max(x0, x1) + margin), static_cast<float>(std::max(y0, y1) + margin));
    return box;
}

constexpr int kMaxFootprintCells = 1024;  // on either side

}  // namespace

// Cells are numbered by floor((coordinate - origin) / cell), the same for the shapes' bounds
// and for the boxes asked about. The numbering never decreases as the coordinate grows, so
// two ranges that overlap or touch share a cell: a box whose cells are all unmarked
// overlaps no shape's bounds.
int ShapeFootprint::cellIndex(double coordinate, double origin, int cells) const {
    const double c = std::floor((coordinate - origin) / cell_);
    return static_cast<int>(std::clamp(c, -1.0, static_cast<double>(cells)));
}

bool ShapeFootprint::surelyNoneNear(const AABB& aabb) const {
    if (unknown_) return false;
    const std::optional<b2AABB> box = nearBox(aabb, inv_);
    if (!box) return false;
    if (width_ == 0) return true;
    const int x0 = std::max(cellIndex(box->lowerBound.x, originX_, width_), 0);
    const int x1 = std::min(cellIndex(box->upperBound.x, originX_, width_), width_ - 1);
    const int y0 = std::max(cellIndex(box->lowerBound.y, originY_, height_), 0);
    const int y1 = std::min(cellIndex(box->upperBound.y, originY_, height_), height_ - 1);
    if (x0 > x1 || y0 > y1) return true;  // beyond every shape
    const auto at = [this](int x, int y) {
        return sums_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_ + 1) + static_cast<std::size_t>(x)];
    };
    return at(x1 + 1, y1 + 1) - at(x0, y1 + 1) - at(x1 + 1, y0) + at(x0, y0) == 0;
}

ShapeFootprint Space::footprint(const InteractionFilter* filter, double cellSize) {
    SpaceImpl& w = *impl_;
    ShapeFootprint f;
    f.inv_ = w.inv;
    // The bounds of every admitted shape (each child of a chain apart), as anyShapeNear
    // tests them; a body without proxies (disabled) is met by no query.
    std::vector<b2AABB> bounds;
    for (b2Body* body = w.world.GetBodyList(); body; body = body->GetNext()) {
        if (!body->IsEnabled()) continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
            if (!admits(filter, *shapeOf(fixture))) continue;
            const b2Shape* shape = fixture->GetShape();
            for (int child = 0; child < shape->GetChildCount(); ++child) {
                b2AABB own;
                shape->ComputeAABB(&own, body->GetTransform(), child);
                if (!std::isfinite(own.lowerBound.x) || !std::isfinite(own.lowerBound.y) ||
                    !std::isfinite(own.upperBound.x) || !std::isfinite(own.upperBound.y)) {
                    f.unknown_ = true;
                    return f;
                }
                bounds.push_back(own);
            }
        }
    }
    if (bounds.empty()) return f;
    double minX = bounds.front().lowerBound.x, minY = bounds.front().lowerBound.y;
    double maxX = bounds.front().upperBound.x, maxY = bounds.front().upperBound.y;
    for (const b2AABB& b : bounds) {
        minX = std::min<double>(minX, b.lowerBound.x);
        minY = std::min<double>(minY, b.lowerBound.y);
        maxX = std::max<double>(maxX, b.upperBound.x);
        maxY = std::max<double>(maxY, b.upperBound.y);
    }
    const double spread = std::max(maxX - minX, maxY - minY);
    f.cell_ = std::max({cellSize > 0 ? cellSize * w.inv : 0.0, spread / (kMaxFootprintCells - 1), 1e-6});
    f.originX_ = minX;
    f.originY_ = minY;
    // The cells of the largest bounds the same way as any other: cellIndex(maxX) is the last.
    f.width_ = f.cellIndex(maxX, minX, std::numeric_limits<int>::max() / 2) + 1;
    f.height_ = f.cellIndex(maxY, minY, std::numeric_limits<int>::max() / 2) + 1;
    // Each shape's range of cells counted by its corners: a difference grid, kept in the
    // table's own places (cell (x, y) at (x + 1, y + 1)) and read there just before the table
    // takes the place. Summed along the columns and the rows, it counts the shapes over a
    // cell; the table counts the marked cells from the grid's corner, so that a range's count
    // is four reads.
    const std::size_t stride = static_cast<std::size_t>(f.width_) + 1;
    f.sums_.assign(stride * (static_cast<std::size_t>(f.height_) + 1), 0);
    const auto at = [&f, stride](int x, int y) -> int& {
        return f.sums_[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)];
    };
    const auto mark = [&](int x, int y, int d) {
        if (x < f.width_ && y < f.height_) at(x + 1, y + 1) += d;  // beyond the grid: nothing to count
    };
    for (const b2AABB& b : bounds) {
        const int x0 = std::max(f.cellIndex(b.lowerBound.x, f.originX_, f.width_), 0);
        const int x1 = std::min(f.cellIndex(b.upperBound.x, f.originX_, f.width_), f.width_ - 1);
        const int y0 = std::max(f.cellIndex(b.lowerBound.y, f.originY_, f.height_), 0);
        const int y1 = std::min(f.cellIndex(b.upperBound.y, f.originY_, f.height_), f.height_ - 1);
        mark(x0, y0, 1);
        mark(x1 + 1, y0, -1);
        mark(x0, y1 + 1, -1);
        mark(x1 + 1, y1 + 1, 1);
    }
    std::vector<int> column(static_cast<std::size_t>(f.width_), 0);  // the differences summed down each column
    for (int y = 0; y < f.height_; ++y) {
        int shapes = 0;  // over cell (x, y)
        int row = 0;     // marked cells of this row up to x
        for (int x = 0; x < f.width_; ++x) {
            int& place = at(x + 1, y + 1);
            shapes += column[static_cast<std::size_t>(x)] += place;
            row += shapes > 0 ? 1 : 0;
            place = at(x + 1, y) + row;
        }
    }
    return f;
}

bool Space::anyShapeNear(const AABB& aabb, const InteractionFilter* filter) {
    SpaceImpl& w = *impl_;
    const std::optional<b2AABB> near = nearBox(aabb, w.inv);
    if (!near) return true;
    const b2AABB box = *near;
    struct Near final : b2QueryCallback {
        const InteractionFilter* filter;
        b2AABB box;
        bool found = false;
        bool ReportFixture(b2Fixture* f) override {
            if (!admits(filter, *shapeOf(f))) return true;
            // The broadphase box is grown around the shape; its own bounds decide.
            const b2Shape* shape = f->GetShape();
            const b2Transform& xf = f->GetBody()->GetTransform();
            for (int child = 0; child < shape->GetChildCount(); ++child) {
                b2AABB own;
                shape->ComputeAABB(&own, xf, child);
                if (b2TestOverlap(own, box)) {
                    found = true;
                    return false;
                }
            }
            return true;
        }
    } q;
    q.filter = filter;
    q.box = box;
    w.world.QueryAABB(&q, box);
    return q.found;
}

// --- Registration -------------------------------------------------------------------------------

QUENDREL_DEFINE_CLASS(Shape, nullptr, [](runtime::ClassBuilder<Shape>& b) {
    QUENDREL_METHODS(b, area, contains);
})
QUENDREL_DEFINE_CLASS(Circle, &Shape::staticClass(),
                      [](runtime::ClassBuilder<Circle>& b) { QUENDREL_METHOD(b, radius); })
QUENDREL_DEFINE_CLASS(Polygon, &Shape::staticClass(), [](runtime::ClassBuilder<Polygon>&) {})
QUENDREL_DEFINE_CLASS(Body, nullptr, [](runtime::ClassBuilder<Body>& b) {
    QUENDREL_METHODS(b, mass, isSleeping);
})
QUENDREL_DEFINE_CLASS(Constraint, nullptr,
                      [](runtime::ClassBuilder<Constraint>&) {})
QUENDREL_DEFINE_CLASS(WeldJoint, &Constraint::staticClass(),
                      [](runtime::ClassBuilder<WeldJoint>&) {})
QUENDREL_DEFINE_CLASS(PivotJoint, &Constraint::staticClass(),
                      [](runtime::ClassBuilder<PivotJoint>&) {})
QUENDREL_DEFINE_CLASS(DistanceJoint, &Constraint::staticClass(),
                      [](runtime::ClassBuilder<DistanceJoint>&) {})
QUENDREL_DEFINE_CLASS(AngleJoint, &Constraint::staticClass(),
                      [](runtime::ClassBuilder<AngleJoint>&) {})
QUENDREL_DEFINE_CLASS(InteractionListener, nullptr,
                      [](runtime::ClassBuilder<InteractionListener>&) {})
QUENDREL_DEFINE_CLASS(Space, nullptr, [](runtime::ClassBuilder<Space>& b) {
    // The broadphase follows every pose write, so bringing it up to date has nothing to do.
    b.method("sync_broadphase", &Space::syncBroadphase);
})

void registerKitClasses() {
    (void)Shape::staticClass();
    (void)Circle::staticClass();
    (void)Polygon::staticClass();
    (void)Body::staticClass();
    (void)Constraint::staticClass();
    (void)WeldJoint::staticClass();
    (void)PivotJoint::staticClass();
    (void)DistanceJoint::staticClass();
    (void)AngleJoint::staticClass();
    (void)InteractionListener::staticClass();
    (void)Space::staticClass();
}

}  // namespace tarnwick::engine::physics::kit
