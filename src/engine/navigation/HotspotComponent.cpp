/*
 * Describes hotspots, their graph nodes and the goers to the reflection layer, and turns the
 * values written to a hotspot into the forms other code reads. A facing becomes a normalised angle
 * plus radians, a desirability becomes a negated cost on both component and graph node, and an
 * action text becomes a list of names. Construction swaps in a HotspotAINode, the exact class by
 * which the hotspot system recognises a hotspot in a plan.
 */
#include "engine/navigation/HotspotComponent.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "engine/navigation/HotspotGoerComponent.h"
#include "engine/navigation/Package.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::navigation {

using runtime::Value;

QUENDREL_DEFINE_CLASS(HotspotAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<HotspotAINode>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<HotspotAINode>(); });
                      })

QUENDREL_DEFINE_CLASS(HotspotComponent, &ai::AIWaypointComponent::staticClass(),
                      [](runtime::ClassBuilder<HotspotComponent>& b) {
                          using T = HotspotComponent;
                          QUENDREL_FIELDS(b, name, group, category, suspiciousness, patrolTime);
                          QUENDREL_PROPERTY(b, facing);
                          // These are the raw fields behind "facing". Writing one of them directly
                          // skips the normalising and leaves the other two as they were, so
                          // "facing" is the key that keeps the three in step.
                          QUENDREL_FIELDS(b, _facing, hasFacing, radFacing);
                          QUENDREL_PROPERTY(b, desirability);
                          QUENDREL_FIELD(b, _desirability);
                          QUENDREL_PROPERTY(b, actions);
                          // Registered with a getter alone; the list is written through "actions".
                          // Null means no list exists yet, which differs from an empty array.
                          b.field("actionsArray", [](T& h) {
                              if (!h.actionsArray) return Value();
                              std::vector<Value> names(h.actionsArray->begin(), h.actionsArray->end());
                              return Value(runtime::newArray(std::move(names)));
                          });
                          b.constructor(componentConstructor<T>());
                      })

QUENDREL_DEFINE_CLASS(HotspotGoerComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<HotspotGoerComponent>& b) {
                          using T = HotspotGoerComponent;
                          QUENDREL_FIELDS(b, occupancyCheckDistance, occupancyCheckDepth, checkForOccupancy);
                          // Hands out a new array built from the present list, so adding to or
                          // removing from that array leaves the goer's own list alone.
                          b.field("currentHotspots", [](T& g) {
                              std::vector<Value> hotspots(g.currentHotspots.begin(), g.currentHotspots.end());
                              return Value(runtime::newArray(std::move(hotspots)));
                          });
                          QUENDREL_FIELDS(b, previousHotspot, patrolling, patrolTime, patrolReturning);
                          b.held<&T::currentHotspots>();  // a goer and the hotspot it stands in may hold each other
                          b.constructor(componentConstructor<T>());
                      })

HotspotComponent::HotspotComponent() = default;

// The definition has been applied to the plain node the base made; the hotspot's own node
// starts afresh, so it keeps cost 0 until cost or desirability is written again.
void HotspotComponent::constructed() {
    AIWaypointComponent::constructed();
    aiNode = runtime::make<HotspotAINode>();
}

double HotspotComponent::get_facing() { return _facing; }

double HotspotComponent::set_facing(double value) {
    // The inner fmod keeps the sign of its input, so a turn is added and the remainder taken again
    // to land in [0, 360). The upper half is then folded to negative angles: -90 gives 270 and
    // comes back as -90, 190 gives -170, and 180 stays 180.
    double a = std::fmod(std::fmod(value, 360.0) + 360.0, 360.0);
    if (a > 180) a -= 360;
    _facing = a;
    hasFacing = true;
    radFacing = a * std::numbers::pi / 180;
    return a;
}

double HotspotComponent::get_desirability() { return _desirability; }

double HotspotComponent::set_desirability(double value) {
    _desirability = value;
    // The cost is held in two places, the component and its graph node, and both must change
    // together. A desirability of 3 gives a cost of -3, so a more desirable hotspot is a cheaper
    // one.
    _cost = -value;
    aiNode->cost = -value;
    return value;
}

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += ",";
        text += names[i];
    }
    return text;
}

std::string trimmed(const std::string& s) {
    // The parameter is unsigned char because std::isspace is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::find_if_not(s.begin(), s.end(), space);
    const auto last = std::find_if_not(s.rbegin(), s.rend(), space).base();
    // For a text of nothing but spaces the forward search ends at the end and the backward one at
    // the beginning, so first lies behind last and the result is empty.
    return first < last ? std::string(first, last) : std::string();
}

}  // namespace

std::string HotspotComponent::get_actions() {
    // Reading creates the list when there is none, so after a first read "actionsArray" is an
    // empty array instead of null.
    if (!actionsArray) actionsArray.emplace();
    return joined(*actionsArray);
}

std::string HotspotComponent::set_actions(const std::string& value) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = value.find(',', start);
        std::string piece = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::transform(piece.begin(), piece.end(), piece.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Empty pieces are kept: "Use, ,Sit" is stored as "use", "" and "sit" and reads back as
        // "use,,sit". An empty text gives a list of one empty name.
        names.push_back(trimmed(piece));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    actionsArray = std::move(names);
    return joined(*actionsArray);
}

std::string HotspotComponent::toString() const {
    using runtime::numberToString;
    // Reads the list without creating it, unlike get_actions, since this method is const.
    return "Hotspot \"" + name + "\" (g: " + group + ", c: " + category + ", f: " + numberToString(_facing) +
           ", d: " + numberToString(_desirability) + ", p: " + numberToString(patrolTime) +
           ", a: " + (actionsArray ? joined(*actionsArray) : std::string()) + ", aiNode: " + aiNode->toString() +
           ", enabled: " + (_enabled ? "true" : "false");
}

}  // namespace tarnwick::engine::navigation
