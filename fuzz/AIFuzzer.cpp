// AI files: any bytes as the script of an AI file, loaded as states, reactions and brains
// under the content step budget, cut to 10,000 steps here: under the sanitizers and the
// coverage counters ten million steps take longer than the fuzzer's timeout, and a script
// stopped by the budget is the rule being checked, not a hang. The game's AI files load in
// far fewer steps (the same coverage under either budget); runs that loop to 100,000 steps
// took most of the target's time.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/core/CoreClasses.h"
#include "script/Interp.h"
#include "support/TestServices.h"

using namespace tarnwick::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    static test_support::TestServices game;
    static const runtime::Ref<ecs::core::Engine> engine = [] {
        core::registerCoreClasses();
        script::contentStepBudget = 10'000;
        return runtime::make<ecs::core::Engine>();
    }();
    const std::string path = fuzz::writeInput("ai.hx", data, size);
    auto ai = runtime::make<ai::AISystem>();
    engine->addSystem(ai.get(), ai->getSystemPriority(), &game);
    ai->loadAIStates(path);
    ai->loadAIReactions(path);
    ai->loadAIBrains(path);
    engine->removeSystem(ai.get());
    return 0;
}
