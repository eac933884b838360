/*
 * Turns the sprites of a level's last frame into one fixed list of clip-space quads and replays
 * them with bare GL calls. The constructor does the reading from the engine: take appends each
 * pass's quads to a shared vertex list, the window quad follows, and only then can the index
 * buffer be sized. Afterwards frame and drawPass work from that stored list, so later movement in
 * the level does not show. The sprite textures are held by id alone and stay the engine's, so the
 * level must keep them alive while frame is in use. A GL context must be current from construction
 * to destruction.
 */
#include "PlainLevelPasses.h"

#include <epoxy/gl.h>

#include <cstring>
#include <string>

#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/rendering/layers/Layer.h"
#include "engine/rendering/layers/LightmapLightingSystem.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/Tilesheet.h"
#include "runtime/Assets.h"
#include "PlainGl.h"

namespace bench {

namespace rendering = tarnwick::engine::rendering;
using plain_gl::KeepState;
using plain_gl::kSprite;
using plain_gl::kVertex;
using plain_gl::program;

namespace {

// The clip-space point of a world point: projection times view, as the vertex shader has it.
struct ClipOf {
    // Column by column: m[col * 4 + row], so m[12] and m[13] hold the translation.
    tarnwick::util::Mat4 m{};
    explicit ClipOf(const rendering::CameraComponent& c) {
        const tarnwick::util::Mat4& p = c.projectionMatrix;
        const tarnwick::util::Mat4& v = c.viewMatrix;
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) {
                float sum = 0;
                for (int k = 0; k < 4; ++k) sum += p[static_cast<std::size_t>(k * 4 + row)] * v[static_cast<std::size_t>(col * 4 + k)];
                m[static_cast<std::size_t>(col * 4 + row)] = sum;
            }
    }
    // Sprites lie at z = 0, so the third column drops out. There is no division by w, which holds
    // only for a projection that leaves w at 1.
    void operator()(double x, double y, float& cx, float& cy) const {
        cx = static_cast<float>(m[0] * x + m[4] * y + m[12]);
        cy = static_cast<float>(m[1] * x + m[5] * y + m[13]);
    }
};

void rgbOf(int colour, float out[3]) {
    const auto c = rendering::RenderingContext::opaque(static_cast<std::uint32_t>(colour));
    out[0] = c[0], out[1] = c[1], out[2] = c[2];
}

}  // namespace

// Passing no pixels only reserves the storage. The texture has no mipmaps, so the minifying filter
// must be one that needs none, or the texture would be incomplete and could not be sampled.
void PlainLevelPasses::Target::make(int width, int height) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

void PlainLevelPasses::Target::release() {
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
}

PlainLevelPasses::PlainLevelPasses(rendering::RenderSystem& renderer, rendering::LightmapLightingSystem& lighting,
                                   rendering::CameraComponent& world, rendering::CameraComponent& lights,
                                   rendering::CameraComponent* screen, int width, int height)
    : width_(width), windowHeight_(height) {
    const KeepState keep;
    sprite_ = program(kVertex, kSprite);
    const std::string composePath = "assets/" + lighting.composeShaderFor(lights);
    compose_ = program(kVertex, runtime::assets::readText(composePath).value_or(""));
    // One test decides both: a compose by texel neither blends nor needs a cleared window, the
    // filtered one does both.
    composeBlends_ = composeOverClear_ = !lighting.composesByTexel(lights);
    glUseProgram(compose_);
    // The sampler units must match those frame binds: 0 world, 1 height map, 2 lights. Uniforms
    // stay with the program, so setting them once here is enough, but the program must be in use
    // while they are set.
    glUniform1i(glGetUniformLocation(compose_, "u_texture"), 0);
    glUniform1i(glGetUniformLocation(compose_, "u_heightmapTexture"), 1);
    glUniform1i(glGetUniformLocation(compose_, "u_lightmapTexture"), 2);
    resolution_[0] = static_cast<float>(world._width), resolution_[1] = static_cast<float>(world._height);
    const geom::Vec2 scale = world.transform ? world.transform->get_scale() : geom::Vec2(1, 1);
    cameraScale_[0] = static_cast<float>(scale.x), cameraScale_[1] = static_cast<float>(scale.y);
    glUniform2f(glGetUniformLocation(compose_, "u_resolution"), resolution_[0], resolution_[1]);
    glUniform2f(glGetUniformLocation(compose_, "u_cameraScale"), cameraScale_[0], cameraScale_[1]);
    rgbOf(world.backgroundColor, worldClear_);
    rgbOf(lights.backgroundColor, lightsClear_);

    // The world camera is taken twice, for colour and for height maps, so both targets line up
    // pixel for pixel.
    take(renderer, world, world_, false);
    take(renderer, world, heights_, true);
    take(renderer, lights, lights_, false);
    if (screen) take(renderer, *screen, screen_, false);
    worldQuads = heights_.first - world_.first;
    heightQuads = lights_.first - heights_.first;
    lightQuads = screen_.first - lights_.first;
    screenQuads = quads_ - screen_.first;
    // The window quad, last: the lighting system's (opaque white as its colour packs it).
    const float corners[4][4] = {{-1, 1, 0, 1}, {-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}};
    const float white = static_cast<float>(tarnwick::util::MathUtils::colorToFloat(255, 255, 255, 255));
    for (const auto& c : corners) vertices_.insert(vertices_.end(), {c[0], c[1], c[2], c[3], white});
    // Counting the window quad gives it indices of its own and makes it number quads_ - 1, where
    // frame looks for it.
    ++quads_;

    std::vector<GLuint> indices;
    // Two triangles per quad sharing the diagonal from corner 0 to 2: quad 2 gives 8, 9, 10 and 8,
    // 10, 11.
    for (GLuint q = 0; q < static_cast<GLuint>(quads_); ++q)
        indices.insert(indices.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), nullptr, GL_STREAM_DRAW);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    // A vertex is 5 floats, 20 bytes: position at 0, texture coordinates at 8, colour at 16. The
    // colour's float is read as four bytes, each scaled from 0..255 to 0..1.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 5 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glGenBuffers(1, &ibo_);
    // The vertex array records this binding, so vao_ must still be bound here; frame then gets the
    // indices by binding vao_ alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
    worldTarget_.make(width, height);
    heightTarget_.make(width, height);
    lightTarget_.make(width, height);
}

PlainLevelPasses::~PlainLevelPasses() {
    const KeepState keep;
    for (Target* t : {&worldTarget_, &heightTarget_, &lightTarget_}) t->release();
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(sprite_);
    glDeleteProgram(compose_);
}

// The sprites of the camera's sprite layers that its last pass drew, in order, as clip-space
// quads: with their colour texture, or their atlas's height map (`heightmaps`: those alone).
void PlainLevelPasses::take(rendering::RenderSystem& renderer, rendering::CameraComponent& camera, Pass& pass,
                            bool heightmaps) {
    pass.first = quads_;
    // Height maps use plain alpha blending whatever the camera's own blend factors are.
    pass.blendSrc = static_cast<unsigned>(heightmaps ? GL_SRC_ALPHA : camera.blendSrc);
    pass.blendDst = static_cast<unsigned>(heightmaps ? GL_ONE_MINUS_SRC_ALPHA : camera.blendDst);
    const ClipOf clip(camera);
    for (int index : camera.renderLayers) {
        auto* layer = dynamic_cast<rendering::Layer*>(renderer.findLayer(index));
        if (!layer || !layer->visible) continue;
        for (const rendering::Layer::Entry& e : layer->entries()) {
            if (!e.node) continue;
            rendering::SpriteComponent& s = *e.sprite;
            if (s.shouldNotBeDrawn() || s.culled || !s.texture || !s.tilesheet) continue;
            rendering::Texture* texture = heightmaps ? s.tilesheet->heightmapTexture : s.texture;
            if (!texture) continue;
            // A sprite without an animation shows frame 0 of its sheet.
            const int frame = s.currentAnimation ? s.currentAnimation->indice : 0;
            float corner[8], uv[8];
            if (s.clipVertices) {
                // Picks the stored corners 0, 3, 2, 1: the same outline walked the other way
                // round, starting from the same corner.
                static constexpr int order[8] = {0, 1, 6, 7, 4, 5, 2, 3};
                for (int i = 0; i < 8; ++i) corner[i] = (*s.clipVertices)[static_cast<std::size_t>(order[i])];
            } else {
                s.tilesheet->getVertices(corner, frame, s.tilesheet->textureScale * s.scale);
            }
            if (s.clipUVs)
                std::memcpy(uv, s.clipUVs->data(), sizeof uv);
            else
                s.tilesheet->getUVs(uv, frame, s.flipX, s.flipY, s.flipXY);
            const geom::Mat23& m = e.transform->get_global();
            // Under a screen projection the sprite's own y axis is flipped about its origin: with
            // b = 0, d = 1 and ty = 100, a corner at y = 8 lands at 92 instead of 108.
            const double d = camera.screenProjection ? -m.d : m.d;
            // The float is only a carrier for four packed colour bytes; arithmetic on it would
            // scramble the channels.
            const auto colour = static_cast<float>(s._colorABGR);
            for (int k = 0; k < 4; ++k) {
                const double px = corner[2 * k], py = corner[2 * k + 1];
                float cx = 0, cy = 0;
                clip(m.a * px + m.c * py + m.tx, m.b * px + d * py + m.ty, cx, cy);
                vertices_.insert(vertices_.end(), {cx, cy, uv[2 * k], uv[2 * k + 1], colour});
            }
            // Only neighbours with the same texture share a draw: textures A, A, B, A make three
            // draws of 2, 1 and 1 quads. Merging the last A into the first would change what
            // overlaps what.
            if (pass.draws.empty() || pass.draws.back().texture != texture->id) pass.draws.push_back({texture->id, 0});
            ++pass.draws.back().quads;
            ++quads_;
        }
    }
}

// Expects vao_, the sprite program and texture unit 0 to be active already. Since a pass's quads
// are contiguous, a running count finds each draw: quad 10 starts at index 60, byte 240.
void PlainLevelPasses::drawPass(const Pass& pass) const {
    glBlendFunc(pass.blendSrc, pass.blendDst);
    int first = pass.first;
    for (const Draw& d : pass.draws) {
        glBindTexture(GL_TEXTURE_2D, d.texture);
        glDrawElements(GL_TRIANGLES, 6 * d.quads, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::size_t>(6 * first) * sizeof(GLuint)));
        first += d.quads;
    }
}

void PlainLevelPasses::frame(const std::function<void(int)>& done) {
    const KeepState keep;
    // Without a callback nothing waits for the driver, so an untimed frame is not slowed by a
    // glFinish after each pass.
    auto passed = [&](int pass) {
        if (!done) return;
        glFinish();
        done(pass);
    };
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data());
    // One viewport serves every pass, because the three targets were made with the window's width
    // and height.
    glViewport(0, 0, width_, windowHeight_);
    glEnable(GL_BLEND);
    glUseProgram(sprite_);
    glActiveTexture(GL_TEXTURE0);
    auto into = [](const Target& t, const float rgb[3]) {
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glClearColor(rgb[0], rgb[1], rgb[2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    into(worldTarget_, worldClear_);
    drawPass(world_);
    passed(0);
    const float black[3] = {0, 0, 0};
    into(heightTarget_, black);
    drawPass(heights_);
    passed(1);
    into(lightTarget_, lightsClear_);
    drawPass(lights_);
    passed(2);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (composeOverClear_) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (composeBlends_) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        // The window quad covers every pixel, so unblended it simply replaces what was there.
        glDisable(GL_BLEND);
    }
    glUseProgram(compose_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, heightTarget_.texture);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, lightTarget_.texture);
    // Unit 0 comes last so that it stays active: drawPass binds the screen sprites' textures to
    // whichever unit is active.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, worldTarget_.texture);
    // The window quad is the last one: with 500 quads it starts at index 2994, byte 11976.
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::size_t>(6 * (quads_ - 1)) * sizeof(GLuint)));
    passed(3);
    // Blending may have been switched off for the compose, and the screen sprites need it again
    // along with their own program.
    glEnable(GL_BLEND);
    glUseProgram(sprite_);
    drawPass(screen_);
    passed(4);
}

}  // namespace bench
