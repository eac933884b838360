// The package of the classes and node classes this folder registers: the systems' package
// "vesker.systems", which this folder shares with heist/mechanics (runtime/Bind.h).
#pragma once

#include "heist/mechanics/Package.h"
