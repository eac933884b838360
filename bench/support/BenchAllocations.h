// Counts the program's heap allocations: linking this file replaces the global operator new
// with one that counts each call (and its bytes) before it takes the memory from malloc.
#pragma once

namespace bench {

long allocations();     // calls of operator new so far
long allocatedBytes();  // bytes they asked for

}  // namespace bench
