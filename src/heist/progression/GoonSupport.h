// What the crew management's files share (GoonManagementSystem.cpp and its tables,
// generation, spawning and hiring-screen files): readers of the crew tables' records, the
// draws, and the component an entity gets on first use.
#pragma once

#include <string>
#include <string_view>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"
#include "engine/services/SaveFile.h"
#include "runtime/Content.h"
#include "runtime/Objects.h"
#include "util/MathUtils.h"

namespace vesker::systems::goons {

using ecs::core::Entity;
using runtime::Array;
using runtime::Record;
using runtime::Ref;
using runtime::Value;
namespace content = runtime::content;
namespace te = tarnwick::engine;
namespace sf = tarnwick::engine::savefile;
using Crew = sf::CrewMember;  // a crew member's record, saved or drawn for the hiring screen

inline constexpr auto roundHalfUp = &tarnwick::util::MathUtils::roundHalfUp;

// The whole number nearest to a draw between a and b, halves up.
int randomWhole(double a, double b);
// The value as an array, or a new empty array when it is none.
Ref<Array> arrayOr(const Value& v);
// The first (index 0) or second (index 1) word of a name; empty when there is none.
std::string word(const std::string& name, int index);
// A number clamped into 0..1; anything else reads as 0.
double clamp01(const Value& v);
// The record's number under `key`; 0 when it is missing or no number.
double number(const Value& record, std::string_view key);
// The crew record's number in the field; 0 when it is missing or no number.
template <class T>
double number(const Value& record, T Crew::*field) {
    return number(record, sf::keyOf(field));
}

// The entity's component of class C, added first when it has none.
template <class C>
C& ensure(Entity& e) {
    if (C* c = e.get<C>()) return *c;
    auto c = te::Component::create<C>();
    e.add(c);
    return *c;
}

}  // namespace vesker::systems::goons
