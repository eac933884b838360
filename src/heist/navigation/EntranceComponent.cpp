/*
 * Describes doors and the characters that walk through them to the runtime: which fields can be
 * read and written by name, and how the less plain ones are converted. Orientation and Categories
 * are the converters for the enumeration and the optional category lists. The orientation
 * functions serve both the converter and toString. When a door component is constructed it gets an
 * EntranceAINode, whose type lets the planner tell a door from a plain waypoint.
 */
#include "heist/navigation/EntranceComponent.h"

#include "heist/components/Conversions.h"
#include "heist/navigation/Package.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace vesker::navigation {

using tarnwick::engine::ai::AINode;
using tarnwick::engine::ai::AIWaypointComponent;
using runtime::Value;

namespace {
// Indexed by the enum's integer value, so the order must match EntranceOrientation and the names
// registered in entranceOrientationEnum.
constexpr const char* kOrientationNames[] = {"horizontal", "vertical"};

// An orientation value or its name; another value is an error naming the enumeration.
struct Orientation {
    // Written as a value of the registered enumeration, using the enumerator's integer as its
    // index.
    static Value to(EntranceOrientation o) {
        return Value(entranceOrientationEnum().create(static_cast<int>(o)));
    }
    // A value of this very enumeration is taken by its index. Anything else is turned into text
    // and looked up by name, so "vertical" works while a number or null ends in the error of
    // orientationNamed.
    static EntranceOrientation from(const Value& v) {
        if (auto* e = v.as<runtime::EnumValue>(); e && &e->type == &entranceOrientationEnum() && e->args.empty())
            return static_cast<EntranceOrientation>(e->index);
        return orientationNamed(v.isString() ? v.asString() : runtime::toString(v));
    }
};

// A list of collision categories, or null.
struct Categories {
    // An absent list is written as null and an empty one as an empty array, so the two stay
    // distinct when read back.
    static Value to(const std::optional<std::vector<int>>& list) {
        if (!list) return Value();
        std::vector<Value> out(list->begin(), list->end());
        return Value(runtime::newArray(std::move(out)));
    }
    // A value that is not an array counts as no list at all; array items are converted to int one
    // by one, in order.
    static std::optional<std::vector<int>> from(const Value& v) {
        auto* a = v.as<runtime::Array>();
        if (!a) return std::nullopt;
        std::vector<int> out;
        for (const Value& e : a->items) out.push_back(runtime::Convert<int>::from(e));
        return out;
    }
};
}  // namespace

// The static local registers the enumeration once, on the first call. Later calls give the same
// object, which Orientation::from relies on when it compares type addresses.
const runtime::Enum& entranceOrientationEnum() {
    static const runtime::Enum& e = runtime::Registry::instance().addEnum(std::string(kPackage) + ".EntranceOrientation",
                                                                        {{"horizontal"}, {"vertical"}});
    return e;
}

// The match is exact, including case. The position found in kOrientationNames is the enumerator's
// value: "vertical" is found at 1.
EntranceOrientation orientationNamed(std::string_view name) {
    for (int i = 0; i < 2; ++i)
        if (name == kOrientationNames[i]) return static_cast<EntranceOrientation>(i);
    runtime::raise(Value("EntranceOrientation has no value \"" + std::string(name) + "\""));
}

// The value is used as an array index without a range test, so it must be one of the two
// enumerators.
const char* orientationName(EntranceOrientation o) { return kOrientationNames[static_cast<int>(o)]; }

QUENDREL_DEFINE_CLASS(EntranceAINode, &AINode::staticClass(),
                      [](runtime::ClassBuilder<EntranceAINode>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<EntranceAINode>(); });
                      })

QUENDREL_DEFINE_CLASS(EntranceComponent, &AIWaypointComponent::staticClass(),
                      [](runtime::ClassBuilder<EntranceComponent>& b) {
                          QUENDREL_FIELDS(b, locked, jammed, destroyed, open, forceOpen, forceClose, canBeLockpicked);
                          QUENDREL_FIELDS_AS(b, runtime::TextOrNull, keyName);
                          QUENDREL_FIELDS(b, group, lockPickTime, unlockTime, lockTime, jamTime,
                                          outerDoorCollisionGroup, innerDoorCollisionGroup);
                          VESKER_FIELDS_AS(b, Categories, innerDoorCollidesWith, outerDoorCollidesWith, outerDoorSenses,
                                           innerDoorSenses);
                          VESKER_FIELDS_AS(b, Orientation, orientation);
                          QUENDREL_FIELDS(b, iconTint);
                          QUENDREL_FIELDS_AS(b, runtime::TextOrNull, unlockSoundClipName, lockSoundClipName,
                                             pickLockSoundClipName);
                          QUENDREL_FIELDS(b, lockedDoorIconDefinition, sprite, gate, gateEntity, hinge);
                          VESKER_FIELDS_AS(b, components::VectorOrNull, hingeOffset);
                          QUENDREL_FIELDS(b, angleLimit, spring);
                          VESKER_FIELDS_AS(b, components::VectorOrNull, springOffset);
                          QUENDREL_FIELDS(b, openSpringPositive, openSpringNegative, lock, lockEntity);
                          QUENDREL_METHODS(b, getCurrentDoorAngle);
                          b.constructor(tarnwick::engine::componentConstructor<EntranceComponent>());
                      })

QUENDREL_DEFINE_CLASS(EntranceGoerComponent, &tarnwick::engine::Component::staticClass(),
                      [](runtime::ClassBuilder<EntranceGoerComponent>& b) {
                          QUENDREL_FIELDS(b, closeAfterGoingIn, ranOnLockedDoorCooldown);
                          b.constructor(tarnwick::engine::componentConstructor<EntranceGoerComponent>());
                      })

void EntranceComponent::constructed() {
    // The base goes first so that the assignment below has the last word on aiNode.
    AIWaypointComponent::constructed();
    // The door's own node: a `cost` of the parameters stays on the component.
    aiNode = runtime::make<EntranceAINode>();
}

// A missing node is printed as "null", so the text can be made at any time in the component's
// life.
std::string EntranceComponent::toString() const {
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    return "Entrance locked: " + flag(locked) + ", jammed: " + flag(jammed) +
           ", orientation: " + orientationName(orientation) + ", aiNode: " + (aiNode ? aiNode->toString() : "null");
}

QUENDREL_DEFINE_NODE(EntranceNode, transform, waypoint)
QUENDREL_DEFINE_NODE(EntranceGoerNode, ai, transform, collider, entranceGoer, steering, rigidBody)

}  // namespace vesker::navigation
