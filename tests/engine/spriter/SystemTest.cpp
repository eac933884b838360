// The Spriter system and the engine's library: files loaded once and searched in order,
// refused files traced with their path and the reader's text, a copy per character, child
// images made on first need and reused by position, their placement, hiding and alpha, and
// what a removed character gives back.
#include <numbers>

#include "SpriterFixture.h"
#include "engine/Scene.h"
#include "runtime/Trace.h"

namespace spriter_testing {
namespace {

// Rotations below are written as fractions of this, in radians, while the SCML text gives its
// angles in degrees.
constexpr double kPi = std::numbers::pi;

// An animation showing files 0 .. count-1 of folder 0, one image each.
std::string images(const std::string& name, int count) {
    // Object_ref i and timeline i carry the same number, so image i has a timeline of its own. The
    // document helper declares eight files, so a count above 8 would name files that do not exist.
    // The x of image i is i, which gives each image its own place.
    std::string refs, lines;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        refs += "<object_ref id=\"" + n + "\" timeline=\"" + n + "\" key=\"0\"/>";
        lines += "<timeline id=\"" + n + "\"><key id=\"0\"><object folder=\"0\" file=\"" + n + "\" x=\"" + n +
                 "\"/></key></timeline>";
    }
    return "<animation id=\"0\" name=\"" + name + "\" length=\"1000\"><mainline><key id=\"0\">" + refs +
           "</key></mainline>" + lines + "</animation>";
}

// Each test starts with counts.scml already loaded, so it is the first entry in the system's list
// and the tests below count it in.
class SpriterSystemTest : public SpriterTest {
protected:
    // The base set-up must run first, since load needs the scratch folder and the system it makes.
    // "five" comes first in the file, and it is what a character plays before it is told
    // otherwise.
    void SetUp() override {
        SpriterTest::SetUp();
        load("counts.scml", document({{"counter", images("five", 5) + images("seven", 7) + images("three", 3)}}));
    }
    // Takes every child in position order, hidden ones too, where shown() leaves those out. The
    // pointers are bare and serve for comparing identity, so use them only while the character
    // still holds its children.
    std::vector<Entity*> children(const Ref<Entity>& e) {
        std::vector<Entity*> out;
        for (const SpriteTransformPair& pair : spriter(e).spriteMap) out.push_back(pair.entity.get());
        return out;
    }
};

TEST_F(SpriterSystemTest, MakesChildImagesOnFirstNeedAndReusesThemByPosition) {
    auto counter = character("counter");
    spriter(counter).playAnim("five");
    // The images are made and updated by the engine's frame, not by playAnim, so a frame comes
    // before every look at the children.
    frame(0.016);
    const std::vector<Entity*> five = children(counter);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(shown(counter), (std::vector<std::string>{"f0.png", "f1.png", "f2.png", "f3.png", "f4.png"}));
    for (Entity* child : five) {
        EXPECT_EQ(child->parent(), counter.get());
        EXPECT_TRUE(child->alive);
    }
    EXPECT_EQ(counter->children().size(), 5u);

    // Steady frames make no entity and no component.
    const int ids = Entity::idCount;
    // Both numbers are watched: the id count shows whether new entities were made, the entity
    // count whether the engine holds more or fewer than before.
    const std::size_t count = engine->entityCount();
    for (int i = 0; i < 5; ++i) frame(0.016);
    EXPECT_EQ(Entity::idCount, ids);
    EXPECT_EQ(engine->entityCount(), count);
    EXPECT_EQ(children(counter), five);
    // The pair keeps the sprite beside its entity. It has to be the child's own component, or
    // changes made through the pair would not reach the image.
    EXPECT_EQ(spriter(counter).spriteMap[0].sprite.get(), five[0]->get<rendering::SpriteComponent>());

    spriter(counter).playAnim("seven");
    frame(0.016);
    const std::vector<Entity*> seven = children(counter);
    // Must stop the test on a wrong size, because std::equal below reads five elements of this
    // list without checking its length.
    ASSERT_EQ(seven.size(), 7u);
    EXPECT_TRUE(std::equal(five.begin(), five.end(), seven.begin()));  // the first five reused
    // Seven images less the five already there leave 2 to make.
    EXPECT_EQ(Entity::idCount, ids + 2);

    spriter(counter).playAnim("three");
    frame(0.016);
    EXPECT_EQ(children(counter), seven);  // never destroyed for drawing fewer, only hidden
    EXPECT_EQ(shown(counter), (std::vector<std::string>{"f0.png", "f1.png", "f2.png"}));
    spriter(counter).playAnim("five");
    frame(0.016);
    EXPECT_EQ(shown(counter).size(), 5u);  // shown again with new content
    // Going from three images back to five makes nothing, since all seven children were kept.
    EXPECT_EQ(Entity::idCount, ids + 2);
}

// Follows four images from their SCML values to the child's transform: pixels become game units,
// degrees become radians, and the pivot is exchanged for the image's centre.
TEST_F(SpriterSystemTest, PlacesEachImageAtItsCentreInGameUnits) {
    load("place.scml",
         R"(<spriter_data scml_version="1.0"><folder id="0"><file id="0" name="corner.png" pivot_x="0" pivot_y="1"/>
              <file id="1" name="centre.png" pivot_x="0.5" pivot_y="0.5"/></folder>
            <entity id="0" name="placed"><animation id="0" name="a" length="100"><mainline><key id="0">
              <object_ref id="0" timeline="0" key="0"/><object_ref id="1" timeline="1" key="0"/>
              <object_ref id="2" timeline="2" key="0"/><object_ref id="3" timeline="3" key="0"/></key></mainline>
              <timeline id="0"><key id="0"><object folder="0" file="0" x="128" y="256" angle="90"/></key></timeline>
              <timeline id="1"><key id="0"><object folder="0" file="1" x="64" y="-32" angle="0" scale_x="2"/></key></timeline>
              <timeline id="2"><key id="0"><object folder="0" file="1" angle="450" a="0.8"/></key></timeline>
              <timeline id="3"><key id="0"><object folder="0" file="1" angle="-90"/></key></timeline>
            </animation></entity></spriter_data>)");
    auto placed = character("placed");
    // Without a sheet the sizes are empty and a pivot would give no offset. The 64 by 32 size has
    // to be set before the first frame, which computes the placement.
    for (const auto& file : spriter(placed).scml->activeCharacterMap[0].files) file->size = FrameRect{0, 0, 64, 32};
    spriter(placed).alpha = 0.5;
    frame(0.016);
    const std::vector<SpriteTransformPair>& map = spriter(placed).spriteMap;
    ASSERT_EQ(map.size(), 4u);
    struct Case {
        // Positions are pixels divided by 128. For the first image the centre lies half of 64 and
        // half of 32 from the corner; turning (32, -16) by 90 degrees gives (16, 32), so 128 + 16
        // = 144 and 144 / 128 = 1.125, and 256 + 32 = 288 gives 2.25. The rotation is a full turn
        // minus the angle: 90 gives 3/2 pi, 0 gives 2 pi and -90 gives 5/2 pi, so it may exceed
        // one turn.
        double x, y, rotation, scaleX;
    };
    // Pivot (0, 1) at angle 90: offset (32, -16) turned, X 144, Y 288. Pivot (0.5, 0.5): no
    // offset. 450 is used as 90; -90 stays -90.
    const Case cases[] = {{1.125, 2.25, 3 * kPi / 2, 1}, {0.5, -0.25, 2 * kPi, 2}, {0, 0, 3 * kPi / 2, 1},
                          {0, 0, 5 * kPi / 2, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        core::TransformComponent& t = *map[i].transform;
        EXPECT_NEAR(t._localPosition.x, cases[i].x, 1e-9) << i;
        EXPECT_NEAR(t._localPosition.y, cases[i].y, 1e-9) << i;
        EXPECT_NEAR(t._localRotation, cases[i].rotation, 1e-9) << i;
        EXPECT_EQ(t._localScale.x, cases[i].scaleX) << i;
        EXPECT_EQ(t._localScale.y, 1) << i;
        // The flags have to go up along with the new values, or code that looks only at the flags
        // would miss the move.
        EXPECT_TRUE(t._localHasChanged && t._globalPositionHasChanged && t.transformChangedDuringCurrentFrame);
    }
    // The image's 0.8 times the character's 0.5.
    EXPECT_DOUBLE_EQ(map[2].sprite->get_alpha(), 0.4);
    // An image with no alpha of its own counts as 1, which leaves the character's 0.5.
    EXPECT_DOUBLE_EQ(map[0].sprite->get_alpha(), 0.5);
}

TEST_F(SpriterSystemTest, GivesEachCharacterItsOwnCopyOfTheFirstFileWithItsEntity) {
    // This file also has a "counter", with one animation instead of three, so the number of
    // animations tells which file a character came from. "solo" exists only here, so finding it
    // means the search went past the first file.
    load("later.scml", document({{"counter", images("five", 1)}, {"solo", images("one", 1)}}));
    auto first = character("counter");
    auto second = character("counter");
    auto solo = character("solo");
    SpriterComponent& a = spriter(first);
    SpriterComponent& b = spriter(second);
    EXPECT_NE(a.scml, b.scml);
    EXPECT_EQ(a.scml->getAnimationsName("counter")->size(), 3u);  // counts.scml, added first
    EXPECT_EQ(spriter(solo).scml->currentEntity(), "solo");
    EXPECT_EQ(a.scml->spriterComponent, &a);
    EXPECT_EQ(a.spriterName, std::to_string(first->id));
    EXPECT_EQ(a.scml->spriterName, a.spriterName);
    EXPECT_EQ(a.entity, first.get());
    EXPECT_EQ(a.library, system->lib.get());
    EXPECT_EQ(system->cached("counts.scml")->currentEntity(), "counter");
    // Without a sheet every image's frame is 0 and its size empty.
    EXPECT_EQ(a.scml->folders()[0].files[3]->tilesheetIndice, 0);
    EXPECT_EQ(a.scml->activeCharacterMap[0].files[3]->size->width, 0);
    EXPECT_EQ(system->cached("counts.scml")->folders()[0].files[3]->tilesheetIndice, -1);  // the cached file stays as read
    // Characters of one file on one sheet read one resolved table and one set of animations,
    // each playing its own: a map or an animation of one leaves the other as it was.
    EXPECT_EQ(&a.scml->folders(), &b.scml->folders());
    EXPECT_EQ(&a.scml->entities(), &b.scml->entities());
    // "solo" comes from another file, so its table cannot be the shared one.
    EXPECT_NE(&a.scml->folders(), &spriter(solo).scml->folders());
    // Emptying a slot is what a hiding character map does. It touches only this copy's table in
    // force, so the other character still finds file (0, 0).
    a.scml->activeCharacterMap[0].files[0] = nullptr;
    EXPECT_NE(b.scml->getFile(0, 0), nullptr);
    a.playAnim("seven");
    EXPECT_EQ(b.scml->currentAnimation(), "five");
}

TEST_F(SpriterSystemTest, ReadsEachFileOncePerScene) {
    // Kept to show that the two loads below leave the very same document in place, not an equal
    // one read anew.
    const ScmlObject* cached = system->cached("counts.scml");
    load("counts.scml", document({{"counter", images("other", 1)}}));
    // Another spelling of the same path, now with empty text. It must count as the file already
    // loaded: neither a second entry nor a refused read may come of it.
    load("./counts.scml", "");
    EXPECT_EQ(system->cached("counts.scml"), cached);
    EXPECT_EQ(system->scmls.size(), 1u);
    EXPECT_EQ(system->cached("counts.scml")->getAnimationsName("counter")->size(), 3u);
}

TEST_F(SpriterSystemTest, ALaterSceneReadsTheFileAgainAndSeesItsChanges) {
    // The next scene's system: the same text gives the same document, a changed text the
    // change, a file of another version its warning again.
    auto nextScene = [this] {
        engine->removeAllSystems();
        system = runtime::make<SpriterSystem>();
        engine->addSystem(system.get(), 14, &game);
    };
    nextScene();
    // Only adds the file; the text on disk is still the one written in the set-up.
    system->addScml("counts.scml");
    ASSERT_TRUE(system->cached("counts.scml"));
    EXPECT_EQ(system->cached("counts.scml")->getAnimationsName("counter")->size(), 3u);
    nextScene();
    load("counts.scml", document({{"counter", images("other", 1)}}));
    EXPECT_EQ(system->cached("counts.scml")->getAnimationsName("counter")->size(), 1u);

    std::string old = document({{"old", images("one", 1)}});
    // The 18 is the length of scml_version="1.0" with its quotes, so exactly that attribute is
    // exchanged.
    old.replace(old.find("scml_version=\"1.0\""), 18, "scml_version=\"0.9\"");
    for (int scene = 0; scene < 2; ++scene) {
        nextScene();
        // Made anew in each round, after the scene change and before the load, so a warning from
        // the first scene cannot satisfy the check for the second.
        runtime::trace::Capture trace;
        load("old.scml", old);
        EXPECT_TRUE(trace.contains("Warning, unsupported format.")) << "scene " << scene;
    }

    // What a file holds that cannot play is named in every scene that reads it, the file
    // parsed or not, and after a change only what the new text holds.
    const std::string still = "<animation id=\"0\" name=\"still\" length=\"0\"><mainline><key id=\"0\">"
                              "<object_ref id=\"0\" timeline=\"3\" key=\"0\"/></key></mainline></animation>";
    // The animation has two separate faults, a length of 0 and a reference to timeline 3 where it
    // has 0 timelines, and each gets its own line.
    const std::string length = "WARNING: odd.scml: entity \"odd\", animation \"still\": length 0: it plays nothing";
    const std::string timeline =
        "WARNING: odd.scml: entity \"odd\", animation \"still\": mainline key 0, object_ref 0 names timeline 3 of 0";
    // Scenes 0 and 1 read the same text and must both warn. Scene 2 reads a playable animation
    // under the same file name, and neither warning may return.
    for (int scene = 0; scene < 3; ++scene) {
        nextScene();
        runtime::trace::Capture trace;
        load("odd.scml", document({{"odd", scene < 2 ? still : images("fine", 1)}}));
        EXPECT_EQ(trace.contains(length), scene < 2) << "scene " << scene;
        EXPECT_EQ(trace.contains(timeline), scene < 2) << "scene " << scene;
    }
}

TEST_F(SpriterSystemTest, TracesRefusedFilesWithTheirPathAndTheReadersText) {
    // Left open after the mainline on purpose: each case adds its own timeline and closing tag.
    const std::string animation = "<animation id=\"0\" name=\"a\" length=\"10\"><mainline/>";
    struct Case {
        const char* file;
        std::string text;
        const char* trace;
    };
    // Each text fails at a different point: a required attribute, an object type, a curve type,
    // and the XML itself. The type names come back in capitals. The last text is cut after 80
    // characters, in the middle of the name pivot_x in the first file element, and the reader
    // reports offset 81.
    const Case cases[] = {
        {"attribute.scml", document({{"e", "<animation id=\"0\" name=\"a\"><mainline/></animation>"}}),
         "WARNING: Could not load SCML file: attribute.scml: animation is missing attribute length"},
        {"type.scml", document({{"e", animation + "<timeline id=\"0\" object_type=\"Wheel\"/></animation>"}}),
         "WARNING: Could not load SCML file: type.scml: No such constructor WHEEL"},
        {"curve.scml",
         document({{"e", animation + "<timeline id=\"0\"><key id=\"0\" curve_type=\"bezier\"><object/></key>"
                                     "</timeline></animation>"}}),
         "WARNING: Could not load SCML file: curve.scml: No such constructor BEZIER"},
        {"cut.scml", document({{"e", animation + "</animation>"}}).substr(0, 80),
         "WARNING: Could not load SCML file: cut.scml: XML error: Error parsing element attribute at offset 81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]) << ": " << c.file);
        runtime::trace::Capture trace;
        load(c.file, c.text);
        // Compares the whole trace, so a second warning for the same file would fail too.
        EXPECT_EQ(trace.text(), std::string(c.trace) + "\n");
        EXPECT_FALSE(system->cached(c.file));
    }
    runtime::trace::Capture trace;
    system->addScml("missing.scml");
    // Goes straight to addScml, as load would first write a file outside the scratch folder.
    system->addScml("../outside.scml");
    load("odd.scml", document({{"odd", "<animation id=\"0\" name=\"flat\" length=\"0\"><mainline/></animation>"}}));
    EXPECT_EQ(trace.text(),
              "WARNING: Could not load SCML file: missing.scml: the file is missing\n"
              "WARNING: Could not load SCML file: ../outside.scml: the path leaves the asset root\n"
              "WARNING: odd.scml: entity \"odd\", animation \"flat\": length 0: it plays nothing\n"
              "WARNING: odd.scml: entity \"odd\", animation \"flat\": no mainline keys: it plays nothing\n");
    EXPECT_TRUE(system->cached("odd.scml"));  // loaded: it plays nothing
    auto odd = character("odd");
    // An animation that cannot play must pass through a frame without making any child image.
    frame(0.1);
    EXPECT_TRUE(spriter(odd).spriteMap.empty());
}

TEST_F(SpriterSystemTest, TakesTheCharactersSpriteAndGivesBackItsChildrenWhenRemoved) {
    // Built by hand instead of with character(), because the entity needs a sprite of its own
    // before it enters the engine.
    auto counter = Entity::construct();
    counter->add(Component::create<core::TransformComponent>());
    counter->add(Component::create<rendering::SpriteComponent>());
    auto fields = runtime::newRecord();
    fields->set("spriterEntityName", "counter");
    fields->set("sheet", "people");
    counter->add(Component::create<SpriterComponent>(Value(fields)));
    engine->addEntity(counter.get());
    EXPECT_FALSE(counter->has<rendering::SpriteComponent>());

    spriter(counter).playAnim("five");
    frame(0.016);
    const std::vector<Entity*> before = children(counter);
    engine->removeEntity(counter.get());
    // Removal from the engine leaves the component on the entity, so this reference stays good and
    // is used again after the entity is added back.
    SpriterComponent& c = spriter(counter);
    EXPECT_FALSE(c.scml);
    EXPECT_FALSE(c.ownsScml);
    EXPECT_EQ(c.library, nullptr);
    EXPECT_EQ(c.entity, nullptr);
    EXPECT_TRUE(c.spriteMap.empty());
    EXPECT_TRUE(counter->children().empty());
    // Nothing may stay behind in the engine, neither the character nor one of its five children.
    EXPECT_EQ(engine->entityCount(), 0u);

    // Added again: a new copy and new children.
    engine->addEntity(counter.get());
    // The same component must get a document again, and playAnim below needs it.
    ASSERT_TRUE(c.scml);
    EXPECT_TRUE(c.ownsScml);
    c.playAnim("three");
    frame(0.016);
    EXPECT_EQ(shown(counter).size(), 3u);

    // Uses the sheet name the character was given; with null passed for that sheet, the component
    // must hold none.
    system->updateSpritesUsingSheet("people", nullptr);
    EXPECT_FALSE(c.tilesheet);
}

TEST_F(SpriterSystemTest, SceneHandsItsFilesToTheSystemInOrder) {
    // Written directly, since load would also add the files to the system, which is the scene's
    // task here. Each stream is a temporary, closed at the end of its statement, so the text is on
    // disk before the scene reads it.
    std::ofstream(scratch / "b.scml") << document({{"b", images("x", 1)}});
    std::ofstream(scratch / "a.scml") << document({{"a", images("x", 1)}});
    auto scene = runtime::make<Scene>();
    scene->engine = engine.get();
    // "b" before "a" shows that the given order is kept and not sorted. The second path has the
    // assets/ prefix: it finds a.scml in the asset root and is listed as it was given.
    scene->loadSpriterFiles({"b.scml", "assets/a.scml"});
    // The two files come after counts.scml from the set-up, hence 3 entries and the checks at 1
    // and 2.
    ASSERT_EQ(system->scmls.size(), 3u);
    EXPECT_EQ(system->scmls[1].first, "b.scml");
    EXPECT_EQ(system->scmls[2].first, "assets/a.scml");
}

}  // namespace
}  // namespace spriter_testing
