// The names of the AI events the engine raises, each registered as a trigger by the system
// that raises it, so a raise and a registration cannot name two events.
#pragma once

namespace tarnwick::engine::ai::events {

inline constexpr const char* kGotTarget = "gotTarget";                  // setAsTarget ran; triggering: the target
inline constexpr const char* kLostTarget = "lostTarget";                // the target is no longer alive
inline constexpr const char* kFlagChanged = "flagChanged";              // payload {flagName, newState}
inline constexpr const char* kGlobalFlagChanged = "globalFlagChanged";  // to every AI entity; the same payload
inline constexpr const char* kSound = "sound";                          // hearing; triggering: the sounding entity

}  // namespace tarnwick::engine::ai::events
