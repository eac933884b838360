/*
 * Reads character maps and meta line keys from SCML elements and keeps the state that playback
 * changes. A typed variable parses a key's text, stores the result and answers whether it changed.
 * Playback checks a key's marks before firing under the two ONCE modes, and clearing either mark
 * clears the other.
 */
#include "engine/spriter/scml/MetaLines.h"

#include "engine/spriter/scml/Xml.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::spriter {

CharacterMap::CharacterMap(const XmlElement& element)
    : id(element.requiredInteger("id")), name(element.attribute("name")) {
    element.eachElement("map", [this](const XmlElement& map) {
        maps.push_back({map.requiredInteger("folder"), map.requiredInteger("file"), map.integer("target_folder", -1),
                        map.integer("target_file", -1)});
    });
}

bool Variable::set(std::string_view) { return false; }

std::string Variable::toString() const {
    return "[var " + name + " : v:" + runtime::toString(value()) + ", d:" + runtime::toString(defaultValue()) + "]";
}

bool VariableInt::set(std::string_view text) {
    // A value of none counts as 0 in the comparison, so a 5 read after a text without an integer
    // reports a change.
    const int old = current.value_or(0);
    current = parseInteger(text);
    return !current || *current != old;
}

bool VariableFloat::set(std::string_view text) {
    const double old = current;
    current = parseDecimal(text);
    return current != old;
}

bool VariableString::set(std::string_view text) {
    if (text == current) return false;
    current = std::string(text);
    return true;
}

int MetaKey::set_lastDispatched(int value) {
    _lastDispatched = value;
    // Only -1 means not dispatched, so a key fired at time 0 is marked as well.
    _dispatched = value != -1;
    return value;
}

bool MetaKey::set_dispatched(bool value) {
    _dispatched = value;
    // ONCE_PER_LOOP compares the last time, not the flag, so without this reset a key could not
    // fire again at the same time in the next loop.
    if (!value) _lastDispatched = -1;
    return value;
}

VarlineKey::VarlineKey(const XmlElement& key) : value(key.attribute("val")) {
    id = key.integer("id", 0);
    time = key.integer("time", 0);
}

VarlineKey& VarlineKey::clone(VarlineKey& target) const {
    // The target's own marks stay untouched; copy starts from a fresh key, so its result counts as
    // not yet fired.
    target.id = id;
    target.time = time;
    target.value = value;
    return target;
}

VarlineKey VarlineKey::copy() const {
    VarlineKey out;
    return clone(out);
}

TaglineKey::TaglineKey(const XmlElement& key) {
    id = key.integer("id", 0);
    time = key.integer("time", 0);
    t = key.firstElement("tag").requiredInteger("t");
}

TaglineKey& TaglineKey::clone(TaglineKey& target) const {
    target.id = id;
    target.time = time;
    target.t = t;
    return target;
}

TaglineKey TaglineKey::copy() const {
    TaglineKey out;
    return clone(out);
}

Varline::Varline(const XmlElement& element) : id(element.requiredInteger("def")) {
    element.eachElement("key", [this](const XmlElement& key) { keys.emplace_back(key); });
}

}  // namespace tarnwick::engine::spriter
