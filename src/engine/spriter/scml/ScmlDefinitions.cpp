/*
 * Builds the object tree of an SCML document: a constructor takes one XML element, reads its
 * attributes into fields and hands known children to further constructors, so building an entity
 * also builds its animations, their mainline keys and their timelines. An unknown object type
 * stops the load, while an unknown variable type or object info kind is passed over. Lists keep
 * document order, because references elsewhere are positions in them. Parts that copies share are
 * filled through a local pointer first and then stored in their field.
 */
#include "engine/spriter/scml/ScmlDefinitions.h"

#include <array>

#include "engine/spriter/scml/Xml.h"

namespace tarnwick::engine::spriter {

namespace {

// The position of the matching name is cast straight to ObjectType, so the table must keep the
// order of the enumerators. Case does not matter: "box" becomes "BOX", matches at index 2 and
// yields the enumerator with value 2.
ObjectType objectTypeNamed(std::string_view text) {
    static constexpr std::array<std::string_view, 7> names = {"SPRITE", "BONE",   "BOX",     "POINT",
                                                              "SOUND",  "ENTITY", "VARIABLE"};
    const std::string upper = upperCase(text);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (upper == names[i]) return static_cast<ObjectType>(i);
    // Reached when no name matched. Nothing is returned after it, so this call must not come back;
    // it raises the error with the upper-cased name.
    noSuchConstructor(upper);
}

// The type comes from the timeline, so the keys of one timeline share a class. Boxes, points and
// entities use the same class and differ by the type passed in. Sound and variable keys give null,
// and SpriterTimeline returns before asking for them.
std::unique_ptr<SpatialTimelineKey> readKey(const XmlElement& key, ObjectType type) {
    switch (type) {
        case ObjectType::SPRITE: return std::make_unique<SpriteTimelineKey>(key);
        case ObjectType::BONE: return std::make_unique<BoneTimelineKey>(key);
        case ObjectType::BOX:
        case ObjectType::POINT:
        case ObjectType::ENTITY: return std::make_unique<ObjectTimelineKey>(key, type);
        case ObjectType::SOUND:
        case ObjectType::VARIABLE: break;
    }
    return nullptr;
}

// A variable definition of a known type, else null (the definition is skipped).
std::unique_ptr<Variable> readVariable(const XmlElement& definition) {
    // Compared as written, unlike object types: "Int" matches none of the three.
    const std::string_view type = definition.attribute("type");
    if (type == "int") {
        std::string name(definition.attribute("name"));
        // A default that does not parse as an integer counts as 0.
        return std::make_unique<VariableInt>(std::move(name), parseInteger(definition.attribute("default")).value_or(0));
    }
    if (type == "string") {
        std::string name(definition.attribute("name"));
        return std::make_unique<VariableString>(std::move(name), std::string(definition.attribute("default")));
    }
    if (type == "float") {
        std::string name(definition.attribute("name"));
        return std::make_unique<VariableFloat>(std::move(name), parseDecimal(definition.attribute("default")));
    }
    return nullptr;
}

std::string text(int i) { return std::to_string(i); }

}  // namespace

// --- Files and folders --------------------------------------------------------------------

SpriterFile::SpriterFile(const XmlElement& element)
    : id(element.requiredInteger("id")),
      name(element.attribute("name")),
      pivotX(element.decimal("pivot_x", 0)),
      pivotY(element.decimal("pivot_y", 1)),
      width(element.decimal("width", 0)),
      height(element.decimal("height", 0)),
      pivot{pivotX, pivotY} {}

SpriterFolder::SpriterFolder(const XmlElement& element)
    : id(element.requiredInteger("id")), name(element.text("name")) {
    element.eachElement("file", [this](const XmlElement& file) { files.push_back(std::make_shared<SpriterFile>(file)); });
}

SpriterFolder SpriterFolder::copy() const {
    SpriterFolder out;
    out.id = id;
    out.name = name;
    out.files.reserve(files.size());
    // An empty slot is copied as an empty slot, so that the files after it keep their index.
    for (const auto& file : files) out.files.push_back(file ? std::make_shared<SpriterFile>(*file) : nullptr);
    return out;
}

// --- Mainline -----------------------------------------------------------------------------

Ref::Ref(const XmlElement& element)
    : id(element.requiredInteger("id")),
      parent(element.integer("parent", -1)),
      timeline(element.requiredInteger("timeline")),
      key(element.requiredInteger("key")),
      z_index(element.integer("z_index", 0)) {}

std::string Ref::toString() const {
    return text(id) + " parent " + text(parent) + " timeline " + text(timeline) + " key " + text(key) + " z_index " +
           text(z_index);
}

MainlineKey::MainlineKey(const XmlElement& element) : id(element.requiredInteger("id")), time(element.integer("time", 0)) {
    // A ref's parent is a position in boneRefs, not an id, so no bone_ref may be dropped or
    // reordered here.
    element.eachElement("bone_ref", [this](const XmlElement& ref) { boneRefs.emplace_back(ref); });
    element.eachElement("object_ref", [this](const XmlElement& ref) { objectRefs.emplace_back(ref); });
}

SpriterTimeline::SpriterTimeline(const XmlElement& element)
    : id(element.requiredInteger("id")),
      name(element.text("name")),
      objectType(element.hasAttribute("object_type") ? objectTypeNamed(element.attribute("object_type"))
                                                     : ObjectType::SPRITE) {
    // readKey gives null for these two types, and users of `keys` dereference the entries
    // unchecked. The timeline itself stays in the animation's list, so the positions of later ones
    // hold.
    if (objectType == ObjectType::SOUND || objectType == ObjectType::VARIABLE) return;
    element.eachElement("key", [this](const XmlElement& key) { keys.push_back(readKey(key, objectType)); });
}

// --- Animations ---------------------------------------------------------------------------

SpriterAnimation::SpriterAnimation(const XmlElement& element)
    : id(element.requiredInteger("id")),
      name(element.attribute("name")),
      length(element.requiredInteger("length")),
      loopType(!element.hasAttribute("looping") || element.attribute("looping") == "true" ? LoopType::LOOPING
                                                                                          : LoopType::NO_LOOPING) {
    // The vector is stored even when it stays empty: ScmlObject::unsupported dereferences
    // mainlineKeys and timelines without a null test.
    auto keys = std::make_shared<std::vector<MainlineKey>>();
    element.firstElement("mainline").eachElement("key", [&](const XmlElement& key) { keys->emplace_back(key); });
    mainlineKeys = std::move(keys);
    auto lines = std::make_shared<std::vector<SpriterTimeline>>();
    element.eachElement("timeline", [&](const XmlElement& timeline) { lines->emplace_back(timeline); });
    timelines = std::move(lines);
    // Must stay below the mainline and timelines, which are needed with or without meta lines.
    // Leaving here keeps both meta pointers null.
    if (!element.hasElement("meta")) return;
    const XmlElement meta = element.firstElement("meta");
    if (meta.hasElement("tagline")) {
        taglines = std::make_shared<std::vector<TaglineKey>>();
        // Only the first tagline is read, into one flat list of keys, whereas each varline below
        // becomes an entry of its own.
        meta.firstElement("tagline").eachElement("key", [this](const XmlElement& key) { taglines->emplace_back(key); });
    }
    if (meta.hasElement("varline")) {
        varlines = std::make_shared<std::vector<Varline>>();
        meta.eachElement("varline", [this](const XmlElement& line) { varlines->emplace_back(line); });
    }
}

std::string SpriterAnimation::toString() const { return "name: " + name + ", id: " + text(id); }

const std::string* SpriterAnimation::getTimelineName(int position) const {
    // A default-constructed animation has no timelines at all, hence the null test. The pointer
    // returned leads into the shared vector and is good only while some animation holds it.
    if (!timelines || position < 0 || static_cast<std::size_t>(position) >= timelines->size()) return nullptr;
    return &(*timelines)[static_cast<std::size_t>(position)].name;
}

// --- Entities -----------------------------------------------------------------------------

SpriterEntity::SpriterEntity(const XmlElement& element)
    : id(element.requiredInteger("id")), name(element.attribute("name")) {
    auto maps = std::make_shared<NamedMap<CharacterMap>>();
    element.eachElement("character_map", [&](const XmlElement& child) {
        std::string key(child.attribute("name"));
        maps->set(std::move(key), CharacterMap(child));
    });
    characterMaps = std::move(maps);

    auto vars = std::make_shared<Variables>();
    if (element.hasElement("var_defs"))
        element.firstElement("var_defs").eachElement([&](const XmlElement& definition) {
            // A skipped definition takes no position. With an int, a definition of unknown type
            // and a string, the string variable lands at position 1, and a variable line reaches
            // it by that number.
            if (auto variable = readVariable(definition)) vars->push_back(std::move(variable));
        });
    variables = std::move(vars);

    auto boxes = std::make_shared<NamedMap<SpriterBox>>();
    auto bones = std::make_shared<NamedMap<SpriterBone>>();
    auto sprites = std::make_shared<NamedMap<SpriterSprite>>();
    // One counter per kind: box, bone, box get ids 0, 0 and 1. A repeated name still uses up a
    // number, so two boxes called "a" leave a single entry, with id 1.
    int boxCount = 0, boneCount = 0, spriteCount = 0;
    element.eachElement("obj_info", [&](const XmlElement& info) {
        const std::string_view type = info.attribute("type");
        if (type == "box") {
            SpriterBox box{std::string(info.attribute("name")), info.decimal("pivot_x", 0), info.decimal("pivot_y", 0),
                           info.decimal("w", 0), info.decimal("h", 0), boxCount++};
            // The key is copied out first. Passing box.name and std::move(box) in one call could
            // move the name away before it is read, as the order of arguments is not fixed.
            std::string key = box.name;
            boxes->set(std::move(key), std::move(box));
        } else if (type == "sprite") {
            SpriterSprite sprite{std::string(info.attribute("name")), spriteCount++};
            std::string key = sprite.name;
            sprites->set(std::move(key), std::move(sprite));
        } else if (type == "bone") {
            SpriterBone bone{std::string(info.attribute("name")), info.decimal("w", 0), info.decimal("h", 0), boneCount++};
            std::string key = bone.name;
            bones->set(std::move(key), std::move(bone));
        }
    });
    boxes_info = std::move(boxes);
    bones_info = std::move(bones);
    sprites_info = std::move(sprites);

    element.eachElement("animation", [this](const XmlElement& child) {
        SpriterAnimation animation(child);
        // Copied before the animation is moved, for the same reason as the object info names
        // above.
        std::string key = animation.name;
        animations.set(std::move(key), std::move(animation));
    });
}

std::string SpriterEntity::toString() const { return "SpriterEntity: " + text(id) + ", name: " + name; }

}  // namespace tarnwick::engine::spriter
