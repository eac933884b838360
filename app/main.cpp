// The game's entry point.
#include <cstdio>

#include "engine/Component.h"

int main() {
    tarnwick::engine::registerComponentClasses();
    std::puts("The Quendrel 1.0.4");
    return 0;
}
