/*
 * Reads timeline keys from XML, duplicates them and blends one toward the next. A sampler takes a
 * scratch key from cachedClone and calls interpolate on it, which shapes the time fraction by the
 * key's curve and hands it to the class's linearKey. The blend overwrites the key it runs on, so
 * it belongs on a scratch or copied key, not on one the documents share. Each class extends its
 * base's copyFieldsTo, on which copy, clone and cachedClone all rest.
 */
#include "engine/spriter/scml/TimelineKey.h"

#include <array>
#include <string_view>

#include "engine/spriter/scml/Xml.h"
#include "runtime/Assert.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::spriter {

namespace {

CurveType curveTypeNamed(std::string_view text) {
    static constexpr std::array<std::string_view, 4> names = {"INSTANT", "LINEAR", "QUADRATIC", "CUBIC"};
    const std::string upper = upperCase(text);
    // The index found is cast straight to CurveType, so this table has to stay in the enum's
    // declaration order.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (upper == names[i]) return static_cast<CurveType>(i);
    noSuchConstructor(upper);
}

// copy, clone and cachedClone of key class K: each class copies its own fields (and its
// bases') with its copyFieldsTo.
template <class K>
std::unique_ptr<TimelineKey> copyOf(const K& key) {
    // K is the class whose override made the call, so a subclass that adds fields needs its own
    // copy, clone and cachedClone; an inherited one would build the base class and drop them.
    auto out = std::make_unique<K>();
    key.K::copyFieldsTo(*out);
    return out;
}

// The target must be of the receiver's class or below it.
template <class K>
TimelineKey& cloneInto(const K& key, TimelineKey& target) {
    // The cast gives null for a key of a base or sibling class, which lacks fields that the copy
    // below would write.
    auto* k = dynamic_cast<K*>(&target);
    QUENDREL_ASSERT(k, "a timeline key is cloned into a key of its own class");
    key.K::copyFieldsTo(*k);
    return target;
}

template <class K>
TimelineKey& cachedCloneOf(const K& key) {
    // Each K has its own static, so a bone scratch and a sprite scratch can be in use together,
    // but two results of the same class are the same object.
    static K cached;  // the class's scratch key
    key.K::copyFieldsTo(cached);
    return cached;
}

}  // namespace

// --- TimelineKey --------------------------------------------------------------------------

TimelineKey::TimelineKey(const XmlElement& key)
    : id(key.integer("id", 0)),
      time(key.integer("time", 0)),
      curveType(key.hasAttribute("curve_type") ? curveTypeNamed(key.attribute("curve_type")) : CurveType::LINEAR),
      c1(key.decimal("c1", 0)),
      c2(key.decimal("c2", 0)) {}

std::unique_ptr<TimelineKey> TimelineKey::copy() const { return copyOf(*this); }
TimelineKey& TimelineKey::clone(TimelineKey& target) const { return cloneInto(*this, target); }
TimelineKey& TimelineKey::cachedClone() const { return cachedCloneOf(*this); }

// The scratch key still holds the values of its previous use, so a field left out of a
// copyFieldsTo would leak from one key into another.
void TimelineKey::copyFieldsTo(TimelineKey& target) const {
    target.id = id;
    target.time = time;
    target.curveType = curveType;
    target.c1 = c1;
    target.c2 = c2;
}

void TimelineKey::interpolate(const TimelineKey& next, int nextKeyTime, double currentTime) {
    linearKey(next, getTWithNextKey(next, nextKeyTime, currentTime));
}

double TimelineKey::getTWithNextKey(const TimelineKey&, int nextKeyTime, double currentTime) const {
    // Equal times are caught here because the division below would otherwise be by zero.
    if (!curveType || *curveType == CurveType::INSTANT || nextKeyTime == time) return 0;
    // The end time comes from nextKeyTime, not from the next key's own time, so the caller may
    // place that key elsewhere on the time axis. With this key at 100, nextKeyTime 300 and
    // currentTime 150, t is 0.25; a QUADRATIC curve with c1 = 0 turns that into 0.0625.
    const double t = (currentTime - time) / (static_cast<double>(nextKeyTime) - time);
    switch (*curveType) {
        case CurveType::LINEAR: return t;
        case CurveType::QUADRATIC: return quadratic(0, c1, 1, t);
        case CurveType::CUBIC: return cubic(0, c1, c2, 1, t);
        case CurveType::INSTANT: break;
    }
    return 0;
}

void TimelineKey::linearKey(const TimelineKey&, double) { TRACE("Has to be overriden"); }

double TimelineKey::angleLinear(double a, double b, int spin, double t) {
    if (spin == 0) return a;
    // Moving the end by one turn forces the direction: from 350 to 10 with spin 1 the end becomes
    // 370, so the halfway angle is 360 rather than 180. The result may lie outside 0 to 360.
    if (spin > 0 && b - a < 0) b += 360;
    if (spin < 0 && b - a > 0) b -= 360;
    return linear(a, b, t);
}

// --- SpatialTimelineKey -------------------------------------------------------------------

SpatialTimelineKey::SpatialTimelineKey(const XmlElement& key) : TimelineKey(key) {
    // Parsed directly because integer() turns unreadable text into 0, and a spin of 0 would freeze
    // the angle; here such text falls back to 1.
    const std::optional<int> spin = key.hasAttribute("spin") ? parseInteger(key.attribute("spin")) : std::nullopt;
    // An "object" child wins when both are present. With neither, the lookup of "bone" raises the
    // error.
    const XmlElement transform = key.hasElement("object") ? key.firstElement("object") : key.firstElement("bone");
    info.setValues(transform.decimal("x", 0), transform.decimal("y", 0), transform.decimal("angle", 0),
                   transform.decimal("scale_x", 1), transform.decimal("scale_y", 1), transform.decimal("a", 1),
                   spin.value_or(1));
}

std::unique_ptr<TimelineKey> SpatialTimelineKey::copy() const { return copyOf(*this); }
TimelineKey& SpatialTimelineKey::clone(TimelineKey& target) const { return cloneInto(*this, target); }
TimelineKey& SpatialTimelineKey::cachedClone() const { return cachedCloneOf(*this); }

void SpatialTimelineKey::copyFieldsTo(SpatialTimelineKey& target) const {
    TimelineKey::copyFieldsTo(target);
    target.info = info;
}

void SpatialTimelineKey::linearSpatialInfo(const SpatialInfo& a, const SpatialInfo& b, int spin, double t) {
    // setValues overwrites the spin too, so the old one is passed back in. Callers pass this key's
    // own info as a, which works because all the arguments are computed before any field is
    // written.
    const int keep = info.spin;
    info.setValues(linear(a.x, b.x, t), linear(a.y, b.y, t), angleLinear(a.angle, b.angle, spin, t),
                   linear(a.scaleX, b.scaleX, t), linear(a.scaleY, b.scaleY, t), linear(a.a, b.a, t), keep);
}

// --- BoneTimelineKey ----------------------------------------------------------------------

BoneTimelineKey::BoneTimelineKey(const XmlElement& key)
    : SpatialTimelineKey(key), length(key.integer("length", 200)), width(key.integer("width", 10)) {}

std::unique_ptr<TimelineKey> BoneTimelineKey::copy() const { return copyOf(*this); }
TimelineKey& BoneTimelineKey::clone(TimelineKey& target) const { return cloneInto(*this, target); }
TimelineKey& BoneTimelineKey::cachedClone() const { return cachedCloneOf(*this); }

void BoneTimelineKey::copyFieldsTo(BoneTimelineKey& target) const {
    SpatialTimelineKey::copyFieldsTo(target);
    target.length = length;
    target.width = width;
    target.paintDebugBones = paintDebugBones;
}

void BoneTimelineKey::linearKey(const TimelineKey& next, double t) {
    // The cast is unchecked: both keys have to come from a bone timeline.
    const auto& n = static_cast<const BoneTimelineKey&>(next);
    linearSpatialInfo(info, n.info, info.spin, t);
    if (!paintDebugBones) return;
    // The cast drops the fraction: halfway from 10 to 15 gives 12.
    length = static_cast<int>(linear(length, n.length, t));
    width = static_cast<int>(linear(width, n.width, t));
}

// --- ObjectTimelineKey --------------------------------------------------------------------

ObjectTimelineKey::ObjectTimelineKey(const XmlElement& key, std::optional<ObjectType> type_)
    : SpatialTimelineKey(key), type(type_) {
    // The base constructor also accepts a "bone" child, but here a missing "object" raises an
    // error.
    const XmlElement object = key.firstElement("object");
    // One pivot attribute is enough to give the key its own pivot; the other then takes its
    // default, 0 for pivot_x or 1 for pivot_y.
    useDefaultPivot = !object.hasAttribute("pivot_x") && !object.hasAttribute("pivot_y");
    pivot_x = object.decimal("pivot_x", 0);
    pivot_y = object.decimal("pivot_y", 1);
}

std::unique_ptr<TimelineKey> ObjectTimelineKey::copy() const { return copyOf(*this); }
TimelineKey& ObjectTimelineKey::clone(TimelineKey& target) const { return cloneInto(*this, target); }
TimelineKey& ObjectTimelineKey::cachedClone() const { return cachedCloneOf(*this); }

void ObjectTimelineKey::copyFieldsTo(ObjectTimelineKey& target) const {
    SpatialTimelineKey::copyFieldsTo(target);
    target.useDefaultPivot = useDefaultPivot;
    target.pivot_x = pivot_x;
    target.pivot_y = pivot_y;
    target.type = type;
}

void ObjectTimelineKey::linearKey(const TimelineKey& next, double t) {
    const auto& n = static_cast<const ObjectTimelineKey&>(next);
    linearSpatialInfo(info, n.info, info.spin, t);
    // paint ignores the key's pivot in this case, so there is nothing to blend.
    if (useDefaultPivot) return;
    pivot_x = linear(pivot_x, n.pivot_x, t);
    pivot_y = linear(pivot_y, n.pivot_y, t);
}

PivotInfo ObjectTimelineKey::paint(double pivotX, double pivotY) const {
    return useDefaultPivot ? PivotInfo{pivotX, pivotY} : PivotInfo{pivot_x, pivot_y};
}

// --- SpriteTimelineKey --------------------------------------------------------------------

SpriteTimelineKey::SpriteTimelineKey(const XmlElement& key) : ObjectTimelineKey(key, std::nullopt) {
    const XmlElement object = key.firstElement("object");
    // Folder and file are not blended: the class inherits linearKey from ObjectTimelineKey, so the
    // image stays this key's until the sampler moves on to another key.
    folder = object.integer("folder", 0);
    file = object.integer("file", 0);
}

std::unique_ptr<TimelineKey> SpriteTimelineKey::copy() const { return copyOf(*this); }
TimelineKey& SpriteTimelineKey::clone(TimelineKey& target) const { return cloneInto(*this, target); }
TimelineKey& SpriteTimelineKey::cachedClone() const { return cachedCloneOf(*this); }

void SpriteTimelineKey::copyFieldsTo(SpriteTimelineKey& target) const {
    ObjectTimelineKey::copyFieldsTo(target);
    target.folder = folder;
    target.file = file;
}

}  // namespace tarnwick::engine::spriter
