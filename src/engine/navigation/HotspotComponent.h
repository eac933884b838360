// A hotspot: a place in a level that characters go to (a place in a queue, a post on a patrol
// route, the spot where a character stands to use something). It is a waypoint of the decision
// graph too, with a graph node of its own class, HotspotAINode.
//
// Built from entity definitions (fields by name) and from map objects, whose name and
// "category", "facing", "group" and "patrolTime" properties the map loader writes by name.
#pragma once

#include <string>
#include <vector>

#include "engine/ai/AIWaypointComponent.h"

namespace tarnwick::engine::navigation {

// The graph-node class of hotspots: the graph builder joins these to the cells around them,
// and the hotspot system handles plan entries of this class.
class HotspotAINode : public ai::AINode {
    QUENDREL_CLASS(HotspotAINode)
public:
    HotspotAINode() = default;
};

class HotspotComponent : public ai::AIWaypointComponent {
    QUENDREL_CLASS(HotspotComponent)
public:
    HotspotComponent();

    // Degrees relative to the hotspot entity's rotation. Writing normalises into (-180, 180],
    // sets hasFacing and radFacing, and returns the stored angle.
    virtual double get_facing();
    virtual double set_facing(double value);
    // Writing also makes the waypoint's cost -value.
    virtual double get_desirability();
    virtual double set_desirability(double value);
    // The action names joined with ","; writing splits at ",", lower-cases and trims each.
    virtual std::string get_actions();
    virtual std::string set_actions(const std::string& value);
    // "Hotspot \"name\" (g: group, c: category, f: ..., enabled: true"
    std::string toString() const override;

    std::string name;
    std::string group;
    std::string category;
    double suspiciousness = 0;
    double patrolTime = -1.0;
    double _facing = 0;
    bool hasFacing = false;
    double radFacing = 0;
    double _desirability = 0;
    std::optional<std::vector<std::string>> actionsArray;

protected:
    void constructed() override;
};

}  // namespace tarnwick::engine::navigation
