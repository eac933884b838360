// The test level with the heist HUD, as a level scene sets it up: the texts, the tactical pause, the
// save, the police call, the HUD and its definitions ("veskerHUD" with the money counter, the
// pause indicator and button and the help screen; "ready", "loading", "areyousure",
// "quendrelOverlayLogo"), a getaway car and a crew member of the team "goons" to put in it.
// A scene of its own, so the level's other tests run without the ready prompt holding it.
#pragma once

#include "TestLevelScene.h"
#include "heist/ui/VeskerHUDSystem.h"

namespace app_testing {

class TestLevelHudScene : public TestLevelScene {
    QUENDREL_CLASS(TestLevelHudScene)
public:
    Systems getSystems() override;
    ComponentClasses getComponents() override;
    void loadAssets() override;
};

// The same level as the hideout: the HUD shows the whole money and never fails the heist.
class TestLevelHideoutScene : public TestLevelHudScene, public vesker::systems::ProgressLevel {
    QUENDREL_CLASS(TestLevelHideoutScene)
public:
    bool isHideout() const override { return true; }
};

}  // namespace app_testing
