/*
 * Keeps a default style record, made at construction, and a map of named styles that the setter
 * replaces whole; the class registration exposes both to the runtime by name.
 */
#include "heist/components/AIPlanVisualizationComponent.h"

#include "heist/components/Conversions.h"
#include "heist/components/Package.h"

namespace vesker::components {

QUENDREL_DEFINE_CLASS(AIPlanVisualizationComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<AIPlanVisualizationComponent>& b) {
                          QUENDREL_FIELDS(b, defaultStyle);
                          QUENDREL_SETTER(b, styles);
                          QUENDREL_GETTER(b, styles);
                          QUENDREL_FIELDS(b, _styles);
                          VESKER_FIELDS_AS(b, Text, state);
                          b.constructor(tarnwick::engine::componentConstructor<AIPlanVisualizationComponent>());
                      })

AIPlanVisualizationComponent::AIPlanVisualizationComponent() : defaultStyle(newDefaultStyle()) {}

// Each call makes a new record, so a change to one component's default does not reach another's.
runtime::Value AIPlanVisualizationComponent::newDefaultStyle() {
    auto style = runtime::newRecord();
    style->set("opacity", 1.0);
    style->set("color", 0xFF0000);
    style->set("thickness", 2.0);
    return runtime::Value(style);
}

runtime::Ref<runtime::StringMap> AIPlanVisualizationComponent::set_styles(const runtime::Value& value) {
    // Starting from a new map drops names absent from the value: setting a and b, then only b,
    // leaves just b.
    _styles = runtime::make<runtime::StringMap>();
    eachField(value, [this](const std::string& name, const runtime::Value& style) { _styles->map.set(name, style); });
    return _styles;
}

// Returns the stored map itself, not a copy, so edits through it show here until the next
// set_styles.
runtime::Ref<runtime::StringMap> AIPlanVisualizationComponent::get_styles() { return _styles; }

}  // namespace vesker::components
