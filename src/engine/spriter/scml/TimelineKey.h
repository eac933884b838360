// Timeline keys: the state of one bone, image or other object at one time of an animation,
// read from a timeline's "key" element, with the curves that shape the motion toward the
// next key.
//
//   TimelineKey -> SpatialTimelineKey -> BoneTimelineKey
//                                     -> ObjectTimelineKey -> SpriteTimelineKey
//
// Keys are made when a document is read and never change afterwards; the copies of a
// document share them. Playback interpolates in scratch keys instead: `cachedClone` copies a
// key into its class's one static scratch key and returns it, so sampling allocates nothing,
// and the next `cachedClone` of that class overwrites it (non-reentrant; main thread only).
#pragma once

#include <memory>
#include <optional>

#include "engine/spriter/scml/SpatialInfo.h"
#include "engine/spriter/scml/fwd.h"

namespace tarnwick::engine::spriter {

class SpriteTimelineKey;

class TimelineKey {
public:
    TimelineKey() = default;  // no element: the scratch keys and copies
    // Reads "id", "time", "curve_type" (upper-cased; absent: LINEAR; an unknown name raises
    // "No such constructor <NAME>"), "c1", "c2".
    explicit TimelineKey(const XmlElement& key);
    virtual ~TimelineKey() = default;

    // A new key of this class, filled by clone.
    virtual std::unique_ptr<TimelineKey> copy() const;
    // Copies this key's fields into target (of this class or below it) and returns it.
    virtual TimelineKey& clone(TimelineKey& target) const;
    // clone into the class's shared scratch key.
    virtual TimelineKey& cachedClone() const;
    // linearKey toward next by the fraction getTWithNextKey gives.
    void interpolate(const TimelineKey& next, int nextKeyTime, double currentTime);
    // The shaped time fraction from this key toward the next (not clamped): 0 for INSTANT,
    // for a next key at this key's time and for a key without curve type.
    double getTWithNextKey(const TimelineKey& next, int nextKeyTime, double currentTime) const;
    // Moves this key toward next by t, in place. The base form only traces
    // "Has to be overriden". next must be of this key's kind.
    virtual void linearKey(const TimelineKey& next, double t);

    static double linear(double a, double b, double t) { return a + (b - a) * t; }
    static double quadratic(double a, double b, double c, double t) { return linear(linear(a, b, t), linear(b, c, t), t); }
    static double cubic(double a, double b, double c, double d, double t) {
        return linear(quadratic(a, b, c, t), quadratic(b, c, d, t), t);
    }
    // Spin 0 holds a; a positive spin turns up to b (raised by 360 when below a), a negative
    // one down (b lowered by 360 when above a).
    static double angleLinear(double a, double b, int spin, double t);

    // Spatial keys are the only ones a document holds; sprite keys name an image.
    virtual const SpriteTimelineKey* asSprite() const { return nullptr; }

    int id = 0;
    int time = 0;  // milliseconds from the start of the animation
    std::optional<CurveType> curveType;  // none only for keys built without an element
    double c1 = 0;
    double c2 = 0;

    // Copies the fields of this class and its bases into target (clone without the check).
    void copyFieldsTo(TimelineKey& target) const;
};

class SpatialTimelineKey : public TimelineKey {
public:
    SpatialTimelineKey() = default;
    // Also reads "spin" (absent or not a number: 1) and the transform of the key's "object"
    // child, else of its "bone" child (one of them is required).
    explicit SpatialTimelineKey(const XmlElement& key);

    std::unique_ptr<TimelineKey> copy() const override;
    TimelineKey& clone(TimelineKey& target) const override;
    TimelineKey& cachedClone() const override;
    // Writes the blend of a and b into this key's info: x, y, scales and alpha linearly, the
    // angle by angleLinear with the given spin; info.spin stays.
    void linearSpatialInfo(const SpatialInfo& a, const SpatialInfo& b, int spin, double t);
    // The pivot this key asks for, given the image's own.
    virtual PivotInfo paint(double pivotX, double pivotY) const { return {pivotX, pivotY}; }

    SpatialInfo info;

    // Copies the fields of this class and its bases into target (clone without the check).
    void copyFieldsTo(SpatialTimelineKey& target) const;
};

class BoneTimelineKey : public SpatialTimelineKey {
public:
    BoneTimelineKey() = default;
    // Also reads "length" (absent: 200) and "width" (absent: 10) of the key element.
    explicit BoneTimelineKey(const XmlElement& key);

    std::unique_ptr<TimelineKey> copy() const override;
    TimelineKey& clone(TimelineKey& target) const override;
    TimelineKey& cachedClone() const override;
    // The spatial blend; length and width too while paintDebugBones.
    void linearKey(const TimelineKey& next, double t) override;

    int length = 0;
    int width = 0;
    bool paintDebugBones = false;

    // Copies the fields of this class and its bases into target (clone without the check).
    void copyFieldsTo(BoneTimelineKey& target) const;
};

class ObjectTimelineKey : public SpatialTimelineKey {
public:
    ObjectTimelineKey() = default;
    // Also reads the pivot of the required "object" child; `type` is the timeline's.
    ObjectTimelineKey(const XmlElement& key, std::optional<ObjectType> type);

    std::unique_ptr<TimelineKey> copy() const override;
    TimelineKey& clone(TimelineKey& target) const override;
    TimelineKey& cachedClone() const override;
    // The spatial blend; the pivot too unless useDefaultPivot.
    void linearKey(const TimelineKey& next, double t) override;
    // The image's pivot with useDefaultPivot, else the key's own.
    PivotInfo paint(double pivotX, double pivotY) const override;

    bool useDefaultPivot = false;  // the "object" gave neither pivot_x nor pivot_y
    double pivot_x = 0;
    double pivot_y = 0;
    std::optional<ObjectType> type;  // unset for sprite keys and keys built without an element

    // Copies the fields of this class and its bases into target (clone without the check).
    void copyFieldsTo(ObjectTimelineKey& target) const;
};

class SpriteTimelineKey : public ObjectTimelineKey {
public:
    SpriteTimelineKey() = default;
    // Also reads "folder" and "file" of the "object" child (absent: 0).
    explicit SpriteTimelineKey(const XmlElement& key);

    std::unique_ptr<TimelineKey> copy() const override;
    TimelineKey& clone(TimelineKey& target) const override;
    TimelineKey& cachedClone() const override;
    const SpriteTimelineKey* asSprite() const override { return this; }

    // The image shown, looked up through the document's character-mapped folder table.
    int folder = 0;
    int file = 0;

    // Copies the fields of this class and its bases into target (clone without the check).
    void copyFieldsTo(SpriteTimelineKey& target) const;
};

}  // namespace tarnwick::engine::spriter
