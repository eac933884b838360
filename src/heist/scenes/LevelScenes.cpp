/*
 * Gives the 25 places their class registration, their map building and the table that links
 * registered name, class and map folder. When a place creates its entities, folderOf searches
 * levelTable for the place's class and hands the folder found there to createLevelMap. The macro
 * list and the table must therefore stay in step: a class needs a macro line to be defined and a
 * table row to find its map. Three places also extend asset loading, and one extends the list of
 * systems.
 */
#include "heist/scenes/LevelScenes.h"

#include "heist/progression/EndScoreSystem.h"
#include "heist/scenes/Package.h"
#include "heist/tables/SpriteSheetDefinitions.h"
#include "runtime/Objects.h"

namespace vesker::scenes {

namespace {
// The map folder of a place's class, from the scene table.
std::string folderOf(const runtime::Class& cls) {
    // Classes are compared by address, so a row matches only the very class object that
    // staticClass returns. The table keeps function pointers, so the class is asked for during
    // this search and not while the table is built. The folder is a string_view and is copied into
    // a string for the caller.
    for (const LevelEntry& entry : levelTable())
        if (&entry.sceneClass() == &cls) return std::string(entry.folder);
    // A class without a row yields an empty folder name, which createEntities passes on unchanged.
    return {};
}
}  // namespace

// The class, made by Game on a switch, and its createEntities with the map folder.
#define VESKER_DEFINE_LEVEL_SCENE(T)                                                       \
    QUENDREL_DEFINE_CLASS(T, &LevelBase::staticClass(), [](runtime::ClassBuilder<T>& b) { \
        b.constructor([](runtime::Args) { return runtime::make<T>(); });                  \
    })                                                                                    \
    void T::createEntities() { createLevelMap(folderOf(staticClass())); }

// T::staticClass is fixed by the macro argument, not by the object's dynamic type, so a class
// derived from one of these places would build its parent's map unless it overrides createEntities
// itself.
VESKER_DEFINE_LEVEL_SCENE(BarScene)
VESKER_DEFINE_LEVEL_SCENE(MinimartScene)
VESKER_DEFINE_LEVEL_SCENE(HideoutScene)
VESKER_DEFINE_LEVEL_SCENE(TutorialJailScene)
VESKER_DEFINE_LEVEL_SCENE(TutorialCarScene)
VESKER_DEFINE_LEVEL_SCENE(TutorialKioskScene)
VESKER_DEFINE_LEVEL_SCENE(HardwareStoreScene)
VESKER_DEFINE_LEVEL_SCENE(JewelleryStoreScene)
VESKER_DEFINE_LEVEL_SCENE(WarehouseScene)
VESKER_DEFINE_LEVEL_SCENE(Unnamed8Scene)
VESKER_DEFINE_LEVEL_SCENE(ArtGalleryScene)
VESKER_DEFINE_LEVEL_SCENE(SuspiciousAlleyScene)
VESKER_DEFINE_LEVEL_SCENE(BigBankScene)
VESKER_DEFINE_LEVEL_SCENE(ImpoundScene)
VESKER_DEFINE_LEVEL_SCENE(SuperFlyScene)
VESKER_DEFINE_LEVEL_SCENE(DinerScene)
VESKER_DEFINE_LEVEL_SCENE(ArcadeScene)
VESKER_DEFINE_LEVEL_SCENE(PierScene)
VESKER_DEFINE_LEVEL_SCENE(OfficeScene)
VESKER_DEFINE_LEVEL_SCENE(PoliceStationScene)
VESKER_DEFINE_LEVEL_SCENE(WhiteHouseScene)
VESKER_DEFINE_LEVEL_SCENE(CasinoScene)
VESKER_DEFINE_LEVEL_SCENE(FortAccessScene)
VESKER_DEFINE_LEVEL_SCENE(FortKnoxScene)
VESKER_DEFINE_LEVEL_SCENE(ScoreScene)

#undef VESKER_DEFINE_LEVEL_SCENE

namespace {
void loadLevelAndIntroAssets(LevelBase& level) {
    // The qualified name calls the base version directly. A plain loadAssets() would dispatch back
    // to the override of Bar, Jail or Score, which calls this helper again, and the recursion
    // would never end.
    level.LevelBase::loadAssets();
    // Added after the level's own sheets, so the base loading has already run when this group is
    // requested.
    level.loadSpritesheets(SpriteSheetDefinitions::group(SpriteSheetDefinitions::intro));
}
}  // namespace

void BarScene::loadAssets() { loadLevelAndIntroAssets(*this); }
void TutorialJailScene::loadAssets() { loadLevelAndIntroAssets(*this); }
void ScoreScene::loadAssets() { loadLevelAndIntroAssets(*this); }

ScoreScene::Systems ScoreScene::getSystems() {
    // Starts from the base list; without this call Score would run with EndScoreSystem alone.
    Systems list = LevelBase::getSystems();
    // Appending leaves the positions of the level's systems unchanged, and position is what
    // settles ties inside a priority band.
    list.push_back(runtime::make<systems::EndScoreSystem>());
    return list;
}

const std::array<LevelEntry, 25>& levelTable() {
    // Built once, on the first call, and shared by later callers through the const reference. The
    // size is part of the type: a 26th row does not compile until both 25s here and the one in the
    // header are raised. Too few rows do compile, but leave an entry with a null sceneClass, which
    // folderOf would call as soon as its search got that far.
    static const std::array<LevelEntry, 25> table{{
        {"Bar", &BarScene::staticClass, "bar"},
        {"Minimart", &MinimartScene::staticClass, "minimart"},
        {"Hideout", &HideoutScene::staticClass, "hideout"},
        {"Jail", &TutorialJailScene::staticClass, "jail"},
        {"Van Heist", &TutorialCarScene::staticClass, "tutorial_car"},
        {"Kiosk Snag", &TutorialKioskScene::staticClass, "tutorial_kiosk"},
        {"Hardware Store", &HardwareStoreScene::staticClass, "hardware"},
        {"Jewelry Store", &JewelleryStoreScene::staticClass, "jewellery_store"},
        {"Warehouse", &WarehouseScene::staticClass, "warehouse"},
        {"Horseplay", &Unnamed8Scene::staticClass, "horseplay"},
        {"Art Gallery", &ArtGalleryScene::staticClass, "art_gallery"},
        {"Suspicious Alley", &SuspiciousAlleyScene::staticClass, "suspicious_alley"},
        {"Central BB Bank", &BigBankScene::staticClass, "big_bank"},
        {"Police Impound", &ImpoundScene::staticClass, "impound"},
        {"Super Fly", &SuperFlyScene::staticClass, "super_fly"},
        {"Diner", &DinerScene::staticClass, "diner"},
        {"Arcade", &ArcadeScene::staticClass, "arcade"},
        {"Pier", &PierScene::staticClass, "pier"},
        {"Office", &OfficeScene::staticClass, "office"},
        {"Police Station", &PoliceStationScene::staticClass, "police_station"},
        {"Pres. Palace", &WhiteHouseScene::staticClass, "white_house"},
        {"Casino", &CasinoScene::staticClass, "casino"},
        {"Fort Access", &FortAccessScene::staticClass, "fort_access"},
        {"Fort Knox", &FortKnoxScene::staticClass, "fort_knox"},
        {"Score", &ScoreScene::staticClass, "score"},
    }};
    return table;
}

}  // namespace vesker::scenes
