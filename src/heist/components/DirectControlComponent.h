// Marks a character steered directly by one player, with that player's key bindings, its
// player number and the per-character state of the direct control system. Registered as
// "vesker.control.DirectControlComponent" (the command package); the looting system's touch
// pickup tests for it.
//
// The six key lists are indexed by keyboard player number − 1 and hold the framework's key
// codes; the defaults give the four keyboard players one block each:
//   player 1: arrows (left 37, right 39, up 38, down 40), shoot 189 minus, cycle 188 comma;
//   player 2: A D W S, shoot 16 Shift, cycle 9 Tab;
//   player 3: F H T G, shoot 86 V, cycle 67 C;
//   player 4: J L I K, shoot 77 M, cycle 78 N.
// The lists are dynamic values, as a definition gives them; a key that is not an Int of a list
// reads as code 0 (`keyAt`).
#pragma once

#include <string>

#include "ecs/Component.h"
#include "engine/steering/SteeringBehavior.h"

namespace vesker::control {

class DirectControlComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(DirectControlComponent)
public:
    // The defaults, then the definition's same-named fields.
    DirectControlComponent();
    std::string toString() const override { return "DirectControlComponent"; }

    // The key code at index i of a key list; 0 past its end, for a non-Int entry and for a
    // value that is no list.
    static int keyAt(const runtime::Value& list, int i);
    // The names of the key lists that are not lists, joined by ", "; empty when all are.
    std::string badKeyLists() const;

    runtime::Value leftKeyCodes;
    runtime::Value rightKeyCodes;
    runtime::Value upKeyCodes;
    runtime::Value downKeyCodes;
    runtime::Value shootKeyCodes;
    runtime::Value inventoryCycleKeyCodes;
    // The character's DirectInputBehavior, set when it joins the direct control system.
    runtime::Ref<tarnwick::engine::steering::SteeringBehavior> behavior;
    runtime::Value controllerDefinition;  // set when it joins: a controller definition record
    int playerNumber = 1;
    bool _initialized = false;      // the system has assigned (or kept) the player number
    bool canCycleInventory = true;  // the keyboard cycle key's latch: false while still held
};

}  // namespace vesker::control
