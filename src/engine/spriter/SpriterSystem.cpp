/*
 * Gives a character its own playable copy of a parsed SCML document and plays it frame by frame.
 * addScml fills scmls, parsing through a store that outlives the system; nodeAdded picks a file by
 * entity name, copies its document and links copy, component, sheet and library; updateNode
 * advances it; nodeRemoved undoes the links. A file has to be loaded before the nodes that need it
 * are added, as nodeAdded looks for a match once. Components hold a plain pointer to the library,
 * so nodeRemoved and removeFromEngine both set it to null.
 */
#include "engine/spriter/SpriterSystem.h"

#include <functional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ecs/core/Engine.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/services/GameServices.h"
#include "engine/spriter/Package.h"
#include "engine/spriter/scml/Xml.h"
#include "runtime/Assets.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::spriter {

using runtime::Value;

QUENDREL_DEFINE_NODE(SpriterNode, spriter, transform)

QUENDREL_DEFINE_CLASS(SpriterSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<SpriterSystem>& b) {
                          using T = SpriterSystem;
                          b.methodRaw("addScml", [](T& s, runtime::Args a) {
                              s.addScml(runtime::fromValue<std::string>(runtime::argAt(a, 0)));
                              return Value();
                          });
                          b.methodRaw("updateSpritesUsingSheet", [](T& s, runtime::Args a) {
                              s.updateSpritesUsingSheet(runtime::fromValue<std::string>(runtime::argAt(a, 0)),
                                                        runtime::argAt(a, 1).as<rendering::Tilesheet>());
                              return Value();
                          });
                          b.constructor([](runtime::Args) { return runtime::make<T>(); });
                      })

namespace {

void traceRefused(std::string_view path, std::string_view why) {
    TRACE("WARNING: Could not load SCML file: " + std::string(path) + ": " + std::string(why));
}

// Documents as parsed, by normalised path, with the length and a digest of the text each was
// parsed from (a character file's text is megabytes): every scene's system takes a copy, so a
// file is parsed again only when its text changed. A document of an unknown version is not
// kept, so its warning comes with every load as before.
struct ParsedScml {
    std::size_t length = 0;
    std::size_t digest = 0;
    // Null until a document of a known version was parsed from this path, which makes the entry a
    // miss.
    std::shared_ptr<const ScmlObject> document;
    std::vector<std::string> unsupported;  // what the document holds that it cannot play
};

// A copy of the document parsed from the text, with what it holds that it cannot play.
std::pair<std::shared_ptr<ScmlObject>, std::vector<std::string>> parsedCopy(const std::string& path,
                                                                            const std::string& text) {
    static std::unordered_map<std::string, ParsedScml> parsed;
    // Creates an empty entry on the first call for a path. If the parse below throws, the entry
    // stays as it was, so the same text is parsed again next time.
    ParsedScml& known = parsed[path];
    const std::size_t digest = std::hash<std::string_view>{}(text);
    if (known.document && known.length == text.size() && known.digest == digest)
        return {known.document->copy(), known.unsupported};
    auto document = std::make_shared<ScmlObject>(text);
    std::vector<std::string> unsupported = document->unsupported();
    // Stores a copy rather than the document returned, because the caller switches that one's
    // current entity and destroys it in removeFromEngine.
    if (document->knownVersion) known = {text.size(), digest, document->copy(), unsupported};
    return {std::move(document), std::move(unsupported)};
}

// The folders as read with every file copied and given its frame index and size in the sheet
// (index 0 and an empty size without one).
std::shared_ptr<const std::vector<SpriterFolder>> resolvedFolders(const std::vector<SpriterFolder>& read,
                                                                  const rendering::Tilesheet* sheet) {
    auto folders = std::make_shared<std::vector<SpriterFolder>>();
    folders->reserve(read.size());
    for (const SpriterFolder& folder : read) {
        folders->push_back(folder.copy());
        for (const auto& file : folders->back().files) {
            if (!file) continue;
            file->tilesheetIndice = sheet ? sheet->getIndiceByName(file->name) : 0;
            // An index past the sheet's size table gets an empty rectangle instead of a read out
            // of bounds: with 10 sizes, index 9 is looked up and index 10 is not.
            const rendering::Rectangle r =
                sheet && file->tilesheetIndice < static_cast<int>(sheet->sizes.size()) ? sheet->getSize(file->tilesheetIndice)
                                                                                        : rendering::Rectangle{};
            file->size = FrameRect{r.x, r.y, r.width, r.height};
        }
    }
    return folders;
}

}  // namespace

SpriterSystem::SpriterSystem() = default;
SpriterSystem::~SpriterSystem() = default;

void SpriterSystem::addToEngine(ecs::core::Engine& e, GameServices* g, platform::DisplayObjectContainer* c) {
    lib = std::make_unique<BrillLibrary>(std::string(), &e);
    // Files loaded before this call are dropped, so addScml has to follow it.
    scmls.clear();
    ListIteratingSystemOf::addToEngine(e, g, c);
}

void SpriterSystem::removeFromEngine(ecs::core::Engine& e) {
    // Done while the library still exists, so that the listed components do not keep a pointer to
    // a destroyed one.
    for (SpriterNode* node : nodes()) node->spriter->library = nullptr;
    ListIteratingSystemOf::removeFromEngine(e);
    if (lib) lib->destroy();
    lib = nullptr;
    for (auto& [path, document] : scmls) document->destroy();
    scmls.clear();
    // The entries identify a document by its address. Once the documents are released, a new one
    // could take the same address and be given the old folders, so the entries go too.
    resolved_.clear();
}

void SpriterSystem::addScml(std::string_view path) {
    const std::optional<std::string> normal = runtime::assets::normalize(path);
    if (!normal) return traceRefused(path, "the path leaves the asset root");
    // Compares the normalised form, so two spellings of one path share an entry, and a repeated
    // call stops before the file is read.
    if (cached(*normal)) return;
    const std::optional<std::string> text = runtime::assets::readText(*normal);
    if (!text) return traceRefused(*normal, "the file is missing");
    std::shared_ptr<ScmlObject> document;
    std::vector<std::string> unsupported;
    try {
        // Only ScmlError becomes a trace; another exception passes to the caller. Either way
        // nothing has been added to scmls yet.
        std::tie(document, unsupported) = parsedCopy(*normal, *text);
    } catch (const ScmlError& error) {
        return traceRefused(*normal, error.what());
    }
    for (const std::string& problem : unsupported) TRACE("WARNING: " + *normal + ": " + problem);
    scmls.emplace_back(*normal, std::move(document));
}

const ScmlObject* SpriterSystem::cached(std::string_view path) const {
    for (const auto& [p, document] : scmls)
        if (p == path) return document.get();
    return nullptr;
}

// The result points into scmls, so a later addScml may invalidate it.
const std::pair<std::string, std::shared_ptr<ScmlObject>>* SpriterSystem::fileWithEntity(std::string_view name) const {
    for (const auto& file : scmls)
        if (file.second->entities().find(name)) return &file;
    return nullptr;
}

void SpriterSystem::nodeAdded(SpriterNode* node) {
    ListIteratingSystemOf::nodeAdded(node);
    SpriterComponent& c = *node->spriter;
    const std::string name = c.spriterEntityName;
    const auto* file = fileWithEntity(name);
    if (!file) {
        TRACE("WARNING: No loaded SCML file has the entity \"" + name + "\" (entity " + std::to_string(node->entity->id) +
              "): it is not drawn");
        return;
    }
    ScmlObject& source = *file->second;
    source.setCurrentEntity(name);
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    rendering::SpritesheetManager* sheets = game ? game->get_spritesheetManager() : nullptr;
    rendering::Tilesheet* sheet = sheets ? sheets->getSheet(c.sheet) : nullptr;
    if (!sheet) TRACE("WARNING: " + file->first + ": the sprite sheet \"" + c.sheet + "\" of \"" + name + "\" is not loaded");

    std::shared_ptr<ScmlObject> document = source.copy(foldersFor(source, sheet));
    const std::string id = std::to_string(node->entity->id);
    document->spriterName = id;
    document->spriterComponent = &c;

    c.spriterName = id;
    c.spriterEntityName = name;
    c.scml = std::move(document);
    // Tells nodeRemoved that the document is this component's to destroy.
    c.ownsScml = true;
    c.entity = node->entity;
    c.tilesheet = runtime::Ref<rendering::Tilesheet>(sheet);
    c.library = lib.get();
    c.resetToDefaultCharMaps(false);
    // The child images replace a sprite of the character's own.
    if (node->entity->has<rendering::SpriteComponent>()) node->entity->remove<rendering::SpriteComponent>();
}

std::shared_ptr<const std::vector<SpriterFolder>> SpriterSystem::foldersFor(const ScmlObject& source,
                                                                             rendering::Tilesheet* sheet) {
    // The sheet is part of the key, null included: characters of one file on two sheets make two
    // entries, and a third character on either sheet reuses one. The document addresses survive
    // growth of scmls, which holds pointers to them.
    for (const Resolved& r : resolved_)
        if (r.source == &source && r.sheet.get() == sheet) return r.folders;
    resolved_.push_back({&source, runtime::Ref<rendering::Tilesheet>(sheet), resolvedFolders(source.folders(), sheet)});
    return resolved_.back().folders;
}

void SpriterSystem::nodeRemoved(SpriterNode* node) {
    ListIteratingSystemOf::nodeRemoved(node);
    SpriterComponent& c = *node->spriter;
    c.library = nullptr;
    c.spriterName.clear();
    if (c.scml) {
        // The back links are cleared even on a document the component does not own, since that one
        // may outlive the component.
        c.scml->spriterComponent = nullptr;
        c.scml->spriterName.clear();
        if (c.ownsScml) {
            c.scml->destroy();
            c.scml = nullptr;
            c.ownsScml = false;
        }
    }
    while (!c.spriteMap.empty()) {
        const runtime::Ref<ecs::core::Entity> child = c.spriteMap.back().entity;
        // The entry leaves the map before the entity is removed, so code run by the removal does
        // not find it there; child still holds the entity for the calls below.
        c.spriteMap.pop_back();
        if (child->alive)
            engine->removeEntity(child.get(), true);
        else
            child->set_parent(nullptr);
    }
    c.entity = nullptr;
}

void SpriterSystem::updateNode(SpriterNode* node, double time) {
    SpriterComponent& c = *node->spriter;
    if (!c.scml) return;  // no loaded file has its entity
    runtime::Hold hold(&c);  // a callback may take the component off its entity
    c.runningZIndex = 0;
    // Seconds become milliseconds, the unit of the key times: 0.5 is passed as 500.
    c.advanceTime(time * 1000);
    // The index now stands at the number of children the frame used. With 5 children and 3 used,
    // indices 3 and 4 are hidden. If a callback removed the node, nodeRemoved has emptied the map
    // and both loops do nothing.
    for (; static_cast<std::size_t>(c.runningZIndex) < c.spriteMap.size(); ++c.runningZIndex)
        c.spriteMap[static_cast<std::size_t>(c.runningZIndex)].sprite->set_visible(false);
    // Multiplies in place, so it relies on the frame having set the alpha of the children it drew:
    // 0.8 under a character alpha of 0.5 becomes 0.4, and a second pass without a fresh value
    // would give 0.2.
    for (const SpriteTransformPair& pair : c.spriteMap) pair.sprite->set_alpha(c.alpha * pair.sprite->get_alpha());
}

void SpriterSystem::updateSpritesUsingSheet(std::string_view name, rendering::Tilesheet* sheet) {
    // Only the component's tilesheet changes; the frame indices and sizes in its document stay as
    // nodeAdded resolved them.
    for (SpriterNode* node : nodes())
        if (node->spriter->sheet == name) node->spriter->tilesheet = runtime::Ref<rendering::Tilesheet>(sheet);
}

}  // namespace tarnwick::engine::spriter
