#version 330 core
// The lit picture where nothing stands above the floor (the height map is black there), in a
// frame whose world picture and lightmap have one texel per window pixel: the world times the
// light under it, read texel by texel. It gives what fragment.lightmaplighting.frag blends over
// the window's black, byte for byte (the filter there gives the texel itself at a pixel's
// centre; the colour and alpha are rounded to bytes as a blend takes them, and their product as
// the software driver's blend rounds it; another driver's within 1), so the quad is opaque: no
// clear under it and no blending.

uniform sampler2D u_texture;
uniform sampler2D u_lightmapTexture;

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
    vec3 light = texelFetch(u_lightmapTexture, texel, 0).rgb;
    uvec4 lit = uvec4(floor(vec4(world.rgb * light, world.a) * v_color * 255.0 + 0.5));
    fragColor = vec4(overBlack(lit)) / 255.0;
}
