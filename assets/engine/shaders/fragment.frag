#version 330 core
// The engine's default fragment shader: the texel on unit 0 tinted by the vertex colour.

uniform sampler2D u_texture;

in vec2 v_texCoord;
in vec4 v_color;

out vec4 fragColor;

void main() {
    fragColor = texture(u_texture, v_texCoord) * v_color;
}
