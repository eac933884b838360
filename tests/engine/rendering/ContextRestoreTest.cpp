// A loss of the GL context and its restoration: every kind of GPU object is built again from
// its main-memory copy, in registration order, and the next frame draws the same pixels.
#include "Quads.h"
#include "RenderingFixture.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/gpu/IndexBuffer.h"
#include "engine/rendering/gpu/ShaderProgram.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/gpu/TriangleBatch.h"
#include "engine/rendering/gpu/VertexBuffer.h"
#include "platform/Stage.h"

namespace tarnwick::engine::rendering {
namespace {

using namespace rendering_testing;

// Draws a frame with GPU objects of several kinds, drops and restores the GL context through the
// stage, and draws the frame again to compare the pixels. The stage's two events reach the
// rendering context through listeners added in SetUp, and the context passes them on to its
// managed objects. Between the two frames the test asks GL itself whether the new ids are live and
// whether the buffers hold their data again. The fixture keeps the objects alive throughout, so
// the same wrappers must work before and after.
class ContextRestoreTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        RenderingContext::nonPowerOfTwoTextures = true;
        // Wired the way the shell wires it.
        stage().addEventListener(platform::events::CONTEXT_LOST,
                                 [this](const platform::StageEvent&) { context->contextLost(); });
        stage().addEventListener(platform::events::CONTEXT_RESTORED,
                                 [this](const platform::StageEvent&) { context->contextRestored(); });
        atlas = quadrants(*context);
        target = FrameBuffer::createMaxSizeAndQuality(*context, 32, 16);
        sprites = std::make_unique<SpriteBatch>(*context, 16);
        triangles = std::make_unique<TriangleBatch>(*context, 16);
        // The cast lets one loop serve both batches; position 0 and scale 1 leave their
        // coordinates in plain pixels.
        for (SpriteBatch* batch : {sprites.get(), static_cast<SpriteBatch*>(triangles.get())}) {
            batch->setViewPositionAndScale({0, 0}, {1, 1});
        }
        vertices = std::make_unique<VertexBuffer>(*context, 2, 3, true, false);
        // Filled before create(), and 2 × 3 = 6 floats to match the size given above. This array
        // is also what the test expects to find on the GPU after the restore.
        vertices->vertices = {1, 2, 3, 4, 5, 6};
        vertices->create();
        indices = std::make_unique<IndexBuffer>(*context, 3, true, false);
        indices->indices = {7, 8, 9};
        indices->create();
    }
    void TearDown() override {
        // Released in the reverse of the order they were made, and before the base class takes
        // down the context they were built on.
        indices.reset();
        vertices.reset();
        triangles.reset();
        sprites.reset();
        target.reset();
        atlas.reset();
        RenderingTest::TearDown();
    }

    // Into the frame buffer: the atlas on a blue ground. Into the window: the frame buffer's
    // picture on the left, a triangle of the atlas on the right.
    Picture drawFrame() {
        target->begin();
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // One batch draws into both the small frame buffer and the window, so its size has to be
        // set anew for each.
        sprites->resize(32, 16);
        sprites->begin();
        sprites->addSprite(atlas.get(), {}, quad(12, 12), fullUvs(), white());
        sprites->end();
        // Ends drawing into the frame buffer first; the clear that follows is meant for the
        // window.
        target->end();

        clearWindow(0, 0, 0);
        sprites->resize(kWidth, kHeight);
        sprites->begin();
        const Corners upright = {0, 1, 0, 0, 1, 0, 1, 1};  // GL rows are bottom first
        sprites->addSprite(target->texture.get(), geom::Mat23::translation(-14, 0), quad(32, 16), upright,
                           white());
        sprites->end();
        triangles->resize(kWidth, kHeight);
        triangles->begin();
        const float corners[] = {4, -20, 30, -20, 17, 20};
        const float uvs[] = {0, 1, 1, 1, 0.5f, 0};
        // An alpha of 200 blends the triangle with the ground, so blending has to come back
        // unchanged as well.
        triangles->addTriangle(atlas.get(), {}, corners, uvs, packed(255, 255, 255, 200));
        triangles->end();
        return readWindow(kWidth, kHeight);
    }

    std::unique_ptr<Texture> atlas;
    std::unique_ptr<FrameBuffer> target;
    std::unique_ptr<SpriteBatch> sprites;
    std::unique_ptr<TriangleBatch> triangles;
    std::unique_ptr<VertexBuffer> vertices;
    std::unique_ptr<IndexBuffer> indices;
};

TEST_F(ContextRestoreTest, EveryObjectIsRebuiltAndTheNextFrameIsTheSame) {
    Picture before = drawFrame();
    savePicture("before-context-loss", before);
    // The frame buffer's picture shows, upright: the atlas's red quarter at its top left.
    const std::array<int, 4> red = before.at(14, 27);
    EXPECT_GE(red[0], 250);
    EXPECT_LE(red[1] + red[2], 4);
    // A copy of the list, so that the order after the restore can be compared with the one before
    // the loss.
    const std::vector<ManagedObject*> order(context->managedObjects().begin(),
                                            context->managedObjects().end());
    // 1 for the atlas, 2 for the frame buffer and its texture, 2 × 2 for the batches' buffers, 1
    // for the shared program and 2 for the separate buffers make 10.
    ASSERT_EQ(order.size(), 10u)
        << "texture, frame buffer and its texture, two batches' buffers and the program they share, two buffers";
    EXPECT_EQ(sprites->get_shader(), triangles->get_shader());
    sprites->begin();  // leave some marks set across the loss
    sprites->end(false);

    ASSERT_TRUE(stage().simulateContextLoss());
    // The objects themselves survive the loss, and only their GPU side is gone, so these pointers
    // can still be read.
    for (ManagedObject* object : order) EXPECT_FALSE(object->bound);
    ASSERT_TRUE(stage().simulateContextRestore());
    EXPECT_TRUE(context->valid);
    // The same pointers in the same order: a rebuild neither registers an object twice nor moves
    // it.
    EXPECT_EQ(std::vector<ManagedObject*>(context->managedObjects().begin(), context->managedObjects().end()),
              order);

    // These GL queries are true only for names that exist in the current context, so ids left over
    // from the lost one would not do.
    EXPECT_TRUE(glIsTexture(atlas->id));
    EXPECT_TRUE(glIsTexture(target->texture->id));
    EXPECT_TRUE(glIsFramebuffer(target->id));
    EXPECT_TRUE(glIsProgram(sprites->get_shader()->program));
    EXPECT_TRUE(glIsProgram(triangles->get_shader()->program));
    EXPECT_TRUE(glIsBuffer(sprites->vertexBuffer->buffer));
    EXPECT_TRUE(glIsBuffer(triangles->indexBuffer->buffer));
    std::vector<float> vertexData(6);
    glBindBuffer(GL_ARRAY_BUFFER, vertices->buffer);
    // 24 bytes are 6 floats of 4 bytes; the indices below take 3 × 2 = 6.
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 24, vertexData.data());
    // Unbound again so that this direct binding does not reach the drawing that follows.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(vertexData, vertices->vertices);
    std::vector<std::uint16_t> indexData(3);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->buffer);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 6, indexData.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(indexData, indices->indices);

    Picture after = drawFrame();
    savePicture("after-context-restore", after);
    // Compared byte for byte with no tolerance, since the same input is drawn twice.
    EXPECT_TRUE(after.rgba == before.rgba) << "the restored objects draw the same frame";
}

}  // namespace
}  // namespace tarnwick::engine::rendering
