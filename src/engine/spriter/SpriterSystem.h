// Brings the characters' skeletal animations to the screen (priority 14: after physics and
// steering, before the rendering at 15).
//
// Files: `addScml` reads and parses each SCML file once per scene and caches it by its
// normalised asset path; a file that is missing, refused, not XML or not a document the
// reader accepts is traced with its path and the reader's error and not cached. Data the
// player does not support is traced once per case, naming the file.
//
// Characters: when a SpriterComponent's node is added, the first cached file (in the order
// the files were added) with an entity of the component's `spriterEntityName` gives the
// component its own copy, with every image's frame index and size resolved against the
// component's sprite sheet, and the engine's library. The folders resolved for a file and a
// sheet are made once a scene and shared by the copies of every character of that file on
// that sheet. A component whose entity is in no cached file stays without a document (traced)
// and is skipped every frame.
//
// Every frame each character's time advances, its document is sampled into its child
// images (BrillLibrary), the children the frame did not use are hidden and the character's
// alpha is multiplied into every child's.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/spriter/BrillLibrary.h"
#include "engine/spriter/SpriterComponent.h"

namespace tarnwick::engine::spriter {

struct SpriterNode : ecs::core::Node {
    SpriterComponent* spriter = nullptr;
    core::TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class SpriterSystem final : public ecs::tools::ListIteratingSystemOf<SpriterNode, SpriterSystem> {
    QUENDREL_CLASS(SpriterSystem)
public:
    SpriterSystem();
    ~SpriterSystem() override;

    int getSystemPriority() override { return 14; }
    // Makes the library before the nodes already in the engine are offered, so they get it.
    void addToEngine(ecs::core::Engine& engine, GameServices* game, platform::DisplayObjectContainer* container) override;
    // Destroys the library and every cached document; the components still in the engine
    // lose their library.
    void removeFromEngine(ecs::core::Engine& engine) override;
    void nodeAdded(SpriterNode* node) override;
    void nodeRemoved(SpriterNode* node) override;
    void updateNode(SpriterNode* node, double time) override;

    // Loads and caches one file (nothing when that path is cached already).
    void addScml(std::string_view path);
    // The components using the sheet of that name take the new atlas.
    void updateSpritesUsingSheet(std::string_view name, rendering::Tilesheet* sheet);
    // The cached document of the normalised path, or null.
    const ScmlObject* cached(std::string_view path) const;

    std::unique_ptr<BrillLibrary> lib;
    // Path -> document as read (never played itself), in the order the files were added.
    std::vector<std::pair<std::string, std::shared_ptr<ScmlObject>>> scmls;

private:
    const std::pair<std::string, std::shared_ptr<ScmlObject>>* fileWithEntity(std::string_view entity) const;
    // The folders of a cached file resolved against the sheet (null: none), made on first use.
    std::shared_ptr<const std::vector<SpriterFolder>> foldersFor(const ScmlObject& source, rendering::Tilesheet* sheet);

    struct Resolved {
        const ScmlObject* source;
        runtime::Ref<rendering::Tilesheet> sheet;  // held, so that no other sheet takes its address
        std::shared_ptr<const std::vector<SpriterFolder>> folders;
    };
    std::vector<Resolved> resolved_;
};

}  // namespace tarnwick::engine::spriter
