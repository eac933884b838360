package definitions;

// What the early builds showed over the title: a note that the game is not finished, and a
// way to send feedback. The title scene has a field for the note but shows none of it.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import vesker.LayerDefinitions;

var earlyAccess = {components: [
    {c: TransformComponent, d: {y: -220}},
    {c: PixelTextComponent, d: {text: "$earlyAccess", fontDefinition: {sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI}}}
]};
