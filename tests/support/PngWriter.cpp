// The picture writer the tests save their pictures with (and compare PNG bytes through), once
// for every test binary that links the shared stand-ins.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
