// What the shell and the game's lower folders ask of the game's HUD: to hide its layers while
// a menu is open and to show them again when the last menu closes, and the getaway (the
// vehicle system's getaway button). The HUD is a system of the game's layer, above the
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
