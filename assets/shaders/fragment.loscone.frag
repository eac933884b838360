#version 330 core
// Sight cones: the visibility polygon kept within the half-angle either side of the facing
// and within the sight radius, translucent, fading out over the last tenth of the radius.

in vec2 v_offset;
flat in vec2 v_forward;
flat in vec2 v_halfAngleAndRadius;
in vec4 v_color;
out vec4 fragColor;

const float FILL_ALPHA = 0.35;

void main() {
    float radius = v_halfAngleAndRadius.y;
    float distance = length(v_offset);
    if (distance > radius) discard;
    float crossing = v_forward.x * v_offset.y - v_forward.y * v_offset.x;
    float along = dot(v_forward, v_offset);
    if (distance > 0.0 && abs(atan(crossing, along)) > v_halfAngleAndRadius.x) discard;
    float fade = 1.0 - smoothstep(0.9 * radius, radius, distance);
    fragColor = vec4(v_color.rgb, v_color.a * FILL_ALPHA * fade);
}
