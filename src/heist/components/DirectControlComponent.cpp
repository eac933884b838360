/*
 * Registers the direct control component, fills in its default key lists and reads them with
 * checks. The lists are dynamic values that a definition may replace with anything, so keyAt turns
 * an unusable list or entry into code 0, and badKeyLists names the members that are no lists at
 * all.
 */
#include "heist/components/DirectControlComponent.h"

#include <initializer_list>

#include "runtime/Objects.h"

namespace vesker::control {

using runtime::Value;

QUENDREL_DEFINE_CLASS(DirectControlComponent, "vesker.control.DirectControlComponent",
                      &Component::staticClass(), [](runtime::ClassBuilder<DirectControlComponent>& b) {
                          QUENDREL_FIELDS(b, leftKeyCodes, rightKeyCodes, upKeyCodes, downKeyCodes,
                                          shootKeyCodes, inventoryCycleKeyCodes, behavior,
                                          controllerDefinition, playerNumber, _initialized,
                                          canCycleInventory);
                          b.constructor(tarnwick::engine::componentConstructor<DirectControlComponent>());
                      })

namespace {
// Makes a new array on each call, so no two components or key lists share one and a change to one
// list leaves the others alone.
Value codes(std::initializer_list<int> keys) {
    auto list = runtime::newArray();
    for (int k : keys) list->push(Value(k));
    return Value(list);
}
}  // namespace

// The position in each list selects the player: for player 3, index 2 gives left 70, right 72, up
// 84 and down 71.
DirectControlComponent::DirectControlComponent()
    : leftKeyCodes(codes({37, 65, 70, 74})),
      rightKeyCodes(codes({39, 68, 72, 76})),
      upKeyCodes(codes({38, 87, 84, 73})),
      downKeyCodes(codes({40, 83, 71, 75})),
      shootKeyCodes(codes({189, 16, 86, 77})),
      inventoryCycleKeyCodes(codes({188, 9, 67, 78})) {}

// The index is checked at both ends, so player number 0, which leads to index -1, reads 0 as well.
int DirectControlComponent::keyAt(const Value& list, int i) {
    const auto* a = list.as<runtime::Array>();
    if (!a || i < 0 || i >= a->length()) return 0;
    const Value& v = a->items[static_cast<std::size_t>(i)];
    return v.isNumber() ? runtime::fromValue<int>(v) : 0;
}

std::string DirectControlComponent::badKeyLists() const {
    std::string out;
    // The pairs hold addresses, so the members themselves are tested and not copies. With
    // leftKeyCodes null and shootKeyCodes a text, the result is "leftKeyCodes, shootKeyCodes".
    // Entries inside a list are not looked at.
    for (auto [list, name] : {std::pair{&leftKeyCodes, "leftKeyCodes"},
                              {&rightKeyCodes, "rightKeyCodes"},
                              {&upKeyCodes, "upKeyCodes"},
                              {&downKeyCodes, "downKeyCodes"},
                              {&shootKeyCodes, "shootKeyCodes"},
                              {&inventoryCycleKeyCodes, "inventoryCycleKeyCodes"}})
        if (!list->as<runtime::Array>()) out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}

}  // namespace vesker::control
