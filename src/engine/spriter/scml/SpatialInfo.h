// The small shared types of skeletal animation: the placement of a bone or image
// (`SpatialInfo`) with its parent-to-child composition, a pivot, a four-corner outline, the
// kinds of timeline object and the curve types, and `SpriterUtil`'s angle and pivot helpers.
//
// Units are the SCML file's own: positions in its pixels (y up), angles in degrees, alpha and
// scales as factors.
#pragma once

#include <string>

namespace tarnwick::engine::spriter {

// The kinds of object a timeline animates, in declaration order.
enum class ObjectType { SPRITE, BONE, BOX, POINT, SOUND, ENTITY, VARIABLE };
// How a timeline key moves toward the next one, in declaration order.
enum class CurveType { INSTANT, LINEAR, QUADRATIC, CUBIC };

// A pivot as fractions of an image's width and height; (0.5, 0.5) is its centre.
struct PivotInfo {
    double pivotX = 0;
    double pivotY = 1;
};

struct Point {
    double x = 0;
    double y = 0;
};

// Four corners, in the order the drawing library computes them.
struct Quadrilateral {
    Point p1, p2, p3, p4;
};

// A local placement, or one composed down the bone hierarchy.
struct SpatialInfo {
    double x = 0;
    double y = 0;
    double angle = 0;  // degrees, never reduced into a range here
    double scaleX = 1;
    double scaleY = 1;
    double a = 1;  // alpha factor
    int spin = 1;  // positive, negative or 0: the way the angle turns toward the next key

    void setValues(double x, double y, double angle, double scaleX, double scaleY, double a, int spin);
    // This child placement composed with its parent's, written into target (whose values
    // are all overwritten; it may be this placement or the parent itself) and returned.
    SpatialInfo& unmapFromParent(const SpatialInfo& parent, SpatialInfo& target) const;
    SpatialInfo unmapFromParent(const SpatialInfo& parent) const;
    // "x, y, angle, scaleX, scaleY".
    std::string toString() const;
};

// Angle and pivot conversions for drawing libraries (all degrees unless named otherwise).
struct SpriterUtil {
    // 0 for 0, else 360 - angle.
    static double fixRotation(double angle);
    static double toRadians(double degrees);
    // Above 360: 360 off until it is not; below 0: 360 on until it is not. 360 stays 360.
    // Computed in one step, so a huge or infinite angle costs no more than a small one.
    static double under360(double angle);
    static double normalizeRotation(double angle);  // angle / 360
    static double fixPivotY(double pivot);          // 1 - pivot
};

}  // namespace tarnwick::engine::spriter
