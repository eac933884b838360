#version 330 core
// Lines and arcs: the vertex colour, no texture.

in vec4 v_color;
out vec4 fragColor;

void main() {
    fragColor = v_color;
}
