// A rendering context on the offscreen GL window, the engine's assets as the asset root, a
// recorder of the GL calls that matter to the batches' performance rules, and pictures of
// what was drawn saved as PNGs under the build folder.
#pragma once

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "runtime/Reflect.h"

namespace rendering_testing {

// The GL calls made while a spy lives (the functions are hooked through libepoxy's pointers).
struct GLCall {
    std::string name;
    std::array<long long, 4> args{};
};

class GLSpy {
public:
    GLSpy();
    ~GLSpy();
    GLSpy(const GLSpy&) = delete;
    GLSpy& operator=(const GLSpy&) = delete;

    std::vector<GLCall> calls;
    // The texture bound to GL_TEXTURE_2D at each glDrawElements.
    std::vector<GLuint> textureAtDraw;
    void clear() {
        calls.clear();
        textureAtDraw.clear();
    }
    std::vector<GLCall> named(const std::string& name) const;
    int count(const std::string& name) const { return static_cast<int>(named(name).size()); }
    // The index counts of the draw calls, in order.
    std::vector<long long> drawCounts() const;
    // The byte counts of the glBufferSubData uploads, in order.
    std::vector<long long> uploads() const;
};

// The window's pixels, rows from the bottom, RGBA.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::array<int, 4> at(int x, int y) const {  // x from the left, y from the bottom
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

Picture readWindow(int width, int height);
// Writes the picture (rows bottom first) as <build>/tests/engine/rendering/pictures/<name>.png, top
// row first, and gives the file.
std::filesystem::path savePicture(const std::string& name, const Picture& picture);
// PNG bytes of a top-row-first RGBA image.
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgba);

// The text of the failure the action raises, or "(nothing raised)".
inline std::string failureText(const std::function<void()>& action) {
    try {
        action();
    } catch (const runtime::Failure& failure) {
        return runtime::toString(failure.value);
    }
    return "(nothing raised)";
}

// The context on the 64 x 48 test window, the engine's own assets as the asset root.
class RenderingTest : public GLTest {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override;
    void TearDown() override;
    void clearWindow(float r, float g, float b, float a = 1.0f) {
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    std::unique_ptr<tarnwick::engine::rendering::RenderingContext> context;

private:
    std::filesystem::path previousRoot_;
};

}  // namespace rendering_testing
