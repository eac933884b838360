// The rubber band's drawing surface: a display object in the selection system's container
// that keeps the outlines drawn on it since its last `clear` and draws them over the frame
// with a line drawer, in stage pixels (origin top-left, y down). `drawSelection` turns a box
// between two world points into such an outline through a camera.
//
// The drawer is made on the first render that has outlines to draw; render needs the GL
// context current (the stage renders its children with it). Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/rendering/cameras/fwd.h"
#include "engine/rendering/layers/fwd.h"
#include "geom/Vec2.h"
#include "platform/Stage.h"
#include "runtime/Objects.h"

namespace tarnwick::engine::rendering {
class RenderingContext;
}  // namespace tarnwick::engine::rendering

namespace tarnwick::engine::control {

class SelectionVisualizationSprite : public platform::DisplayObject {
public:
    // An unfilled rectangle; width and height are negative when it was drawn leftwards or
    // upwards.
    struct Outline {
        double x = 0, y = 0, width = 0, height = 0;
        int color = 0xFFFFFF;
        double thickness = 2.0;
    };

    SelectionVisualizationSprite(rendering::CameraSystem* cameraSystem, rendering::RenderingContext* context);
    ~SelectionVisualizationSprite() override;

    // The outline of the box between two world points, through `camera` or else the camera
    // system's current camera; nothing without either.
    virtual void drawSelection(const geom::Vec2& from, const geom::Vec2& to, int color = 0xFFFFFF,
                               double thickness = 2.0, rendering::CameraComponent* camera = nullptr);
    // Lets go of the camera system and the drawer.
    virtual void dispose();

    // The drawing calls of the surface.
    void clear() { outlines.clear(); }
    void lineStyle(double thickness, int color);
    void drawRect(double x, double y, double width, double height);

    void render() override;

    geom::Vec2 pos, pos2;  // the screen corners of the latest box
    rendering::CameraSystem* cameraSystem = nullptr;
    std::vector<Outline> outlines;  // since the latest clear, in drawing order

private:
    rendering::RenderingContext* context_ = nullptr;
    Outline style_;  // colour and thickness of the next rectangle
    std::unique_ptr<rendering::LineDrawer> lines_;
    runtime::Ref<rendering::CameraComponent> overlay_;  // detached: the batch's pixel space
};

}  // namespace tarnwick::engine::control
