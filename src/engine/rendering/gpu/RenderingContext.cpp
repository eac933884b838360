#include "engine/rendering/gpu/RenderingContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/gpu/ShaderProgram.h"
#include "engine/rendering/gpu/Texture.h"
#include "platform/OpenGLView.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {
namespace {

std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Command-line quality levels 1..4 become quarters.
double qualityOf(int level) { return std::clamp(level, 1, 4) * 0.25; }

}  // namespace

ManagedObject::~ManagedObject() { unregister(); }

bool ManagedObject::contextLive() const { return registeredWith_ && registeredWith_->valid; }

void ManagedObject::unregister() {
    while (registeredWith_ && registeredWith_->removeManagedObject(*this)) {
    }
}

RenderingContext::RenderingContext(int w, int h, const runtime::Value& textureQualityOption,
                                   const runtime::Value& fboQualityOption,
                                   const runtime::Value& maxTextureSizeOption,
                                   const runtime::Value& noNonPowerOfTwoTexturesOption) {
    init();
    resize(w, h);
    if (!gpuPropertiesChecked) probeGpu();
    applyOptions(textureQualityOption, fboQualityOption, maxTextureSizeOption, noNonPowerOfTwoTexturesOption);
    printStats();
}

RenderingContext::~RenderingContext() {
    for (ManagedObject* object : managedObjects_) object->setRegisteredContext(nullptr);
}

void RenderingContext::init() {
    valid = false;
    if (!platform::OpenGLView::isSupported())
        runtime::raise(runtime::Value("ERROR: OpenGLView is not supported!"));
    if (!view) view = std::make_shared<platform::OpenGLView>();
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    vertexArray_ = vertexArray;
    valid = true;
}

void RenderingContext::resize(int w, int h) {
    width = w;
    height = h;
    if (valid) glViewport(0, 0, width, height);
}

// ---- GPU probe and options -----------------------------------------------------------------

bool RenderingContext::gpuAllowsNonPowerOfTwoTextures() {
    // The core profile has no single extension string: ask name by name.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (!name) continue;
        std::string_view text = reinterpret_cast<const char*>(name);
        if (text == "GL_ARB_texture_non_power_of_two" || text == "GL_OES_texture_npot") return true;
    }
    return false;
}

void RenderingContext::probeGpu() {
    gpuPropertiesChecked = true;
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    maxTextureSize = size;
    if (gpuAllowsNonPowerOfTwoTextures()) nonPowerOfTwoTextures = true;
}

void RenderingContext::applyOptions(const runtime::Value& textureQualityOption,
                                    const runtime::Value& fboQualityOption,
                                    const runtime::Value& maxTextureSizeOption,
                                    const runtime::Value& noNonPowerOfTwoTexturesOption) {
    // The size option can only lower the GPU's limit.
    if (maxTextureSizeOption.isInt()) maxTextureSize = std::min(maxTextureSizeOption.asInt(), maxTextureSize);
    if (noNonPowerOfTwoTexturesOption.isBool())
        nonPowerOfTwoTextures = !noNonPowerOfTwoTexturesOption.asBool();
    if (textureQualityOption.isInt()) textureQuality = qualityOf(textureQualityOption.asInt());
    if (fboQualityOption.isInt()) fboQuality = qualityOf(fboQualityOption.asInt());
}

void RenderingContext::printStats() {
    std::string report;
    report += "GRAPHICS CARD:\n";
    report += "- Vendor: " + glText(GL_VENDOR) + "\n";
    report += "- Card: " + glText(GL_RENDERER) + "\n";
    report += "- Driver: " + glText(GL_VERSION) + "\n";
    report += "- GLSL Version: " + glText(GL_SHADING_LANGUAGE_VERSION) + "\n";
    report += "- Max texture size: " + std::to_string(maxTextureSize) + "\n";
    report += std::string("- Allow use of non power of two textures: ") +
              (nonPowerOfTwoTextures ? "true" : "false") + "\n";
    report += "- Texture quality: " + runtime::numberToString(textureQuality) + "\n";
    report += "- FBO quality: " + runtime::numberToString(fboQuality) + "\n";
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
}

// ---- registry ------------------------------------------------------------------------------

void RenderingContext::addManagedObject(ManagedObject& object) {
    managedObjects_.push_back(&object);
    object.setRegisteredContext(this);
}

ManagedObject* RenderingContext::removeManagedObject(ManagedObject& object) {
    auto it = std::find(managedObjects_.begin(), managedObjects_.end(), &object);
    if (it == managedObjects_.end()) return nullptr;
    managedObjects_.erase(it);
    if (std::find(managedObjects_.begin(), managedObjects_.end(), &object) == managedObjects_.end())
        object.setRegisteredContext(nullptr);
    return &object;
}

void RenderingContext::destroy() {
    if (!valid) {
        // The GL context is gone and no GL call may be made: the objects' resources died with
        // it, so they are only let go of.
        for (ManagedObject* object : managedObjects_) object->setRegisteredContext(nullptr);
        managedObjects_.clear();
        keptTargets_.clear();
    }
    releaseKeptFrameBuffers();
    sharedPrograms_.clear();
    // Each object unregisters itself inside its destroy, and may take others with it: always
    // take the current head, and drop it only when it did not go by itself.
    while (!managedObjects_.empty()) {
        ManagedObject* object = managedObjects_.front();
        object->destroy();
        if (!managedObjects_.empty() && managedObjects_.front() == object) {
            managedObjects_.pop_front();
            if (std::find(managedObjects_.begin(), managedObjects_.end(), object) == managedObjects_.end())
                object->setRegisteredContext(nullptr);
        }
    }
    if (valid && vertexArray_ != 0) {
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertexArray_);
    }
    vertexArray_ = 0;
    valid = false;
    view.reset();
    width = 0;
    height = 0;
}

std::shared_ptr<ShaderProgram> RenderingContext::sharedProgram(std::string_view vertexShaderPath,
                                                              std::string_view fragmentShaderPath) {
    ProgramKey key{vertexShaderPath, fragmentShaderPath};
    auto it = sharedPrograms_.find(key);
    if (it != sharedPrograms_.end()) {
        // One destroyed under its holders (a program is unusable afterwards) is made again.
        if (std::shared_ptr<ShaderProgram> made = it->second.lock(); made && made->context == this) return made;
    }
    if (keptPrograms_) {
        auto kept = keptPrograms_->programs.find(key);
        if (kept != keptPrograms_->programs.end()) {
            std::unique_ptr<ShaderProgram> program = std::move(kept->second);
            keptPrograms_->programs.erase(kept);
            if (program->context == this) return shareProgram(std::move(program), key);
        }
    }
    return shareProgram(std::make_unique<ShaderProgram>(this, vertexShaderPath, fragmentShaderPath), key);
}

std::shared_ptr<ShaderProgram> RenderingContext::shareProgram(std::unique_ptr<ShaderProgram> program,
                                                              const ProgramKey& key) {
    if (!keptPrograms_) keptPrograms_ = std::make_shared<KeptPrograms>(KeptPrograms{this, {}});
    std::shared_ptr<ShaderProgram> shared(
        program.release(), [kept = std::weak_ptr<KeptPrograms>(keptPrograms_), key](ShaderProgram* p) {
            std::unique_ptr<ShaderProgram> last(p);
            const std::shared_ptr<KeptPrograms> k = kept.lock();
            if (!k || !k->owner->keepTargets || !k->owner->valid || p->context != k->owner) return;
            k->programs.try_emplace(key, std::move(last));  // one of the key is kept at most
        });
    sharedPrograms_[key] = shared;
    return shared;
}

std::size_t RenderingContext::keptProgramCount() const { return keptPrograms_ ? keptPrograms_->programs.size() : 0; }

// ---- context loss --------------------------------------------------------------------------

void RenderingContext::contextLost() {
    valid = false;
    boundTarget = nullptr;
    windowHolds.reset();
    for (ManagedObject* object : managedObjects_) object->bound = false;
    lost.dispatch(this);
}

void RenderingContext::contextRestored() {
    init();
    // A create may register further objects; they are made already and are not visited.
    std::size_t count = managedObjects_.size();
    auto it = managedObjects_.begin();
    for (std::size_t i = 0; i < count && it != managedObjects_.end(); ++i) {
        ManagedObject* object = *it++;
        object->create();
    }
    resize(width, height);
    restored.dispatch(this);
}

// --- Sheets of the scene -----------------------------------------------------------------------

void RenderingContext::releaseAssetTextures() {
    if (!valid) return;
    sceneStartStamp_ = drawStamp;
    for (ManagedObject* object : managedObjects_) {
        auto* texture = dynamic_cast<Texture*>(object);
        if (!texture) continue;
        const bool resident = texture->releasable() && !texture->storageReleased() && texture->id != 0;
        // Kept through the first frame in vain before, and too large for the budget to keep it
        // after that frame: given back now, not held beside the sheets that frame uploads.
        if (texture->askedForByScene && resident && texture->keptInVain && !texture->keptAndDrawn &&
            texture->residentBytes() > keptTextureBytes) {
            texture->releaseStorage();
            texture->releasedAtStart = true;
            keptUndrawn_ = true;
        } else if (texture->askedForByScene && resident) {
            texture->keptUndrawn = texture->keptThroughStart = true;
            keptUndrawn_ = true;
        }
        texture->askedForByScene = false;
    }
    keepIdleTexturesWithinBudget(true);
}

void RenderingContext::releaseUndrawnAssetTextures() {
    if (!keptUndrawn_) return;
    keptUndrawn_ = false;
    for (ManagedObject* object : managedObjects_) {
        auto* texture = dynamic_cast<Texture*>(object);
        if (!texture || !(texture->keptThroughStart || texture->releasedAtStart)) continue;
        if (texture->releasedAtStart) {
            // Made resident again by a draw: it would have been worth keeping.
            if (!texture->storageReleased()) texture->keptAndDrawn = true;
        } else if (texture->keptUndrawn) {
            texture->keptInVain = true;
            // Asked for but never drawn by any scene: nothing says it is drawn again soon. One
            // drawn before counts with the idle textures, within the budget.
            if (valid && texture->lastDrawn == 0) texture->releaseStorage();
        } else {
            texture->keptAndDrawn = true;
        }
        texture->keptUndrawn = texture->keptThroughStart = texture->releasedAtStart = false;
    }
    if (valid) keepIdleTexturesWithinBudget(false);
}

// The idle textures (resident asset textures the scene has neither drawn since it started nor
// asked for) that were drawn before stay, the latest drawn first, while they fit in the budget
// together; the others give their storage back. As the scene starts, those never drawn go too;
// later, one never drawn is the scene's own, made since it started (or asked for and dealt with).
void RenderingContext::keepIdleTexturesWithinBudget(bool sceneStarting) {
    std::vector<Texture*> idle;
    for (ManagedObject* object : managedObjects_) {
        auto* texture = dynamic_cast<Texture*>(object);
        if (!texture || texture->keptUndrawn || texture->lastDrawn > sceneStartStamp_) continue;
        if (!texture->releasable() || texture->storageReleased() || texture->id == 0) continue;
        if (texture->lastDrawn > 0)
            idle.push_back(texture);
        else if (sceneStarting)
            texture->releaseStorage();
    }
    std::sort(idle.begin(), idle.end(), [](const Texture* a, const Texture* b) { return a->lastDrawn > b->lastDrawn; });
    std::size_t room = keptTextureBytes;
    for (Texture* texture : idle) {
        const std::size_t bytes = texture->residentBytes();
        if (bytes <= room)
            room -= bytes;
        else
            texture->releaseStorage();
    }
}

// --- Targets kept between scenes ---------------------------------------------------------------

void RenderingContext::keepFrameBuffer(std::unique_ptr<FrameBuffer> target) {
    if (!target) return;
    if (!keepTargets || !valid || target->id == 0) {
        target->destroy();
        return;
    }
    if (target->bound) target->end();
    keptTargets_.push_back(std::move(target));
}

std::unique_ptr<FrameBuffer> RenderingContext::takeFrameBuffer(int width, int height) {
    for (auto it = keptTargets_.begin(); it != keptTargets_.end(); ++it) {
        if ((*it)->get_width() != width || (*it)->get_height() != height) continue;
        std::unique_ptr<FrameBuffer> target = std::move(*it);
        keptTargets_.erase(it);
        target->redrawnEachPass = false;  // blank for whatever draws into it next
        FrameBuffer* before = boundTarget;
        if (before) before->bound = false;
        target->begin();
        clearTarget(0, 0, 0, 0);
        target->end();
        if (before) before->begin();
        return target;
    }
    return nullptr;
}

void RenderingContext::releaseKeptFrameBuffers() {
    for (std::unique_ptr<FrameBuffer>& target : keptTargets_) target->destroy();
    keptTargets_.clear();
    // The programs kept beside them, which the next scene did not ask for.
    if (keptPrograms_) {
        auto programs = std::move(keptPrograms_->programs);
        keptPrograms_->programs.clear();
        programs.clear();
    }
}

// --- What the render targets hold -------------------------------------------------------------

void RenderingContext::clearTarget(float r, float g, float b, float a) {
    std::optional<Colour>& holds = boundTarget ? boundTarget->holds : windowHolds;
    if (leavesOutDraws()) {
        holds.reset();  // what it holds is not known: the first clear drawn again runs
        return;
    }
    const Colour colour{r, g, b, a};
    if (glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE) {
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
        holds.reset();
        return;
    }
    if (holds == colour) return;
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    holds = colour;
}

void RenderingContext::noteDrawn() {
    if (boundTarget)
        boundTarget->holds.reset();
    else
        windowHolds.reset();
}

void RenderingContext::noteWindowCleared(float r, float g, float b, float a) { windowHolds = Colour{r, g, b, a}; }

// --- Frames nobody looks at -------------------------------------------------------------------

bool RenderingContext::leavesOutDraws() const {
    if (!picturesUnseen) {
        const platform::Stage* stage = view ? view->stage() : nullptr;
        if (!stage || stage->frameShown()) return false;
    }
    return !boundTarget || boundTarget->redrawnEachPass;
}

}  // namespace tarnwick::engine::rendering
