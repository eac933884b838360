// Light levels at sight targets (package tarnwick.engine.physics), priority 14.
//
// The level's light sprites are drawn, every fifth frame after the world camera, into a grid
// of 256 × 256 frame buffers, each covering 4096 × 4096 level pixels (one texel per 16 × 16
// pixels), and the texel under each target whose `calculateBrightness` is set becomes its
// `rgbBrightness`: (red + green + blue) / 768, so white reads 765/768. Two sets of buffers
// alternate; a measurement reads the set drawn two periods earlier, so the first two read 0
// and a light shows 11 to 15 frames after it was drawn.
//
// A target outside the grid (also exactly on its right or bottom edge) and a buffer that
// cannot be read leave the target's value as it was.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "ecs/tools/ListIteratingSystem.h"
#include "engine/game/FieldOfViewSystem.h"
#include "engine/rendering/cameras/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/layers/fwd.h"

namespace tarnwick::engine::game {

class FieldOfViewMarkerVisibilitySystem : public ecs::tools::ListIteratingSystemOf<FieldOfViewMarkerNode> {
    QUENDREL_CLASS(FieldOfViewMarkerVisibilitySystem)
public:
    using Grid = std::vector<std::vector<std::unique_ptr<rendering::FrameBuffer>>>;  // [row][column]

    FieldOfViewMarkerVisibilitySystem();
    ~FieldOfViewMarkerVisibilitySystem() override;

    void init() override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double dt) override;
    int getSystemPriority() override { return 14; }

    // Builds the two buffer sets for a level of width × height pixels at scale pixels per
    // game unit, the lights being the sprites of `lightLayer`; a second call replaces the first.
    virtual void setupRenderAllLightsToFBs(int width, int height, int scaleX, int scaleY,
                                           rendering::Layer* lightLayer);
    // On measurement frames: draws the lights into the write set (the world camera's hook).
    virtual void afterRender(rendering::CameraComponent& camera);
    // The light level at a world point; nullopt outside the grid or when the buffer cannot be read.
    virtual std::optional<double> getRGBBrightness(double x, double y);

    int updateEveryNthFrame = 5;
    int updateCount = 0;
    std::array<std::uint8_t, 4> pixel{};  // the one read-back buffer
    int width = 0;
    int height = 0;
    int frameBufferSize = 4096;
    int frameBufferSizeInWorld = 0;
    int frameBufferScaleFactor = 16;
    int horizontalFBCount = 0;
    int verticalFBCount = 0;
    Grid fbs;
    Grid fbs2;
    Grid* writeFbs = nullptr;
    Grid* readFbs = nullptr;
    std::unique_ptr<rendering::SpriteBatch> spriteBatch;
    int defaultCameraScaleX = 0;
    int defaultCameraScaleY = 0;
    int cameraOrigoWorldX = 0;
    int cameraOrigoWorldY = 0;
    geom::Vec2 frameBufferCameraScale;
    geom::Vec2 frameBufferCameraPosition;
    rendering::Layer* lightLayer = nullptr;  // the render system's layer
    bool even = false;

private:
    bool measuring() const { return updateCount % updateEveryNthFrame == 0; }
    void releaseGrid();
};

}  // namespace tarnwick::engine::game
