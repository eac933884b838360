// The search benchmarks' graphs: n × n cells one unit apart in four layouts, each cell free
// or walled, with two-way arcs between free neighbours, and the two plain searches the
// planner's A* is timed beside (an array A* and Boost Graph's astar_search) over the same
// cells and arcs. Every search runs from the first free cell to the last one.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace ai_bench {

enum class Layout { open, fourConnected, maze, rooms };

const char* layoutName(Layout layout);

struct Cells {
    Cells(Layout layout, int n);

    double x(int cell) const { return cell % n; }
    double y(int cell) const { return cell / n; }
    double length(int a, int b) const { return std::hypot(x(b) - x(a), y(b) - y(a)); }

    int n;
    std::vector<bool> free;
    std::vector<std::pair<int, int>> arcs;  // two-way, each pair once
    int source = -1, target = -1;
};

// A* over arrays: adjacency in compressed rows, positions side by side, per-search state
// stamped by search, a binary heap with stale entries skipped. Answers the route's cost, or
// -1 when the target cannot be reached.
class ArrayAStar {
public:
    explicit ArrayAStar(const Cells& cells);
    double find(int source, int target);

private:
    std::vector<int> first_, to_;
    std::vector<double> length_, x_, y_;
    std::vector<double> cost_;
    std::vector<unsigned> seen_, closed_;
    std::vector<std::pair<double, int>> heap_;
    unsigned generation_ = 0;
};

// Boost Graph's astar_search on an adjacency list of the same arcs, stopped at the target.
class BoostAStar {
public:
    explicit BoostAStar(const Cells& cells);
    ~BoostAStar();
    double find(int source, int target);

    struct Graph;

private:
    const Cells& cells_;
    Graph* graph_;
};

}  // namespace ai_bench
