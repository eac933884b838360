// A step of the tests: "wait" (params {label, seconds, continuous}) logs each call as
// "label@dt" and finishes once its seconds of AI time have passed (0: at once).
#pragma once

#include "AIFixture.h"

namespace aitest {

class WaitAINode : public AINode {
    QUENDREL_CLASS(WaitAINode)
public:
    std::string label;
    double left = 0;
};

inline void registerWait(AISystem& ai, std::vector<std::string>& log) {
    ai.registerStepHandler("wait", [](const Value& p, Entity*, Entity*) -> std::optional<StepResult> {
        auto n = runtime::make<WaitAINode>();
        n->label = runtime::toString(runtime::getField(p, "label"));
        n->left = runtime::toNumber(runtime::getField(p, "seconds"));
        n->continuousExecution = runtime::getField(p, "continuous") == Value(true);
        return AISystem::stepResultForNode(n, false);
    });
    ai.registerNodeHandler(WaitAINode::staticClass(), [&log](AINode& s, AIComponentNode& n, double dt) {
        auto& w = static_cast<WaitAINode&>(s);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", dt);
        log.push_back(*n.entity->name + ":" + w.label + "@" + buf);
        w.left -= dt;
        return w.left <= 1e-9;
    });
}

inline Value wait(const char* label, double seconds = 0, bool continuous = false) {
    return entry("wait", record({{"label", label}, {"seconds", seconds}, {"continuous", continuous}}));
}

// A state entry as an entity holds it.
inline Ref<Record> state(const char* name, std::initializer_list<Value> steps,
                         std::initializer_list<std::pair<const char*, Value>> extra = {}) {
    auto r = record({{"name", name}, {"steps", array(steps)}});
    for (const auto& [k, v] : extra) r->set(k, v);
    return r;
}

}  // namespace aitest
