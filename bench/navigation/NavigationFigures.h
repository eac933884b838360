// The figures the navigation benchmarks print after their runs (Main.cpp).
#pragma once

namespace navigation_bench {

// The graph build's growth exponent over the cells and its time at 200 x 200, and the walled
// level's time from load to its first frame, from the runs that took place.
void printNavigationFigures();

}  // namespace navigation_bench
