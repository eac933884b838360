#version 330 core
// The engine's default vertex shader: one quad (or triangle) corner per vertex, each item
// carrying its own 2-D affine transform, so items anywhere share one draw call.

in vec4 a_transformRow1;   // a, b, c, d: the images of the x and y axes
in vec2 a_transformRow2;   // tx, ty
in vec2 a_vertexPosition;  // the corner in the item's own space
in vec2 a_texCoord;
in vec4 a_color;           // r, g, b, a in 0..1

uniform mat4 u_projectionMatrix;
uniform mat4 u_viewMatrix;

out vec2 v_texCoord;
out vec4 v_color;

void main() {
    vec2 p = a_vertexPosition;
    vec2 world = vec2(a_transformRow1.x * p.x + a_transformRow1.z * p.y,
                      a_transformRow1.y * p.x + a_transformRow1.w * p.y) + a_transformRow2;
    gl_Position = u_projectionMatrix * u_viewMatrix * vec4(world, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
