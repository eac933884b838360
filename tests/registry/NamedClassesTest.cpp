// The names the game still compares by instead of by class: the levels' skipping rule names
// the steps of the door system. Every such name must be registered once the
// game's registry is built, bar the ones whose systems come later; and once one of those is
// registered, the rule must compare its class directly, so the test fails to say so.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "heist/TheQuendrel.h"
#include "heist/scenes/PathSkipping.h"
#include "runtime/Reflect.h"

namespace {

using vesker::scenes::namedStepClasses;

// The door system registers these.
const std::set<std::string_view> pendingSteps = {"vesker.navigation.CloseAINode", "vesker.navigation.UnlockAINode",
                                                 "vesker.navigation.LockAINode", "vesker.navigation.PickLockAINode"};

TEST(NamedClasses, TheSkippingRuleNamesOnlyRegisteredStepsBarThePendingOnes) {
    vesker::registerTheQuendrelClasses();
    for (std::string_view name : namedStepClasses) {
        const bool registered = runtime::findClass(name) != nullptr;
        if (pendingSteps.count(name))
            EXPECT_FALSE(registered) << name << " is registered now: compare the step by its class";
        else
            EXPECT_TRUE(registered) << name << " names no registered class";
    }
}

}  // namespace
