// A display object to draw lines on with a pen, in stage pixels (origin top-left, y down):
// `lineStyle` sets thickness, colour and alpha, `moveTo` places the pen, `lineTo` draws a
// segment and moves the pen there; `clear` empties the drawing. What was drawn since the last
// `clear` is drawn over the frame when the stage renders its children, with a line drawer made
// on the first render that has a line to draw (the GL context current then). Used for debug
// drawings. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/rendering/cameras/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/layers/fwd.h"
#include "geom/Vec2.h"
#include "platform/Stage.h"
#include "runtime/Objects.h"

namespace tarnwick::engine::rendering {

class LineCanvas : public platform::DisplayObject {
public:
    struct Segment {
        geom::Vec2 from, to;
        double thickness = 1;
        int color = 0;
        double alpha = 1;
    };

    explicit LineCanvas(RenderingContext* context);
    ~LineCanvas() override;

    void clear() { segments.clear(); }
    void lineStyle(double thickness, int color, double alpha);
    void moveTo(double x, double y) { pen_ = {x, y}; }
    void lineTo(double x, double y);
    void render() override;

    std::vector<Segment> segments;  // since the latest clear, in drawing order

private:
    RenderingContext* context_ = nullptr;
    Segment style_;  // thickness, colour and alpha of the next segment
    geom::Vec2 pen_;
    std::unique_ptr<LineDrawer> lines_;
    runtime::Ref<CameraComponent> overlay_;  // detached: the batch's pixel space
};

}  // namespace tarnwick::engine::rendering
