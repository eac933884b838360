// The AI files: states, reactions and brains are scripts whose value is a list of records,
// evaluated by one parser and interpreter kept for the whole run (nothing is bound into it);
// and `swapAIBrain`, which gives an entity its brain's states, reactions and flags.
#include "engine/ai/AISystem.h"
#include "runtime/Assets.h"
#include "runtime/Trace.h"
#include "script/Interp.h"
#include "script/Parser.h"

namespace tarnwick::engine::ai {

using runtime::Record;
using runtime::Ref;
using runtime::Value;
namespace v = runtime::content;

namespace {
// Created on first use and then shared. loadAI reads the line number from this same object after a
// failed parse, so it must not be replaced by a temporary parser.
script::Parser& parser() {
    static script::Parser p;
    return p;
}
script::Interp& interp() {
    static script::Interp i;
    return i;
}

// The loaded records of a file's list, registered by name; `check` reports what a record
// names that is not known.
template <class Check>
Value registerAll(const Value& list, runtime::StringTable<Ref<Record>>& registry, Check check) {
    auto* items = list.as<runtime::Array>();
    // A script whose value is not a list registers nothing, but its value still goes back to the
    // caller.
    if (!items) return list;
    for (int i = 0; i < items->length(); ++i) {
        Ref<Record> record(items->get(i).as<Record>());
        if (!record) {
            TRACE("WARNING: AI record " + std::to_string(i) + " is not a record: " + runtime::toString(items->get(i)));
            // One bad entry is skipped; the rest of the list is still registered.
            continue;
        }
        // The check only traces. A record that names something unknown is registered all the same.
        check(*record);
        // A later record of the same name replaces the earlier one, within a file or across files.
        registry[v::text(record->get("name"))] = record;
    }
    return list;
}

void eachName(const Value& list, const std::function<void(const std::string&)>& f) {
    // A value that is not a list counts as an empty one, so a brain may leave the key out.
    if (auto* a = v::array(list))
        for (const Value& n : a->items) f(v::text(n));
}

// Traces each entry of the record's list under `key` whose name the registry lacks:
// "WARNING: Could not find <what>: <name> for <owner>: <record's name>".
template <class Registry>
void traceUnknown(const Record& r, const char* key, const Registry& registry, const char* what, const char* owner) {
    // A record without this list is accepted silently; only entries that are present are checked.
    auto* entries = v::array(r.get(key));
    if (!entries) return;
    for (const Value& e : entries->items) {
        const std::string name = v::text(v::get(e, "name"));
        if (!registry.contains(name))
            TRACE("WARNING: Could not find " + std::string(what) + ": " + name + " for " + owner + ": " +
                  v::text(r.get("name")));
    }
}
}  // namespace

// Evaluates one AI file and returns its value, or null when parsing or running it fails. Failures
// are traced and go no further, so one broken file does not stop the loading of others.
Value AISystem::loadAI(std::string_view path) {
    const std::string normalised = runtime::normalizePath(path);
    // A file that cannot be read goes on as empty text instead of ending the load here.
    const std::string text = runtime::assets::readText(normalised).value_or(std::string());
    script::ProgramPtr program;
    try {
        program = parser().parseString(text);
    } catch (const runtime::Failure& f) {
        // Parsing has its own try block because only a parse error can be placed by the parser's
        // line; a failure while running is traced without one.
        TRACE("WARNING: Could not parse AI file: " + normalised + " Error: " + runtime::toString(f.value) +
              " on line: " + std::to_string(parser().line));
        return Value();
    }
    try {
        // The interpreter is shared by all files, so the source name and the step budget are set
        // anew before each run.
        interp().setSource(normalised);
        interp().setStepBudget(script::contentStepBudget);
        return interp().execute(program);
    } catch (const runtime::Failure& f) {
        TRACE("WARNING: Could not parse AI file: " + normalised + " Error: " + runtime::toString(f.value));
        return Value();
    }
}

Value AISystem::_loadAIStates(std::string_view path) {
    Value list = loadAI(path);
    // A failed load ends here. Without a registry the list is returned unregistered and unchecked.
    if (list.isNull() || !allAIStates) return list.isNull() ? Value() : list;
    // Names are checked against the callbacks known at this moment, so steps and conditions should
    // be registered before the files are loaded to avoid needless warnings.
    return registerAll(list, *allAIStates, [this](const Record& r) {
        traceUnknown(r, "steps", stepCallbacks, "step", "state");
        traceUnknown(r, "conditions", conditionCallbacks, "condition", "state");
    });
}

Value AISystem::_loadAIReactions(std::string_view path) {
    Value list = loadAI(path);
    if (list.isNull() || !allAIReactions) return list.isNull() ? Value() : list;
    // A reaction is checked in four lists, each against its own callback table, so a name known as
    // a condition can still be reported as an unknown trigger.
    return registerAll(list, *allAIReactions, [this](const Record& r) {
        traceUnknown(r, "steps", stepCallbacks, "step", "reaction");
        traceUnknown(r, "triggers", triggerCallbacks, "trigger", "reaction");
        traceUnknown(r, "triggerConditions", triggerConditionCallbacks, "trigger condition", "reaction");
        traceUnknown(r, "conditions", conditionCallbacks, "condition", "reaction");
    });
}

// Best loaded after the states and reactions, whose registries must exist when a brain names any.
// A missing name only causes a warning here, because swapAIBrain looks every name up again and
// finds what was loaded in the meantime.
Value AISystem::_loadAIBrains(std::string_view path) {
    Value list = loadAI(path);
    if (list.isNull() || !allAIBrains) return list.isNull() ? Value() : list;
    return registerAll(list, *allAIBrains, [this](const Record& r) {
        const std::string brain = v::text(r.get("name"));
        eachName(r.get("states"), [&](const std::string& n) {
            if (!allAIStates->contains(n)) TRACE("WARNING: Could not find state: " + n + " for brain: " + brain);
        });
        eachName(r.get("reactions"), [&](const std::string& n) {
            if (!allAIReactions->contains(n))
                TRACE("WARNING: Could not find reaction: " + n + " for brain: " + brain);
        });
    });
}

void AISystem::swapAIBrain(AIComponent& ai, const std::string& brainName) {
    // An unknown brain leaves the entity's current states, reactions and flags untouched.
    if (!allAIBrains || !allAIBrains->contains(brainName)) {
        TRACE("WARNING: Could not find brain: " + brainName);
        return;
    }
    // Holding a Ref keeps the brain record alive for the whole swap, even if its registry entry is
    // replaced.
    const Ref<Record> brainRecord = allAIBrains->find(brainName)->second;
    const Record& brain = *brainRecord;
    // States and reactions are replaced, not merged: what the old brain gave is dropped before the
    // new lists are filled in the brain's order.
    if (!ai.states.empty()) ai.states = {};
    if (!ai.reactions.empty()) ai.reactions = {};
    eachName(brain.get("states"), [&](const std::string& n) {
        auto it = allAIStates->find(n);
        if (it == allAIStates->end()) {
            TRACE("WARNING: Could not find state: " + n + " for brain: " + brainName);
            // Leaves only the callback, so the brain's remaining states are still added.
            return;
        }
        // Each entity gets its own state record, so fields set on it do not reach the registry or
        // other entities. Only the keys listed here are carried over; a new state field must be
        // added to the list to arrive.
        auto copy = runtime::newRecord();
        for (const char* key : {"name", "steps", "maxDuration", "cooldown", "doNotOptimize", "conditions", "retainPlan"})
            copy->set(key, it->second->get(key));
        ai.states.push_back(copy);
    });
    eachName(brain.get("reactions"), [&](const std::string& n) {
        auto it = allAIReactions->find(n);
        if (it == allAIReactions->end()) {
            TRACE("WARNING: Could not find reaction: " + n + " for brain: " + brainName);
            return;
        }
        // Unlike states, reactions are not copied: every entity whose brain names this reaction
        // holds the registry's own record, so a field written on it would show for all of them.
        ai.reactions.push_back(it->second);
    });
    // Flags are laid over those the entity has. A flag that the new brain does not name keeps its
    // value from before the swap.
    if (auto* flags = brain.get("flagStates").as<Record>())
        for (const auto& [k, val] : flags->fields.entries()) ai._flagStates.set(k, v::truthy(val));
    // Timed flags are stored as numbers, with null taken as 0, whereas the plain flags above are
    // reduced to true or false.
    if (auto* timed = brain.get("timedFlags").as<Record>())
        for (const auto& [k, val] : timed->fields.entries())
            ai._timedFlags.set(k, val.isNull() ? 0.0 : runtime::toNumber(val));
}

}  // namespace tarnwick::engine::ai
