// The door steps are registered under the names that plans, saves and AI files use for them.
#include <gtest/gtest.h>

#include "heist/TheQuendrel.h"
#include "heist/navigation/DoorSteps.h"
#include "runtime/Reflect.h"

namespace {

TEST(NamedClasses, TheDoorStepsAreRegisteredUnderTheirFullNames) {
    vesker::registerTheQuendrelClasses();
    namespace nav = vesker::navigation;
    const std::pair<const char*, const runtime::Class*> steps[] = {
        {"vesker.navigation.CloseAINode", &nav::CloseAINode::staticClass()},
        {"vesker.navigation.UnlockAINode", &nav::UnlockAINode::staticClass()},
        {"vesker.navigation.LockAINode", &nav::LockAINode::staticClass()},
        {"vesker.navigation.PickLockAINode", &nav::PickLockAINode::staticClass()}};
    for (const auto& [name, cls] : steps) EXPECT_EQ(runtime::findClass(name), cls) << name;
}

}  // namespace
