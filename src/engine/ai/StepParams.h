// The params of the planner's steps, conditions and triggers are params records
// (runtime/Content.h): one field list reads a step's `params` and writes its node's step
// entry back. A step's record also names the step:
//
//   struct WanderStep {
//       static constexpr const char* stepName = "wander";
//       double strength = 1.0;
//       double rate = 1.0;
//       QUENDREL_PARAMS(strength, rate)
//   };
//   runtime::Value WanderAINode::toStep() { return ai::toStep(WanderStep{strength, rate}); }
#pragma once

#include <string_view>

#include "runtime/Content.h"

namespace tarnwick::engine::ai {

// The step entry {"name", "params"}.
runtime::Value stepEntry(std::string_view name, runtime::Value params);
// The step entry of a step's params record, under its `stepName`.
template <runtime::content::Params P>
runtime::Value toStep(const P& step) {
    return stepEntry(P::stepName, runtime::Value(runtime::content::write(step)));
}

}  // namespace tarnwick::engine::ai
