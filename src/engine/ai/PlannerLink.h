// The planner kit's link (PlannerKit.h), apart so that a system's header can hold one
// without the planner's header.
#pragma once

#include "engine/ai/fwd.h"

#include <memory>

namespace tarnwick::engine::ai {

template <class S>
class PlannerBinder;

// What a system's planner handlers reach it through: a member of the system, bound in one
// block by `bind` (PlannerKit.h) and released when the system leaves its engine.
class PlannerLink {
public:
    PlannerLink() = default;
    PlannerLink(const PlannerLink&) = delete;
    PlannerLink& operator=(const PlannerLink&) = delete;
    ~PlannerLink() { release(); }

    // Starts a binding block; handlers of an earlier block of this link go quiet.
    template <class S>
    PlannerBinder<S> bind(AISystem& ai, S& self);
    // From now on every handler bound through the link answers as for a system that has left.
    void release() { token_.reset(); }

private:
    std::shared_ptr<const void> token_;
};

}  // namespace tarnwick::engine::ai
