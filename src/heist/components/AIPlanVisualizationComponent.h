// Marks a character whose AI plan is drawn as a line: the plan of the state `state` (the one
// running when empty), in the named styles or the default style. A style is a record of
// `opacity` (0 to 1), `color` (0xRRGGBB) and `thickness`.
#pragma once

#include <string>

#include "ecs/Component.h"

namespace vesker::components {

class AIPlanVisualizationComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(AIPlanVisualizationComponent)
public:
    AIPlanVisualizationComponent();
    std::string toString() const override { return "AI Plan Visualization"; }
    // A new default style: opacity 1, colour 0xFF0000, thickness 2.
    static runtime::Value newDefaultStyle();
    // A new map of the record's style objects (the same objects) by field name.
    virtual runtime::Ref<runtime::StringMap> set_styles(const runtime::Value& value);
    virtual runtime::Ref<runtime::StringMap> get_styles();

    runtime::Value defaultStyle;  // a style of this component's own
    runtime::Ref<runtime::StringMap> _styles;  // null until `styles` is written
    std::string state;
};

}  // namespace vesker::components
