/*
 * Builds a step entry as a new record, moving the already written params in under `params`.
 */
#include "engine/ai/StepParams.h"

namespace tarnwick::engine::ai {

runtime::Value stepEntry(std::string_view name, runtime::Value params) {
    auto entry = runtime::newRecord();
    entry->set("name", name);
    entry->set("params", std::move(params));
    return runtime::Value(entry);
}

}  // namespace tarnwick::engine::ai
