#version 330 core
// Plain textured drawing: the texel on unit 0 tinted by the vertex colour (the fog renderer's
// view of its raw fog buffer).

uniform sampler2D u_texture;

in vec2 v_texCoord;
in vec4 v_color;

out vec4 fragColor;

void main() {
    fragColor = texture(u_texture, v_texCoord) * v_color;
}
