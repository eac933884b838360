// Forward declarations of the classes of engine/rendering/gpu, for headers that only name them.
#pragma once

namespace tarnwick::engine::rendering {
class FrameBuffer;
class Image;
class IndexBuffer;
class RenderingContext;
class ShaderProgram;
class SpriteBatch;
class Texture;
class TriangleBatch;
class VertexBuffer;
}  // namespace tarnwick::engine::rendering
