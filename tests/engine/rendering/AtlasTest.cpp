// Texture atlases on a real GL context: texture sizing to the GPU's limits (padding versus
// resampling), frame corners and texture coordinates, sprite and animation grouping, the
// Sparrow reader (generated and public atlases), Tiled grids, and the spritesheet manager.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "RenderingFixture.h"
#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/rendering/sprites/SparrowTilesheet.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/rendering/sprites/TiledTilesheet.h"
#include "engine/services/GameServices.h"
#include "runtime/Assets.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "support/Corpus.h"

namespace tarnwick::engine::rendering {
namespace {

using runtime::Value;

// An image whose pixel (x, y) is (x, y, 7, 255) modulo 256, so a copy shows where it landed.
std::shared_ptr<Image> pattern(int w, int h) {
    // Red and green carry the position, so a test can tell which source pixel it reads. Both wrap
    // at 256: pixel x = 299 has red 43.
    auto img = std::make_shared<Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows follow each other without gaps, four bytes to a pixel. The cast to size_t comes
            // before the multiplication, so the offset is not computed in int.
            std::uint8_t* p = img->pixels().data() + (static_cast<std::size_t>(y) * w + x) * 4;
            p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 7, p[3] = 255;
        }
    return img;
}

// Reads a pixel with the same layout as pattern(). The channels become ints so that they can be
// compared with a tolerance, and x and y must lie inside the image, as nothing here checks them.
std::array<int, 4> pixel(const Image& img, int x, int y) {
    const std::uint8_t* p = img.pixels().data() + (static_cast<std::size_t>(y) * img.width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A file that cannot be opened gives an empty string and no error, so a caller that depends on the
// content has to check for that. Binary mode keeps the bytes as they are.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The three static limits in RenderingContext that decide the size of a texture. They are kept
// together so that a test can set them, and the fixture restore them, in one step.
struct Settings {
    int maxTextureSize;
    double quality;
    bool npot;
};

// Gives each test a rendering context with fixed limits. The limits are static and outlive the
// context, so they are saved in SetUp and restored in TearDown; otherwise one test's settings
// would leak into the next.
class AtlasTest : public rendering_testing::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        registerSpriteClasses();
        ::testing::internal::CaptureStdout();  // the GPU report
        // Built while stdout is captured, which keeps the report out of the test output.
        context = std::make_unique<RenderingContext>(64, 48);
        ::testing::internal::GetCapturedStdout();
        // Read after the context exists and before apply(), so what is restored later are the
        // values in force for this context and not the test's own.
        saved = {RenderingContext::maxTextureSize, RenderingContext::textureQuality,
                 RenderingContext::nonPowerOfTwoTextures};
        // Fixed values make the expected sizes independent of the GPU the tests run on.
        apply({2048, 1.0, true});
    }
    void TearDown() override {
        // The limits go back first, then the context goes, and the base class tears down last,
        // because destroying the context's textures still needs the GL context it provides.
        apply(saved);
        context->destroy();
        context.reset();
        GLTest::TearDown();
    }
    // Affects atlases made after the call; a test that wants other limits must apply them before
    // it calls atlas().
    static void apply(const Settings& s) {
        RenderingContext::maxTextureSize = s.maxTextureSize;
        RenderingContext::textureQuality = s.quality;
        RenderingContext::nonPowerOfTwoTextures = s.npot;
    }
    // Makes an atlas with no height map and scale 1. The frame count is passed up front, while the
    // frames themselves are added by the test with addDefinition(), which hands out indices in
    // order from 0.
    runtime::Ref<Tilesheet> atlas(int w, int h, int frames = 4, bool mipmap = true) {
        return runtime::make<Tilesheet>(*context, pattern(w, h), nullptr, frames, 1.0, mipmap);
    }

    // A pointer, because the context can be built only after the base class has set GL up.
    std::unique_ptr<RenderingContext> context;
    Settings saved{};
};

// ---- texture sizing ------------------------------------------------------------------------

TEST_F(AtlasTest, TextureIsSizedToTheGpuLimitsAndTheImagePaddedOrResampled) {
    // texW and texH are the size of the real texture, uvW and uvH the size by which frame
    // positions are divided. They agree when the image is padded; when it is resampled, the
    // divisor stays the image's own size.
    struct Case {
        const char* what;
        int w, h;
        Settings settings;
        int texW, texH, uvW, uvH;
        bool padded, resampled;
    };
    // Padding goes up to the next power of two: 300 becomes 512 and 200 becomes 256. Resampling
    // multiplies by the quality, giving 150 x 100, or cuts each axis to the limit on its own, so
    // 300 x 200 becomes 128 x 128 and loses its proportions. With powers of two demanded, the
    // limit of 128 is not applied.
    const Case cases[] = {
        {"fits as it is", 300, 200, {2048, 1.0, true}, 300, 200, 300, 200, false, false},
        {"powers of two pad", 300, 200, {2048, 1.0, false}, 512, 256, 512, 256, true, false},
        {"a height difference alone pads", 256, 300, {2048, 1.0, false}, 256, 512, 256, 512, true, false},
        {"half quality resamples", 300, 200, {2048, 0.5, true}, 150, 100, 300, 200, false, true},
        {"a small limit resamples", 300, 200, {128, 1.0, true}, 128, 128, 300, 200, false, true},
        {"powers of two ignore the small limit and pad", 300, 200, {128, 1.0, false}, 512, 256, 512, 256, true, false},
        {"tiny images get two pixels", 1, 1, {2048, 1.0, false}, 2, 2, 2, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the atlas is made, as the sizes are settled in its constructor.
        apply(c.settings);
        auto a = atlas(c.w, c.h);
        EXPECT_EQ(a->originalBitmapWidth, c.w);
        EXPECT_EQ(a->originalBitmapHeight, c.h);
        EXPECT_EQ(a->bitmapWidth, c.texW);
        EXPECT_EQ(a->bitmapHeight, c.texH);
        EXPECT_EQ(a->uvWidth, c.uvW);
        EXPECT_EQ(a->uvHeight, c.uvH);
        ASSERT_TRUE(a->texture);
        EXPECT_EQ(a->texture->width, c.texW);
        EXPECT_EQ(a->texture->height, c.texH);
        // The image that was handed to the texture, after padding or resampling, so its pixels
        // show which of the two took place.
        const Image& uploaded = *a->texture->bitmapData;
        if (c.padded) {
            // The image sits unscaled in the top-left corner, transparent around it.
            EXPECT_EQ(pixel(uploaded, c.w - 1, c.h - 1), pixel(*pattern(c.w, c.h), c.w - 1, c.h - 1));
            // The far corner lies beyond the image on at least one axis in each padded case, so it
            // has to be fully transparent.
            EXPECT_EQ(pixel(uploaded, c.texW - 1, c.texH - 1), (std::array<int, 4>{0, 0, 0, 0}));
        }
        if (c.resampled) {
            // The whole image is squeezed in: the far corner holds the image's far corner.
            const auto far = pixel(uploaded, c.texW - 1, c.texH - 1);
            // Resampling blends neighbouring pixels, so the corner is only close to the source:
            // (299, 199) gives about 43 and 199. The tolerance of 4 covers a shrink by 2.3 times
            // and is far from the wrap at 256.
            EXPECT_NEAR(far[0], (c.w - 1) % 256, 4);
            EXPECT_NEAR(far[1], (c.h - 1) % 256, 4);
            // Opaque pixels blended with each other must stay opaque; a lower alpha would mean
            // that transparent pixels from outside the image were mixed in.
            EXPECT_EQ(far[3], 255);
        }
    }
}

// Padding makes the texture larger than the image, so a frame covering the whole image must end
// before 1: at 300/512 across and 200/256 down. Dividing by the image's size would stretch the
// transparent border into view.
TEST_F(AtlasTest, PaddedTexturesKeepPixelsAtTheSameTextureCoordinates) {
    apply({2048, 1.0, false});
    auto a = atlas(300, 200);
    a->addDefinition("all", {0, 0, 300, 200}, {0, 0, 300, 200});
    float uv[8];
    a->getUVs(uv, 0, false, false, false);
    EXPECT_FLOAT_EQ(uv[0], 0);
    EXPECT_FLOAT_EQ(uv[1], 0);
    // Corners are written as pairs in the order top left, bottom left, bottom right, top right, so
    // entries 4 and 5 are the bottom right one.
    EXPECT_FLOAT_EQ(uv[4], 300.0f / 512);
    EXPECT_FLOAT_EQ(uv[5], 200.0f / 256);
}

// The filter and the mipmaps have to go together: a texture with a mipmap filter but without its
// levels is incomplete in GL and does not sample. Without mipmaps both filters are NEAREST, which
// keeps pixel edges hard.
TEST_F(AtlasTest, MipmapChoosesTheFilters) {
    auto mip = atlas(8, 8, 1, true);
    EXPECT_EQ(mip->texture->minFilter, Texture::LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(mip->texture->magFilter, Texture::LINEAR);
    EXPECT_TRUE(mip->texture->genMipmaps);
    auto flat = atlas(8, 8, 1, false);
    EXPECT_EQ(flat->texture->minFilter, Texture::NEAREST);
    EXPECT_EQ(flat->texture->magFilter, Texture::NEAREST);
    EXPECT_FALSE(flat->texture->genMipmaps);
}

// The height map is sampled with the same texture coordinates as the picture, so it has to be
// padded to the same 512 x 256. An atlas made without one holds a null pointer.
TEST_F(AtlasTest, HeightMapGetsItsOwnTextureWithTheSameSizing) {
    apply({2048, 1.0, false});
    auto a = runtime::make<Tilesheet>(*context, pattern(300, 200), pattern(300, 200), 1);
    ASSERT_TRUE(a->heightmapTexture);
    EXPECT_EQ(a->heightmapTexture->width, 512);
    EXPECT_EQ(a->heightmapTexture->height, 256);
    auto none = atlas(4, 4);
    EXPECT_EQ(none->heightmapTexture, nullptr);
}

// ---- frames --------------------------------------------------------------------------------

TEST_F(AtlasTest, FrameCornersAreCentredOnTheUntrimmedFrame) {
    // region is the rectangle cut from the picture, frame the untrimmed size with the region's
    // offset, which is negative where an edge was trimmed away. The four floats are the corners
    // expected, with y pointing up.
    struct Case {
        Rectangle region, frame;
        float left, top, right, bottom;
    };
    // Third row: half of the 50 x 80 frame is 25 and 40. The left edge is -25 + 2 = -23 and the
    // right one -23 + 40 = 17; the top is 40 - 4 = 36 and the bottom 36 - 60 = -24.
    const Case cases[] = {
        {{0, 0, 40, 60}, {0, 0, 40, 60}, -20, 30, 20, -30},
        {{0, 0, 40, 60}, {-5, -10, 50, 80}, -20, 30, 20, -30},  // trimmed evenly
        {{0, 0, 40, 60}, {-2, -4, 50, 80}, -23, 36, 17, -24},
        {{10.5, 3, 31, 45}, {0, -3, 32, 48}, -16, 21, 15, -24},
    };
    auto a = atlas(128, 128, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        // All the cases use the name "f". The name is taken over by the latest frame, but each
        // call returns an index of its own, and the corners are read by that index.
        const int i = a->addDefinition("f", c.region, c.frame);
        float v[8];
        a->getVertices(v, i);
        EXPECT_EQ((std::vector<float>(v, v + 8)),
                  (std::vector<float>{c.left, c.top, c.left, c.bottom, c.right, c.bottom, c.right, c.top}))
            << "frame " << i;
        // The optional last argument scales the corners; entries 0 and 5 are the left x and the
        // bottom y of the quad.
        a->getVertices(v, i, 0.5);
        EXPECT_FLOAT_EQ(v[0], c.left / 2);
        EXPECT_FLOAT_EQ(v[5], c.bottom / 2);
    }
}

TEST_F(AtlasTest, TextureCoordinatesFlipPerAxisAndAlongTheDiagonal) {
    auto a = atlas(100, 100, 1);
    // A square region, so that flipping along the diagonal keeps the proportions.
    a->addDefinition("f", {10, 20, 20, 20}, {0, 0, 20, 20});  // stored (0.1, 0.2, 0.3, 0.4)
    struct Case {
        bool x, y, xy;
        std::vector<float> want;
    };
    // Flip x swaps 0.1 with 0.3 and flip y swaps 0.2 with 0.4. The diagonal flip alone exchanges
    // the second and fourth corners. Together with it, x and y act on the tile as already turned:
    // x then swaps the v values 0.2 and 0.4, and y the u values. Reversing that order would give
    // other corners.
    const Case cases[] = {
        {false, false, false, {0.1f, 0.2f, 0.1f, 0.4f, 0.3f, 0.4f, 0.3f, 0.2f}},
        {true, false, false, {0.3f, 0.2f, 0.3f, 0.4f, 0.1f, 0.4f, 0.1f, 0.2f}},
        {false, true, false, {0.1f, 0.4f, 0.1f, 0.2f, 0.3f, 0.2f, 0.3f, 0.4f}},
        {false, false, true, {0.1f, 0.2f, 0.3f, 0.2f, 0.3f, 0.4f, 0.1f, 0.4f}},
        {true, false, true, {0.1f, 0.4f, 0.3f, 0.4f, 0.3f, 0.2f, 0.1f, 0.2f}},
        {false, true, true, {0.3f, 0.2f, 0.1f, 0.2f, 0.1f, 0.4f, 0.3f, 0.4f}},
    };
    for (const Case& c : cases) {
        float uv[8];
        a->getUVs(uv, 0, c.x, c.y, c.xy);
        for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(uv[k], c.want[static_cast<std::size_t>(k)]) << c.x << c.y << c.xy << k;
    }
}

// A name is split at its underscores: the sprite, the animation and a frame number that is not
// part of either. "guard_walk_01" and "guard_walk_02" thus become frames 0 and 1 of the guard's
// "walk"; a name without an underscore gets the animation "default".
TEST_F(AtlasTest, FrameNamesGroupIntoSpritesAndAnimations) {
    auto a = atlas(64, 64, 6);
    const Rectangle r{0, 0, 8, 8};
    a->addDefinition("guard_walk_01", r, r);
    a->addDefinition("guard_walk_02", r, r);
    a->addDefinition("guard_idle", r, r);
    a->addDefinition("crate", r, r);
    a->addDefinition("a", r, r);
    a->addDefinition("a", r, r);
    // A repeated name still takes an index of its own, so the count is 6 although there are five
    // different names.
    EXPECT_EQ(a->tileCount, 6);

    const auto* guard = a->getAnimations("guard");
    // Animations come in a list and not a map here; "walk" stands before "idle" because its frames
    // were added first.
    ASSERT_TRUE(guard);
    ASSERT_EQ(guard->size(), 2u);
    EXPECT_EQ((*guard)[0], (std::pair<std::string, std::vector<int>>{"walk", {0, 1}}));
    EXPECT_EQ((*guard)[1], (std::pair<std::string, std::vector<int>>{"idle", {2}}));
    ASSERT_TRUE(a->getAnimations("crate"));
    EXPECT_EQ((*a->getAnimations("crate"))[0], (std::pair<std::string, std::vector<int>>{"default", {3}}));
    // A name used twice: the later frame wins the name and the default animation.
    EXPECT_EQ((*a->getAnimations("a"))[0].second, std::vector<int>{5});
    // The last definition of "a" has index 5. Frame 4 keeps its rectangle, but no name leads to it
    // any more.
    EXPECT_EQ(a->getIndiceByName("a.png"), 5);
    EXPECT_EQ(a->getIndiceByName("guard_idle.png"), 2);
    // A name that is not found gives 0, which is also the index of the first frame. A caller
    // cannot tell the two apart from the result, so a forgotten suffix shows the wrong frame and
    // raises no error.
    EXPECT_EQ(a->getIndiceByName("guard_idle"), 0);  // keys end in ".png"
    EXPECT_EQ(a->getIndiceByName("nothing.png"), 0);
    // An unknown sprite gives a null pointer, not an empty list, so the result needs a check
    // before it is used.
    EXPECT_EQ(a->getAnimations("nobody"), nullptr);
}

// An index just past the end, one far past it and a negative one must all be harmless, since
// indices come from animation data and name lookups.
TEST_F(AtlasTest, OutOfRangeFramesGiveEmptyRectanglesAndZeroCorners) {
    auto a = atlas(64, 64, 1);
    a->addDefinition("f", {1, 2, 3, 4}, {0, 0, 3, 4});
    // Mind the names: getFrameSize() returns the region in the picture, and getSize() the
    // untrimmed frame.
    EXPECT_EQ(a->getFrameSize(0), (Rectangle{1, 2, 3, 4}));
    EXPECT_EQ(a->getSize(0), (Rectangle{0, 0, 3, 4}));
    EXPECT_EQ(a->getSize(1), Rectangle{});
    EXPECT_EQ(a->getFrameSize(7), Rectangle{});
    EXPECT_EQ(a->getSize(-1), Rectangle{});
    // Filled with ones beforehand, so the zeros prove that getVertices() writes all eight entries
    // even when there is no such frame. A caller's buffer never keeps the corners of an earlier
    // frame.
    float v[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    a->getVertices(v, 3);
    EXPECT_EQ((std::vector<float>(v, v + 8)), std::vector<float>(8, 0.0f));
}

// The context keeps a list of the GL objects made with it. An atlas adds its textures to that list
// and has to take them off again, or the context would go on managing textures nobody uses.
TEST_F(AtlasTest, DestroyReleasesTexturesFromTheContextAndFramesReadAsZeros) {
    const std::size_t before = context->managedObjects().size();
    // The two calls to pattern() make two separate images, so the atlas owns two textures and the
    // list grows by 2.
    auto a = runtime::make<Tilesheet>(*context, pattern(8, 8), pattern(8, 8), 1);
    a->addDefinition("f", {0, 0, 8, 8}, {0, 0, 8, 8});
    EXPECT_EQ(context->managedObjects().size(), before + 2);
    a->destroy();
    EXPECT_EQ(context->managedObjects().size(), before);
    EXPECT_EQ(a->texture, nullptr);
    EXPECT_EQ(a->heightmapTexture, nullptr);
    float v[8];
    // Index 0 was a valid frame before destroy(). Something that still holds the atlas and draws
    // it gets a quad of no size.
    a->getVertices(v, 0);
    EXPECT_EQ(v[0], 0.0f);
    a->destroy();  // twice is harmless
}

// ---- Sparrow -------------------------------------------------------------------------------

TEST_F(AtlasTest, SparrowReadsFramesWithAndWithoutTrimming) {
    // The first and third frames have no frame attributes, and their untrimmed size is then the
    // region itself at offset 0. The fourth has offsets that are not clean numbers.
    const char* xml = R"(<TextureAtlas imagePath="x.png">
        <SubTexture name="guard_walk_0001" x="0" y="0" width="32" height="48"/>
        <SubTexture name="guard_walk_0002" x="32" y="0" width="30" height="46"
                    frameX="-1" frameY="-2" frameWidth="32" frameHeight="48" rotated="false"/>
        <SubTexture name="coin" x="10.5" y="0.25" width="8" height="8"/>
        <SubTexture name="odd" x="0" y="0" width="4" height="4" frameX="abc" frameY=" -3px" frameWidth="4" frameHeight="4"/>
    </TextureAtlas>)";
    auto a = runtime::make<SparrowTilesheet>(*context, pattern(64, 64), nullptr, xml);
    EXPECT_EQ(a->tileCount, 4);
    // The four digits at the end of the names are dropped like the two digits of other atlases, so
    // both frames land in "walk".
    EXPECT_EQ((*a->getAnimations("guard"))[0], (std::pair<std::string, std::vector<int>>{"walk", {0, 1}}));
    EXPECT_EQ(a->getFrameSize(1), (Rectangle{32, 0, 30, 46}));
    EXPECT_EQ(a->getSize(1), (Rectangle{-1, -2, 32, 48}));
    EXPECT_EQ(a->getSize(0), (Rectangle{0, 0, 32, 48}));
    // Regions keep their fractions, because an atlas may place a frame between pixels; the offsets
    // of the untrimmed frame are read as integers.
    EXPECT_EQ(a->getFrameSize(2), (Rectangle{10.5, 0.25, 8, 8}));
    // "abc" has no leading number and gives 0, while " -3px" gives -3: leading blanks and trailing
    // text are skipped.
    EXPECT_EQ(a->getSize(3), (Rectangle{0, -3, 4, 4}));  // integers: a non-number counts as 0
}

// A frame must be a rectangle inside its picture: one past an edge would sample beyond it, one
// of NaN or infinite numbers makes no corners at all. Such a frame keeps its place and name
// and draws nothing; the frames inside are kept as written.
TEST_F(AtlasTest, SparrowFramesOutsideThePictureDrawNothing) {
    struct Case {
        const char* name;
        const char* region;  // x, y, width and height as written
        bool inside;
    };
    // In a picture of 64 x 32, "right" ends at 60 + 8 = 68 and "bottom" at 30 + 4 = 34. The
    // "empty" frame sits exactly on the far corner and counts as inside, because touching the edge
    // is allowed.
    const Case cases[] = {
        {"whole", R"(x="0" y="0" width="64" height="32")", true},
        {"fractional", R"(x="10.5" y="0.25" width="8" height="8")", true},
        {"right", R"(x="60" y="0" width="8" height="8")", false},
        {"bottom", R"(x="0" y="30" width="4" height="4")", false},
        {"left", R"(x="-1" y="0" width="4" height="4")", false},
        {"negative", R"(x="8" y="0" width="-4" height="4")", false},
        {"nan", R"(x="nan" y="0" width="4" height="4")", false},
        {"infinite", R"(x="0" y="0" width="inf" height="4")", false},
        {"far", R"(x="100000" y="0" width="6" height="19")", false},
        {"empty", R"(x="64" y="32" width="0" height="0")", true},
    };
    std::string xml = "<TextureAtlas>";
    for (const Case& c : cases) xml += std::string("<SubTexture name=\"") + c.name + "\" " + c.region + "/>";
    xml += "</TextureAtlas>";
    // parse() returns the numbers as written and knows nothing of the picture. The check against
    // the picture happens in the sheet's constructor, so the two can be compared below.
    const std::vector<SparrowTilesheet::Frame> written = SparrowTilesheet::parse(xml);
    auto a = runtime::make<SparrowTilesheet>(*context, pattern(64, 32), nullptr, xml);
    ASSERT_EQ(a->tileCount, static_cast<int>(std::size(cases)));
    for (int i = 0; i < a->tileCount; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // A frame that is turned down must keep its slot. Dropping it would shift the indices
        // after it, and animations would show the wrong frames.
        EXPECT_EQ(a->getIndiceByName(std::string(c.name) + ".png"), i);
        float v[8];
        a->getVertices(v, i);
        // A quad counts as drawn if a single coordinate differs from 0. A comparison of NaN with 0
        // also says that they differ, so NaN corners would be caught here too.
        const bool corners = std::any_of(v, v + 8, [](float f) { return f != 0; });
        if (c.inside) {
            EXPECT_EQ(a->getFrameSize(i), written[static_cast<std::size_t>(i)].region);
            // The "empty" frame is kept as written, but without any width it has no corners to
            // draw.
            EXPECT_EQ(corners, a->getFrameSize(i).width > 0);
        } else {
            EXPECT_EQ(a->getFrameSize(i), Rectangle{});
            EXPECT_EQ(a->getSize(i), Rectangle{});
            EXPECT_FALSE(corners);
        }
    }
    // "right", "bottom", "left", "negative", "nan", "infinite" and "far". The line below names the
    // first by its place in the document counted from 0, so "right" is number 2.
    EXPECT_EQ(a->framesOutside, 7);
    EXPECT_EQ(
        a->framesOutsideLine(),
        "7 of 10 frames are not rectangles inside the 64 x 32 picture (the first: SubTexture 2 \"right\"); "
        "they draw nothing");
}

TEST_F(AtlasTest, SparrowRejectsBrokenDocumentsWithTheReason) {
    struct Case {
        const char* xml;
        const char* reason;
    };
    // Each fragment names what the message has to mention, so an error points at the fault in the
    // atlas. The last row shows that one frame attribute calls for the others: frameX alone fails
    // for want of frameY.
    const Case cases[] = {
        {"<TextureAtlas><SubTexture name='a' x='0'", "Sparrow atlas: "},
        {"<TextureAtlas></TextureAtlas>", "no SubTexture"},
        {"<TextureAtlas><SubTexture x='0' y='0' width='1' height='1'/></TextureAtlas>", "\"name\""},
        {"<TextureAtlas><SubTexture name='a' x='0' y='0' width='1'/></TextureAtlas>", "\"height\""},
        {"<TextureAtlas><SubTexture name='a' x='0' y='0' width='1' height='1' frameX='0'/></TextureAtlas>",
         "\"frameY\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]) << ": " << c.xml);
        try {
            // parse() is static and needs no picture, so a broken document is refused before any
            // texture is made.
            SparrowTilesheet::parse(c.xml);
            // Without this line a document that parses without an exception would pass the test
            // unnoticed.
            ADD_FAILURE() << "accepted: " << c.xml;
        } catch (const runtime::Failure& f) {
            // The failure carries a runtime value and not a C++ message, so it is turned into text
            // before the search.
            EXPECT_NE(runtime::toString(f.value).find(c.reason), std::string::npos) << runtime::toString(f.value);
        }
    }
}

TEST_F(AtlasTest, SparrowReadsThePublicAtlases) {
    struct Case {
        const char* file;
        std::size_t frames;
        const char* sprite;  // a sprite the atlas must have
        // A lower bound, checked when it is not 0. A 0 in the table therefore means that nothing
        // is claimed about trimming, not that the atlas has no trimmed frames.
        std::size_t trimmed;
    };
    const Case cases[] = {
        {"Starling-Framework/demo_mobile_1x/atlas.xml", 23, "flight", 16},
        {"Starling-Framework/demo_mobile_2x/atlas.xml", 23, "flight", 0},
        {"Starling-Framework/scaffold_mobile_1x/atlas.xml", 2, nullptr, 0},
        {"Sparrow-Framework/demo_1x/atlas.xml", 12, "walk", 0},
        {"feathersui-starling/metalworks_mobile.xml", 112, nullptr, 0},
        {"feathersui-starling/traintimes.xml", 13, nullptr, 5},
        {"feathersui-starling/tilelist_atlas@2x.xml", 25, nullptr, 2},
    };
    const std::filesystem::path corpus = test_support::corpusDir("sparrow-atlas");
    // The atlases are not part of every checkout; without the folder the test is skipped and does
    // not fail.
    if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string xml = readAll(corpus / c.file);
        // readAll() gives an empty string for a file it cannot open, so this separates an absent
        // file from an atlas that parses wrongly.
        ASSERT_FALSE(xml.empty());
        std::vector<SparrowTilesheet::Frame> frames = SparrowTilesheet::parse(xml);
        EXPECT_EQ(frames.size(), c.frames);
        std::size_t trimmed = 0;
        for (const auto& f : frames) {
            EXPECT_FALSE(f.name.empty());
            EXPECT_GT(f.region.width, 0);
            // Regions may be fractional while the frame's numbers are whole, so up to one pixel of
            // difference is accepted.
            EXPECT_GE(f.frame.width, f.region.width - 1);  // the untrimmed frame holds the region
            // An untrimmed frame equals its region moved to the origin; anything else came from
            // frame attributes in the document.
            if (f.frame != Rectangle{0, 0, f.region.width, f.region.height}) ++trimmed;
        }
        if (c.trimmed) {
            EXPECT_GE(trimmed, c.trimmed);
        }
        // The 32 x 32 picture does not have to match the atlas, because frames past its edge keep
        // their index and name, and nothing else is checked on this sheet.
        auto a = runtime::make<SparrowTilesheet>(*context, pattern(32, 32), nullptr, xml);
        EXPECT_EQ(static_cast<std::size_t>(a->tileCount), c.frames);
        if (c.sprite) {
            EXPECT_TRUE(a->getAnimations(c.sprite));
        }
        // Every frame is found by name; the last of a duplicated name wins.
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const int found = a->getIndiceByName(frames[i].name + ".png");
            // Names are compared and not indices: for a duplicated name the lookup returns the
            // last frame, so the index may differ from i while the name has to agree.
            EXPECT_EQ(frames[static_cast<std::size_t>(found)].name, frames[i].name);
        }
    }
    // Fractional sizes stay fractional; the 12 walk frames are one animation in order.
    auto walk = SparrowTilesheet::parse(readAll(corpus / "Sparrow-Framework/demo_1x/atlas.xml"));
    bool fractional = false;
    // A single height with a fraction is enough to show that sizes are not rounded on reading.
    for (const auto& f : walk) fractional |= f.region.height != std::floor(f.region.height);
    EXPECT_TRUE(fractional);
}

TEST_F(AtlasTest, GeneratedCharacterAtlasHasTrimmedWalkCycles) {
    const std::string xml = readAll(std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets/spritesheets/characters.xml");
    auto img = Image::load("assets/spritesheets/characters.png");
    ASSERT_TRUE(img);
    // The scale 1/64 belongs to drawing and does not enter the corners below: getVertices()
    // without a scale answers in pixels.
    auto a = runtime::make<SparrowTilesheet>(*context, img, nullptr, xml, 1.0 / 64);
    for (const char* who : {"guard", "crew"}) {
        SCOPED_TRACE(who);
        const auto* anims = a->getAnimations(who);
        ASSERT_TRUE(anims) << who;
        // Order matters here, as the checks below read the animations by position: "idle" first,
        // then "walk".
        ASSERT_EQ(anims->size(), 2u);
        EXPECT_EQ((*anims)[0].first, "idle");
        EXPECT_EQ((*anims)[1].first, "walk");
        EXPECT_EQ((*anims)[1].second.size(), 4u);
        for (int f : (*anims)[1].second) {
            const Rectangle frame = a->getSize(f);
            EXPECT_EQ(frame.width, 64);
            // A negative offset means that transparent columns were cut off on the left, which is
            // the case the corner check is about.
            EXPECT_LT(frame.x, 0);  // trimmed
            float v[8];
            a->getVertices(v, f);
            // The trimmed quad stays inside the untrimmed 64 x 64 frame centred on 0.
            EXPECT_GE(v[0], -32);
            // Entry 6 is the x of the top right corner; with entries 0, 1 and 3 the four edges of
            // the quad are covered.
            EXPECT_LE(v[6], 32);
            EXPECT_LE(v[1], 32);
            EXPECT_GE(v[3], -32);
        }
    }
}

// ---- Tiled ---------------------------------------------------------------------------------

Value tileset(int iw, int ih, int tw, int th, int spacing, int margin) {
    // Builds a record with the fields of a Tiled tileset. The name is always "set", so the manager
    // registers each of them under "set" unless a test changes the field.
    auto t = runtime::newRecord();
    t->set("name", Value("set"));
    t->set("imagewidth", Value(iw));
    t->set("imageheight", Value(ih));
    t->set("tilewidth", Value(tw));
    t->set("tileheight", Value(th));
    t->set("spacing", Value(spacing));
    t->set("margin", Value(margin));
    return Value(t);
}

TEST_F(AtlasTest, TiledTilesetsAreCutIntoAGridWithSpacingAndMargin) {
    struct Case {
        int iw, ih, tw, th, spacing, margin;
        std::vector<Rectangle> regions;
    };
    // In the first row a tile starts every 32 + 2 = 34 pixels after the margin of 1: at 1 and at
    // 35. A third would span 69 to 101 and pass the width of 100. Tiles are numbered row by row
    // from the top left. An image smaller than a tile, or a tile size of 0, gives no frames.
    const Case cases[] = {
        {100, 70, 32, 32, 2, 1, {{1, 1, 32, 32}, {35, 1, 32, 32}, {1, 35, 32, 32}, {35, 35, 32, 32}}},
        {64, 32, 32, 32, 0, 0, {{0, 0, 32, 32}, {32, 0, 32, 32}}},
        {96, 32, 32, 16, 0, 0, {{0, 0, 32, 16}, {32, 0, 32, 16}, {64, 0, 32, 16}, {0, 16, 32, 16}, {32, 16, 32, 16},
                                {64, 16, 32, 16}}},
        {20, 20, 32, 32, 0, 0, {}},  // smaller than a tile
        {64, 64, 0, 0, 0, 0, {}},    // no tile size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        auto a = runtime::make<TiledTilesheet>(*context, pattern(c.iw, c.ih), nullptr,
                                               tileset(c.iw, c.ih, c.tw, c.th, c.spacing, c.margin), 1.0 / 32);
        ASSERT_EQ(a->tileCount, static_cast<int>(c.regions.size())) << c.iw << "x" << c.ih;
        for (std::size_t k = 0; k < c.regions.size(); ++k) {
            EXPECT_EQ(a->getFrameSize(static_cast<int>(k)), c.regions[k]) << k;
            // Tiles are never trimmed, so the untrimmed frame is the tile size at offset 0
            // whatever its place in the image.
            EXPECT_EQ(a->getSize(static_cast<int>(k)), (Rectangle{0, 0, double(c.tw), double(c.th)}));
            // A tile is named by its index, which lets a map refer to it by number; having no
            // underscore, the name gets the animation "default".
            EXPECT_EQ(a->getIndiceByName(std::to_string(k) + ".png"), static_cast<int>(k));
            EXPECT_EQ((*a->getAnimations(std::to_string(k)))[0].first, "default");
        }
        EXPECT_TRUE(a->texture->genMipmaps);
    }
}

TEST_F(AtlasTest, TilesetNumbersOutOfRangeAreNamedAndTheGridStaysInsideTheImage) {
    struct Case {
        const char* key;
        Value value;
    };
    // One fault per row: too large, negative, fractional, a string holding digits, NaN, and finite
    // but huge. The string is refused although it reads as a number.
    const Case bad[] = {{"spacing", Value(1e10)},  {"margin", Value(-1)},         {"tilewidth", Value(1.5)},
                        {"tileheight", Value("32")}, {"imagewidth", Value(std::nan(""))}, {"imageheight", Value(1e300)}};
    for (const Case& c : bad) {
        Value t = tileset(64, 64, 32, 32, 0, 0);
        runtime::setField(t, c.key, c.value);
        // checkNumbers() returns the name of the field at fault, for use in a message; no value
        // means that the tileset is usable.
        EXPECT_EQ(TiledTilesheet::checkNumbers(t), std::optional<std::string>(c.key)) << c.key;
        // The constructor does not rely on its caller having checked: a bad tileset gives a sheet
        // without tiles and neither throws nor computes with the number.
        EXPECT_EQ(runtime::make<TiledTilesheet>(*context, pattern(64, 64), nullptr, t)->tileCount, 0) << c.key;
    }
    EXPECT_EQ(TiledTilesheet::checkNumbers(tileset(64, 64, 32, 32, 0, 0)), std::nullopt);
    // The largest numbers in range, which overflowed 32 bits in the grid's arithmetic.
    const auto far = TiledTilesheet::gridOf(tileset(1 << 24, 1 << 24, 1 << 24, 1 << 24, 1 << 24, 1 << 24), 64, 64);
    // 1 << 24 passes the range check, but tile size plus spacing already makes 2^25 and products
    // go well past 32 bits. A tile that large cannot fit in 64 x 64 pixels, so the right answer is
    // none.
    EXPECT_EQ(far.frames(), 0);
    // A tileset of one-pixel tiles claims a 4096 x 4096 image; the image has 8 x 4 pixels.
    auto a = runtime::make<TiledTilesheet>(*context, pattern(8, 4), nullptr, tileset(4096, 4096, 1, 1, 0, 0));
    // The real image decides: 8 * 4 = 32 tiles, not the 16,777,216 that the tileset claims. The
    // last index, 31, is column 7 of row 3, as 3 * 8 + 7 = 31.
    EXPECT_EQ(a->tileCount, 32);
    EXPECT_EQ(a->getFrameSize(31), (Rectangle{7, 3, 1, 1}));
}

// ---- spritesheet manager -------------------------------------------------------------------

class ManagerTest : public AtlasTest {
protected:
    // The manager is built after the context, which it uses to make its textures.
    void SetUp() override {
        AtlasTest::SetUp();
        manager = std::make_unique<SpritesheetManager>(services, *context);
    }
    void TearDown() override {
        // The manager lets go of its sheets while the context is still there to release their
        // textures. One test has called destroy() by this point, so a second call has to be
        // harmless.
        manager->destroy();
        manager.reset();
        AtlasTest::TearDown();
    }
    // Builds a sheet entry with exactly the fields given, for tests that need a wrong path or
    // leave something out.
    static Value entry(std::initializer_list<std::pair<const char*, Value>> fields) {
        auto e = runtime::newRecord();
        for (const auto& [k, v] : fields) e->set(k, v);
        return Value(e);
    }
    static Value characters(std::initializer_list<std::pair<const char*, Value>> more = {}) {
        auto e = runtime::newRecord();
        e->set("bitmap", Value("assets/spritesheets/characters.png"));
        e->set("definitions", Value("assets/spritesheets/characters.xml"));
        // The extra fields are set after the two paths, so a test can also replace a path with one
        // of its own.
        for (const auto& [k, v] : more) e->set(k, v);
        return Value(e);
    }

    GameServices services;
    std::unique_ptr<SpritesheetManager> manager;
};

TEST_F(ManagerTest, SpriteSheetsRegisterOnceWithDensityMipmapAndHeightMap) {
    manager->addSpriteSheet("chars", characters({{"pixelDensity", Value(128)}}));
    Tilesheet* first = manager->getSheet("chars");
    ASSERT_TRUE(first);
    // The density is in pixels per game unit and the scale is its inverse, so 128 gives 1/128.
    EXPECT_DOUBLE_EQ(first->textureScale, 1.0 / 128);
    EXPECT_EQ(first->texture->minFilter, Texture::LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(first->heightmapTexture, nullptr);
    // The first registration wins, whatever the second entry says.
    manager->addSpriteSheet("chars", characters({{"pixelDensity", Value(1)}, {"mipmap", Value(false)}}));
    // The same pointer shows that the second call neither replaced the sheet nor changed it, so
    // whatever holds the sheet can go on using it.
    EXPECT_EQ(manager->getSheet("chars"), first);
    EXPECT_DOUBLE_EQ(first->textureScale, 1.0 / 128);

    manager->addSpriteSheet("flat", characters({{"pixelDensity", Value(64)}, {"mipmap", Value(false)}}));
    EXPECT_EQ(manager->getSheet("flat")->texture->minFilter, Texture::NEAREST);

    manager->addSpriteSheet("lit", characters({{"pixelDensity", Value(64)},
                                               {"heightmap", Value("assets/spritesheets/characters.png")}}));
    // Asserted before the next line follows the pointer: a sheet whose height map fails to load is
    // not registered.
    ASSERT_TRUE(manager->getSheet("lit"));
    EXPECT_TRUE(manager->getSheet("lit")->heightmapTexture);
}

// Textures are shared by picture and filtering, not by sheet. Density is a matter of the sheet
// alone, so two densities share one texture, while switching mipmaps off calls for another.
TEST_F(ManagerTest, SheetsOfOneImageFileShareItsTextureUntilTheLastIsDestroyed) {
    const std::size_t before = context->managedObjects().size();
    manager->addSpriteSheet("ui_chars", characters({{"pixelDensity", Value(1)}}));
    manager->addSpriteSheet("chars", characters({{"pixelDensity", Value(128)},
                                                 {"heightmap", Value("assets/spritesheets/characters.png")}}));
    manager->addSpriteSheet("flat", characters({{"mipmap", Value(false)}}));
    // These references keep the sheets alive once the manager has dropped them; the texture
    // pointer used below stays valid through them.
    runtime::Ref<Tilesheet> screen(manager->getSheet("ui_chars")), world(manager->getSheet("chars"));
    ASSERT_TRUE(screen && world && manager->getSheet("flat"));
    EXPECT_EQ(world->texture, screen->texture);
    EXPECT_EQ(world->heightmapTexture, world->texture) << "its own image as its height map";
    EXPECT_NE(manager->getSheet("flat")->texture, world->texture) << "other filtering, a texture of its own";
    // Two textures serve three sheets and a height map: the shared one and the unfiltered one of
    // "flat".
    EXPECT_EQ(context->managedObjects().size(), before + 2);
    EXPECT_TRUE(world->texture->bitmapData->released()) << "GL holds the only copy of the pixels";

    Texture* shared = world->texture;
    // The GL name is copied here because the texture's id becomes 0 on release, and glIsTexture()
    // needs the old number afterwards.
    const unsigned name = shared->id;
    manager->removeSheet("ui_chars");
    // Removing the first sheet gives up one of several uses. Deleting the texture here would leave
    // the other sheet drawing with a dead name.
    EXPECT_TRUE(glIsTexture(name)) << "the other sheet still draws with it";
    EXPECT_EQ(shared->id, name);
    manager->removeSheet("chars");
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(shared->id, 0u) << "the object stays while its destroyed sheets live";
    // What is left belongs to "flat", which was not removed.
    EXPECT_EQ(context->managedObjects().size(), before + 1);
}

TEST_F(ManagerTest, MissingFilesRegisterNothing) {
    runtime::trace::Capture traces;
    // The picture and the atlas of this entry exist; a height map that cannot be found is enough
    // to refuse the whole sheet.
    manager->addSpriteSheet("a", characters({{"pixelDensity", Value(64)}, {"heightmap", Value("assets/none.png")}}));
    manager->addSpriteSheet("b", entry({{"bitmap", Value("assets/none.png")},
                                        {"definitions", Value("assets/spritesheets/characters.xml")}}));
    manager->addSpriteSheet("c", entry({{"bitmap", Value("assets/spritesheets/characters.png")},
                                        {"definitions", Value("assets/none.xml")}}));
    manager->addImage("d", "assets/none.png");
    manager->addTiledTileSheet(tileset(64, 64, 32, 32, 0, 0), "assets/none.png");
    // A null tileset registers nothing and is passed over silently: six calls, but five lines in
    // the trace.
    manager->addTiledTileSheet(Value(), "assets/spritesheets/tiles.png");
    EXPECT_TRUE(manager->sheets.empty());
    // Each missing file is named once, with the sheet that needed it.
    EXPECT_EQ(traces.lines().size(), 5u) << traces.text();
    for (const char* line : {"WARNING: Could not load sprite sheet a: the file assets/none.png is missing",
                             "WARNING: Could not load sprite sheet b: the file assets/none.png is missing",
                             "WARNING: Could not load sprite sheet c: the file assets/none.xml is missing",
                             "WARNING: Could not load image d: the file assets/none.png is missing",
                             "WARNING: Could not load tileset set: the file assets/none.png is missing"})
        EXPECT_TRUE(traces.contains(line)) << line << "\n" << traces.text();
}

TEST_F(ManagerTest, AnEntryWithoutPixelDensityTakesDensityOne) {
    // Left out, zero, negative and not a number. A plain 1 / density would give infinity for 0 and
    // a mirrored sheet for -4.
    for (const Value& density : {Value(), Value(0), Value(-4), Value("x")}) {
        SCOPED_TRACE(::testing::Message() << "pixelDensity " << runtime::toString(density));
        // The first registration under a name wins, so without this the later rounds would test
        // the sheet of the first.
        manager->removeSheet("chars");
        // For the null value the field is left out of the entry altogether and not set to null.
        manager->addSpriteSheet("chars", characters(density.isNull() ? std::initializer_list<std::pair<const char*, Value>>{}
                                                                     : std::initializer_list<std::pair<const char*, Value>>{
                                                                           {"pixelDensity", density}}));
        ASSERT_TRUE(manager->getSheet("chars"));
        EXPECT_DOUBLE_EQ(manager->getSheet("chars")->textureScale, 1.0) << runtime::toString(density);
        EXPECT_TRUE(std::isfinite(manager->getSheet("chars")->textureScale));
    }
}

TEST_F(ManagerTest, AMalformedAtlasIsReportedWithItsPathAndNotRegistered) {
    // The broken atlas needs an asset folder of its own, so the test builds one in the temporary
    // directory and points the asset root at it for the time of the call.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quendrel_atlas_test";
    std::filesystem::create_directories(dir / "assets");
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the manager reads it.
    std::ofstream(dir / "assets/broken.xml") << "<TextureAtlas><SubTexture name='a'";
    // The picture is a good one, so the cut-off document is the only thing that can fail.
    // Overwriting is allowed because a run that stopped early may have left the folder behind.
    std::filesystem::copy_file(std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets/spritesheets/tiles.png",
                               dir / "assets/tiles.png", std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path root = runtime::assets::root();
    // The leading "assets/" of a path stands for this root, so "assets/broken.xml" is found
    // directly in the folder.
    runtime::assets::setRoot(dir / "assets");
    runtime::trace::Capture traces;
    manager->addSpriteSheet("broken", entry({{"bitmap", Value("assets/tiles.png")},
                                             {"definitions", Value("assets/broken.xml")},
                                             {"pixelDensity", Value(64)}}));
    // Restored before the checks: a failing ASSERT leaves the test at once, and the tests after it
    // would then look for their assets in the temporary folder.
    runtime::assets::setRoot(root);
    EXPECT_EQ(manager->getSheet("broken"), nullptr);
    // One line for one bad file: a failed sheet must not report itself again at a later step.
    ASSERT_EQ(traces.lines().size(), 1u);
    EXPECT_TRUE(traces.contains("WARNING: Could not parse file: assets/broken.xml")) << traces.text();
    std::filesystem::remove_all(dir);
}

// The font sheet with its glyphs 100,000 pixels past the edge of their picture registers (a text
// of them draws nothing), with one line naming the file, its first such frame and their count.
TEST_F(ManagerTest, FramesOutsideTheirPictureAreTracedInOneLineWithTheFile) {
    // A separate folder name keeps this test apart from the one with the broken atlas should both
    // run at once.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quendrel_atlas_outside";
    std::filesystem::create_directories(dir / "assets");
    std::filesystem::copy_file(std::filesystem::path(QUENDREL_SOURCE_DIR) /
                                   "tests/engine/rendering/fixtures/glyphs-past-the-edge.xml",
                               dir / "assets/glyphs.xml", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets/spritesheets/fonts.png",
                               dir / "assets/fonts.png", std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path root = runtime::assets::root();
    runtime::assets::setRoot(dir / "assets");
    runtime::trace::Capture traces;
    manager->addSpriteSheet("glyphs", entry({{"bitmap", Value("assets/fonts.png")},
                                             {"definitions", Value("assets/glyphs.xml")}}));
    runtime::assets::setRoot(root);
    // The files can go before the checks, because the sheet has been built and the trace lines are
    // already captured.
    std::filesystem::remove_all(dir);
    Tilesheet* glyphs = manager->getSheet("glyphs");
    // Unlike a document that does not parse, an atlas whose frames all lie outside is still
    // registered; text using it finds its glyphs and draws nothing.
    ASSERT_TRUE(glyphs);
    EXPECT_EQ(glyphs->getFrameSize(glyphs->getIndiceByName("33.png")), Rectangle{});
    // All six frames are bad, yet the trace holds one line: the frames are counted first and
    // reported together.
    ASSERT_EQ(traces.lines().size(), 1u) << traces.text();
    EXPECT_TRUE(traces.contains(
        "WARNING: Sprite sheet assets/glyphs.xml: 6 of 6 frames are not rectangles inside the "
        "512 x 128 picture (the first: SubTexture 0 \"33\"); they draw nothing"))
        << traces.text();
}

// Images behave differently from sprite sheets: registering a name again with another picture
// replaces the atlas. The steps here build on each other, and the object counts follow which of
// the two pictures is still uploaded.
TEST_F(ManagerTest, AddImageMakesAOneFrameAtlasAndReplacingItDestroysTheOldOne) {
    const std::size_t before = context->managedObjects().size();
    manager->addImage("floor_a", "assets/spritesheets/tiles.png", "", 32);
    runtime::Ref<Tilesheet> first(manager->getSheet("floor_a"));
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->textureScale, 1.0 / 32);
    // The single frame carries the name of the image and follows the usual naming rule, so
    // "floor_a" is the animation "a" of the sprite "floor".
    EXPECT_EQ(first->getIndiceByName("floor_a.png"), 0);
    EXPECT_EQ((*first->getAnimations("floor"))[0], (std::pair<std::string, std::vector<int>>{"a", {0}}));
    float v[8];
    first->getVertices(v, 0);
    // In pixels, as getVertices() gets no scale here: half of 256 on either side of the centre.
    EXPECT_EQ(v[0], -128);  // the 256 x 256 image centred on 0
    EXPECT_EQ(v[1], 128);
    EXPECT_EQ(context->managedObjects().size(), before + 1);

    manager->addImage("floor_a", "assets/spritesheets/lights.png", "assets/spritesheets/lights.png", 32);
    Tilesheet* second = manager->getSheet("floor_a");
    ASSERT_TRUE(second);
    EXPECT_NE(second, first.get());
    EXPECT_EQ(second->originalBitmapHeight, 128);
    // The replaced atlas is destroyed; its texture stays uploaded while the context keeps it
    // (its budget for textures no scene asks for), so the first picture registered again
    // draws without being read, and goes once the context gave its storage back.
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(first->texture, nullptr);
    EXPECT_EQ(second->heightmapTexture, second->texture) << "its own picture as its height map";
    // tiles.png, held without a user, and lights.png, which serves as picture and height map in
    // one texture.
    EXPECT_EQ(context->managedObjects().size(), before + 2);
    // A running count of decoded images; the difference shows whether a call had to read a picture
    // again.
    const long long decodes = Image::decodes;
    manager->addImage("floor_b", "assets/spritesheets/tiles.png", "", 32);
    EXPECT_EQ(Image::decodes, decodes) << "the first picture, still uploaded";
    EXPECT_EQ(context->managedObjects().size(), before + 2);
    manager->removeSheet("floor_b");
    manager->addImage("floor_d", "assets/spritesheets/lights.png", "", 16);
    manager->removeSheet("floor_d");  // a second held texture, given back with the first below
    // With a budget of 0 bytes the context may hold no texture that is not in use, so the next
    // release gives them back. The order matters: the budget takes effect through
    // releaseAssetTextures().
    context->keptTextureBytes = 0;
    context->releaseAssetTextures();
    manager->addImage("floor_c", "assets/spritesheets/lights.png", "", 32);
    EXPECT_EQ(context->managedObjects().size(), before + 1) << "the texture of lights.png, nothing of tiles.png";
}

// The city map registers each job's polaroid as two images (the screen's and the world's) at
// every visit: the picture is read once for both, and a visit after a visit reads none.
TEST_F(ManagerTest, AnImageRegisteredAgainFromTheSameFilesStaysAndTwoScalesOfItShareATexture) {
    const long long decodes = Image::decodes;
    manager->addImage("ui_kiosk", "assets/spritesheets/tiles.png", "", 1);
    // The path is written with an extra "./", so sharing must go by the file meant and not by the
    // spelling.
    manager->addImage("kiosk", "assets/./spritesheets/tiles.png", "", 128);
    Tilesheet *screen = manager->getSheet("ui_kiosk"), *world = manager->getSheet("kiosk");
    ASSERT_TRUE(screen && world);
    EXPECT_EQ(screen->texture, world->texture);
    // The difference is 1 for two images, as the second finds the texture of the first.
    EXPECT_EQ(Image::decodes, decodes + 1);

    manager->addImage("ui_kiosk", "assets/spritesheets/tiles.png", "", 1);  // the next visit
    manager->addImage("kiosk", "assets/spritesheets/tiles.png", "", 128);
    // Same picture, same height map and same scale: the atlas stays the very same object, so
    // pointers to it survive the visit. This is what separates the call from a replacement.
    EXPECT_EQ(manager->getSheet("ui_kiosk"), screen);
    EXPECT_EQ(manager->getSheet("kiosk"), world);
    EXPECT_TRUE(screen->texture->askedForByScene) << "kept through the scene change like a sheet";
    EXPECT_EQ(Image::decodes, decodes + 1);

    // Another scale, another height map or another picture is another atlas.
    for (const auto& [path, heightmap, scale] :
         {std::tuple{"assets/spritesheets/tiles.png", "", 64.0},
          std::tuple{"assets/spritesheets/tiles.png", "assets/spritesheets/tiles.png", 128.0},
          std::tuple{"assets/spritesheets/lights.png", "", 128.0}}) {
        SCOPED_TRACE(::testing::Message() << path << " " << heightmap << " " << scale);
        // Holding the old atlas lets the test ask it whether it was destroyed. It also keeps its
        // memory in use, so the new atlas cannot turn up at the same address and spoil the
        // comparison.
        runtime::Ref<Tilesheet> before(manager->getSheet("kiosk"));
        manager->addImage("kiosk", path, heightmap, scale);
        ASSERT_TRUE(manager->getSheet("kiosk"));
        EXPECT_NE(manager->getSheet("kiosk"), before.get()) << path << " " << heightmap << " " << scale;
        EXPECT_TRUE(before->destroyed());
        EXPECT_DOUBLE_EQ(manager->getSheet("kiosk")->textureScale, 1.0 / scale);
    }
    // The last round registered these same files at this scale. Removing the sheet must also drop
    // the memory of them, or the next call would take the image for unchanged and register
    // nothing.
    manager->removeSheet("kiosk");
    manager->addImage("kiosk", "assets/spritesheets/lights.png", "", 128);
    EXPECT_TRUE(manager->getSheet("kiosk")) << "a removed image registers anew";
}

TEST_F(ManagerTest, TiledTilesetsRegisterUnderTheirNameAndRemoveSheetDestroys) {
    manager->addTiledTileSheet(tileset(256, 256, 64, 64, 1, 0), "assets/./spritesheets/tiles.png");
    Tilesheet* set = manager->getSheet("set");
    ASSERT_TRUE(set);
    // A tileset has no pixel density; its scale is one over the tile width, so that a tile of 64
    // pixels covers one unit.
    EXPECT_DOUBLE_EQ(set->textureScale, 1.0 / 64);
    // With spacing 1 the tiles start at 0, 65 and 130; a fourth would span 195 to 259 and pass the
    // edge at 256.
    EXPECT_EQ(set->tileCount, 9);  // floor(256 / 65) = 3 per axis
    // Both tilesets are called "set", so this one is ignored even though its picture and tile size
    // differ.
    manager->addTiledTileSheet(tileset(64, 64, 32, 32, 0, 0), "assets/spritesheets/lights.png");
    EXPECT_EQ(manager->getSheet("set"), set);  // the first registration wins

    runtime::Ref<Tilesheet> keep(set);
    manager->removeSheet("set");
    EXPECT_EQ(manager->getSheet("set"), nullptr);
    EXPECT_TRUE(keep->destroyed());
    manager->removeSheet("set");  // not registered: nothing
}

// A starting scene registers the sheets and tilesets it needs again: those keep their GL storage
// through the scene change, so the next level's first frame reads and decodes no picture; one
// the scene does not name again gives its storage back.
TEST_F(ManagerTest, ASheetOrTilesetRegisteredAgainKeepsItsTextureThroughASceneChange) {
    manager->addSpriteSheet("chars", characters());
    manager->addTiledTileSheet(tileset(256, 256, 64, 64, 1, 0), "assets/spritesheets/tiles.png");
    runtime::Value other = tileset(64, 64, 32, 32, 0, 0);
    // The helper names every tileset "set"; without another name this one would be ignored as a
    // second registration.
    runtime::setField(other, "name", runtime::Value("other"));
    manager->addTiledTileSheet(other, "assets/spritesheets/lights.png");
    Tilesheet *chars = manager->getSheet("chars"), *set = manager->getSheet("set"), *unnamed = manager->getSheet("other");
    ASSERT_TRUE(chars && set && unnamed);

    // Registering again changes nothing about the sheet itself, but it marks the textures as
    // wanted by the coming scene. This has to happen before releaseAssetTextures(), which frees
    // what was not asked for.
    manager->addSpriteSheet("chars", characters());  // the next scene's loadAssets
    manager->addTiledTileSheet(tileset(256, 256, 64, 64, 1, 0), "assets/spritesheets/tiles.png");
    // Taken after the second registration, so the check at the end covers the release itself: it
    // must not cause a picture to be read again.
    const long long decodes = Image::decodes;
    context->releaseAssetTextures();
    EXPECT_FALSE(chars->texture->storageReleased()) << "the sprite sheet";
    EXPECT_FALSE(set->texture->storageReleased()) << "the tileset";
    // The sheet stays registered and its texture object lives on; what is given back is the GL
    // storage.
    EXPECT_TRUE(unnamed->texture->storageReleased()) << "the tileset not named again";
    EXPECT_EQ(Image::decodes, decodes);
}

TEST_F(ManagerTest, TilesetsOfTooManyTilesOrBadNumbersAreRefusedWithATraceLine) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quendrel_tileset_test";
    std::filesystem::create_directories(dir);
    // 300 x 300 pixels with tiles of one pixel make 90,000 tiles, above the limit of 65,536. The
    // picture has to be that large, since the grid is cut to the real image.
    const std::vector<std::uint8_t> png = rendering_testing::encodePng(300, 300, std::vector<std::uint8_t>(300 * 300 * 4));
    std::ofstream(dir / "big.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const std::filesystem::path root = runtime::assets::root();
    // The root is the folder itself here, so "assets/big.png" is the file written just above.
    runtime::assets::setRoot(dir);
    runtime::trace::Capture traces;
    manager->addTiledTileSheet(tileset(300, 300, 1, 1, 0, 0), "assets/big.png");
    Value spaced = tileset(300, 300, 16, 16, 0, 0);
    // This is 2^32, which would turn into 0 if it were cut to 32 bits and then pass for a tileset
    // without spacing. The range has to be checked on the original number.
    runtime::setField(spaced, "spacing", Value(4294967296.0));
    manager->addTiledTileSheet(spaced, "assets/big.png");
    runtime::assets::setRoot(root);
    EXPECT_EQ(manager->getSheet("set"), nullptr);
    // The whole text is compared, so each refusal gives exactly one line, in the order of the
    // calls, naming the tileset, its file and the reason.
    EXPECT_EQ(traces.text(),
              "WARNING: Could not load tileset set (assets/big.png): 90000 tiles is beyond the limit of 65536\n"
              "WARNING: Could not load tileset set (assets/big.png): \"spacing\" is out of range\n");
    std::filesystem::remove_all(dir);
}

TEST_F(ManagerTest, DestroyReleasesEveryAtlas) {
    const std::size_t before = context->managedObjects().size();
    manager->addSpriteSheet("chars", characters({{"pixelDensity", Value(64)}}));
    manager->addImage("x", "assets/spritesheets/tiles.png");
    // Keeps the atlas object readable after the manager has let go of it. The reference does not
    // keep its texture: the context's count below is back where it began.
    runtime::Ref<Tilesheet> keep(manager->getSheet("x"));
    manager->destroy();
    EXPECT_TRUE(manager->sheets.empty());
    EXPECT_TRUE(keep->destroyed());
    EXPECT_EQ(context->managedObjects().size(), before);
    manager->addImage("y", "assets/spritesheets/tiles.png");  // unusable: does nothing
    EXPECT_TRUE(manager->sheets.empty());
}

// Goes through the runtime's field access by name instead of the C++ members, so it fails if a
// class or field is no longer exposed under the name used here.
TEST_F(ManagerTest, SheetsAreReachableByName) {
    manager->addSpriteSheet("chars", characters({{"pixelDensity", Value(64)}}));
    const Value m(static_cast<runtime::Object*>(manager.get()));
    const Value sheets = runtime::getField(m, "sheets");
    // Each level is checked for its type before it is used, because as<>() gives a null pointer
    // when the value holds something else.
    ASSERT_TRUE(sheets.as<runtime::StringMap>());
    const Value* found = sheets.as<runtime::StringMap>()->map.find("chars");
    ASSERT_TRUE(found && found->as<Tilesheet>());
    const Value chars = *found;
    // Ten frames in all: the guard and the crew member have four walking frames each, which leaves
    // one idle frame for either.
    EXPECT_EQ(runtime::toNumber(runtime::getField(chars, "tileCount")), 10);
    const Value anims = runtime::getField(chars, "anims");
    const Value guard = *anims.as<runtime::StringMap>()->map.find("guard");
    // Sprites and animations are nested maps from this side, and an animation is a list of frame
    // indices. The numbers start at 1 because the guard's idle frame comes first in the atlas.
    EXPECT_EQ(runtime::toString(*guard.as<runtime::StringMap>()->map.find("walk")), "[1,2,3,4]");
}

}  // namespace
}  // namespace tarnwick::engine::rendering
