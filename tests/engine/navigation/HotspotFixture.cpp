#include "HotspotFixture.h"

namespace navigation_test {

QUENDREL_DEFINE_CLASS(TeamComponent, "navigationtest.TeamComponent", &Component::staticClass(), [](auto& b) {
    QUENDREL_FIELD(b, name);
    b.constructor(tarnwick::engine::componentConstructor<TeamComponent>());
})
QUENDREL_DEFINE_CLASS(ObjectiveComponent, "navigationtest.ObjectiveComponent", &Component::staticClass(), [](auto& b) {
    QUENDREL_FIELD(b, wasCompleted);
    b.constructor(tarnwick::engine::componentConstructor<ObjectiveComponent>());
})

}  // namespace navigation_test
