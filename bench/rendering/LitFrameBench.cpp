// One lit frame of the lit level (tests/engine/rendering/LitLevel.h) at 1280 × 800 on the window's
// GL driver (the software one when headless), beside the same passes in plain GL 3.3 on the
// same context: the world's tiles and characters into a frame buffer, the height-map target
// cleared, the lights added up in a third one over the ambient light, and the window cleared
// and composed through the lighting shader. Every frame ends with glFinish. The two take turns
// round by round (bench/Interleaved.h), in wall-clock time: the driver draws on threads of its
// own. The argument is the lightmap's size in hundredths of the window's (the setting), which
// the plain passes follow.
//
// Run: SDL_VIDEODRIVER=offscreen build/default/bench/rendering/bench_lit_frame
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "Interleaved.h"
#include "LitLevel.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TransformSystem.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/rendering/layers/Layer.h"
#include "engine/rendering/layers/LayerSettings.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/rendering/sprites/Tilesheet.h"
#include "runtime/Assets.h"
#include "PlainGl.h"

using namespace tarnwick::engine;
using namespace tarnwick::engine::rendering;
using rendering_testing::LitLevel;
using runtime::Ref;

namespace {

constexpr int kWidth = 1280, kHeight = 800;

// Members are destroyed in reverse order: the level goes first, then the engine, then the sheets,
// and last the base with the GL context. The sheets thus outlive what draws with them, and the
// context outlives the sheets.
struct Scene : rendering_bench::BenchWindow {
    std::unique_ptr<SpritesheetManager> sheets;  // pinned: deleted by its owner
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    RenderSystem* renderer = nullptr;
    std::unique_ptr<LitLevel> level;

    Scene() : BenchWindow("bench_lit_frame", kWidth, kHeight) {
        registerRenderSystemClasses();
        sheets = std::make_unique<SpritesheetManager>(game, *context);
        for (const char* name : {"tiles", "characters", "lights"}) {
            runtime::Value entry = sheet(name, 64);
            // Must be set before addSpriteSheet reads the entry. The plain passes bind the very
            // same textures, so both sides sample without mipmaps.
            entry.as<runtime::Record>()->set("mipmap", false);
            sheets->addSpriteSheet(name, entry);
        }
        game.w = kWidth;
        game.h = kHeight;
        // The services are filled in before the systems that receive `game` are added and
        // initialised.
        game.sheets = sheets.get();
        game.layers = LayerSettings::createGameTables(nullptr).layerDefinitions;
        game.engine = engine.get();
        auto cameras = runtime::make<CameraSystem>();
        auto render = runtime::make<RenderSystem>();
        engine->addSystem(runtime::make<core::TransformSystem>().get(), 19, &game);
        engine->addSystem(cameras.get(), 14, &game);
        engine->addSystem(render.get(), 15, &game);
        cameras->init();
        render->init();
        // A plain pointer, valid as long as the engine holds the system; the local reference ends
        // with this constructor.
        renderer = render.get();
        level = std::make_unique<LitLevel>(*engine, *cameras, game, kWidth, kHeight);
        // One frame up front, so that the layers have their entries and first-use costs are paid
        // before anything is measured.
        frame();
    }
    void frame() {
        engine->update(1.0 / 60);
        // Waits for the driver, so that the frame's drawing falls inside its own time.
        glFinish();
    }
};

// Built on first use and shared by both benchmarks. It outlives every PlainPasses, which is a
// local of a benchmark and needs the context to delete its GL objects.
Scene& scene() {
    static Scene s;
    return s;
}

using bench::plain_gl::kSprite;
using bench::plain_gl::kVertex;
using bench::plain_gl::program;

// The passes of a lit frame in plain GL: quads in clip space, built once from the scene's
// sprites, streamed into one buffer each frame as a batch would.
struct PlainPasses {
    // A run of consecutive quads with the same texture, drawn in one call.
    struct Draw {
        GLuint texture;
        GLsizei quads;
    };
    struct Target {
        GLuint fbo = 0, texture = 0;
        int width = 0, height = 0;
        void make(int w, int h) {
            width = w, height = h;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // The default minifying filter expects mipmaps. This texture has a single level and
            // would count as incomplete without the change.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        // Sets the viewport along with the binding, because the lightmap may be smaller than the
        // window and the previous pass leaves its own size behind.
        void begin(float r, float g, float b) const {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glViewport(0, 0, width, height);
            glClearColor(r, g, b, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        void release() {
            glDeleteFramebuffers(1, &fbo);
            glDeleteTextures(1, &texture);
        }
    };

    // Takes a snapshot of the scene's sprites, so the scene must have drawn a frame before.
    // Sprites that move or change later are not followed. Quads are appended in drawing order:
    // world, lights, window.
    explicit PlainPasses(Scene& s, double lightmapScale) {
        const KeepState keep;
        sprite = program(kVertex, kSprite);
        // Composes with the engine's own fragment shader, so the two sides run the same lighting
        // arithmetic per pixel. The path is resolved against the asset root that BenchWindow has
        // set.
        compose = program(kVertex, *runtime::assets::readText("assets/engine/shaders/fragment.lightmaplighting.frag"));
        glUseProgram(compose);
        // Uniforms go to the program in use, hence glUseProgram first. Units 0, 1 and 2 must match
        // the textures that frame() binds for the last pass.
        glUniform1i(glGetUniformLocation(compose, "u_texture"), 0);
        glUniform1i(glGetUniformLocation(compose, "u_heightmapTexture"), 1);
        glUniform1i(glGetUniformLocation(compose, "u_lightmapTexture"), 2);
        glUniform2f(glGetUniformLocation(compose, "u_resolution"), static_cast<float>(kWidth), static_cast<float>(kHeight));
        const auto zoom = static_cast<float>(LitLevel::kZoom);
        glUniform2f(glGetUniformLocation(compose, "u_cameraScale"), zoom, zoom);
        glUseProgram(0);
        for (int layer : {LitLevel::kFloor, LitLevel::kFloorObjects, LitLevel::kObjects}) take(s, layer, world);
        // Noted before the lights and the window quad are added, so that the counter reports world
        // quads alone.
        worldQuads = quads;
        take(s, LitLevel::kLighting, lights);
        // The window quad, last.
        const float corners[4][4] = {{-1, 1, 0, 1}, {-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}};
        // Covers clip space from -1 to 1 in white. The top edge takes v = 1, since a rendered
        // texture starts with its bottom row.
        for (const auto& c : corners) vertices.insert(vertices.end(), {c[0], c[1], c[2], c[3], 1, 1, 1, 1});
        ++quads;
        std::vector<GLuint> indices;
        // Two triangles per quad around the diagonal from corner 0 to corner 2: quad 1 gets 4, 5,
        // 6 and 4, 6, 7.
        for (GLuint q = 0; q < static_cast<GLuint>(quads); ++q)
            indices.insert(indices.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Reserves the size only; frame() streams the contents anew each time. The size is final,
        // so no quad may be added after this.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), nullptr, GL_STREAM_DRAW);
        for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
        // Eight floats per vertex, a stride of 32 bytes: position at byte 0, texture coordinates
        // at 8, colour at 16.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
        glGenBuffers(1, &ibo);
        // The index buffer's binding belongs to the vertex array. It is bound while `vao` is
        // current, so frame() gets it back by binding `vao` alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                     GL_STATIC_DRAW);
        worldTarget.make(kWidth, kHeight);
        heightTarget.make(kWidth, kHeight);
        // A scale of 0.5 gives a lightmap of 640 x 400, a quarter of the window's pixels.
        lightTarget.make(static_cast<int>(kWidth * lightmapScale), static_cast<int>(kHeight * lightmapScale));
    }
    ~PlainPasses() {
        const KeepState keep;
        for (Target* t : {&worldTarget, &heightTarget, &lightTarget}) t->release();
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(sprite);
        glDeleteProgram(compose);
    }

    // The drawable sprites of a layer, in its order, as clip-space quads.
    void take(Scene& s, int layer, std::vector<Draw>& draws) {
        // A layer that is missing or of another kind gives null and adds no quads.
        auto* l = dynamic_cast<Layer*>(s.renderer->findLayer(layer));
        if (!l) return;
        for (const Layer::Entry& e : l->entries()) {
            // Entries without a node or a tilesheet have nothing to draw and are left out.
            if (!e.node || !e.sprite->tilesheet) continue;
            const SpriteComponent& sp = *e.sprite;
            const int frame = sp.currentAnimation ? sp.currentAnimation->indice : 0;
            float corner[8], uv[8];
            sp.tilesheet->getVertices(corner, frame, sp.tilesheet->textureScale * sp.scale);
            sp.tilesheet->getUVs(uv, frame, sp.flipX, sp.flipY, sp.flipXY);
            const geom::Vec2 at = e.transform->get_position();
            for (int k = 0; k < 4; ++k) {
                // From game units to clip space: zoomed to pixels, then divided by half the
                // window, so a point 640 pixels right of the middle lands on 1. No camera position
                // is subtracted, so the world's origin counts as the middle of the window.
                const double x = (at.x + corner[2 * k]) * LitLevel::kZoom / (kWidth / 2.0);
                const double y = (at.y + corner[2 * k + 1]) * LitLevel::kZoom / (kHeight / 2.0);
                vertices.insert(vertices.end(), {static_cast<float>(x), static_cast<float>(y), uv[2 * k], uv[2 * k + 1],
                                                 1, 1, 1, static_cast<float>(sp._alpha)});
            }
            const GLuint texture = sp.texture->id;
            // Starts a new run only when the texture changes, which keeps the layer's order.
            // Textures A, A, B, A give runs of 2, 1 and 1; merging the A's would change what
            // covers what.
            if (draws.empty() || draws.back().texture != texture) draws.push_back({texture, 0});
            ++draws.back().quads;
            ++quads;
        }
    }

    // `first` counts quads and is carried from call to call, so the lights continue where the
    // world ended. With first = 10 the run starts at index 60, byte 240.
    void drawRuns(const std::vector<Draw>& draws, GLsizei& first) const {
        for (const Draw& d : draws) {
            glBindTexture(GL_TEXTURE_2D, d.texture);
            glDrawElements(GL_TRIANGLES, 6 * d.quads, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::size_t>(6 * first) * sizeof(GLuint)));
            first += d.quads;
        }
    }

    using KeepState = bench::plain_gl::KeepState;

    // The frame; `pass`, when given, is called after each of the five passes (with glFinish
    // before, so that a caller can time them one by one).
    void frame(const std::function<void(int)>& pass = {}) const {
        const KeepState keep;
        // Waits for the driver only when someone is timing the passes. The extra glFinish calls
        // would otherwise slow the frame that is compared with the engine's.
        auto done = [&](int which) {
            if (!pass) return;
            glFinish();
            pass(which);
        };
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Uploads the vertices of all passes at once, the lights and the window quad included.
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data());
        glEnable(GL_BLEND);
        glUseProgram(sprite);
        glActiveTexture(GL_TEXTURE0);
        GLsizei first = 0;
        worldTarget.begin(0, 0, 0);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawRuns(world, first);
        done(0);
        // The target is cleared and nothing is drawn into it, yet the compose shader still reads
        // it.
        heightTarget.begin(0, 0, 0);
        done(1);
        lightTarget.begin(0.25f, 0.25f, 0.25f);
        // Adds light instead of covering: over the ambient 0.25, a white light at alpha 0.5 gives
        // 0.75, and overlapping lights add up until the target clamps at 1.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawRuns(lights, first);
        done(2);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        done(3);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(compose);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, heightTarget.texture);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, lightTarget.texture);
        // Unit 0 comes last, so that it is the active unit again when the frame ends.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, worldTarget.texture);
        // Both lists have been drawn, so `first` now stands at the quad after the lights, which is
        // the window quad.
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::size_t>(6 * first) * sizeof(GLuint)));
        // Stands outside done(), because the frame must end with a finished picture whether or not
        // the passes are timed.
        glFinish();
        if (pass) pass(4);
    }

    GLuint sprite = 0, compose = 0, vao = 0, vbo = 0, ibo = 0;
    std::vector<float> vertices;
    std::vector<Draw> world, lights;
    // `quads` counts everything in the buffer, lights and window quad included.
    int quads = 0, worldQuads = 0;
    Target worldTarget, heightTarget, lightTarget;
};

// The figures of each lightmap size, for the lines printed at the end.
std::map<double, bench::Interleaved>& summary() {
    static std::map<double, bench::Interleaved> s;
    return s;
}

void BM_LitFrame(benchmark::State& state) {
    Scene& s = scene();
    const double lightmapScale = static_cast<double>(state.range(0)) / 100;
    s.level->lighting->lightmapScale = lightmapScale;
    // An untimed frame after the change of scale, so that whatever the new size sets off stays out
    // of the rounds. The plain passes get a frame of their own below for the same reason.
    s.frame();
    PlainPasses plain(s, lightmapScale);
    plain.frame();
    // The unit count is 1, so the figures are ns per whole frame.
    const auto r = bench::interleave(state, 1, [&] { s.frame(); }, [&] { plain.frame(); }, "ns", "plain_gl");
    state.counters["quads"] = plain.worldQuads;
    state.counters["lights"] = s.level->lights;
    summary()[lightmapScale] = r;
}
BENCHMARK(BM_LitFrame)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the plain passes cost one by one (each ended with glFinish): what stands between the
// frame and its budget whatever the engine does.
void BM_PlainPassesOneByOne(benchmark::State& state) {
    Scene& s = scene();
    PlainPasses plain(s, 1.0);
    static const char* names[5] = {"world", "height-map clear", "lights", "window clear", "compose"};
    std::array<double, 5> seconds{};
    for (auto _ : state) {
        // Restarted for every frame. The first pass therefore also carries the setup and the
        // vertex upload, and the time between frames goes to no pass.
        auto last = std::chrono::steady_clock::now();
        plain.frame([&](int pass) {
            const auto now = std::chrono::steady_clock::now();
            // Each callback books the time since the one before it, which works because the passes
            // finish their GL work before they report.
            seconds[static_cast<std::size_t>(pass)] += std::chrono::duration<double>(now - last).count();
            last = now;
        });
    }
    // Average per frame: seconds summed over the iterations, times 1000, divided by their number.
    for (std::size_t i = 0; i < seconds.size(); ++i)
        state.counters[std::string(names[i]) + "_ms"] = seconds[i] * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainPassesOneByOne)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// Written out in place of the library's ready-made main, so that the summary can be printed after
// the runs. A filter that leaves out BM_LitFrame leaves the map empty and prints no lines.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [scale, r] : summary())
        std::printf("lit frame at 1280 x 800, lightmap at %.2f of the window: %.2f ms, plain GL %.2f ms, ratio %.2f\n",
                    scale, r.ns * 1e-6, r.peerNs * 1e-6, r.ratio());
    benchmark::Shutdown();
    return 0;
}
