// The playable places: one class per place, each a LevelBase that names its map folder. Other
// systems tell the places apart by the exact class of the current scene, so every place is a
// class of its own even where it adds nothing. Bar, Jail and Score also load the "intro"
// sprite sheets; Score adds EndScoreSystem after the 80 systems of a level.
#pragma once

#include <array>
#include <string_view>

#include "heist/mechanics/AlarmSystem.h"
#include "heist/presentation/MusicDirectorSystem.h"
#include "heist/progression/SaveSeams.h"
#include "heist/scenes/LevelBase.h"

namespace vesker::scenes {

// A place: a LevelBase whose createEntities builds the map of its folder.
#define VESKER_LEVEL_SCENE(T, ...)          \
    class T : public LevelBase __VA_ARGS__ { \
        QUENDREL_CLASS(T)                    \
    public:                                  \
        void createEntities() override;

// The three places that load the "intro" sheets after the level's own.
#define VESKER_INTRO_LEVEL_SCENE(T, ...) \
    VESKER_LEVEL_SCENE(T, __VA_ARGS__)   \
    void loadAssets() override;

VESKER_INTRO_LEVEL_SCENE(BarScene) };
VESKER_LEVEL_SCENE(MinimartScene) };
// Between heists: the store's and hiring keys act here, a getaway writes the save at once and
// the HUD never fails the heist.
VESKER_LEVEL_SCENE(HideoutScene, , public systems::ProgressLevel)
    bool isHideout() const override { return true; }
};
// The police come after the short countdown of the tutorial here; a getaway writes the save.
VESKER_INTRO_LEVEL_SCENE(TutorialJailScene, , public systems::ShortPoliceCountdownScene, public systems::ProgressLevel)
    bool writesSaveOnGetaway() const override { return true; }
};
// A getaway from the car tutorial writes the save at once; its pass is recorded in the save.
VESKER_LEVEL_SCENE(TutorialCarScene, , public systems::ProgressLevel)
    bool writesSaveOnGetaway() const override { return true; }
    bool isTutorialCarHeist() const override { return true; }
};
VESKER_LEVEL_SCENE(TutorialKioskScene) };
VESKER_LEVEL_SCENE(HardwareStoreScene) };
VESKER_LEVEL_SCENE(JewelleryStoreScene) };
VESKER_LEVEL_SCENE(WarehouseScene) };
VESKER_LEVEL_SCENE(Unnamed8Scene) };
VESKER_LEVEL_SCENE(ArtGalleryScene) };
// The music director plays the seasonal track here while the setting "halloween" is on.
VESKER_LEVEL_SCENE(SuspiciousAlleyScene, , public systems::SeasonalMusicLevel) };
VESKER_LEVEL_SCENE(BigBankScene) };
VESKER_LEVEL_SCENE(ImpoundScene) };
VESKER_LEVEL_SCENE(SuperFlyScene) };
VESKER_LEVEL_SCENE(DinerScene) };
VESKER_LEVEL_SCENE(ArcadeScene) };
VESKER_LEVEL_SCENE(PierScene) };
VESKER_LEVEL_SCENE(OfficeScene) };
VESKER_LEVEL_SCENE(PoliceStationScene) };
VESKER_LEVEL_SCENE(WhiteHouseScene) };
VESKER_LEVEL_SCENE(CasinoScene) };
VESKER_LEVEL_SCENE(FortAccessScene) };
// The final heist: a getaway with at least 1,000,000 ends the game at the score.
VESKER_LEVEL_SCENE(FortKnoxScene, , public systems::ProgressLevel)
    bool isFinalHeist() const override { return true; }
};
VESKER_INTRO_LEVEL_SCENE(ScoreScene)
    Systems getSystems() override;  // the level's 80, then EndScoreSystem
};

#undef VESKER_INTRO_LEVEL_SCENE
#undef VESKER_LEVEL_SCENE

// One place of the scene table: its registered name, its class and its map folder.
struct LevelEntry {
    std::string_view name;
    const runtime::Class& (*sceneClass)();
    std::string_view folder;
};

// The 25 places in the order the game registers them (after "Splash" and "Map").
const std::array<LevelEntry, 25>& levelTable();

}  // namespace vesker::scenes
