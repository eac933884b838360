// Cost of one frame of 10,000 sprites through the sprite batch, in one texture and in eight
// (in runs of one texture, and alternating at every sprite, the worst case of one draw per
// sprite), and of 10,000 triangles through the triangle batch, beside the floor: filling the
// same vertex array with a plain loop and uploading it once (also with the one draw call).
// Every frame ends with glFinish. Each batch figure comes twice: with the GL draws ("gpu:1",
// the whole frame on this machine's GL) and with glDrawElements replaced by a no-op ("gpu:0",
// the batch's own work: writing the vertices, binding, uploading), which is what the floor
// measures too. The ratios to the floor are printed at the end.
//
// Run: SDL_VIDEODRIVER=offscreen build-*/bench/rendering/bench_rendering --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/rendering/gpu/IndexBuffer.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/rendering/gpu/TriangleBatch.h"
#include "engine/rendering/gpu/VertexBuffer.h"
#include "platform/Application.h"
#include "runtime/Assets.h"
#include "runtime/Random.h"
#include "util/MathUtils.h"

using namespace tarnwick::engine::rendering;

namespace {

constexpr int kSprites = 10000;
constexpr int kWindow = 256;

struct Scene {
    std::unique_ptr<platform::Application> app;
    std::unique_ptr<RenderingContext> context;
    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<geom::Mat23> transforms;  // one per sprite, as a render layer reads them
    std::array<float, 8> corners{-1, 1, -1, -1, 1, -1, 1, 1};
    std::array<float, 8> uvs{0, 0, 0, 1, 1, 1, 1, 0};
    float colour = static_cast<float>(tarnwick::util::MathUtils::colorToFloat(255, 200, 100, 255));
};

Scene& scene() {
    static Scene s = [] {
        Scene made;
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::WindowConfig config;
        config.width = config.height = kWindow;
        config.frameRate = 0;
        config.vsync = false;
        const char* argv[] = {"bench_rendering"};
        made.app = std::make_unique<platform::Application>(1, argv, config);
        runtime::assets::setRoot(std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets");
        made.context = std::make_unique<RenderingContext>(kWindow, kWindow);
        for (int i = 0; i < 8; ++i) {
            auto image = std::make_shared<Image>(16, 16);
            for (std::size_t p = 0; p < image->pixels().size(); ++p)
                image->pixels()[p] = static_cast<std::uint8_t>(p * 7 + i * 31);
            made.textures.push_back(std::make_unique<Texture>(*made.context, image));
        }
        runtime::setRandomSeed(11);
        for (int i = 0; i < kSprites; ++i) {
            const double angle = runtime::random() * 6.28, scale = 0.5 + runtime::random();
            geom::Mat23 m = geom::Mat23::rotation(angle);
            m.a *= scale, m.b *= scale, m.c *= scale, m.d *= scale;
            m.tx = (runtime::random() - 0.5) * kWindow;
            m.ty = (runtime::random() - 0.5) * kWindow;
            made.transforms.push_back(m);
        }
        return made;
    }();
    return s;
}

void EPOXY_CALLSPEC noDraw(GLenum, GLsizei, GLenum, const void*) {}

// While it lives, draw calls cost nothing (the rest of GL works as usual).
class DrawsDiscarded {
public:
    explicit DrawsDiscarded(bool discard) : saved_(epoxy_glDrawElements) {
        if (discard) epoxy_glDrawElements = noDraw;
    }
    ~DrawsDiscarded() { epoxy_glDrawElements = saved_; }

private:
    decltype(epoxy_glDrawElements) saved_;
};

template <class Batch>
std::unique_ptr<Batch> batchFor(Scene& s) {
    auto batch = std::make_unique<Batch>(*s.context, SpriteBatch::MAX_SIZE);
    batch->resize(kWindow, kWindow);
    batch->setViewPositionAndScale({0, 0}, {1, 1});
    return batch;
}

// textureOf(i): the texture of sprite i.
template <class TextureOf>
void spriteFrame(benchmark::State& state, TextureOf textureOf) {
    Scene& s = scene();
    auto batch = batchFor<SpriteBatch>(s);
    DrawsDiscarded cpuOnly(state.range(0) == 0);
    for (auto _ : state) {
        batch->begin();
        for (int i = 0; i < kSprites; ++i)
            batch->addSprite(textureOf(s, i), s.transforms[i], s.corners, s.uvs, s.colour);
        batch->end();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_SpriteBatchOneTexture(benchmark::State& state) {
    spriteFrame(state, [](Scene& s, int) { return s.textures[0].get(); });
}
void BM_SpriteBatchEightTexturesInRuns(benchmark::State& state) {
    spriteFrame(state,
                [](Scene& s, int i) { return s.textures[static_cast<std::size_t>(i * 8 / kSprites)].get(); });
}
void BM_SpriteBatchEightTexturesAlternating(benchmark::State& state) {
    spriteFrame(state, [](Scene& s, int i) { return s.textures[static_cast<std::size_t>(i % 8)].get(); });
}

void BM_TriangleBatch(benchmark::State& state) {
    Scene& s = scene();
    auto batch = batchFor<TriangleBatch>(s);
    const float corners[] = {-1, -1, 1, -1, 0, 1};
    const float uvs[] = {0, 1, 1, 1, 0.5f, 0};
    DrawsDiscarded cpuOnly(state.range(0) == 0);
    for (auto _ : state) {
        batch->begin();
        for (int i = 0; i < kSprites; ++i)
            batch->addTriangle(s.textures[0].get(), s.transforms[i], corners, uvs, s.colour);
        batch->end();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

// The same vertices written by a plain loop into the array and sent in one upload; with
// `draw`, also drawn in one call through a batch's shader, buffers and texture.
void floor(benchmark::State& state, int floatsPerItem, bool draw) {
    Scene& s = scene();
    auto batch = batchFor<SpriteBatch>(s);
    std::vector<float>& vertices = batch->vertexBuffer->vertices;
    const int corners = floatsPerItem / 12;
    for (auto _ : state) {
        if (draw) batch->begin();  // binds the shader, buffers and attribute arrays
        float* out = vertices.data();
        for (int i = 0; i < kSprites; ++i) {
            const geom::Mat23& m = s.transforms[static_cast<std::size_t>(i)];
            for (int k = 0; k < corners; ++k, out += 12) {
                out[0] = static_cast<float>(m.a);
                out[1] = static_cast<float>(m.b);
                out[2] = static_cast<float>(m.c);
                out[3] = static_cast<float>(m.d);
                out[4] = static_cast<float>(m.tx);
                out[5] = static_cast<float>(m.ty);
                out[6] = s.corners[2 * k];
                out[7] = s.corners[2 * k + 1];
                out[8] = s.uvs[2 * k];
                out[9] = s.uvs[2 * k + 1];
                out[10] = s.colour;
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        batch->vertexBuffer->bind();
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(kSprites) * floatsPerItem * 4,
                        vertices.data());
        if (draw) {
            s.textures[0]->bind();
            glDrawElements(GL_TRIANGLES, kSprites * 6, GL_UNSIGNED_SHORT, nullptr);
            batch->end();
        } else {
            batch->vertexBuffer->unbind();
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_FloorQuadsFillAndUpload(benchmark::State& state) { floor(state, 48, false); }
void BM_FloorQuadsFillUploadAndDraw(benchmark::State& state) { floor(state, 48, true); }
void BM_FloorTrianglesFillAndUpload(benchmark::State& state) { floor(state, 36, false); }

BENCHMARK(BM_FloorQuadsFillAndUpload)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorQuadsFillUploadAndDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteBatchOneTexture)->ArgName("gpu")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteBatchEightTexturesInRuns)->ArgName("gpu")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteBatchEightTexturesAlternating)
    ->ArgName("gpu")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorTrianglesFillAndUpload)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriangleBatch)->ArgName("gpu")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Collects the frame times (the median when repeated) to print ns per item and the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const std::string base = name.substr(0, name.find("_median"));
            nsPerItem[base] = run.GetAdjustedRealTime() * 1000.0 / kSprites;  // microseconds per frame
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto line = [&](const char* name, const char* floorName) {
            if (!nsPerItem.count(name) || !nsPerItem.count(floorName)) return;
            std::printf("%-46s %8.1f ns/item %8.2f x %s\n", name, nsPerItem[name],
                        nsPerItem[name] / nsPerItem[floorName], floorName);
        };
        std::printf("\nPer item, and against the floor:\n");
        for (const char* name : {"BM_SpriteBatchOneTexture/gpu:0", "BM_SpriteBatchEightTexturesInRuns/gpu:0",
                                 "BM_SpriteBatchEightTexturesAlternating/gpu:0"})
            line(name, "BM_FloorQuadsFillAndUpload");
        line("BM_TriangleBatch/gpu:0", "BM_FloorTrianglesFillAndUpload");
        line("BM_FloorQuadsFillUploadAndDraw", "BM_FloorQuadsFillAndUpload");
        for (const char* name : {"BM_SpriteBatchOneTexture/gpu:1", "BM_SpriteBatchEightTexturesInRuns/gpu:1",
                                 "BM_SpriteBatchEightTexturesAlternating/gpu:1"})
            line(name, "BM_FloorQuadsFillUploadAndDraw");
        line("BM_TriangleBatch/gpu:1", "BM_FloorTrianglesFillAndUpload");
    }

private:
    std::map<std::string, double> nsPerItem;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    scene();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
