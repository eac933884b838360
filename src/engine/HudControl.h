// What the shell asks of the game's HUD: to hide its layers while a menu is open and to show
// them again when the last menu closes, and to end the heist when the getaway car leaves. The HUD is a system of the game's layer, above the
// shell; the shell takes the first of the engine's systems that implements this interface.
#pragma once

namespace tarnwick::engine {

class HudControl {
public:
    virtual void hideLayers() = 0;
    virtual void showLayers() = 0;
    virtual void getawayClicked() = 0;

protected:
    ~HudControl() = default;  // never deleted through this interface: the engine owns the system
};

}  // namespace tarnwick::engine
