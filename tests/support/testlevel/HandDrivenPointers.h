// A pointer system with no pointer records, for tests that write their trackers' fields by
// hand: the trackers have the partner they need and find nothing in it to copy over what the
// test wrote. It never listens to a stage.
#pragma once

#include "engine/control/PointerSystem.h"

namespace test_support {

class HandDrivenPointers : public tarnwick::engine::control::PointerSystem {
public:
    void addToEngine(ecs::core::Engine& engine, tarnwick::engine::GameServices* game,
                     platform::DisplayObjectContainer* container) override {
        PointerSystem::addToEngine(engine, game, container);
        pointers.clear();
    }
    void update(double) override {}
};

}  // namespace test_support
