#version 330 core
// Lines and arcs: the triangle batch's vertex layout, drawn in the vertex colour alone.

in vec4 a_transformRow1;   // a, b, c, d
in vec2 a_transformRow2;   // tx, ty
in vec2 a_vertexPosition;
in vec2 a_texCoord;        // unused: lines carry no texture
in vec4 a_color;

uniform mat4 u_projectionMatrix;
uniform mat4 u_viewMatrix;

out vec4 v_color;

void main() {
    vec2 p = a_vertexPosition;
    vec2 world = vec2(a_transformRow1.x * p.x + a_transformRow1.z * p.y,
                      a_transformRow1.y * p.x + a_transformRow1.w * p.y) + a_transformRow2;
    gl_Position = u_projectionMatrix * u_viewMatrix * vec4(world, 0.0, 1.0);
    v_color = a_color;
}
