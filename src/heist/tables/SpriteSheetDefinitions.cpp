/*
 * Builds the groups of texture-atlas records that scenes load and publishes them by name. Compact
 * Sheet rows go through entry(), which makes one record, and group(), which gathers the records in
 * a string map under their keys. groups() holds the finished maps in a static table, and both the
 * C++ accessor and the named statics read that table, so a group assigned from data reaches both.
 * The order of the table's rows has to match the Group enum, because the accessor uses the enum
 * value as index.
 */
#include "heist/tables/SpriteSheetDefinitions.h"

#include <initializer_list>

#include "heist/tables/NamedStatics.h"
#include "heist/tables/Package.h"

namespace vesker {

using runtime::Value;

namespace {

// One sheet: its key, the files under "assets/spritesheets/" (no height map when null), the
// density, and whether it names "mipmap" (only one sheet does, with true).
struct Sheet {
    // Must be unique within its group, since it is the map key. One image may serve several keys:
    // fonts.png is "ui_fonts" at density 1 and "fonts" at density 128.
    const char* key;
    const char* image;
    const char* atlas;
    // May be the image file itself, as for "bodies", or a file of its own, as cars_height.png for
    // "cars".
    const char* heightmap;
    int pixelDensity;
    // Comes last and has a default so that rows can leave it out.
    bool mipmap = false;
};

// Ends in a slash because entry() joins folder and file name by plain concatenation.
constexpr const char* kFolder = "assets/spritesheets/";

// The "cars" row, for example, gives bitmap "assets/spritesheets/cars.png", definitions
// "assets/spritesheets/cars.xml", heightmap "assets/spritesheets/cars_height.png" and pixelDensity
// 128, with no "mipmap" key.
Value entry(const Sheet& s) {
    auto r = runtime::newRecord();
    r->set("bitmap", std::string(kFolder) + s.image);
    r->set("definitions", std::string(kFolder) + s.atlas);
    // The null test is needed because a null pointer cannot be appended to a string; without a
    // height map the key is absent, not null.
    if (s.heightmap) r->set("heightmap", std::string(kFolder) + s.heightmap);
    r->set("pixelDensity", s.pixelDensity);
    if (s.mipmap) r->set("mipmap", true);
    return Value(r);
}

// Makes a new map with new records on each call, so a sheet listed in two groups has two
// independent entries: "cube" has density 128 in the mission group and 1 in the cube group.
Value group(std::initializer_list<Sheet> sheets) {
    auto map = runtime::make<runtime::StringMap>();
    for (const Sheet& s : sheets) map->map.set(s.key, entry(s));
    return Value(map);
}

// The fonts and the interface sheets the title scene, the city map and every level share.
Value splashGroup() {
    // ui.png is listed as "ui" at density 1 and again as "ingame-ui" at 128, so the same picture
    // serves both the screen and the world; ui_map.png does the same as "ui_map" and "map".
    return group({
        {"ui_fonts", "fonts.png", "fonts.xml", nullptr, 1},
        {"ui_fontGreasyStroke", "fontGreasyStroke.png", "fontGreasyStroke.xml", "fontGreasyStroke.png", 1},
        {"ui_fontComic", "fontComic.png", "fontComic.xml", "fontComic.png", 1},
        {"ui_fontTypewriter", "fontTypewriter.png", "fontTypewriter.xml", "fontTypewriter.png", 1},
        {"fonts", "fonts.png", "fonts.xml", nullptr, 128},
        {"fontComic", "fontComic.png", "fontComic.xml", "fontComic.png", 128},
        {"fontTypewriter", "fontTypewriter.png", "fontTypewriter.xml", "fontTypewriter.png", 128},
        {"fontGreasySmallStroke", "fontGreasySmallStroke.png", "fontGreasySmallStroke.xml", nullptr, 1, true},
        {"fontHand", "fontHand.png", "fontHand.xml", nullptr, 1},
        {"fontGreasyStroke", "fontGreasyStroke.png", "fontGreasyStroke.xml", "fontGreasyStroke.png", 128},
        {"howToPlay", "howtoplay.png", "howtoplay.xml", nullptr, 1},
        {"ui_title", "ui_title.png", "ui_title.xml", nullptr, 1},
        {"ui_screen-dimm", "ui_screen-dimm.png", "ui_screen-dimm.xml", nullptr, 1},
        {"ui_map", "ui_map.png", "ui_map.xml", nullptr, 1},
        {"map", "ui_map.png", "ui_map.xml", nullptr, 128},
        {"ui", "ui.png", "ui.xml", nullptr, 1},
        {"uiSlowMo", "uiSlowMo.png", "uiSlowMo.xml", nullptr, 1},
        {"ui_title_illu", "ui_title_illu.png", "ui_title_illu.xml", nullptr, 1},
        {"ingame-ui", "ui.png", "ui.xml", nullptr, 128},
        {"ui_tutorial", "ui_tutorial.png", "ui_tutorial.xml", nullptr, 128},
        {"ui_memo", "ui_memo.png", "ui_memo.xml", nullptr, 1},
        {"ui_storeImages", "ui_storeImages.png", "ui_storeImages.xml", nullptr, 1},
    });
}

// Everything a level draws: characters, effects, tiles, doors, circuits, lights.
Value missionGroup() {
    // Repeats some splash keys, such as "fonts" and "ui", so they are found in this group too. The
    // repeats need not be equal: "fontGreasySmallStroke" has a height map here and no "mipmap",
    // the reverse of its splash entry.
    return group({
        {"ui_faces", "testFaces.png", "testFaces.xml", nullptr, 1},
        {"fonts", "fonts.png", "fonts.xml", nullptr, 128},
        {"ui_fonts", "fonts.png", "fonts.xml", nullptr, 1},
        {"fontGreasySmallStroke", "fontGreasySmallStroke.png", "fontGreasySmallStroke.xml", "fontGreasySmallStroke.png", 1},
        {"ui", "ui.png", "ui.xml", nullptr, 1},
        {"ui_fontGreasyStroke", "fontGreasyStroke.png", "fontGreasyStroke.xml", "fontGreasyStroke.png", 1},
        {"ingame-ui", "ui.png", "ui.xml", nullptr, 128},
        {"fontGreasyStroke", "fontGreasyStroke.png", "fontGreasyStroke.xml", "fontGreasyStroke.png", 128},
        {"bodies", "bodies.png", "bodies.xml", "bodies.png", 128},
        {"spriterCharacters", "goonA_003.png", "goonA_003.xml", "goonA_003.png", 128},
        {"spriterFX", "spriterFX.png", "spriterFX.xml", "spriterFX.png", 128},
        {"cars", "cars.png", "cars.xml", "cars_height.png", 128},
        {"knox", "knox.png", "knox.xml", "knox.png", 128},
        {"ui_knox", "knox.png", "knox.xml", "knox.png", 1},
        {"fx", "fx.png", "fx.xml", "fx.png", 128},
        {"fxSmoke", "fxSmoke.png", "fxSmoke.xml", "fxSmoke.png", 128},
        {"fxVHS", "fxVHS.png", "fxVHS.xml", nullptr, 1},
        {"tilesWater", "tilesWater.png", "tilesWater.xml", "tilesWater.png", 128},
        {"foliage", "foliage.png", "foliage.xml", "foliage.png", 128},
        {"projectiles", "projectiles.png", "projectiles.xml", "projectiles.png", 128},
        {"fxExplosionBig", "fxExplosionBig.png", "fxExplosionBig.xml", "fxExplosionBig.png", 128},
        {"inventory", "inventory.png", "inventory.xml", "inventory_height.png", 128},
        {"fxBlood", "fxBlood.png", "fxBlood.xml", "fxBlood_height.png", 128},
        {"fxBlood2", "fxBlood2.png", "fxBlood2.xml", "fxBlood2_height.png", 128},
        {"fxPaper", "fxPaper.png", "fxPaper.xml", nullptr, 128},
        {"fxWindowA", "fxWindowA.png", "fxWindowA.xml", nullptr, 128},
        {"fxGlassFlat", "fxGlassFlat.png", "fxGlassFlat.xml", nullptr, 128},
        {"fxElectric", "fxElectric.png", "fxElectric.xml", nullptr, 128},
        {"fxWood", "fxWood.png", "fxWood.xml", nullptr, 128},
        {"fxUI", "fxUI.png", "fxUI.xml", nullptr, 128},
        {"tiles", "tiles.png", "tiles.xml", "tiles_height.png", 128},
        {"tiles2", "tiles2.png", "tiles2.xml", "tiles2.png", 128},
        {"doors", "doors.png", "doors.xml", "doors.png", 128},
        {"circuit", "circuit.png", "circuit.xml", nullptr, 128},
        {"lights", "lights.png", "lights.xml", nullptr, 128},
        {"cube", "cube.png", "cube.xml", nullptr, 128},
        // The reactions over the characters' heads: suspicion, surrender, the raised gun.
        {"reactions", "reactions.png", "reactions.xml", nullptr, 64},
    });
}

// Holds no fonts or interface sheets, so a scene that needs those has to load another group as
// well.
Value hellGroup() {
    return group({
        {"fxHellSmoke", "fxHellSmoke.png", "fxHellSmoke.xml", "fxHellSmoke.png", 128},
        {"fxPortal", "fxPortal.png", "fxPortal.xml", "fxPortal_height.png", 128},
        {"impA", "impA.png", "impA.xml", "impA_height.png", 128},
        {"impB", "impB.png", "impB.xml", "impB_height.png", 128},
    });
}

// In the order of SpriteSheetDefinitions::Group, which is the order they are built in (on
// first use, not during static initialisation, which would precede the value model's own).
std::span<tables::NamedValue> groups() {
    // The first call builds all seven groups together. The array then lasts for the rest of the
    // run, which the references kept by addNamedValues rely on.
    static tables::NamedValue table[] = {
    {"intro", group({{"ui_intro", "ui_polaroidsIntro.png", "ui_polaroidsIntro.xml", nullptr, 1}})},
    {"splash", splashGroup()},
    {"mission", missionGroup()},
    {"hell", hellGroup()},
    {"cube", group({{"cube", "cube.png", "cube.xml", nullptr, 1}})},
    {"animationTests", group({{"animationTests", "sheeeet.png", "sheeeet.xml", nullptr, 1}})},
    {"lightTests", group({{"lights", "lights.png", "lights.xml", nullptr, 128}})},
    };
    return table;
}

}  // namespace

// Reads the table anew on each call, so a value assigned from data is returned from then on. The
// enum value is the row number: hell is 3 and picks the fourth row, so a new group needs its enum
// entry and its row at the same position.
Value SpriteSheetDefinitions::group(Group g) {
    return groups()[g].value;
}

// Running this lambda builds the table if no earlier call has done so.
QUENDREL_DEFINE_CLASS(SpriteSheetDefinitions, nullptr, [](runtime::ClassBuilder<SpriteSheetDefinitions>& b) {
    tables::addNamedValues(b, groups());
})

}  // namespace vesker
