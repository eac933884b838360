/*
 * Loads an SCML document and holds the state of one character playing it: the file table in force,
 * the current entity and animation, the loop counters and the callbacks. Folders and entities are
 * shared between copies, while the table is each copy's own. The current names are resolved to raw
 * pointers into the shared entities, which setCurrentTime then samples; onTag, onVar and onEndAnim
 * hand events to the callbacks. Running counts these nested calls, so that a destroy requested
 * inside one waits for the outermost to finish. unsupported() lists references in the data that
 * lead nowhere.
 */
#include "engine/spriter/scml/ScmlObject.h"

#include "engine/spriter/scml/Xml.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::spriter {

namespace {

// A map instruction may grow a folder's slots up to this many; beyond it the instruction is
// unsupported (bad data must not make the table take gigabytes).
constexpr int kMaxFileSlots = 1 << 16;

// Returned by getPivots when there is no file, since it must return a reference to something that
// lasts.
const PivotInfo kDefaultPivot{};
// This and the next stand in for the tables of an empty or destroyed document, so that folders()
// and entities() can be walked without a null test.
const std::vector<SpriterFolder> kNoFolders;
const NamedMap<SpriterEntity> kNoEntities;

// Indices come from the document as plain ints, so both ends are tested: with 3 entries, 0 to 2
// pass, while -1 and 3 fail.
template <class T>
bool inRange(int index, const std::vector<T>& v) {
    return index >= 0 && static_cast<std::size_t>(index) < v.size();
}

// Counts the samplings and callbacks running on a document; the outermost one carries out a
// destroy asked for meanwhile.
class Running {
public:
    // Keeps references to the document's own counter and flag, so the ScmlObject must outlive this
    // guard.
    Running(int& depth, bool& destroyWhenDone, ScmlObject& document)
        : depth_(depth), destroyWhenDone_(destroyWhenDone), document_(document) {
        ++depth_;
    }
    // The count drops before destroy() is called, otherwise destroy() would see a running call and
    // only set the flag again. Example: setCurrentTime makes the depth 1 and onTag 2, and the
    // callback asks for a destroy. Leaving onTag gives 1 and nothing happens; leaving
    // setCurrentTime gives 0 and the document is cleared.
    ~Running() {
        if (--depth_ == 0 && destroyWhenDone_) document_.destroy();
    }
    // A copied guard would count down twice for one count up.
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    int& depth_;
    bool& destroyWhenDone_;
    ScmlObject& document_;
};

}  // namespace

// An empty document, which copy() fills in.
ScmlObject::ScmlObject() = default;

ScmlObject::ScmlObject(std::string_view xml) {
    pugi::xml_document document;
    // The parser works on its own copy of the text, and the parsed tree lives only as long as this
    // constructor, so whatever is kept must be copied out of it.
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed)
        throw ScmlError("XML error: " + std::string(parsed.description()) + " at offset " +
                        std::to_string(parsed.offset));
    const XmlElement root(document.document_element());
    // Another version is noted and traced, but the load goes on.
    if (root.attribute("scml_version") != "1.0") {
        knownVersion = false;
        TRACE("Warning, unsupported format.");
    }
    auto folders = std::make_shared<std::vector<SpriterFolder>>();
    auto entities = std::make_shared<NamedMap<SpriterEntity>>();
    // Children are taken in document order, and those with other names are ignored.
    root.eachElement([&](const XmlElement& child) {
        if (child.name() == "folder") {
            // Lookups use the folder's position in this vector, not its id attribute.
            folders->emplace_back(child);
        } else if (child.name() == "entity") {
            std::string name(child.attribute("name"));
            // The name is copied into the map here because it may be moved into currentEntity_
            // just below.
            entities->set(name, SpriterEntity(child));
            // The entity whose id is written "0" becomes the initial selection, together with its
            // first animation.
            if (child.attribute("id") == "0") {
                currentEntity_ = std::move(name);
                currentAnimation_ = std::string(child.firstElement("animation").attribute("name"));
            }
        } else if (child.name() == "tag_list") {
            // Several tag lists run on into one. A tag key's number is a position in this joined
            // list, and `tags` stays null when there is no list.
            if (!tags) tags = std::make_shared<std::vector<std::string>>();
            child.eachElement([this](const XmlElement& tag) { tags->emplace_back(tag.attribute("name")); });
        }
    });
    folders_ = std::move(folders);
    entities_ = std::move(entities);
    // Needs folders_ in place, as it copies the slots from there; resolveCurrent likewise needs
    // entities_, since it takes pointers into that map.
    resetCharacterMap();
    resolveCurrent();
}

const std::vector<SpriterFolder>& ScmlObject::folders() const { return folders_ ? *folders_ : kNoFolders; }

const NamedMap<SpriterEntity>& ScmlObject::entities() const { return entities_ ? *entities_ : kNoEntities; }

// --- Files --------------------------------------------------------------------------------

SpriterFile* ScmlObject::getFile(int folder, int file) const {
    // Reads the table in force, so an applied character map shows in each lookup built on this.
    // Null means an index out of range or an image hidden by a map.
    if (!inRange(folder, activeCharacterMap)) return nullptr;
    const FileSlots& files = activeCharacterMap[static_cast<std::size_t>(folder)].files;
    return inRange(file, files) ? files[static_cast<std::size_t>(file)].get() : nullptr;
}

const std::string* ScmlObject::getFileName(int folder, int file) const {
    const SpriterFile* f = getFile(folder, file);
    return f ? &f->name : nullptr;
}

int ScmlObject::getTilesheetIndice(int folder, int file) const {
    const SpriterFile* f = getFile(folder, file);
    // -1 stands both for a missing file and for one not yet resolved against a sheet.
    return f ? f->tilesheetIndice : -1;
}

const PivotInfo& ScmlObject::getPivots(int folder, int file) const {
    const SpriterFile* f = getFile(folder, file);
    return f ? f->pivot : kDefaultPivot;
}

// --- Names --------------------------------------------------------------------------------

std::vector<std::string> ScmlObject::getEntitiesName() const { return entities().names(); }

std::optional<std::vector<std::string>> ScmlObject::getAnimationsName(std::string_view entity) const {
    const SpriterEntity* e = entities().find(entity);
    // No value means an unknown entity; an empty list means a known one without animations.
    // getCharMaps makes the same distinction.
    if (!e) return std::nullopt;
    return e->animations.names();
}

std::optional<std::vector<std::string>> ScmlObject::getCharMaps(std::string_view entity) const {
    const SpriterEntity* e = entities().find(entity);
    if (!e) return std::nullopt;
    return e->characterMaps ? e->characterMaps->names() : std::vector<std::string>{};
}

// --- Character maps -----------------------------------------------------------------------

bool ScmlObject::applyCharacterMap(std::string_view name, bool reset) {
    // Without a reset, maps pile up on those applied earlier. The reset comes before the lookup,
    // so an unknown name returns false but still leaves the table as read.
    if (reset) resetCharacterMap();
    const CharacterMap* map = entity_ && entity_->characterMaps ? entity_->characterMaps->find(name) : nullptr;
    if (!map) return false;
    for (const MapInstruction& m : map->maps) {
        // A bad instruction is skipped on its own and the rest of the map still applies. The file
        // may lie beyond the folder's end, up to slot 65535.
        if (!inRange(m.folder, activeCharacterMap) || m.file < 0 || m.file >= kMaxFileSlots) continue;
        // Stays empty when the instruction has no target, which hides the image. A target file
        // outside its folder hides it too, whereas a target folder outside the table skips the
        // instruction.
        std::shared_ptr<SpriterFile> target;
        if (m.tarFolder >= 0 && m.tarFile >= 0) {
            if (!inRange(m.tarFolder, activeCharacterMap)) continue;
            const FileSlots& from = activeCharacterMap[static_cast<std::size_t>(m.tarFolder)].files;
            // Held in `target` before the resize below, because both folders may be the same one
            // and growing it can move its slots. Targets are read as earlier instructions left
            // them, so the order of instructions counts.
            if (inRange(m.tarFile, from)) target = from[static_cast<std::size_t>(m.tarFile)];
        }
        FileSlots& files = activeCharacterMap[static_cast<std::size_t>(m.folder)].files;
        // New slots in between are empty: a folder of 2 files mapped at file 4 grows to 5 slots,
        // with 2 and 3 showing nothing.
        if (static_cast<std::size_t>(m.file) >= files.size()) files.resize(static_cast<std::size_t>(m.file) + 1);
        files[static_cast<std::size_t>(m.file)] = std::move(target);
    }
    return true;
}

// The slots of the table as read, sharing its files: a map only moves files between slots.
void ScmlObject::resetCharacterMap() { activeCharacterMap = folders(); }

// --- Copies and teardown ------------------------------------------------------------------

std::unique_ptr<ScmlObject> ScmlObject::copy() const { return copy(folders_); }

// The caller may pass its own folder table, for instance one made with SpriterFolder::copy, so
// that resolving files leaves the original alone. The new document starts from that table without
// the maps applied here, and loop counters and callbacks are not carried over.
std::unique_ptr<ScmlObject> ScmlObject::copy(std::shared_ptr<const std::vector<SpriterFolder>> folders) const {
    auto out = std::make_unique<ScmlObject>();
    out->folders_ = std::move(folders);
    out->resetCharacterMap();
    // Shares the entities, so a variable set through one copy changes for the others too.
    out->entities_ = entities_;
    out->tags = tags;
    out->currentEntity_ = currentEntity_;
    out->currentAnimation_ = currentAnimation_;
    out->resolveCurrent();
    return out;
}

void ScmlObject::destroy() {
    // A sampling or callback further up the stack still uses the entities, tags and animation, so
    // the work is left to the outermost Running.
    if (playing_ > 0) {
        destroyWhenDone_ = true;
        return;
    }
    clear();
}

void ScmlObject::clear() {
    folders_ = nullptr;
    activeCharacterMap.clear();
    entities_ = nullptr;
    loops_.clear();
    tags = nullptr;
    currentEntity_.clear();
    currentAnimation_.clear();
    // These two point into the entities released above and would dangle if this document was the
    // last to hold them.
    entity_ = nullptr;
    animation_ = nullptr;
    spriterName.clear();
    spriterComponent = nullptr;
    endAnimCallback = nullptr;
    varChangeCallback = nullptr;
    tagCallback = nullptr;
    endAnimRemoval = false;
    // Taken back so that a later Running does not clear the document a second time.
    destroyWhenDone_ = false;
    destroyed_ = true;
}

// --- Current entity and animation ---------------------------------------------------------

void ScmlObject::setCurrentEntity(std::string_view name) {
    currentEntity_.assign(name);
    // The animation name is kept and looked up in the new entity. If that entity has no animation
    // so named, nothing plays until setCurrentAnimation picks one.
    resolveCurrent();
}

void ScmlObject::setCurrentAnimation(std::string_view name) {
    currentAnimation_.assign(name);
    resolveCurrent();
}

// Must run after each change to entities_ or to either name, as the pointers do not follow by
// themselves. An unknown name gives null and no error.
void ScmlObject::resolveCurrent() {
    entity_ = entities().find(currentEntity_);
    animation_ = entity_ ? entity_->animations.find(currentAnimation_) : nullptr;
}

// --- Loop counters ------------------------------------------------------------------------

int ScmlObject::loopOf(const SpriterAnimation& animation) const {
    // Counters are keyed by the animation's address. Copies share the animations but have their
    // own loops_, so the same animation is counted separately in each. One that was never counted
    // reads as 0 and gets no entry.
    const auto found = loops_.find(&animation);
    return found == loops_.end() ? 0 : found->second;
}

void ScmlObject::resetLoop() {
    // Resets the current animation only; the others keep their counts.
    if (animation_) loopCounter(*animation_) = 0;
}

// --- Playback events ----------------------------------------------------------------------

void ScmlObject::setCurrentTime(int time, AbstractLibrary* library, const SpatialInfo& placement) {
    if (destroyed_) return;
    // Comes before the animation runs, since a callback fired from it may call destroy() while
    // animation_ and entity_ are still in use.
    Running running(playing_, destroyWhenDone_, *this);
    // Stored first because the sampling is handed the document, not the placement.
    spriterSpatialInfo = placement;
    if (animation_) animation_->setCurrentTime(time, library, *this, entity_);
}

void ScmlObject::onTag(int tag) {
    if (!tagCallback) return;
    Running running(playing_, destroyWhenDone_, *this);
    // A number outside the tag list reaches the callback as null, which it must expect. Otherwise
    // the pointer leads into the list itself, kept alive by the guard even if the callback asks
    // for a destroy.
    tagCallback(tags && inRange(tag, *tags) ? &(*tags)[static_cast<std::size_t>(tag)] : nullptr);
}

void ScmlObject::onVar(int variable, std::string_view text) {
    if (!entity_ || !entity_->variables || !inRange(variable, *entity_->variables)) return;
    Running running(playing_, destroyWhenDone_, *this);
    Variable& v = *(*entity_->variables)[static_cast<std::size_t>(variable)];
    // The set comes first, so the variable takes its value even with no callback installed. The
    // callback runs only when set() returns true.
    if (v.set(text) && varChangeCallback) varChangeCallback(v);
}

void ScmlObject::onEndAnim() {
    if (!endAnimCallback) return;
    Running running(playing_, destroyWhenDone_, *this);
    // Taken out first: the callback may install another one (or destroy the document).
    std::function<void()> callback = endAnimCallback;
    // A one-time callback is removed before the call; removing it afterwards would wipe out one
    // that the callback had just installed.
    if (endAnimRemoval) endAnimCallback = nullptr;
    // Runs the local copy, so the function stays alive while it executes even if it replaces or
    // clears endAnimCallback.
    callback();
}

// --- Unsupported data ---------------------------------------------------------------------

std::vector<std::string> ScmlObject::unsupported() const {
    std::vector<std::string> out;
    auto n = [](std::size_t v) { return std::to_string(v); };
    // Checks against the folders as read, not the table in force, so the result does not depend on
    // which character map is applied.
    const std::vector<SpriterFolder>& folders = this->folders();
    auto folderFiles = [&folders](int folder) -> const FileSlots* {
        return inRange(folder, folders) ? &folders[static_cast<std::size_t>(folder)].files : nullptr;
    };
    for (const auto& [entityName, entity] : entities()) {
        const std::string where = "entity \"" + entityName + "\"";
        if (entity.characterMaps)
            for (const auto& [mapName, map] : *entity.characterMaps)
                for (const MapInstruction& m : map.maps) {
                    // A negative target folder or file means that the image is hidden, so there is
                    // no target folder to look for.
                    const bool targeted = m.tarFolder >= 0 && m.tarFile >= 0;
                    if (!folderFiles(m.folder) || (targeted && !folderFiles(m.tarFolder)) || m.file >= kMaxFileSlots)
                        out.push_back(where + ", character map \"" + mapName + "\": a map names folder " +
                                      std::to_string(m.folder) + " file " + std::to_string(m.file) + " (target folder " +
                                      std::to_string(m.tarFolder) + "), which is not in the file");
                }
        const std::size_t variableCount = entity.variables ? entity.variables->size() : 0;
        for (const auto& [animationName, animation] : entity.animations) {
            const std::string at = where + ", animation \"" + animationName + "\": ";
            if (animation.length <= 0)
                out.push_back(at + "length " + std::to_string(animation.length) + ": it plays nothing");
            // Dereferenced without a test: the constructor that reads an animation from XML always
            // sets both lists.
            const std::vector<MainlineKey>& keys = *animation.mainlineKeys;
            const std::vector<SpriterTimeline>& timelines = *animation.timelines;
            if (keys.empty()) out.push_back(at + "no mainline keys: it plays nothing");
            for (const MainlineKey& key : keys) {
                auto checkRef = [&](const Ref& ref, const char* kind) {
                    // The words naming the ref are made only for a ref at fault: a character's
                    // file has tens of thousands of refs, nearly all of them right.
                    auto what = [&] {
                        return at + "mainline key " + std::to_string(key.id) + ", " + kind + " " +
                               std::to_string(ref.id) + " names ";
                    };
                    // A negative parent means none. Others must be a position among the bone refs
                    // of this same key: with 3 bone refs, parent 3 is reported.
                    if (ref.parent >= 0 && static_cast<std::size_t>(ref.parent) >= key.boneRefs.size())
                        out.push_back(what() + "parent " + std::to_string(ref.parent) + " of " +
                                      n(key.boneRefs.size()) + " bone refs");
                    if (!inRange(ref.timeline, timelines)) {
                        out.push_back(what() + "timeline " + std::to_string(ref.timeline) + " of " + n(timelines.size()));
                        // Without the timeline there is no key count to compare with, so the check
                        // of this ref ends here.
                        return;
                    }
                    // Sound and variable timelines hold no keys, so a ref to one is reported
                    // whatever its key number.
                    const std::size_t count = timelines[static_cast<std::size_t>(ref.timeline)].keys.size();
                    if (ref.key < 0 || static_cast<std::size_t>(ref.key) >= count)
                        out.push_back(what() + "key " + std::to_string(ref.key) + " of timeline " +
                                      std::to_string(ref.timeline) + ", which has " + n(count) + " keys");
                };
                for (const Ref& ref : key.boneRefs) checkRef(ref, "bone_ref");
                for (const Ref& ref : key.objectRefs) checkRef(ref, "object_ref");
            }
            for (const SpriterTimeline& timeline : timelines)
                for (const auto& key : timeline.keys) {
                    // Only sprite keys name an image file; for other kinds this is null and they
                    // are passed over.
                    const SpriteTimelineKey* sprite = key->asSprite();
                    if (!sprite) continue;
                    const FileSlots* files = folderFiles(sprite->folder);
                    if (!files || !inRange(sprite->file, *files))
                        out.push_back(at + "timeline " + std::to_string(timeline.id) + " key " + std::to_string(key->id) +
                                      " shows folder " + std::to_string(sprite->folder) + " file " +
                                      std::to_string(sprite->file) + ", which is not in the file");
                }
            if (animation.taglines)
                for (const TaglineKey& tag : *animation.taglines)
                    if (!tags || !inRange(tag.t, *tags))
                        out.push_back(at + "a tag key names tag " + std::to_string(tag.t) + " of " +
                                      n(tags ? tags->size() : 0));
            if (animation.varlines)
                for (const Varline& line : *animation.varlines)
                    if (line.id < 0 || static_cast<std::size_t>(line.id) >= variableCount)
                        out.push_back(at + "a variable line names variable " + std::to_string(line.id) + " of " +
                                      n(variableCount));
        }
    }
    return out;
}

}  // namespace tarnwick::engine::spriter
