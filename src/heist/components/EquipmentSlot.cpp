/*
 * Ties the equipment slots to their registered enumeration and converts between slots, names and
 * runtime values.
 */
#include "heist/components/EquipmentSlot.h"

#include "heist/components/Package.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace vesker::components {

const runtime::Enum& equipmentSlotEnum() {
    // Added once, on the first call; the conversions below recognise a slot value by the address
    // of this one object.
    static const runtime::Enum& e = runtime::Registry::instance().addEnum(
        std::string(kPackage) + ".EquipmentSlot",
        {{"head"}, {"torso"}, {"leftHand"}, {"rightHand"}, {"leftLeg"}, {"rightLeg"}});
    return e;
}

// The position in the name table becomes the slot, so table, enumeration and registered
// constructors must keep one order: "leftHand" is 2 in the registered list.
EquipmentSlot slotNamed(std::string_view name) {
    for (std::size_t i = 0; i < kEquipmentSlotNames.size(); ++i)
        if (kEquipmentSlotNames[i] == name) return static_cast<EquipmentSlot>(i);
    runtime::raise(runtime::Value("No such constructor " + std::string(name)));
}

runtime::Value slotValue(EquipmentSlot s) { return runtime::Value(equipmentSlotEnum().create(static_cast<int>(s))); }

}  // namespace vesker::components

using vesker::components::EquipmentSlot;

std::optional<EquipmentSlot> runtime::Convert<std::optional<EquipmentSlot>>::from(const Value& v) {
    if (auto* e = v.as<EnumValue>(); e && &e->type == &vesker::components::equipmentSlotEnum())
        return static_cast<EquipmentSlot>(e->index);
    if (!v.isString()) return std::nullopt;
    // An unknown name costs the item its slot and leaves a warning, but does not stop the load.
    try {
        return vesker::components::slotNamed(v.asString());
    } catch (const Failure& f) {
        TRACE("WARNING: EquipmentSlot: " + std::string(f.what()) + "; the item has no slot");
        return std::nullopt;
    }
}

// Accepts any text, even an unknown name, because from deals with those itself.
bool runtime::Convert<std::optional<EquipmentSlot>>::fits(const Value& v) {
    if (v.isNull() || v.isString()) return true;
    auto* e = v.as<EnumValue>();
    return e && &e->type == &vesker::components::equipmentSlotEnum();
}
