#version 330 core
// The lit picture where the height map may lift a surface, in a frame whose three pictures have
// one texel per window pixel: fragment.lightmaplighting.frag with the world and the height read
// texel by texel, the light filtered from a little further up the screen (a quarter of a game
// unit at full height), and the result opaque as in fragment.lightmaplighting.texel.frag.

uniform sampler2D u_texture;
uniform sampler2D u_heightmapTexture;
uniform sampler2D u_lightmapTexture;
uniform vec2 u_resolution;   // the main camera's viewport in pixels
uniform vec2 u_cameraScale;  // pixels per game unit

in vec2 v_texCoord;
in vec4 v_color;

out vec4 fragColor;

// A byte times a byte over 255 as the blender rounds it: (ab + ab / 256 + 128) / 256.
uint timesByte(uint a, uint b) {
    uint ab = a * b;
    return (ab + (ab >> 8) + 128u) >> 8;
}

// The colour blended over opaque black by its alpha (source alpha, one minus source alpha):
// the colour times its alpha, and the alpha the black's full alpha leaves.
uvec4 overBlack(uvec4 c) {
    return uvec4(timesByte(c.r, c.a), timesByte(c.g, c.a), timesByte(c.b, c.a),
                 min(255u, timesByte(c.a, c.a) + timesByte(255u - c.a, 255u)));
}

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 world = texelFetch(u_texture, texel, 0);
    float height = texelFetch(u_heightmapTexture, texel, 0).r;
    vec2 lift = vec2(0.0, height * 0.25 * u_cameraScale.y) / max(u_resolution, vec2(1.0));
    vec3 light = textureLod(u_lightmapTexture, v_texCoord + lift, 0.0).rgb;
    uvec4 lit = uvec4(floor(vec4(world.rgb * light, world.a) * v_color * 255.0 + 0.5));
    fragColor = vec4(overBlack(lit)) / 255.0;
}
