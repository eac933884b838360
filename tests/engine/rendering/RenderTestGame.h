// A stand-in for the application shell in the camera and render tests: the shared one, on a
// stage of 1280 × 800.
#pragma once

#include "support/TestServices.h"

namespace rendering_testing {

struct TestGame : test_support::TestServices {
    TestGame() {
        w = 1280;
        h = 800;
    }
};

}  // namespace rendering_testing
