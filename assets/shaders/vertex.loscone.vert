#version 330 core
// Sight cones: a fan around the observer. Each vertex is the observer's position (the
// translation of its transform) plus an offset already measured along the world axes, so
// the offset is not turned; the transform's turn only tells the fragments where it faces.

in vec4 a_transformRow1;   // a, b, c, d: (c, d) is the observer's forward axis
in vec2 a_transformRow2;   // tx, ty: the observer's position
in vec2 a_vertexPosition;  // offset from the observer, game units
in vec2 a_texCoord;        // half-angle of the field of view (radians), sight radius (game units)
in vec4 a_color;

uniform mat4 u_projectionMatrix;
uniform mat4 u_viewMatrix;

out vec2 v_offset;
flat out vec2 v_forward;
flat out vec2 v_halfAngleAndRadius;
out vec4 v_color;

void main() {
    gl_Position = u_projectionMatrix * u_viewMatrix * vec4(a_transformRow2 + a_vertexPosition, 0.0, 1.0);
    v_offset = a_vertexPosition;
    v_forward = a_transformRow1.zw;
    v_halfAngleAndRadius = a_texCoord;
    v_color = a_color;
}
