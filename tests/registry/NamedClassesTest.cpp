// The names the game still compares by instead of by class: the levels' skipping rule names
// the steps of the looting and door systems and the door's flags. Every such name must be
// registered once the game's registry is built, bar the ones whose systems come later; and
// once one of those is registered, the rule must compare its class or field directly, so the
// test fails to say so.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "heist/TheQuendrel.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/scenes/PathSkipping.h"
#include "runtime/Reflect.h"

namespace {

using vesker::scenes::namedDoorFlags;
using vesker::scenes::namedStepClasses;

// The looting and door systems register these.
const std::set<std::string_view> pendingSteps = {"vesker.systems.LootAINode", "vesker.navigation.CloseAINode",
                                                 "vesker.navigation.UnlockAINode", "vesker.navigation.LockAINode",
                                                 "vesker.navigation.PickLockAINode"};
const std::set<std::string_view> pendingDoorFlags = {"locked", "jammed"};

bool doorHasField(std::string_view name) {
    return vesker::navigation::EntranceComponent::staticClass().findMember(name) != nullptr;
}

TEST(NamedClasses, TheSkippingRuleNamesOnlyRegisteredStepsAndFieldsBarThePendingOnes) {
    vesker::registerTheQuendrelClasses();
    for (std::string_view name : namedStepClasses) {
        const bool registered = runtime::findClass(name) != nullptr;
        if (pendingSteps.count(name))
            EXPECT_FALSE(registered) << name << " is registered now: compare the step by its class";
        else
            EXPECT_TRUE(registered) << name << " names no registered class";
    }
    for (std::string_view flag : namedDoorFlags) {
        if (pendingDoorFlags.count(flag))
            EXPECT_FALSE(doorHasField(flag)) << "EntranceComponent." << flag << " exists now: read it directly";
        else
            EXPECT_TRUE(doorHasField(flag)) << "EntranceComponent has no field " << flag;
    }
}

}  // namespace
