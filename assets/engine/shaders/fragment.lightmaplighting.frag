#version 330 core
// Composes the lit picture: the world as the main camera saw it (unit 0), times the light
// that reaches it (the lightmap, unit 2). The height map (unit 1, red channel: 0 floor, 1 the
// tallest) lifts a surface above the floor the lights were drawn on: a tall surface takes its
// light from a little further up the screen, a quarter of a game unit at full height.

uniform sampler2D u_texture;
uniform sampler2D u_heightmapTexture;
uniform sampler2D u_lightmapTexture;
uniform vec2 u_resolution;   // the main camera's viewport in pixels
uniform vec2 u_cameraScale;  // pixels per game unit

in vec2 v_texCoord;
in vec4 v_color;

out vec4 fragColor;

void main() {
    vec4 world = texture(u_texture, v_texCoord);
    float height = texture(u_heightmapTexture, v_texCoord).r;
    vec2 lift = vec2(0.0, height * 0.25 * u_cameraScale.y) / max(u_resolution, vec2(1.0));
    vec3 light = texture(u_lightmapTexture, v_texCoord + lift).rgb;
    fragColor = vec4(world.rgb * light, world.a) * v_color;
}
