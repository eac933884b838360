// The planner kit: how a system extends the planner with steps, conditions, trigger
// conditions, triggers, node handlers, plan optimisers and node action generators. The
// system binds them in one block (in `init`) through its PlannerLink and releases the link
// first thing in `removeFromEngine`:
//
//   planner.bind(*ais, *this)
//       .step(&MySystem::wander)                   // optional<StepResult>(const WanderStep&, Entity*, Entity*)
//       .node(&MySystem::wanderAINodeHandler)      // bool(WanderAINode&, AIComponentNode&, double)
//       .condition("isTired", &MySystem::isTired)  // bool(const TiredParams&, Entity*)
//       .trigger(events::kGotTarget);              // a name only: every trigger entry of it matches
//
// A handler's first argument says how its `params` are read: `const runtime::Value&` hands
// them over as they are; a params record (runtime/Content.h) is read from them, each field
// keeping its default when the key is missing, null or of another type (that last traced
// once per handler and key); `const std::optional<P>&` is empty when there are no params.
// A step bound without a name takes the `stepName` of its params record, the name its
// node's `toStep` writes (StepParams.h).
//
// Lifetime: every handler reaches its system through the link. Once the link is released
// (the system left its engine) or gone with the system, a step answers no solution, a
// condition, trigger condition or trigger false, a node handler finished, an optimiser and a
// generator nothing. So the planner may outlive any system that extends it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/ai/AISystem.h"
#include "engine/ai/StepParams.h"

namespace tarnwick::engine::ai {

namespace kit {

template <class... A>
struct FirstOf {
    using type = void;
};
template <class A0, class... A>
struct FirstOf<A0, A...> {
    using type = std::remove_cvref_t<A0>;
};
// A handler method: its first argument (bare) and its number of arguments.
template <class F>
struct Method;
template <class C, class R, class... A>
struct Method<R (C::*)(A...)> {
    using First = typename FirstOf<A...>::type;
    static constexpr std::size_t arity = sizeof...(A);
};
template <class C, class R, class... A>
struct Method<R (C::*)(A...) const> : Method<R (C::*)(A...)> {};

using runtime::content::Params;
using runtime::content::Reader;

// How a handler's first argument is made from the params value.
template <class P>
struct ParamsOf {
    static const runtime::Value& read(const runtime::Value& params, Reader&) { return params; }
};
template <Params P>
struct ParamsOf<P> {
    static P read(const runtime::Value& params, Reader& reader) { return runtime::content::read<P>(params, reader); }
};
template <Params P>
struct ParamsOf<std::optional<P>> {
    static std::optional<P> read(const runtime::Value& params, Reader& reader) {
        if (params.isNull()) return std::nullopt;
        return runtime::content::read<P>(params, reader);
    }
};

}  // namespace kit

template <class S>
class PlannerBinder {
public:
    using Entity = ecs::core::Entity;
    using Value = runtime::Value;

    PlannerBinder(AISystem& ai, S& self, std::weak_ptr<const void> alive) : ai_(ai), self_(&self), alive_(std::move(alive)) {}

    // A step under the `stepName` of its params record.
    template <class F>
    PlannerBinder& step(F fn) {
        return step(runtime::content::Inner<typename kit::Method<F>::First>::stepName, fn);
    }
    // fn: optional<StepResult>(params, entity, triggering)
    template <class F>
    PlannerBinder& step(std::string_view name, F fn) {
        ai_.registerStepHandler(std::string(name), [self = self_, alive = alive_, fn, m = reader("AI step", name)](
                                                       const Value& p, Entity* e, Entity* t) -> std::optional<StepResult> {
            if (alive.expired()) return std::nullopt;
            return (self->*fn)(read<F>(p, *m), e, t);
        });
        return *this;
    }
    // fn: bool(params, entity)
    template <class F>
    PlannerBinder& condition(std::string_view name, F fn) {
        ai_.registerConditionHandler(std::string(name), [self = self_, alive = alive_, fn,
                                                         m = reader("AI condition", name)](const Value& p, Entity* e) {
            return !alive.expired() && (self->*fn)(read<F>(p, *m), e);
        });
        return *this;
    }
    // fn: bool(params, entity, other), or a condition's bool(params, entity) that does not
    // look at the other entity.
    template <class F>
    PlannerBinder& triggerCondition(std::string_view name, F fn) {
        ai_.registerTriggerConditionHandler(
            std::string(name), [self = self_, alive = alive_, fn, m = reader("AI trigger condition", name)](
                                   const Value& p, Entity* e, Entity* other) {
                if (alive.expired()) return false;
                if constexpr (kit::Method<F>::arity == 2)
                    return (self->*fn)(read<F>(p, *m), e);
                else
                    return (self->*fn)(read<F>(p, *m), e, other);
            });
        return *this;
    }
    // fn: bool(params, entity, triggering, payload)
    template <class F>
    PlannerBinder& trigger(std::string_view name, F fn) {
        ai_.registerTriggerHandler(std::string(name), [self = self_, alive = alive_, fn, m = reader("AI trigger", name)](
                                                          const Value& p, Entity* e, Entity* t, const Value& payload) {
            return !alive.expired() && (self->*fn)(read<F>(p, *m), e, t, payload);
        });
        return *this;
    }
    // A trigger name without a handler: every trigger entry of the name matches.
    PlannerBinder& trigger(std::string_view name) {
        ai_.registerTriggerHandler(std::string(name));
        return *this;
    }
    // The node handler of the class its first argument names (a subclass of AINode).
    template <class F>
    PlannerBinder& node(F fn) {
        using N = typename kit::Method<F>::First;
        static_assert(!std::is_same_v<N, AINode>, "a handler of plain waypoints names its class: node<AINode>(fn)");
        return node<N>(fn);
    }
    // The node handler of N, which fn takes as N or as a base of it. True: the step is finished.
    template <class N, class F>
    PlannerBinder& node(F fn) {
        using Taken = typename kit::Method<F>::First;
        static_assert(std::is_base_of_v<Taken, N> && std::is_base_of_v<AINode, N>);
        ai_.registerNodeHandler(N::staticClass(), [self = self_, alive = alive_, fn](AINode& n, AIComponentNode& entry,
                                                                                     double dt) {
            return alive.expired() || (self->*fn)(static_cast<N&>(n), entry, dt);
        });
        return *this;
    }
    // fn: void(Plan&, Entity*); optimisers run in the order they were bound.
    template <class F>
    PlannerBinder& optimizer(F fn) {
        ai_.registerPlanOptimizerCallback([self = self_, alive = alive_, fn](Plan& plan, Entity* e) {
            if (!alive.expired()) (self->*fn)(plan, e);
        });
        return *this;
    }
    // fn: std::vector<AIAction>(AINode&), the arcs of the waypoints of class N.
    template <class N, class F>
    PlannerBinder& generator(F fn) {
        ai_.registerNodeActionGenerator(N::staticClass(), [self = self_, alive = alive_, fn](AINode& n) {
            return alive.expired() ? std::vector<AIAction>() : (self->*fn)(n);
        });
        return *this;
    }

private:
    // Each handler's own reader (a handler is copied into the planner, the reader shared).
    static std::shared_ptr<kit::Reader> reader(std::string_view kind, std::string_view name) {
        return std::make_shared<kit::Reader>(kit::Reader{std::string(kind) + " " + std::string(name), {}});
    }
    template <class F>
    static decltype(auto) read(const Value& params, kit::Reader& reader) {
        return kit::ParamsOf<typename kit::Method<F>::First>::read(params, reader);
    }

    AISystem& ai_;
    S* self_;  // reached only while alive_ holds
    std::weak_ptr<const void> alive_;
};

template <class S>
PlannerBinder<S> PlannerLink::bind(AISystem& ai, S& self) {
    token_ = std::make_shared<int>(0);
    return PlannerBinder<S>(ai, self, token_);
}

}  // namespace tarnwick::engine::ai

