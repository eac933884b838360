/*
 * Turns a layout and a size into free cells and arcs, then answers shortest-route costs over them
 * with two independent searches. Cells decides which cells are walls first, and only then links
 * free neighbours and picks the two ends of the route. Both searches take those arcs once, in
 * their constructors, and enter them in both directions; their find calls then reuse the same
 * buffers, so one object runs one search at a time. The array search copies positions and lengths,
 * while the Boost one keeps a reference to the Cells, which must outlive it.
 */
#include "SearchLayouts.h"

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <random>

namespace ai_bench {

const char* layoutName(Layout layout) {
    switch (layout) {
        case Layout::open: return "open";
        case Layout::fourConnected: return "4-connected";
        case Layout::maze: return "maze";
        case Layout::rooms: return "rooms";
    }
    return "";
}

namespace {

// A maze carved by a depth-first walk over the cells of even coordinates (a fixed seed).
void carveMaze(int n, std::vector<bool>& free) {
    std::fill(free.begin(), free.end(), false);
    // With the seed fixed and the generator's raw output used below, the same n gives the same
    // maze on every run, so timings stay comparable.
    std::mt19937 random(26);
    std::vector<int> stack{0};
    free[0] = true;
    while (!stack.empty()) {
        const int c = stack.back(), x = c % n, y = c / n;
        std::vector<std::pair<int, int>> open;
        for (auto [dx, dy] : {std::pair{2, 0}, {-2, 0}, {0, 2}, {0, -2}}) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < n && ny < n && !free[ny * n + nx]) open.emplace_back(dx, dy);
        }
        // A dead end steps back to the previous cell; the walk ends once every even cell has been
        // reached. For an even n the last row and column stay walls: with n = 100 the last free
        // cell is (98, 98).
        if (open.empty()) {
            stack.pop_back();
            continue;
        }
        const auto [dx, dy] = open[random() % open.size()];
        // Opens the cell between as well: a step from x = 2 by dx = 2 frees x = 3 and x = 4.
        free[(y + dy / 2) * n + x + dx / 2] = true;
        free[(y + dy) * n + x + dx] = true;
        stack.push_back((y + dy) * n + x + dx);
    }
}

// Rooms of 9 × 9 cells inside walls one cell thick, a door of two cells in each wall.
bool roomWall(int x, int y) {
    // Cell (9, 3) is wall, (9, 4) is a door, and (9, 9), where two walls cross, is wall.
    auto wall = [](int along, int across) { return across % 10 == 9 && !(along % 10 == 4 || along % 10 == 5); };
    return wall(x, y) || wall(y, x);
}

}  // namespace

Cells::Cells(Layout layout, int n) : n(n), free(static_cast<std::size_t>(n * n), true) {
    if (layout == Layout::maze) carveMaze(n, free);
    if (layout == Layout::rooms)
        for (int c = 0; c < n * n; ++c) free[static_cast<std::size_t>(c)] = !roomWall(c % n, c / n);
    const bool diagonals = layout == Layout::open;
    // The bounds are tested before the index is formed; otherwise x + 1 at the right edge would
    // read the first cell of the next row.
    auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < n && y < n && free[static_cast<std::size_t>(y * n + x)]; };
    for (int c = 0; c < n * n; ++c) {
        if (!free[static_cast<std::size_t>(c)]) continue;
        const int x = c % n, y = c / n;
        // Looks only right and down, so a pair is met from one of its ends and stored once.
        if (at(x + 1, y)) arcs.emplace_back(c, c + 1);
        if (at(x, y + 1)) arcs.emplace_back(c, c + n);
        if (diagonals && at(x + 1, y + 1)) arcs.emplace_back(c, c + n + 1);
        if (diagonals && at(x - 1, y + 1)) arcs.emplace_back(c, c + n - 1);
    }
    for (int c = 0; c < n * n && source < 0; ++c)
        if (free[static_cast<std::size_t>(c)]) source = c;
    for (int c = n * n - 1; c >= 0 && target < 0; --c)
        if (free[static_cast<std::size_t>(c)]) target = c;
}

// --- The array floor ---------------------------------------------------------------------

ArrayAStar::ArrayAStar(const Cells& cells) {
    const auto count = static_cast<std::size_t>(cells.n * cells.n);
    std::vector<std::vector<int>> out(count);
    for (auto [a, b] : cells.arcs) {
        out[static_cast<std::size_t>(a)].push_back(b);
        out[static_cast<std::size_t>(b)].push_back(a);
    }
    // The arcs leaving cell c lie from first_[c] up to, not including, first_[c + 1]; a wall gets
    // an empty range.
    first_.push_back(0);
    for (std::size_t c = 0; c < count; ++c) {
        for (int b : out[c]) {
            to_.push_back(b);
            length_.push_back(cells.length(static_cast<int>(c), b));
        }
        first_.push_back(static_cast<int>(to_.size()));
        x_.push_back(cells.x(static_cast<int>(c)));
        y_.push_back(cells.y(static_cast<int>(c)));
    }
    cost_.resize(count);
    seen_.resize(count);
    closed_.resize(count);
}

double ArrayAStar::find(int source, int target) {
    // Outdates the seen and closed stamps of earlier searches without clearing the arrays. The
    // stamps start at 0 and the first search uses 1, so no cell begins as seen.
    ++generation_;
    heap_.clear();
    const double tx = x_[static_cast<std::size_t>(target)], ty = y_[static_cast<std::size_t>(target)];
    // The standard heap keeps its greatest element in front; the reversed comparison brings the
    // lowest estimate there instead.
    auto later = [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first > b.first; };
    cost_[static_cast<std::size_t>(source)] = 0;
    seen_[static_cast<std::size_t>(source)] = generation_;
    heap_.emplace_back(0, source);
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        const auto u = static_cast<std::size_t>(heap_.back().second);
        heap_.pop_back();
        // A cell reached again more cheaply is pushed a second time, so its older, dearer entry
        // surfaces here after the cell is closed.
        if (closed_[u] == generation_) continue;
        closed_[u] = generation_;
        // The straight-line estimate never exceeds the remaining route, so the cost is final when
        // the target is popped. On the 4-connected grid with n = 100 it is 99 + 99 = 198.
        if (static_cast<int>(u) == target) return cost_[u];
        for (int e = first_[u]; e < first_[u + 1]; ++e) {
            const auto v = static_cast<std::size_t>(to_[static_cast<std::size_t>(e)]);
            if (closed_[v] == generation_) continue;
            const double c = cost_[u] + length_[static_cast<std::size_t>(e)];
            if (seen_[v] == generation_ && !(c < cost_[v])) continue;
            seen_[v] = generation_;
            cost_[v] = c;
            heap_.emplace_back(c + std::hypot(tx - x_[v], ty - y_[v]), static_cast<int>(v));
            std::push_heap(heap_.begin(), heap_.end(), later);
        }
    }
    return -1;
}

// --- Boost Graph -------------------------------------------------------------------------

struct BoostAStar::Graph {
    using Type = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                       boost::property<boost::edge_weight_t, double>>;
    Type g;
    std::vector<Type::vertex_descriptor> parent;
    std::vector<double> cost;
};

namespace {
// Thrown to leave astar_search early, which has no other way to stop at a target.
struct Found {};
struct Distance : boost::astar_heuristic<BoostAStar::Graph::Type, double> {
    const Cells* cells;
    int target;
    double operator()(std::size_t v) const { return cells->length(static_cast<int>(v), target); }
};
struct StopAtTarget : boost::default_astar_visitor {
    std::size_t target;
    template <class G>
    void examine_vertex(std::size_t u, const G&) {
        // Runs when a vertex is taken off the queue, not when it is first discovered, so its
        // distance is already final.
        if (u == target) throw Found{};
    }
};
}  // namespace

BoostAStar::BoostAStar(const Cells& cells) : cells_(cells), graph_(new Graph) {
    graph_->g = Graph::Type(static_cast<std::size_t>(cells.n * cells.n));
    for (auto [a, b] : cells.arcs) {
        // The graph is directed, so a two-way arc needs an edge each way.
        boost::add_edge(static_cast<std::size_t>(a), static_cast<std::size_t>(b), cells.length(a, b), graph_->g);
        boost::add_edge(static_cast<std::size_t>(b), static_cast<std::size_t>(a), cells.length(a, b), graph_->g);
    }
    graph_->parent.resize(boost::num_vertices(graph_->g));
    graph_->cost.resize(boost::num_vertices(graph_->g));
}

BoostAStar::~BoostAStar() { delete graph_; }

double BoostAStar::find(int source, int target) {
    Distance heuristic;
    heuristic.cells = &cells_;
    heuristic.target = target;
    StopAtTarget visitor;
    visitor.target = static_cast<std::size_t>(target);
    try {
        // astar_search resets the distance and predecessor of every vertex before it starts, so
        // nothing carries over from an earlier call, but each call pays for the whole grid.
        boost::astar_search(graph_->g, static_cast<std::size_t>(source),
                            heuristic,
                            boost::visitor(visitor)
                                .predecessor_map(graph_->parent.data())
                                .distance_map(graph_->cost.data()));
    } catch (const Found&) {
        return graph_->cost[static_cast<std::size_t>(target)];
    }
    // A normal return means the queue ran empty without the target being examined.
    return -1;
}

}  // namespace ai_bench
