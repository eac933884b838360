#version 330 core
// The fog of war over a camera's picture. The quad covers the fog buffer's square, so its
// texture coordinates address the fog buffer (unit 1, red channel: 1 where an observer sees,
// 0 where none does); the camera's picture (unit 0) covers the screen and is read at the
// fragment's own position over the camera's size in pixels. Unseen areas are darkened.

uniform sampler2D u_texture;     // the camera's picture
uniform sampler2D u_fogTexture;  // the fog buffer
uniform vec2 u_resolution;       // the camera's size in pixels

in vec2 v_texCoord;
in vec4 v_color;

out vec4 fragColor;

const float unseenLight = 0.3;

void main() {
    vec4 picture = texture(u_texture, gl_FragCoord.xy / max(u_resolution, vec2(1.0)));
    float seen = clamp(texture(u_fogTexture, v_texCoord).r, 0.0, 1.0);
    fragColor = vec4(picture.rgb * mix(unseenLight, 1.0, seen), picture.a) * v_color;
}
