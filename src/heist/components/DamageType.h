// The kinds of damage. Header-only, so the game's data components, which sit below this
// folder, can hold a damage type (a weapon's `damageType`) without linking the rules
// (scripts/check-layers.py allows this one header to them).
//
// The registered enumeration "tarnwick.engine.game.DamageType" with its eight shared
// values, whose text form is the constructor name ("bullet"); the damage rules key their
// spawn maps by it.
#pragma once

#include <string>

#include "engine/game/Package.h"
#include "runtime/Bind.h"
#include "runtime/Objects.h"

namespace tarnwick::engine::game {

enum class DamageType { base, fist, blunt, bullet, explosion, fire, acid, drill };

inline const runtime::Enum& damageTypeEnum() {
    static const runtime::Enum& e = runtime::Registry::instance().addEnum(
        std::string(kPackage) + ".DamageType",
        {{"base"}, {"fist"}, {"blunt"}, {"bullet"}, {"explosion"}, {"fire"}, {"acid"}, {"drill"}});
    return e;
}

}  // namespace tarnwick::engine::game

// Written by name as a value of the enumeration or a constructor's name; null is `base`.
template <>
struct runtime::Convert<tarnwick::engine::game::DamageType> {
    using Type = tarnwick::engine::game::DamageType;
    static const Enum& type() { return tarnwick::engine::game::damageTypeEnum(); }
    static Value to(Type t) { return Value(type().create(static_cast<int>(t))); }
    static Type from(const Value& v) {
        if (auto* e = v.as<EnumValue>(); e && &e->type == &type()) return static_cast<Type>(e->index);
        return v.isString() ? static_cast<Type>(type().indexOf(v.asString())) : Type::base;
    }
    static bool fits(const Value& v) {
        if (v.isNull()) return true;
        if (v.isString()) return type().indexOf(v.asString()) >= 0;
        auto* e = v.as<EnumValue>();
        return e && &e->type == &type();
    }
    static std::string expected() { return "a DamageType"; }
};
