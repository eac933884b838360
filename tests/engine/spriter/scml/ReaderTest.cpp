// The SCML reader: what each element gives (a hand-made file with every element the reader
// reads), the real files of the corpus, and the texts of refused documents.
#include <cmath>

#include "ScmlFixture.h"
#include "runtime/Trace.h"

namespace spriter_testing {
namespace {

// Every element and attribute the reader reads, with the defaults of the absent ones.
const char* kTables = R"(<?xml version="1.0" encoding="UTF-8"?>
<spriter_data scml_version="1.0" generator="by hand">
  <folder id="0" name="body">
    <file id="0" name="body/torso.png" width="64" height="32" pivot_x="0.5" pivot_y="0.25"/>
    <file id="1" name="body/head.png"/>
  </folder>
  <folder id="1">
    <file id="0" name="alt/torso.png" width="60" height="30"/>
  </folder>
  <tag_list><i id="0" name="step"/></tag_list>
  <entity id="1" name="ghost">
    <animation id="0" name="float" length="400"><mainline/></animation>
  </entity>
  <entity id="0" name="hero">
    <obj_info name="arm" type="bone" w="30" h="6"/>
    <obj_info name="hitbox" type="box" w="20" h="40" pivot_x="0.5"/>
    <obj_info name="torso" type="sprite"/>
    <obj_info name="spot" type="point"/>
    <obj_info name="leg" type="bone"/>
    <character_map id="4" name="alt">
      <map folder="0" file="0" target_folder="1" target_file="0"/>
      <map folder="0" file="1"/>
    </character_map>
    <var_defs>
      <i id="0" type="int" name="hits" default="3"/>
      <i id="1" type="bool" name="flag" default="true"/>
      <i id="2" type="float" name="speed" default="1.5"/>
      <i id="3" type="string" name="mood" default="calm"/>
    </var_defs>
    <animation id="0" name="walk" length="1000" interval="100">
      <mainline>
        <key id="0">
          <bone_ref id="0" timeline="1" key="0"/>
          <object_ref id="0" parent="0" timeline="0" key="0" z_index="2"/>
        </key>
        <key id="1" time="500" curve_type="bezier">
          <bone_ref id="0" timeline="1" key="1"/>
          <object_ref id="0" timeline="0" key="1"/>
        </key>
      </mainline>
      <timeline id="0" name="torso">
        <key id="0" spin="-1" curve_type="Quadratic" c1="0.3"><object folder="0" file="0" x="1" y="2" angle="30"/></key>
        <key id="1" time="500" spin="0"><object folder="1" file="0" pivot_y="0.2" scale_x="2" a="0.5"/></key>
      </timeline>
      <timeline id="1" obj="0" name="arm" object_type="Bone">
        <key id="0"><bone x="10" angle="90" scale_y="3"/></key>
        <key id="1" time="500" length="50"><bone/></key>
      </timeline>
      <timeline id="2" object_type="box"><key id="0"><object x="4" pivot_x="0.1"/></key></timeline>
      <timeline id="3" object_type="sound"><key id="0"><object/></key></timeline>
      <meta>
        <tagline><key id="0" time="500"><tag id="0" t="1"/><tag id="1" t="0"/></key></tagline>
        <varline id="0" def="0"><key id="0" val="5"/></varline>
        <varline id="1" def="1"><key id="2" time="500" val="2.5"/></varline>
      </meta>
    </animation>
    <animation id="1" name="idle" length="800" looping="false">
      <mainline><key id="0"><object_ref id="0" timeline="0" key="0"/></key></mainline>
      <timeline id="0"><key id="0"><object file="1"/></key></timeline>
      <meta><varline id="0" def="0"><key id="0" val="1"/></varline></meta>
    </animation>
  </entity>
  <tag_list><i id="0" name="land"/></tag_list>
  <unknown_element id="0"/>
</spriter_data>)";

// The checks follow the order of the tables above. Elements left incomplete there on purpose show
// the defaults, so a change to that text usually needs a change here.
TEST(ScmlReader, ReadsEveryElementTableWithItsDefaults) {
    // The capture starts before reading so that it sees any warning. The unknown element, the bool
    // variable and the sound timeline in the text must all pass without one.
    runtime::trace::Capture trace;
    auto doc = read(kTables);
    EXPECT_TRUE(trace.lines().empty()) << trace.text();

    // Folders and files.
    ASSERT_EQ(doc->folders().size(), 2u);
    // A folder without a name is accepted and gets an empty one, while a file without a name is
    // refused.
    EXPECT_EQ(doc->folders()[0].name, "body");
    EXPECT_EQ(doc->folders()[1].name, "");
    const SpriterFile& torso = *doc->folders()[0].files[0];
    EXPECT_EQ(torso.name, "body/torso.png");
    EXPECT_EQ(torso.width, 64);
    EXPECT_EQ(torso.pivot.pivotX, 0.5);
    EXPECT_EQ(torso.pivot.pivotY, 0.25);
    // The file format has no attribute for this index, so it stays at -1 after reading.
    EXPECT_EQ(torso.tilesheetIndice, -1);
    // This file gives nothing but its id and name: the size defaults to 0 and the pivot to (0, 1).
    const SpriterFile& head = *doc->folders()[0].files[1];
    EXPECT_EQ(head.pivotX, 0);
    EXPECT_EQ(head.pivotY, 1);
    EXPECT_EQ(head.width, 0);
    // The table in force starts as the folders as read, slot for slot.
    ASSERT_EQ(doc->activeCharacterMap.size(), 2u);
    // The addresses are compared, so the active table must refer to the same file objects as the
    // folders, not to equal copies.
    EXPECT_EQ(doc->activeCharacterMap[0].files[0].get(), &torso);
    EXPECT_EQ(doc->activeCharacterMap[0].files.size(), doc->folders()[0].files.size());

    // Both tag lists feed one list.
    ASSERT_TRUE(doc->tags);
    // One list stands before the entities and the other after them. The second adds to the first,
    // so "land" gets index 1, the position that tag keys refer to.
    EXPECT_EQ(*doc->tags, (std::vector<std::string>{"step", "land"}));

    // Entities: the one of id "0" plays its first animation.
    EXPECT_EQ(doc->getEntitiesName(), (std::vector<std::string>{"ghost", "hero"}));
    EXPECT_EQ(doc->currentEntity(), "hero");
    EXPECT_EQ(doc->currentAnimation(), "walk");
    const SpriterEntity& hero = *doc->entities().find("hero");
    EXPECT_EQ(hero.toString(), "SpriterEntity: 0, name: hero");

    // Object infos count by kind; other kinds count nowhere.
    EXPECT_EQ(hero.bones_info->find("arm")->id, 0);
    EXPECT_EQ(hero.bones_info->find("arm")->width, 30);
    EXPECT_EQ(hero.bones_info->find("leg")->id, 1);
    // "leg" gives no w or h, so its size is 0, unlike a bone timeline key, which falls back to 200
    // by 10.
    EXPECT_EQ(hero.bones_info->find("leg")->height, 0);
    EXPECT_EQ(hero.boxes_info->find("hitbox")->id, 0);
    EXPECT_EQ(hero.boxes_info->find("hitbox")->pivotX, 0.5);
    EXPECT_EQ(hero.boxes_info->find("hitbox")->pivotY, 0);  // a box's default is 0
    EXPECT_EQ(hero.sprites_info->find("torso")->id, 0);
    EXPECT_EQ(hero.sprites_info->size(), 1u);

    // Character maps.
    const CharacterMap& alt = *hero.characterMaps->find("alt");
    // The id comes from the attribute here; it is not counted as it is for object infos.
    EXPECT_EQ(alt.id, 4);
    ASSERT_EQ(alt.maps.size(), 2u);
    EXPECT_EQ(alt.maps[0].tarFolder, 1);
    // A map without a target gets -1 for both folder and file. In playback this hides the image.
    EXPECT_EQ(alt.maps[1].tarFolder, -1);
    EXPECT_EQ(alt.maps[1].tarFile, -1);

    // Variables: the bool definition is skipped, the float one moves up to position 1.
    ASSERT_EQ(hero.variables->size(), 3u);
    // A variable starts with its value equal to its default. Because the bool is skipped,
    // positions and file ids part ways: "speed" has id 2 but sits at position 1, and "mood" has id
    // 3 but sits at 2.
    EXPECT_EQ((*hero.variables)[0]->toString(), "[var hits : v:3, d:3]");
    EXPECT_EQ((*hero.variables)[1]->toString(), "[var speed : v:1.5, d:1.5]");
    EXPECT_EQ((*hero.variables)[2]->toString(), "[var mood : v:calm, d:calm]");

    // Animations.
    const SpriterAnimation& walk = *hero.animations.find("walk");
    EXPECT_EQ(walk.toString(), "name: walk, id: 0");
    EXPECT_EQ(walk.length, 1000);
    // "walk" has no looping attribute, which means it loops; "idle" says "false".
    EXPECT_EQ(walk.loopType, LoopType::LOOPING);
    EXPECT_EQ(hero.animations.find("idle")->loopType, LoopType::NO_LOOPING);
    ASSERT_EQ(walk.mainlineKeys->size(), 2u);
    const MainlineKey& first = (*walk.mainlineKeys)[0];
    // The first mainline key has no time attribute and therefore starts at 0.
    EXPECT_EQ(first.time, 0);
    // An absent parent reads as -1, meaning the reference hangs directly under the character. An
    // absent z_index reads as 0.
    EXPECT_EQ(first.boneRefs[0].toString(), "0 parent -1 timeline 1 key 0 z_index 0");
    EXPECT_EQ(first.objectRefs[0].toString(), "0 parent 0 timeline 0 key 0 z_index 2");
    EXPECT_EQ((*walk.mainlineKeys)[1].time, 500);

    // Timelines and their keys.
    ASSERT_EQ(walk.timelines->size(), 4u);
    const SpriterTimeline& torsoLine = (*walk.timelines)[0];
    // The timeline names no object_type, and sprite is the default. This decides the class of its
    // keys.
    EXPECT_EQ(torsoLine.objectType, ObjectType::SPRITE);
    ASSERT_EQ(torsoLine.keys.size(), 2u);
    // A cast to a reference throws if the key has another class, so the cast itself checks the
    // kind of key that was made.
    const auto& k0 = dynamic_cast<const SpriteTimelineKey&>(*torsoLine.keys[0]);
    // The text is "Quadratic" in mixed case, so curve names are matched without regard to case.
    EXPECT_EQ(k0.curveType, CurveType::QUADRATIC);
    EXPECT_EQ(k0.c1, 0.3);
    EXPECT_EQ(k0.info.spin, -1);
    EXPECT_EQ(k0.info.toString(), "1, 2, 30, 1, 1");
    // The object gives neither pivot_x nor pivot_y, so the image's pivot will be used when
    // drawing. The stored pivot_y of 1 is just the default.
    EXPECT_TRUE(k0.useDefaultPivot);
    EXPECT_EQ(k0.pivot_y, 1);
    // A sprite key leaves this unset; the box key further down has it filled.
    EXPECT_FALSE(k0.type);
    const auto& k1 = dynamic_cast<const SpriteTimelineKey&>(*torsoLine.keys[1]);
    EXPECT_EQ(k1.curveType, CurveType::LINEAR);
    // An explicit 0 must survive, as it means no turning. Taking it for a missing value would give
    // the default 1.
    EXPECT_EQ(k1.info.spin, 0);
    EXPECT_EQ(k1.folder, 1);
    EXPECT_FALSE(k1.useDefaultPivot);  // only pivot_y: the key's own pivot, x 0
    EXPECT_EQ(k1.pivot_x, 0);
    EXPECT_EQ(k1.pivot_y, 0.2);
    EXPECT_EQ(k1.info.scaleX, 2);
    EXPECT_EQ(k1.info.a, 0.5);

    const SpriterTimeline& armLine = (*walk.timelines)[1];
    EXPECT_EQ(armLine.name, "arm");
    // Object types ignore case as well: the text says "Bone".
    EXPECT_EQ(armLine.objectType, ObjectType::BONE);
    const auto& b0 = dynamic_cast<const BoneTimelineKey&>(*armLine.keys[0]);
    // The five numbers are x, y, angle, scaleX and scaleY. The y and scaleX are absent in the text
    // and read as 0 and 1.
    EXPECT_EQ(b0.info.toString(), "10, 0, 90, 1, 3");
    EXPECT_EQ(b0.length, 200);
    EXPECT_EQ(b0.width, 10);
    // The 50 is an attribute of the key element; the bone element inside it is empty.
    EXPECT_EQ(dynamic_cast<const BoneTimelineKey&>(*armLine.keys[1]).length, 50);

    const SpriterTimeline& boxLine = (*walk.timelines)[2];
    EXPECT_EQ(boxLine.name, "");
    // A box timeline makes keys of this class, which also keep their kind and their own pivot.
    const auto& box = dynamic_cast<const ObjectTimelineKey&>(*boxLine.keys[0]);
    EXPECT_EQ(box.type, ObjectType::BOX);
    EXPECT_EQ(box.pivot_x, 0.1);
    // The sound timeline keeps its slot although it has no keys. References name timelines by
    // position, so dropping it would shift any timeline that followed.
    EXPECT_EQ((*walk.timelines)[3].objectType, ObjectType::SOUND);
    EXPECT_TRUE((*walk.timelines)[3].keys.empty());  // sound keys are not read

    // Meta lines: only the first tag of a tag key counts.
    ASSERT_TRUE(walk.taglines);
    ASSERT_EQ(walk.taglines->size(), 1u);
    // The one tag key holds tags with t 1 and t 0. The first is kept, giving index 1, and the
    // second leaves no entry.
    EXPECT_EQ((*walk.taglines)[0].time, 500);
    EXPECT_EQ((*walk.taglines)[0].t, 1);
    // -1 means the tag has not been dispatched yet; playback marks the key once it fires.
    EXPECT_EQ((*walk.taglines)[0].get_lastDispatched(), -1);
    ASSERT_TRUE(walk.varlines);
    ASSERT_EQ(walk.varlines->size(), 2u);
    EXPECT_EQ((*walk.varlines)[0].keys[0].time, 0);
    // The value stays text at this stage. The line names its variable by number, and the
    // variable's type decides how the text is read.
    EXPECT_EQ((*walk.varlines)[0].keys[0].value, "5");
    EXPECT_EQ((*walk.varlines)[1].id, 1);
    const SpriterAnimation& idle = *hero.animations.find("idle");
    // A missing kind of line leaves the pointer empty, not an empty list, so code must test it
    // before use.
    EXPECT_FALSE(idle.taglines);  // a meta with only a variable line
    EXPECT_TRUE(idle.varlines);
    EXPECT_FALSE(doc->entities().find("ghost")->animations.find("float")->varlines);  // no meta at all
}

// These decisions compare text and not meaning: "1.00" is not "1.0", and "00" is not "0", although
// the numbers are equal.
TEST(ScmlReader, DecidesLoopTypeVersionAndCurrentEntityByExactText) {
    // Once the attribute is present, even "TRUE" or an empty text turns looping off. "walk" in the
    // test above loops because it has no such attribute.
    for (const char* looping : {"false", "TRUE", ""}) {
        auto doc = read(scml(std::string("<animation id=\"0\" name=\"a\" length=\"5\" looping=\"") + looping +
                             "\"><mainline/></animation>"));
        EXPECT_EQ(doc->currentAnimationObject()->loopType, LoopType::NO_LOOPING) << looping;
    }
    {
        runtime::trace::Capture trace;
        // The unexpected version gives a warning and nothing more; the folder is still read.
        auto doc = read("<spriter_data scml_version=\"1.00\"><folder id=\"0\"><file id=\"0\" name=\"a\"/></folder>"
                        "</spriter_data>");
        EXPECT_EQ(trace.text(), "Warning, unsupported format.\n");
        EXPECT_EQ(doc->folders().size(), 1u);  // read all the same
    }
    // Only the text "0" names the entity that plays.
    auto doc = read("<spriter_data scml_version=\"1.0\"><entity id=\"00\" name=\"e\">"
                    "<animation id=\"0\" name=\"a\" length=\"5\"><mainline/></animation></entity></spriter_data>");
    // With no entity chosen, both names are empty instead of falling back to the first entity in
    // the file.
    EXPECT_EQ(doc->currentEntity(), "");
    EXPECT_EQ(doc->currentAnimation(), "");
    // The entity that plays needs a first animation, so an empty one is refused. The two empty
    // entities read next are accepted because neither has id "0".
    EXPECT_EQ(readError("<spriter_data scml_version=\"1.0\"><entity id=\"0\" name=\"e\"/></spriter_data>"),
              "entity is missing element animation");
    // A later entity of a name replaces the earlier.
    doc = read("<spriter_data scml_version=\"1.0\"><entity id=\"3\" name=\"e\"/><entity id=\"4\" name=\"e\"/>"
               "</spriter_data>");
    // Entities are kept by name, so two with the same name leave one entry, with the later id.
    EXPECT_EQ(doc->entities().size(), 1u);
    EXPECT_EQ(doc->entities().find("e")->id, 4);
}

// Bad numbers do not stop the reading. What comes out depends on the field: whole numbers fall
// back to 0, the spin to 1, and coordinates become not-a-number.
TEST(ScmlReader, ReadsNumbersLeniently) {
    auto doc = read(scml(R"(<animation id="x" name="a" length="12ms"><mainline><key id="0" time="-5">
        <object_ref id="0" timeline="0" key="0"/></key></mainline>
        <timeline id="0"><key id="0" spin="fast" time="abc"><object x="1.5e1" y="nope" angle=" 45"/></key></timeline>
        </animation>)"));
    const SpriterAnimation& a = *doc->currentAnimationObject();
    EXPECT_EQ(a.id, 0);
    // Digits at the front are enough: "12ms" gives 12, whereas the id "x" has none and gives 0.
    EXPECT_EQ(a.length, 12);
    // A negative time is kept as written, not raised to 0.
    EXPECT_EQ((*a.mainlineKeys)[0].time, -5);
    const SpatialTimelineKey& key = *(*a.timelines)[0].keys[0];
    EXPECT_EQ(key.time, 0);
    EXPECT_EQ(key.info.spin, 1);  // not a number: the default
    // Exponents are understood, so "1.5e1" is 15. Leading blanks are skipped too, as the angle "
    // 45" shows.
    EXPECT_EQ(key.info.x, 15);
    // A coordinate that is not a number has no default to fall back on, and the value would spread
    // through any sum it enters. An ordinary comparison cannot find it, hence isnan.
    EXPECT_TRUE(std::isnan(key.info.y));
    EXPECT_EQ(key.info.angle, 45);
}

TEST(ScmlReader, RefusesBrokenDocumentsWithTheReadersText) {
    // Builds a document that is sound except for what the caller adds to the timeline's or the
    // key's start tag, so the error can only come from there.
    auto animation = [](const std::string& timelineAttributes, const std::string& keyAttributes) {
        return scml("<animation id=\"0\" name=\"a\" length=\"10\"><mainline/><timeline id=\"0\" " + timelineAttributes +
                    "><key id=\"0\" " + keyAttributes + "><object/></key></timeline></animation>");
    };
    struct Case {
        std::string xml;
        const char* error;
    };
    // The rows run from missing attributes and elements through unknown names to text that is not
    // well-formed. Unknown names appear in capitals since the lookup ignores case. A childless key
    // is reported as missing "bone" in a sprite timeline. Offset 66 is the zero-based position of
    // the last of the 67 characters in the cut-off document.
    const Case cases[] = {
        {"<spriter_data/>", "spriter_data is missing attribute scml_version"},
        {scml("", "<folder id=\"0\"><file id=\"0\"/></folder>"), "file is missing attribute name"},
        {scml("<animation id=\"0\" name=\"a\"><mainline/></animation>"), "animation is missing attribute length"},
        {scml("<animation id=\"0\" name=\"a\" length=\"1\"/>"), "animation is missing element mainline"},
        {scml("<character_map id=\"0\" name=\"m\"><map folder=\"0\"/></character_map><animation id=\"0\" "
              "name=\"a\" length=\"1\"><mainline/></animation>"),
         "map is missing attribute file"},
        {scml("<var_defs><i type=\"int\" name=\"n\"/></var_defs><animation id=\"0\" name=\"a\" "
              "length=\"1\"><mainline/></animation>"),
         "i is missing attribute default"},
        {animation("object_type=\"wheel\"", ""), "No such constructor WHEEL"},
        {animation("", "curve_type=\"quartic\""), "No such constructor QUARTIC"},
        {scml("<animation id=\"0\" name=\"a\" length=\"1\"><mainline/><timeline id=\"0\"><key id=\"0\"/>"
              "</timeline></animation>"),
         "key is missing element bone"},
        {scml("<animation id=\"0\" name=\"a\" length=\"1\"><mainline/><timeline id=\"0\" object_type=\"box\">"
              "<key id=\"0\"><bone/></key></timeline></animation>"),
         "key is missing element object"},
        {scml("<animation id=\"0\" name=\"a\" length=\"1\"><mainline/><meta><tagline><key id=\"0\"/>"
              "</tagline></meta></animation>"),
         "key is missing element tag"},
        {"<spriter_data scml_version=\"1.0\"><entity id=\"0\" name=\"e\"><animation",
         "XML error: Error parsing start element tag at offset 66"},
        {"", "XML error: No document element found at offset 0"},
    };
    // The XML is printed on a mismatch because the rows have no names of their own.
    for (const Case& c : cases) EXPECT_EQ(readError(c.xml), c.error) << c.xml;
}

TEST(ScmlReader, ReadsTheCorpusFiles) {
    // The fields hold what differs between the two files: the number of animations, the number of
    // bones, and whether there is a box. The remaining checks apply to both.
    struct Case {
        const char* file;
        std::size_t animations;
        std::size_t bones;
        bool box;
    };
    // The test is skipped when the corpus directory is absent, so the other tests still run
    // without it. If the directory exists but a file cannot be read, the emptiness check below
    // fails instead.
    if (!std::filesystem::is_directory(corpus(""))) GTEST_SKIP() << "no corpus at " << corpus("");
    for (const Case& c : {Case{"SpriterDotNet/TestSquares/squares.scml", 10, 2, true},
                          Case{"SpriterDotNet/TestSquares-ExampleContent/squares.scml", 9, 0, false}}) {
        SCOPED_TRACE(c.file);
        const std::string xml = fileText(corpus(c.file));
        ASSERT_FALSE(xml.empty()) << corpus(c.file);
        // A new capture for each file keeps the messages of one from being counted against the
        // other.
        runtime::trace::Capture trace;
        auto doc = read(xml);
        EXPECT_TRUE(trace.lines().empty()) << trace.text();
        ASSERT_EQ(doc->folders().size(), 3u);
        for (const SpriterFolder& folder : doc->folders()) EXPECT_EQ(folder.files.size(), 2u);
        // Both numbers count from 0: this is the second file of the third folder.
        EXPECT_EQ(*doc->getFileName(2, 1), "images_alternate2/small.png");
        EXPECT_EQ(doc->currentEntity(), "squares");
        EXPECT_EQ(doc->currentAnimation(), "ScaleX");
        const SpriterEntity& squares = *doc->entities().find("squares");
        EXPECT_EQ(squares.animations.size(), c.animations);
        // The character maps are listed in file order, and their names contain a space, so they
        // have to match as whole texts.
        EXPECT_EQ(*doc->getCharMaps("squares"), (std::vector<std::string>{"alternate 1", "alternate 2"}));
        EXPECT_EQ(squares.bones_info->size(), c.bones);
        // The second file has no box, so the lookup result must not be dereferenced for it.
        if (c.box) {
            const SpriterBox& box = *squares.boxes_info->find("box_000");
            EXPECT_EQ(box.width, 51);
            // The box pivot is (0, 0), in line with the box default in the hand-made file, whereas
            // an image's default is (0, 1).
            EXPECT_EQ(box.pivotX, 0);
            EXPECT_EQ(box.pivotY, 0);
        }
        // "alternate 2" hides an image with a map that has no target.
        EXPECT_EQ(squares.characterMaps->find("alternate 2")->maps[1].tarFolder, -1);
        // Spins -1 and 0, and keys without "time".
        const SpriterAnimation& instant = *squares.animations.find("Instant");
        const SpriterTimeline& red = (*instant.timelines)[1];
        EXPECT_EQ(red.keys[0]->info.spin, -1);
        EXPECT_EQ(red.keys[0]->time, 0);
        EXPECT_EQ(red.keys[1]->info.spin, 1);
        EXPECT_EQ((*instant.timelines)[0].keys[0]->info.spin, 0);
        EXPECT_EQ((*instant.mainlineKeys)[0].time, 0);
        // The second mainline key does give a time, so the 0 of the first one comes from the
        // default and not from times being ignored.
        EXPECT_EQ((*instant.mainlineKeys)[1].time, 500);
        // Every reference names an existing key.
        EXPECT_TRUE(doc->unsupported().empty());
    }
}

}  // namespace
}  // namespace spriter_testing
