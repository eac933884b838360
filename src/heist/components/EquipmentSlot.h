// The six body slots equipment occupies. The registered enumeration
// "vesker.components.EquipmentSlot" has one shared value per slot, whose text form is the
// slot's bare name ("leftHand"): the key under which an inventory keeps the slot's item.
// A slot is named in data by its value (`EquipmentSlot.leftHand`) or by that text.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Bind.h"

namespace vesker::components {

enum class EquipmentSlot { head, torso, leftHand, rightHand, leftLeg, rightLeg };

inline constexpr std::array<std::string_view, 6> kEquipmentSlotNames = {"head",     "torso",   "leftHand",
                                                                        "rightHand", "leftLeg", "rightLeg"};

const runtime::Enum& equipmentSlotEnum();
inline std::string_view slotName(EquipmentSlot s) { return kEquipmentSlotNames[static_cast<int>(s)]; }
// The slot of that name; any other name raises a runtime::Failure ("No such constructor ...").
EquipmentSlot slotNamed(std::string_view name);
runtime::Value slotValue(EquipmentSlot s);

}  // namespace vesker::components

// A slot or none, written by name as a slot value, a slot's name or null; another value is
// traced and changes nothing, an unknown name is traced and leaves no slot.
template <>
struct runtime::Convert<std::optional<vesker::components::EquipmentSlot>> {
    using Slot = vesker::components::EquipmentSlot;
    static Value to(const std::optional<Slot>& s) { return s ? vesker::components::slotValue(*s) : Value(); }
    static std::optional<Slot> from(const Value& v);
    static bool fits(const Value& v);
    static std::string expected() { return "an EquipmentSlot"; }
};
