// The engine's handle on the OpenGL context.
//
// - Owns the OpenGL view whose render callback drives the frame loop, and keeps the GL
//   viewport at the size last given to `resize`.
// - Probes the GPU once per process and combines the answers with the command-line options
//   into the process-wide settings texture and frame-buffer code reads (the statics below).
// - Keeps the registry of managed GPU objects (ManagedObject.h), in registration order.
// - Runs the context-loss protocol: on loss every managed object forgets that it is bound (no
//   GL call: the GL objects died with the context); on restore every managed object builds its
//   resource again, in registration order, and the viewport is set again.
//
// Main thread only, with the window's GL context current.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ecs/signals/Signal.h"
#include "engine/rendering/gpu/ManagedObject.h"
#include "engine/rendering/gpu/fwd.h"
#include "platform/fwd.h"
#include "runtime/Value.h"

namespace tarnwick::engine::rendering {

class RenderingContext {
public:
    // width, height: the viewport in pixels. The four options are the command-line values of
    // the same names (null when absent): maxTextureSize and the two qualities count only as
    // Int, noNonPowerOfTwoTextures only as Bool; anything else is ignored. Throws
    // runtime::Failure "ERROR: OpenGLView is not supported!" where there is no GL view.
    RenderingContext(int width, int height, const runtime::Value& textureQuality = {},
                     const runtime::Value& fboQuality = {}, const runtime::Value& maxTextureSize = {},
                     const runtime::Value& noNonPowerOfTwoTextures = {});
    virtual ~RenderingContext();
    RenderingContext(const RenderingContext&) = delete;
    RenderingContext& operator=(const RenderingContext&) = delete;

    // Creates the view when missing, binds the context's vertex array object; marks the
    // context valid.
    virtual void init();
    // Stores the size and sets the viewport (the size only while the context is not valid).
    virtual void resize(int width, int height);
    // Appends at the tail; duplicates are not prevented.
    virtual void addManagedObject(ManagedObject& object);
    // Removes the first entry that is this very object; returns it, or null when it was not
    // registered.
    virtual ManagedObject* removeManagedObject(ManagedObject& object);
    // Destroys every managed object (each unregisters itself meanwhile), empties the registry
    // and releases the view. Nothing re-creates the context afterwards. While the GL context is
    // lost the objects are only unregistered (their destroy would call GL).
    virtual void destroy();
    virtual void contextLost();
    virtual void contextRestored();
    // The GPU report, nine lines on standard output.
    virtual void printStats();

    // --- What the render targets hold ---------------------------------------------------------
    // A whole clear of a target that already holds nothing but the same colour changes no
    // pixel, and the frame skips it. Every draw (the sprite batch's) and every other write marks
    // the bound target as drawn; frame buffers keep their own state, the window's is here.
    //
    // Clears the bound target (the frame buffer begun last, else the window) to the colour,
    // unless a whole clear to it is all the target has seen since; a clear inside a scissor
    // rectangle always runs and counts as a draw. The colour mask is expected to be open.
    void clearTarget(float r, float g, float b, float a);
    // Something other than a whole clear wrote into the bound target.
    void noteDrawn();
    // The window was cleared outside the context (the stage's background), to the colour.
    void noteWindowCleared(float r, float g, float b, float a);

    // --- Frames nobody looks at -----------------------------------------------------------------
    // While `picturesUnseen` is on, the draws and clears (clearTarget) into the window and into
    // the targets a camera clears and draws whole in each of its passes
    // (FrameBuffer::redrawnEachPass) are left out, and what those targets hold counts as not
    // known; everything else the frame does runs as always: the systems, the batching, the
    // texture uploads, and the draws into every other target, among them those the game reads
    // back (the light levels) and those that keep what earlier frames drew. The same holds
    // through every frame the stage of the view does not show or renders with its pictures left
    // out (platform::Stage::frameShown): that is how the game's and the tests' frames go unseen;
    // this switch is for draws made outside a stage's frame. The pictures come back whole from
    // the first frame drawn again.
    bool picturesUnseen = false;
    // Whether a draw into the bound target is left out now (above).
    bool leavesOutDraws() const;

    // --- Sheets of the scene -------------------------------------------------------------------
    // Gives back the GL storage of textures read from an asset (Texture::releasable), so that
    // the sheets of the scenes before hold little memory while another scene runs; what a scene
    // draws comes back as it draws it. Called as a scene starts, once it asked for its sprite
    // sheets: the textures of the sheets it asked for again (Texture::askedForByScene) keep
    // their storage, so that the sheets every level draws are not read, decoded and uploaded
    // again at each level; those of them it did not draw by the end of its first frame
    // (releaseUndrawnAssetTextures) count from then on with the textures it did not ask for.
    //
    // Of those (the idle textures), the ones drawn last keep their storage while they fit in
    // `keptTextureBytes` together (one that does not fit is given back and the next is tried),
    // so that the pictures a scene draws at each visit (the city map's polaroids, a level's
    // objectives, the sheets some levels draw and others not) are decoded once a run while the
    // large sheets of the title and the map go. A texture no scene has drawn goes.
    //
    // A texture asked for that every start it was kept through so far kept in vain (Texture::
    // keptInVain), and that is larger than the budget, gives its storage back as the scene
    // starts, so that a level does not hold the city map's sheet through the frame that uploads
    // its own; a smaller one stays for the budget.
    void releaseAssetTextures();
    void releaseUndrawnAssetTextures();
    // From level to level the idle textures are 5.8 MB at most (every level's objectives and
    // the sheets some of them draw, mipmaps included).
    std::size_t keptTextureBytes = std::size_t{8} << 20;
    // Counts the sprite batches' draws: each stamps its texture (Texture::lastDrawn).
    std::uint64_t drawStamp = 0;

    // --- Targets kept between scenes ------------------------------------------------------------
    // A scene's cameras let go of their frame buffers as it ends and the next scene's cameras
    // ask for targets of the same size: a buffer given to keepFrameBuffer while `keepTargets`
    // is on (the game turns it on while a scene ends) is handed out again, blank, by
    // takeFrameBuffer for its size instead of a new one being made; at other times it is
    // destroyed. What the next scene did not take by the end of its first frame goes
    // (releaseKeptFrameBuffers), so no memory is held past the scene change.
    void keepFrameBuffer(std::unique_ptr<FrameBuffer> target);
    // A kept target of exactly width × height, cleared to transparent black; null when none.
    std::unique_ptr<FrameBuffer> takeFrameBuffer(int width, int height);
    void releaseKeptFrameBuffers();

    using Colour = std::array<float, 4>;
    // An opaque 0xRRGGBB colour as the clears take it.
    static Colour opaque(std::uint32_t rgb) {
        return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
    }
    bool keepTargets = false;
    // The bound frame buffer, null while the window is the target (set by FrameBuffer).
    FrameBuffer* boundTarget = nullptr;
    // The colour the window holds alone since it was last wholly cleared; none once drawn.
    std::optional<Colour> windowHolds;

    const std::list<ManagedObject*>& managedObjects() const { return managedObjects_; }

    // A texture atlases share: made once per image object and filtering (Tilesheet). `use` is
    // the token each atlas drawing with it holds; the GL texture goes with the last token.
    struct SharedTexture {
        std::weak_ptr<Texture> texture;
        std::weak_ptr<Texture> use;
    };
    // By image and mipmapping.
    std::map<std::pair<const Image*, bool>, SharedTexture> sharedTextures;

    // The program linked from these two shader assets, made once per context and shared by
    // whoever draws with it (every sprite batch's default shader, every line drawer's): a linked
    // program holds about a megabyte of the driver's memory, and a level makes a dozen batches.
    // It goes with its last holder, except while `keepTargets` is on: then it is kept, as the
    // targets are, for the next scene's holders (the driver compiled its code for the states it
    // was drawn with, and would compile it again), and goes at releaseKeptFrameBuffers unless
    // asked for again. Raises what ShaderProgram's constructor raises.
    std::shared_ptr<ShaderProgram> sharedProgram(std::string_view vertexShaderPath, std::string_view fragmentShaderPath);
    // How many shared programs are kept for the next scene now.
    std::size_t keptProgramCount() const;

    std::shared_ptr<platform::OpenGLView> view;  // null after destroy
    int width = 0;
    int height = 0;
    bool valid = false;
    ecs::signals::Signal1<RenderingContext*> lost;      // at the end of contextLost
    ecs::signals::Signal1<RenderingContext*> restored;  // at the end of contextRestored

    // Process-wide settings, shared by every context.
    static inline double textureQuality = 1.0;  // 0.25, 0.5, 0.75 or 1 from the command line
    static inline double fboQuality = 1.0;
    static inline int maxTextureSize = 64;  // the GPU's limit after the first construction
    static inline bool nonPowerOfTwoTextures = false;
    static inline bool gpuPropertiesChecked = false;

    // The GPU's extension names include one of the two that allow non-power-of-two textures.
    static bool gpuAllowsNonPowerOfTwoTextures();

private:
    void probeGpu();
    void applyOptions(const runtime::Value& textureQuality, const runtime::Value& fboQuality,
                      const runtime::Value& maxTextureSize, const runtime::Value& noNonPowerOfTwoTextures);

    std::list<ManagedObject*> managedObjects_;
    std::vector<std::unique_ptr<FrameBuffer>> keptTargets_;
    using ProgramKey = std::pair<std::string, std::string>;
    std::map<ProgramKey, std::weak_ptr<ShaderProgram>, std::less<>> sharedPrograms_;
    // The shared programs whose last holder went while `keepTargets` was on. The holders'
    // deleter reaches it through a weak pointer: a holder may outlive the context.
    struct KeptPrograms {
        RenderingContext* owner;
        std::map<ProgramKey, std::unique_ptr<ShaderProgram>, std::less<>> programs;
    };
    std::shared_ptr<KeptPrograms> keptPrograms_;
    std::shared_ptr<ShaderProgram> shareProgram(std::unique_ptr<ShaderProgram> program, const ProgramKey& key);
    void keepIdleTexturesWithinBudget(bool sceneStarting);

    bool keptUndrawn_ = false;  // some texture's keptThroughStart or releasedAtStart is set
    std::uint64_t sceneStartStamp_ = 0;  // drawStamp as the scene started
    // The core profile draws only with a vertex array object bound. One is made per GL
    // context and stays bound, so that buffers and attribute arrays behave for every GPU
    // object as on a context without that requirement.
    unsigned vertexArray_ = 0;
};

}  // namespace tarnwick::engine::rendering
