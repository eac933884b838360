// The one translation unit that compiles the Ogg Vorbis decoder (stb_vorbis, header-only);
// AudioDecoder.cpp includes its declarations alone. The library's own code is built without
// this project's warnings and without the undefined-behaviour checks (see CMakeLists.txt).
#include <stb/stb_vorbis.h>
