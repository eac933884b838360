// The managed GPU objects on a real GL context: vertex and index buffers, textures made from
// images (PNG through the asset store) and shader programs, with their bound marks, their
// registration with the context and their failures.
#include <fstream>
#include <regex>

#include "Quads.h"
#include "RenderingFixture.h"
#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/IndexBuffer.h"
#include "engine/rendering/gpu/ShaderProgram.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/rendering/gpu/VertexBuffer.h"
#include "runtime/Assets.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::rendering {
namespace {

using namespace rendering_testing;
using rendering_testing::encodePng;
using rendering_testing::failureText;
using rendering_testing::GLSpy;
using rendering_testing::RenderingTest;

bool registered(const RenderingContext& context, const ManagedObject& object) {
    for (const ManagedObject* o : context.managedObjects())
        if (o == &object) return true;
    return false;
}

std::vector<std::uint8_t> texelsOf(const Texture& texture) {
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(texture.width) * texture.height * 4);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

// ---- buffers --------------------------------------------------------------------------------

TEST_F(RenderingTest, AVertexBufferUploadsItsWholeZeroedArrayWithItsUsage) {
    GLSpy spy;
    VertexBuffer dynamic(*context, 6, 12, false);
    EXPECT_EQ(dynamic.vertices, std::vector<float>(72, 0.0f));
    auto data = spy.named("glBufferData");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].args[0], GL_ARRAY_BUFFER);
    EXPECT_EQ(data[0].args[1], 288);
    EXPECT_EQ(data[0].args[2], GL_DYNAMIC_DRAW);
    EXPECT_TRUE(glIsBuffer(dynamic.buffer));
    EXPECT_FALSE(dynamic.bound) << "create leaves it unbound";

    VertexBuffer plain(*context, 10, 12);
    EXPECT_EQ(plain.usage, GL_STATIC_DRAW);
}

TEST_F(RenderingTest, BuffersMadeLaterAreRegisteredAllTheSame) {
    VertexBuffer vertices(*context, 4, 12, true, false);
    IndexBuffer indices(*context, 6, true, false);
    EXPECT_EQ(vertices.buffer, 0u);
    EXPECT_EQ(indices.buffer, 0u);
    EXPECT_TRUE(registered(*context, vertices));
    EXPECT_TRUE(registered(*context, indices));
    indices.indices = {0, 1, 2, 0, 2, 3};
    indices.create();
    std::vector<std::uint16_t> onGpu(6);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.buffer);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 12, onGpu.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(onGpu, indices.indices);
}

TEST_F(RenderingTest, BuffersBindOnceUntilUnboundOrLost) {
    VertexBuffer vertices(*context, 4, 12);
    IndexBuffer indices(*context, 6);
    GLSpy spy;
    vertices.bind();
    vertices.bind();
    indices.bind();
    indices.bind();
    EXPECT_EQ(spy.count("glBindBuffer"), 2);
    vertices.unbind();
    vertices.unbind();
    indices.unbind();
    EXPECT_EQ(spy.count("glBindBuffer"), 5) << "unbind always unbinds";
    indices.bind();
    context->contextLost();  // only the marks: the GL context itself stays
    context->contextRestored();
    spy.clear();
    indices.bind();
    EXPECT_EQ(spy.count("glBindBuffer"), 1) << "a loss clears the mark";
}

TEST_F(RenderingTest, AnEmptyIndexBufferHasAGlBufferWithoutData) {
    GLSpy spy;
    IndexBuffer empty(*context);
    EXPECT_TRUE(glIsBuffer(empty.buffer));
    auto data = spy.named("glBufferData");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].args[0], GL_ELEMENT_ARRAY_BUFFER);
    EXPECT_EQ(data[0].args[1], 0);
    EXPECT_EQ(data[0].args[2], GL_STATIC_DRAW);
}

TEST_F(RenderingTest, DestroyedBuffersLetGoOfEverything) {
    VertexBuffer vertices(*context, 4, 12);
    IndexBuffer indices(*context, 6);
    const GLuint vertexName = vertices.buffer;
    vertices.destroy();
    indices.destroy();
    EXPECT_FALSE(glIsBuffer(vertexName));
    EXPECT_EQ(vertices.buffer, 0u);
    EXPECT_EQ(vertices.context, nullptr);
    EXPECT_TRUE(vertices.vertices.empty());
    EXPECT_EQ(indices.buffer, 0u);
    EXPECT_EQ(indices.context, nullptr);
    EXPECT_TRUE(indices.indices.empty());
    EXPECT_TRUE(context->managedObjects().empty());
    vertices.destroy();  // a second destroy does nothing
    vertices.unbind();
}

// ---- images and textures ---------------------------------------------------------------------

class TextureTest : public RenderingTest {
protected:
    // Writes PNG files into a folder of their own and makes it the asset root.
    std::filesystem::path pngFolder() {
        std::filesystem::path dir =
            std::filesystem::path(RENDERING_PICTURES_DIR).parent_path() / "png-assets";
        std::filesystem::create_directories(dir);
        runtime::assets::setRoot(dir);
        return dir;
    }
    // Writes the picture as the PNG asset `name` of that folder.
    void writePng(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgba) {
        const std::vector<std::uint8_t> png = encodePng(width, height, rgba);
        std::ofstream(pngFolder() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    void writeWhitePng(const std::string& name, int side) {
        writePng(name, side, side, std::vector<std::uint8_t>(4u * side * side, 255));
    }
    // A batch drawing in window pixels (its shader read from the project's assets: made before
    // the asset root moves to the PNG folder).
    std::unique_ptr<SpriteBatch> windowBatch() {
        auto batch = std::make_unique<SpriteBatch>(*context, 4);
        batch->resize(kWidth, kHeight);
        batch->setViewPositionAndScale({0, 0}, {1, 1});
        return batch;
    }
    // Draws the texture as an 8 x 8 quad at the window's corner.
    static void drawQuad(SpriteBatch& batch, Texture& texture) {
        batch.begin();
        batch.addSprite(&texture, geom::Mat23(), quad(8, 8), fullUvs(), white());
        batch.end();
    }
};

TEST_F(TextureTest, APngFromTheAssetStoreBecomesATextureOfItsPixels) {
    // 3 x 2, top row red, green, blue; bottom row white, half-transparent grey, clear.
    const std::vector<std::uint8_t> rgba = {255, 0,   0,   255, 0,   255, 0,   255, 0, 0, 255, 255,
                                            255, 255, 255, 255, 128, 128, 128, 128, 0, 0, 0,   0};
    writePng("three.png", 3, 2, rgba);

    std::shared_ptr<Image> image = Image::load("assets/three.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 3);
    EXPECT_EQ(image->height(), 2);
    EXPECT_EQ(image->pixels(), rgba);

    Texture texture(*context, image);
    EXPECT_EQ(texture.width, 3);
    EXPECT_EQ(texture.height, 2);
    EXPECT_FALSE(texture.bound);
    EXPECT_EQ(texelsOf(texture), rgba) << "the first image row is the first texture row (v = 0)";

    // GL holds the only copy; a texture made again (as after a context restore) reads the asset
    // again and lets go once more.
    EXPECT_TRUE(image->pixels().empty());
    EXPECT_EQ(image->width(), 3);
    texture.create();
    EXPECT_EQ(texelsOf(texture), rgba);
    EXPECT_TRUE(image->released());
    // An asset that no longer gives a picture of that size is traced; the size stays.
    writePng("three.png", 2, 2, std::vector<std::uint8_t>(16, 9));
    runtime::trace::Capture trace;
    EXPECT_FALSE(image->restorePixels());
    EXPECT_EQ(trace.text(), "WARNING: Image assets/three.png could not be read again at 3 x 2 pixels\n");
    EXPECT_EQ(image->width(), 3);
}

// Between scenes an asset's texture gives its GL storage back and keeps its size; the first draw
// with it reads the asset again and uploads it, so the picture is as before. A texture made
// from pixels in memory, or given other pixels since, keeps its storage.
TEST_F(TextureTest, AnAssetTextureGivesItsStorageBackAndComesBackWhenDrawn) {
    const std::unique_ptr<SpriteBatch> batch = windowBatch();
    batch->set_blendingEnabled(false);
    const std::vector<std::uint8_t> red(4 * 4 * 4, 255);
    std::vector<std::uint8_t> rgba = red;
    for (std::size_t i = 1; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = 0;  // opaque red
    writePng("red.png", 4, 4, rgba);
    Texture asset(*context, Image::load("assets/red.png"), Texture::NEAREST, Texture::NEAREST);
    Texture inMemory(*context, solidImage(1, 1, {0, 255, 0, 255}));
    Texture replaced(*context, Image::load("assets/red.png"));
    Image other(1, 1, {1, 2, 3, 4});
    replaced.uploadImage(other);
    replaced.unbind();

    context->releaseAssetTextures();
    struct Case {
        const char* label;
        const Texture& texture;
        bool released;
    };
    for (const Case& c : {Case{"an asset", asset, true}, Case{"pixels in memory", inMemory, false},
                          Case{"given other pixels", replaced, false}}) {
        EXPECT_EQ(c.texture.storageReleased(), c.released) << c.label;
        EXPECT_EQ(c.texture.id == 0, c.released) << c.label;
    }
    EXPECT_EQ(asset.width, 4) << "the size stays";

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawQuad(*batch, asset);
    EXPECT_FALSE(asset.storageReleased());
    EXPECT_NE(asset.id, 0u);
    EXPECT_EQ(texelsOf(asset), rgba);
    EXPECT_EQ(rgb(readWindow(kWidth, kHeight).at(kWidth / 2, kHeight / 2)), rgb(kRed)) << "drawn from the asset";
}

// A starting scene that asks for an atlas again keeps its texture's storage through the scene
// change, the GL name and all; kept so, it gives it back after the scene's first frame unless
// the scene drew with it meanwhile. A texture not asked for gives its storage back at once.
TEST_F(TextureTest, ATextureAskedForAgainKeepsItsStorageWhileTheSceneDrawsIt) {
    const std::unique_ptr<SpriteBatch> batch = windowBatch();
    writeWhitePng("white.png", 4);
    Texture drawn(*context, Image::load("assets/white.png"));
    Texture undrawn(*context, Image::load("assets/white.png"));
    Texture notAsked(*context, Image::load("assets/white.png"));
    const unsigned drawnId = drawn.id, undrawnId = undrawn.id;

    drawn.askedForByScene = undrawn.askedForByScene = true;
    context->releaseAssetTextures();
    EXPECT_EQ(drawn.id, drawnId);
    EXPECT_EQ(undrawn.id, undrawnId);
    EXPECT_FALSE(drawn.storageReleased() || undrawn.storageReleased());
    EXPECT_TRUE(notAsked.storageReleased());
    EXPECT_FALSE(drawn.askedForByScene || undrawn.askedForByScene) << "an ask counts for one change";

    drawQuad(*batch, drawn);
    context->releaseUndrawnAssetTextures();
    EXPECT_FALSE(drawn.storageReleased());
    EXPECT_EQ(drawn.id, drawnId) << "not made again";
    EXPECT_TRUE(undrawn.storageReleased());

    context->keptTextureBytes = 0;
    context->releaseAssetTextures();  // a scene that does not ask for it, and no room to keep it
    EXPECT_TRUE(drawn.storageReleased());
}

// A texture that every scene start it was kept through so far kept in vain (not drawn in the
// first frame) gives its storage back at the next start; drawn in that frame after all, it is
// read again that once and kept through every start from then on.
TEST_F(TextureTest, ATextureOnlyEverKeptInVainGoesAtTheNextSceneStart) {
    const std::unique_ptr<SpriteBatch> batch = windowBatch();
    writeWhitePng("sheet.png", 4);
    Texture sheet(*context, Image::load("assets/sheet.png"));
    context->keptTextureBytes = 32;  // less than the sheet: the budget does not keep it
    const auto draw = [&] { drawQuad(*batch, sheet); };
    // A scene starts with the texture resident (the scene before drew it) and asks for it; its
    // first frame draws with it or not. Whether it was kept through the start, and the pictures
    // read meanwhile.
    const auto start = [&](bool drawnInTheFirstFrame) {
        draw();
        const long long decodes = Image::decodes;
        sheet.askedForByScene = true;
        context->releaseAssetTextures();
        const bool kept = !sheet.storageReleased();
        if (drawnInTheFirstFrame) draw();
        context->releaseUndrawnAssetTextures();
        EXPECT_EQ(sheet.storageReleased(), !drawnInTheFirstFrame) << "resident after the first frame as drawn";
        return std::pair{kept, Image::decodes - decodes};
    };
    struct Case {
        const char* label;
        bool drawn, kept;
        long long decodes;
    };
    const Case cases[] = {
        {"the first start keeps it, though not drawn", false, true, 0},
        {"kept in vain before: given back at the start", false, false, 0},
        {"drawn after all: read again", true, false, 1},
        {"kept from then on", false, true, 0},
        {"also after another start in vain", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto [kept, decodes] = start(c.drawn);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(decodes, c.decodes);
    }
}

// Of the textures a starting scene does not ask for, those drawn last keep their storage while
// they fit in the budget together; one that does not fit goes and the next is tried, and one
// never drawn goes.
TEST_F(TextureTest, TexturesNotAskedForAgainAreKeptTheLatestDrawnFirstWithinTheBudget) {
    const std::unique_ptr<SpriteBatch> batch = windowBatch();
    for (const auto& [name, side] : {std::pair{"small.png", 4}, std::pair{"large.png", 16}}) writeWhitePng(name, side);
    Texture first(*context, Image::load("assets/small.png")), large(*context, Image::load("assets/large.png")),
        last(*context, Image::load("assets/small.png")), never(*context, Image::load("assets/small.png"));
    auto draw = [&](Texture& t) { drawQuad(*batch, t); };
    draw(first);
    draw(large);
    draw(last);
    EXPECT_EQ(first.residentBytes(), 4u * 4 * 4);
    EXPECT_EQ(large.residentBytes(), 4u * 16 * 16);

    context->keptTextureBytes = 2 * 64 + 63;  // both small ones, not the large one
    const long long decodes = Image::decodes;
    context->releaseAssetTextures();
    EXPECT_FALSE(last.storageReleased());
    EXPECT_TRUE(large.storageReleased()) << "does not fit";
    EXPECT_FALSE(first.storageReleased()) << "fits after the large one went";
    EXPECT_TRUE(never.storageReleased());
    context->releaseUndrawnAssetTextures();
    EXPECT_FALSE(first.storageReleased() || last.storageReleased()) << "not asked for, so not given back then";
    draw(first);
    draw(last);
    EXPECT_EQ(Image::decodes, decodes) << "drawn again without reading the picture";

    context->keptTextureBytes = 64;  // room for one: the one drawn last
    draw(large);
    draw(first);
    context->releaseAssetTextures();
    EXPECT_FALSE(first.storageReleased());
    EXPECT_TRUE(last.storageReleased() && large.storageReleased());
}

// A sheet the starting scene asked for but did not draw in its first frame, drawn by a scene
// before, joins the idle textures then: kept while the budget has room for it beside the
// idle textures drawn after it (a level without doors between two with doors), given back
// when it has not. A texture made since the scene started and not drawn yet is the scene's
// own and keeps its storage.
TEST_F(TextureTest, ASheetAskedForButNotDrawnInTheFirstFrameIsKeptWithinTheBudget) {
    const std::unique_ptr<SpriteBatch> batch = windowBatch();
    writeWhitePng("sheet.png", 4);
    auto draw = [&](Texture& t) { drawQuad(*batch, t); };
    struct Case {
        std::size_t budget;
        bool sheetKept;
    };
    for (const Case c : {Case{2 * 64, true}, Case{64, false}}) {
        Texture sheet(*context, Image::load("assets/sheet.png")), later(*context, Image::load("assets/sheet.png"));
        draw(sheet);
        draw(later);  // the scene before drew both, this one last
        context->keptTextureBytes = c.budget;
        sheet.askedForByScene = true;
        context->releaseAssetTextures();
        EXPECT_FALSE(sheet.storageReleased() || later.storageReleased()) << c.budget;
        Texture made(*context, Image::load("assets/sheet.png"));
        const long long decodes = Image::decodes;
        context->releaseUndrawnAssetTextures();
        EXPECT_EQ(sheet.storageReleased(), !c.sheetKept) << c.budget;
        EXPECT_FALSE(later.storageReleased()) << c.budget << ": drawn last, so kept first";
        EXPECT_FALSE(made.storageReleased()) << c.budget << ": the scene's own";
        draw(sheet);
        EXPECT_EQ(Image::decodes, decodes + (c.sheetKept ? 0 : 1)) << c.budget;
    }
}

TEST_F(RenderingTest, AMipmappedTextureHoldsEveryLevelAsTheMeansOfTheLevelAbove) {
    // 4 x 2: the left 2 x 2 grey 10 and 20 in turns, the right 2 x 2 white over clear.
    const std::vector<std::uint8_t> rgba = {10, 10, 10, 10, 20, 20, 20, 20, 255, 255, 255, 255, 255, 255, 255, 255,
                                            20, 20, 20, 20, 10, 10, 10, 10, 0,   0,   0,   0,   0,   0,   0,   0};
    Texture texture(*context, std::make_shared<Image>(4, 2, rgba), 0, 0, 0, 0, true);
    auto level = [&](int i, int w, int h) {
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(w) * h * 4);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, i, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    };
    EXPECT_EQ(level(0, 4, 2), rgba);
    EXPECT_EQ(level(1, 2, 1), (std::vector<std::uint8_t>{15, 15, 15, 15, 128, 128, 128, 128}));
    EXPECT_EQ(level(2, 1, 1), (std::vector<std::uint8_t>{72, 72, 72, 72}));
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(width, 1);
}

TEST_F(TextureTest, MissingAndBrokenImagesGiveNull) {
    std::filesystem::path dir = pngFolder();
    std::ofstream(dir / "broken.png", std::ios::binary) << "\x89PNG not really";
    runtime::trace::Capture trace;
    EXPECT_FALSE(Image::load("assets/nowhere.png"));
    EXPECT_TRUE(trace.lines().empty()) << "a missing image is the caller's to report";
    EXPECT_FALSE(Image::load("assets/broken.png"));
    EXPECT_TRUE(trace.contains("Could not decode image assets/broken.png")) << trace.text();
}

// Only PNG is read, and a picture past the pixel limit, or with a chunk longer than the file,
// is refused before anything is allocated: what the other formats' readers did to content (a
// 16-bit PNM read past its buffer, a GIF header asked for gigabytes) cannot happen.
TEST(ImageTest, OnlyPngWithinThePixelLimitIsDecoded) {
    auto bytes = [](std::string_view s) {
        return std::vector<std::uint8_t>(s.begin(), s.end());
    };
    // A PNG signature and header chunk of 10000 x 10000 RGBA pixels, and nothing more.
    std::vector<std::uint8_t> huge = bytes(std::string_view("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x27\x10\0\0\x27\x10"
                                                             "\x08\x06\0\0\0\0\0\0\0",
                                                             33));
    const struct {
        const char* label;
        std::vector<std::uint8_t> content;
        const char* trace;
    } cases[] = {
        {"pnm", bytes("P5\n1 1\n65535\n\xff"), "Could not decode image pnm: Image not of any known type, or corrupt"},
        {"gif", bytes(std::string_view("GIF89a\xff\xff\xff\xff\x80\0\0", 13)),
         "Could not decode image gif: Image not of any known type, or corrupt"},
        {"huge", huge, "WARNING: Image huge refused: 10000 x 10000 pixels is beyond the limit of 33554432"},
        // 382 bytes whose data chunk claims 1.6 GB: the decoder would ask for all of it.
        {"idat", bytes(*runtime::readFile(QUENDREL_TEST_DIR "/idat-past-the-end.png")),
         "Could not decode image idat: its IDAT chunk runs past the end of the file"},
    };
    for (const auto& c : cases) {
        runtime::trace::Capture trace;
        EXPECT_FALSE(Image::decode(c.content, c.label)) << c.label;
        EXPECT_EQ(trace.text(), std::string(c.trace) + "\n") << c.label;
    }
    const std::vector<std::uint8_t> png = encodePng(3, 2, std::vector<std::uint8_t>(24, 9));
    ASSERT_TRUE(Image::decode(png, "six pixels"));
    const std::int64_t limit = Image::maxPixels;
    Image::maxPixels = 5;
    runtime::trace::Capture trace;
    EXPECT_FALSE(Image::decode(png, "six pixels"));
    Image::maxPixels = limit;
    EXPECT_TRUE(trace.contains("Image six pixels refused: 3 x 2 pixels is beyond the limit of 5")) << trace.text();
}

TEST(ImageTest, CopiesAreCutAtTheTargetAndResamplingKeepsAPlainColour) {
    Image target(3, 2);
    Image source(2, 2, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4});
    source.copyInto(target, 2, -1);  // only the bottom-left pixel of the source lands, at (2, 0)
    std::vector<std::uint8_t> want(24, 0);
    for (int c = 0; c < 4; ++c) want[8 + c] = 3;
    EXPECT_EQ(target.pixels(), want);
    source.copyInto(target, 5, 5);  // entirely outside: nothing
    EXPECT_EQ(target.pixels(), want);

    std::vector<std::uint8_t> plain;
    for (int i = 0; i < 16; ++i) plain.insert(plain.end(), {200, 100, 50, 255});
    auto half = Image(4, 4, plain).resampled(2, 2);
    ASSERT_EQ(half->width(), 2);
    ASSERT_EQ(half->height(), 2);
    for (std::size_t i = 0; i < half->pixels().size(); ++i)
        EXPECT_NEAR(half->pixels()[i], plain[i % 4], 1) << i;
    EXPECT_EQ(Image(4, 4, plain).resampled(0, 3)->pixels().size(), 0u);
}

// Brought down to a quarter or less, an image has blocks of its pixels averaged first: the
// result still spans the whole source in order, keeps its mean, and lets no transparent colour
// bleed, whatever the shape (odd sizes, one axis only, both).
TEST(ImageTest, LargeReductionsKeepTheGradientAndTheAlphaWeighting) {
    struct Case {
        const char* name;
        int width, height, toWidth, toHeight;
    };
    const Case cases[] = {
        {"across only", 256, 3, 8, 3},     {"down only", 3, 256, 3, 8},   {"both", 512, 384, 8, 6},
        {"odd sizes", 257, 129, 7, 5},     {"to one pixel", 300, 200, 1, 1}, {"just past half", 33, 33, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]) << ": " << c.name);
        // Red rises left to right and green top to bottom over opaque pixels; every other pixel
        // of each row is a fully transparent white that must not show.
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                if ((x + y) % 2)
                    pixels.insert(pixels.end(), {255, 255, 255, 0});
                else
                    pixels.insert(pixels.end(), {static_cast<std::uint8_t>(255.0 * (x + 0.5) / c.width),
                                                 static_cast<std::uint8_t>(255.0 * (y + 0.5) / c.height), 0, 255});
            }
        auto out = Image(c.width, c.height, std::move(pixels)).resampled(c.toWidth, c.toHeight);
        ASSERT_EQ(out->width(), c.toWidth) << c.name;
        ASSERT_EQ(out->height(), c.toHeight) << c.name;
        for (int y = 0; y < c.toHeight; ++y)
            for (int x = 0; x < c.toWidth; ++x) {
                const std::uint8_t* p = &out->pixels()[(static_cast<std::size_t>(y) * c.toWidth + x) * 4];
                const std::string at = std::string(c.name) + " at " + std::to_string(x) + ", " + std::to_string(y);
                // An edge pixel's filter, clamped at the edge, leans inward: a quarter of a pixel.
                auto tolerance = [](int i, int n) { return 6 + (n > 1 && (i == 0 || i == n - 1) ? 64.0 / n : 0); };
                EXPECT_NEAR(p[0], 255.0 * (x + 0.5) / c.toWidth, tolerance(x, c.toWidth)) << at;
                EXPECT_NEAR(p[1], 255.0 * (y + 0.5) / c.toHeight, tolerance(y, c.toHeight)) << at;
                EXPECT_LE(p[2], 3) << at << ": the transparent white bleeds";
                EXPECT_NEAR(p[3], 128, 10) << at;
            }
    }
}

TEST_F(RenderingTest, ATextureTakesTheDefaultSettingsForZeros) {
    auto image = std::make_shared<Image>(4, 4);
    struct Case {
        const char* label;
        int minFilter, magFilter, wrapS;
        bool mipmaps;
        int format, dataType;
        int wantMin, wantMag, wantWrapS, wantFormat, wantType;
    };
    const Case cases[] = {
        {"all defaults", 0, 0, 0, false, 0, 0, GL_NEAREST, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_RGBA,
         GL_UNSIGNED_BYTE},
        {"mipmaps", 0, 0, 0, true, 0, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_RGBA,
         GL_UNSIGNED_BYTE},
        {"given", GL_LINEAR, GL_NEAREST, GL_REPEAT, false, 0, 0, GL_LINEAR, GL_NEAREST, GL_REPEAT, GL_RGBA,
         GL_UNSIGNED_BYTE},
        {"a data type alone is not used", 0, 0, 0, false, 0, GL_FLOAT, GL_NEAREST, GL_LINEAR,
         GL_CLAMP_TO_EDGE, GL_RGBA, GL_UNSIGNED_BYTE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Texture texture(*context, image, c.minFilter, c.magFilter, c.wrapS, 0, c.mipmaps, c.format,
                        c.dataType);
        EXPECT_EQ(texture.minFilter, c.wantMin);
        EXPECT_EQ(texture.magFilter, c.wantMag);
        EXPECT_EQ(texture.wrapS, c.wantWrapS);
        EXPECT_EQ(texture.wrapT, GL_CLAMP_TO_EDGE);
        EXPECT_EQ(texture.format, c.wantFormat);
        EXPECT_EQ(texture.dataType, c.wantType);
        EXPECT_EQ(texture.target, GL_TEXTURE_2D);
        // What GL holds.
        GLint min = 0, mag = 0, wrap = 0;
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(min, c.wantMin);
        EXPECT_EQ(mag, c.wantMag);
        EXPECT_EQ(wrap, c.wantWrapS);
    }
}

TEST_F(RenderingTest, ATextureBindsOnceAndSelectsItsUnitOnlyWhenBinding) {
    Texture texture(*context, std::make_shared<Image>(2, 2));
    GLSpy spy;
    texture.bind(2);
    texture.bind(2);
    ASSERT_EQ(spy.calls.size(), 2u);
    EXPECT_EQ(spy.calls[0].name, "glActiveTexture");
    EXPECT_EQ(spy.calls[0].args[0], GL_TEXTURE2);
    EXPECT_EQ(spy.calls[1].name, "glBindTexture");
    EXPECT_EQ(spy.calls[1].args[1], texture.id);
    texture.unbind();
    EXPECT_FALSE(texture.bound);
    glActiveTexture(GL_TEXTURE0);

    texture.setWrap(GL_REPEAT, GL_MIRRORED_REPEAT);
    EXPECT_TRUE(texture.bound) << "the setters leave it bound";
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture.id);
    texture.unbind();
}

TEST_F(RenderingTest, ATextureReadsAsItsNameAndSize) {
    Texture texture(*context, std::make_shared<Image>(1024, 512));
    EXPECT_EQ(texture.toString(), std::to_string(texture.id) + ": 1024, 512");
    const GLuint name = texture.id;
    texture.destroy();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(texture.id, 0u);
    EXPECT_EQ(texture.width, 0);
    EXPECT_EQ(texture.context, nullptr);
    EXPECT_TRUE(texture.bitmapData) << "the image stays referenced";
    EXPECT_TRUE(context->managedObjects().empty());
}

TEST_F(RenderingTest, AnUploadedImageReplacesThePixelsButNotTheRestoredOne) {
    auto first = std::make_shared<Image>(1, 1, std::vector<std::uint8_t>{10, 20, 30, 40});
    Texture texture(*context, first);
    Image second(2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    texture.uploadImage(second);
    texture.unbind();
    EXPECT_EQ(texture.width, 2);
    EXPECT_EQ(texelsOf(texture), second.pixels());
    texture.create();  // as after a restore
    EXPECT_EQ(texelsOf(texture), first->pixels());
}

// ---- shader programs ----------------------------------------------------------------------------

class ShaderProgramTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        runtime::assets::setRoot(QUENDREL_TEST_DIR);
    }
};

TEST_F(ShaderProgramTest, ALinkedProgramIsRegisteredWithTrimmedSources) {
    ShaderProgram program(context.get(), "shaders/solid.vert", "shaders/padded.frag");
    EXPECT_TRUE(glIsProgram(program.program));
    EXPECT_EQ(program.fragSource.rfind("#version", 0), 0u);
    EXPECT_EQ(program.fragSource.back(), '}');
    EXPECT_TRUE(registered(*context, program));
    EXPECT_EQ(program.generation, 1u);
    GLint deleted = GL_FALSE;
    glGetShaderiv(program.vertShader, GL_DELETE_STATUS, &deleted);
    EXPECT_EQ(deleted, GL_TRUE) << "the shaders are released to the program";
}

TEST_F(ShaderProgramTest, MisuseIsRaisedBeforeAnythingIsRead) {
    runtime::trace::Capture trace;
    EXPECT_EQ(failureText([&] { ShaderProgram(nullptr, "shaders/solid.vert", "shaders/solid.frag"); }),
              "RenderingContext cannot be null");
    EXPECT_EQ(failureText([&] { ShaderProgram(context.get(), "", "shaders/solid.frag"); }),
              "vertex and fragment shaders paths cannot be null or empty");
    EXPECT_EQ(failureText([&] { ShaderProgram(context.get(), "shaders/solid.vert", ""); }),
              "vertex and fragment shaders paths cannot be null or empty");
    EXPECT_TRUE(context->managedObjects().empty());
    EXPECT_TRUE(trace.lines().empty());
}

TEST_F(ShaderProgramTest, AShaderThatDoesNotCompileIsTracedRaisedAndNotLeftRegistered) {
    runtime::trace::Capture trace;
    EXPECT_EQ(failureText([&] { ShaderProgram(context.get(), "shaders/solid.vert", "shaders/broken.frag"); }),
              "Error returned when calling createShader");
    const auto& lines = trace.lines();
    ASSERT_EQ(lines.size(), 3u) << trace.text();
    EXPECT_TRUE(std::regex_match(lines[0].message, std::regex(R"(Error compiling shader! \d+)")))
        << lines[0].message;
    EXPECT_FALSE(lines[1].message.empty()) << "the info log";
    EXPECT_TRUE(std::regex_match(lines[2].message, std::regex(R"(ERROR: \d+)"))) << lines[2].message;
    EXPECT_EQ(lines[0].file, "ShaderProgram.cpp");
    EXPECT_TRUE(context->managedObjects().empty()) << "a restore would only raise again";
    // A later restore has nothing to trip over.
    context->contextLost();
    EXPECT_NO_THROW(context->contextRestored());
}

TEST_F(ShaderProgramTest, AMissingSourceFailsToCompile) {
    runtime::trace::Capture trace;
    EXPECT_EQ(
        failureText([&] { ShaderProgram(context.get(), "shaders/solid.vert", "shaders/missing.frag"); }),
        "Error returned when calling createShader");
    ASSERT_FALSE(trace.lines().empty());
    EXPECT_EQ(trace.lines()[0].message, "WARNING: Could not read shader file: shaders/missing.frag")
        << "the compile error after it names no file";
    EXPECT_TRUE(trace.contains("Error compiling shader!"));
}

TEST_F(ShaderProgramTest, AProgramThatDoesNotLinkIsTracedRaisedAndNotLeftRegistered) {
    runtime::trace::Capture trace;
    EXPECT_EQ(
        failureText([&] { ShaderProgram(context.get(), "shaders/solid.vert", "shaders/unlinkable.frag"); }),
        "Error returned when calling createProgram");
    const auto& lines = trace.lines();
    ASSERT_EQ(lines.size(), 4u) << trace.text();
    EXPECT_EQ(lines[0].message, "Error in program linking!");
    EXPECT_FALSE(lines[1].message.empty()) << "the info log";
    EXPECT_TRUE(std::regex_match(lines[2].message, std::regex(R"(VALIDATE_STATUS: \d+)")))
        << lines[2].message;
    EXPECT_TRUE(std::regex_match(lines[3].message, std::regex(R"(ERROR: \d+)"))) << lines[3].message;
    EXPECT_TRUE(context->managedObjects().empty());
}

TEST_F(ShaderProgramTest, AProgramIsPutInUseOnceAndDestroyedForGood) {
    ShaderProgram program(context.get(), "shaders/solid.vert", "shaders/solid.frag");
    GLSpy spy;
    program.bind();
    program.bind();
    EXPECT_EQ(spy.count("glUseProgram"), 1);
    program.unbind();
    program.unbind();
    EXPECT_EQ(spy.count("glUseProgram"), 3);
    program.bind();
    const GLuint name = program.program;
    program.destroy();
    EXPECT_TRUE(program.bound) << "destroy leaves the mark";
    EXPECT_EQ(program.program, 0u);
    EXPECT_EQ(program.context, nullptr);
    EXPECT_TRUE(program.vertSource.empty());
    EXPECT_TRUE(program.fragSource.empty());
    EXPECT_TRUE(context->managedObjects().empty());
    glUseProgram(0);
    EXPECT_FALSE(glIsProgram(name));
}

// A shared program whose last holder goes while a scene ends is kept for the next scene's
// holders, the same GL program; at other times, or not asked for by the end of the next
// scene's first frame, it goes.
TEST_F(ShaderProgramTest, ASharedProgramOutlivesASceneChangeOnlyForTheNextScene) {
    std::shared_ptr<ShaderProgram> first = context->sharedProgram("shaders/solid.vert", "shaders/solid.frag");
    const GLuint name = first->program;
    context->keepTargets = true;
    first.reset();
    context->keepTargets = false;
    EXPECT_EQ(context->keptProgramCount(), 1u);
    EXPECT_TRUE(glIsProgram(name));
    std::shared_ptr<ShaderProgram> again = context->sharedProgram("shaders/solid.vert", "shaders/solid.frag");
    EXPECT_EQ(again->program, name) << "taken again, not linked anew";
    EXPECT_EQ(context->keptProgramCount(), 0u);
    EXPECT_EQ(again, context->sharedProgram("shaders/solid.vert", "shaders/solid.frag"));

    // Kept, then not asked for by the end of the next scene's first frame.
    context->keepTargets = true;
    again.reset();
    context->keepTargets = false;
    context->releaseKeptFrameBuffers();
    EXPECT_EQ(context->keptProgramCount(), 0u);
    EXPECT_FALSE(glIsProgram(name));
    EXPECT_TRUE(context->managedObjects().empty());

    // Let go of outside a scene change: it goes at once.
    std::shared_ptr<ShaderProgram> alone = context->sharedProgram("shaders/solid.vert", "shaders/solid.frag");
    const GLuint other = alone->program;
    alone.reset();
    EXPECT_EQ(context->keptProgramCount(), 0u);
    EXPECT_FALSE(glIsProgram(other));
    EXPECT_TRUE(context->managedObjects().empty());
}

// A kept program destroyed with the context's objects is not handed out again, and a holder
// that outlives its context lets go of its program without reaching the context.
TEST_F(ShaderProgramTest, AKeptProgramDestroyedOrOutlivingItsContextIsNotTakenAgain) {
    std::shared_ptr<ShaderProgram> first = context->sharedProgram("shaders/solid.vert", "shaders/solid.frag");
    context->keepTargets = true;
    first.reset();
    context->keepTargets = false;
    for (ManagedObject* object : std::vector<ManagedObject*>(context->managedObjects().begin(), context->managedObjects().end()))
        object->destroy();
    std::shared_ptr<ShaderProgram> made = context->sharedProgram("shaders/solid.vert", "shaders/solid.frag");
    EXPECT_EQ(made->context, context.get());
    EXPECT_TRUE(glIsProgram(made->program));
    {
        auto other = std::make_unique<RenderingContext>(64, 64, runtime::Value(), runtime::Value(), runtime::Value(),
                                                        runtime::Value());
        std::shared_ptr<ShaderProgram> outliving = other->sharedProgram("shaders/solid.vert", "shaders/solid.frag");
        other->keepTargets = true;
        other.reset();
        outliving.reset();  // its context went first: nothing to keep it for
    }
    EXPECT_TRUE(glIsProgram(made->program));
}

}  // namespace
}  // namespace tarnwick::engine::rendering
