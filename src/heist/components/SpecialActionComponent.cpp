/*
 * Holds a character's table of timed actions and the state of the running one, and binds both to
 * reflection. Writing the `actions` property runs the setter, which builds a checked table in
 * `_actions`; reading it returns that same table.
 */
#include "heist/components/SpecialActionComponent.h"

#include "heist/components/Conversions.h"
#include "heist/components/Package.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace vesker::components {

using runtime::Value;

QUENDREL_DEFINE_CLASS(SpecialActionComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<SpecialActionComponent>& b) {
                          VESKER_FIELDS_AS(b, TextOrNull, currentAction);
                          QUENDREL_FIELDS(b, currentSuspiciousness, timeLeft, duration);
                          VESKER_FIELDS_AS(b, Truth, showProgress);
                          VESKER_FIELDS_AS(b, VectorOrNull, progressPosition);
                          VESKER_FIELDS_AS(b, Truth, actionActive);
                          QUENDREL_SETTER(b, actions);
                          QUENDREL_GETTER(b, actions);
                          // Also bound as a plain field: a write to `_actions` by this name skips
                          // the checks and defaults that a write to `actions` goes through.
                          QUENDREL_FIELDS(b, _actions);
                          b.constructor(tarnwick::engine::componentConstructor<SpecialActionComponent>());
                      })

runtime::Ref<runtime::StringMap> SpecialActionComponent::set_actions(const Value& value) {
    // A fresh map for each write, so names from an earlier table do not linger in the new one.
    _actions = runtime::make<runtime::StringMap>();
    eachField(value, [this](const std::string& name, const Value& action) {
        if (!action.isObject()) {
            TRACE("WARNING: SpecialActionComponent.actions: \"" + name + "\" is " + runtime::toString(action) +
                  ", no action object, and is left out");
            return;
        }
        // Readers can then use the three numbers without a null test. An action with only
        // `minDuration` 2 ends up with `minDuration` 2, `maxDuration` 0 and `suspiciousness` 0;
        // values already set stay.
        for (const char* key : {"minDuration", "maxDuration", "suspiciousness"})
            if (runtime::getField(action, key).isNull()) runtime::setField(action, key, Value(0));
        _actions->map.set(name, action);
    });
    return _actions;
}

runtime::Ref<runtime::StringMap> SpecialActionComponent::get_actions() { return _actions; }

std::string SpecialActionComponent::toString() const {
    return "SpecialActionComponent (" + printed(currentAction) + "), " + runtime::toString(Value(timeLeft)) +
           "s left of " + runtime::toString(Value(duration)) + " show progress " + (showProgress ? "true" : "false") +
           ", " + runtime::toString(Value(_actions));
}

}  // namespace vesker::components
