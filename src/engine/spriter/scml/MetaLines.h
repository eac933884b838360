// Character maps, variables and meta lines of an SCML entity and its animations.
//
// - A character map rewrites folder/file pairs of a document's working folder table: each
//   instruction hides a pair or points it at another pair's image (applied by ScmlObject).
// - Variables are named typed values of an entity; a variable-line key sets one as its
//   animation plays, and `set` reports whether the value changed.
// - Tag-line and variable-line keys fire at the times of mainline keys; their dispatch marks
//   (`dispatched`, `lastDispatched`) decide how often under the document's MetaDispatch.
//
// All of it is built once when a document is read. The copies of a document share the
// entities' character maps and variables and the animations' meta keys with their marks, so
// a variable set or a tag fired through one copy is so for every copy of the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/spriter/scml/fwd.h"
#include "runtime/Value.h"

namespace tarnwick::engine::spriter {

// How often tag-line and variable-line keys fire.
enum class MetaDispatch { ONCE, ONCE_PER_LOOP, ALWAYS };

struct MapInstruction {
    int folder = 0;
    int file = 0;
    int tarFolder = -1;  // below 0 (or tarFile below 0): the pair is hidden
    int tarFile = -1;
};

struct CharacterMap {
    // Reads "id" and "name" (required) and one instruction per "map" child: "folder", "file"
    // (required), "target_folder" and "target_file" (absent: -1).
    explicit CharacterMap(const XmlElement& element);

    int id = 0;
    std::string name;
    std::vector<MapInstruction> maps;
};

class Variable {
public:
    explicit Variable(std::string name_) : name(std::move(name_)) {}
    virtual ~Variable() = default;
    // Stores the value a variable-line key gives; whether the value changed. The base class
    // stores nothing and answers false.
    virtual bool set(std::string_view text);
    // The current value and the default as values (Int, Float, String or null).
    virtual runtime::Value value() const { return {}; }
    virtual runtime::Value defaultValue() const { return {}; }
    // "[var <name> : v:<value>, d:<default>]".
    std::string toString() const;

    std::string name;
};

class VariableInt : public Variable {
public:
    VariableInt(std::string name, int def_) : Variable(std::move(name)), current(def_), def(def_) {}
    // Changed when the text holds no integer (the value is then none) or a different one.
    bool set(std::string_view text) override;
    runtime::Value value() const override { return current ? runtime::Value(*current) : runtime::Value(); }
    runtime::Value defaultValue() const override { return def; }

    std::optional<int> current;
    int def;
};

class VariableFloat : public Variable {
public:
    VariableFloat(std::string name, double def_) : Variable(std::move(name)), current(def_), def(def_) {}
    // Changed when the decimal read differs (not-a-number always differs).
    bool set(std::string_view text) override;
    runtime::Value value() const override { return current; }
    runtime::Value defaultValue() const override { return def; }

    double current;
    double def;
};

class VariableString : public Variable {
public:
    VariableString(std::string name, std::string def_) : Variable(std::move(name)), current(def_), def(std::move(def_)) {}
    bool set(std::string_view text) override;
    runtime::Value value() const override { return current; }
    runtime::Value defaultValue() const override { return def; }

    std::string current;
    std::string def;
};

// A tag-line or variable-line key's time and dispatch marks.
struct MetaKey {
    int get_lastDispatched() const { return _lastDispatched; }
    // Also marks the key dispatched unless the value is -1.
    int set_lastDispatched(int value);
    bool get_dispatched() const { return _dispatched; }
    // Clearing it also sets lastDispatched to -1.
    bool set_dispatched(bool value);

    int id = 0;
    int time = 0;  // milliseconds
    bool _dispatched = false;
    int _lastDispatched = -1;
};

struct VarlineKey : MetaKey {
    VarlineKey() = default;
    // "id", "time" (absent: 0) and "val" (required).
    explicit VarlineKey(const XmlElement& key);
    // Copies id, time and value, not the dispatch marks.
    VarlineKey& clone(VarlineKey& target) const;
    VarlineKey copy() const;

    std::string value;  // the text given to the variable
};

struct TaglineKey : MetaKey {
    TaglineKey() = default;
    // "id", "time" (absent: 0) and the "t" of the first "tag" child (both required).
    explicit TaglineKey(const XmlElement& key);
    TaglineKey& clone(TaglineKey& target) const;
    TaglineKey copy() const;

    int t = 0;  // index into the document's tag list
};

struct Varline {
    // "def" (required): the variable's index in the entity's variables; one key per "key".
    explicit Varline(const XmlElement& element);

    int id = 0;
    std::vector<VarlineKey> keys;
};

}  // namespace tarnwick::engine::spriter
