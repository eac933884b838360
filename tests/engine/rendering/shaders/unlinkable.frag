#version 330 core
// Compiles alone, but has no main: linking fails.
out vec4 colour;
void helper() { colour = vec4(1.0); }
