// Playback: wrapping and clamping the time, the end reports, the mainline key in force,
// interpolation across the wrap, bone hierarchies, hidden images, tag and variable lines
// under the three dispatch modes, and data the player skips.
#include "ScmlFixture.h"

namespace spriter_testing {
namespace {

// The first file gives no pivot_y and so gets the default 1, which the bone test relies on. The
// other two leave out their size and pivot.
const char* kFolders = R"(<folder id="0"><file id="0" name="a.png" width="10" height="10" pivot_x="0.5"/>
    <file id="1" name="b.png"/><file id="2" name="c.png"/></folder>)";

// A sprite timeline moving image `file` along x: keys (time, x), all linear.
std::string track(int id, int file, std::vector<std::pair<int, double>> keys) {
    // The keys carry no curve_type, which reads as linear, and no angle or scale. Their ids follow
    // the order of the list, so callers pass the times in ascending order.
    std::string out = "<timeline id=\"" + std::to_string(id) + "\">";
    for (std::size_t i = 0; i < keys.size(); ++i)
        out += "<key id=\"" + std::to_string(i) + "\" time=\"" + std::to_string(keys[i].first) +
               "\"><object folder=\"0\" file=\"" + std::to_string(file) + "\" x=\"" + std::to_string(keys[i].second) +
               "\"/></key>";
    return out + "</timeline>";
}

// The id is 0 for each animation built here; the tests tell animations apart by name. The looping
// attribute is left out for a looping animation because absence already means looping.
std::string animation(const std::string& name, int length, const std::string& body, bool looping = true) {
    return "<animation id=\"0\" name=\"" + name + "\" length=\"" + std::to_string(length) + "\"" +
           (looping ? "" : " looping=\"false\"") + ">" + body + "</animation>";
}

// Mainline keys at the times, each showing object refs (timeline, key) in order.
std::string mainline(std::vector<std::pair<int, std::vector<std::pair<int, int>>>> keys) {
    std::string out = "<mainline>";
    int id = 0;
    for (const auto& [time, refs] : keys) {
        out += "<key id=\"" + std::to_string(id++) + "\" time=\"" + std::to_string(time) + "\">";
        // Reference ids start again at 0 in each mainline key, while key ids count on through the
        // whole mainline.
        int r = 0;
        for (auto [timeline, key] : refs)
            out += "<object_ref id=\"" + std::to_string(r++) + "\" timeline=\"" + std::to_string(timeline) +
                   "\" key=\"" + std::to_string(key) + "\"/>";
        out += "</key>";
    }
    return out + "</mainline>";
}

// Plays one document against a recording library and collects what it reports. The callbacks hold
// `this`, so a Player must stay at the address where it was built; moving it would leave them
// pointing at the old object.
struct Player {
    explicit Player(const std::string& entityBody) : Player(read(scml(entityBody, kFolders))) {}
    explicit Player(std::unique_ptr<ScmlObject> document) : doc(std::move(document)) {
        doc->endAnimCallback = [this] { ++ends; };
        // With removal on, the end callback would go away after its first run and `ends` could not
        // rise above 1.
        doc->endAnimRemoval = false;
        // A tag key whose index has no entry in the tag list reports a null pointer. It is stored
        // as the text "null" so that the expected lists can name it.
        doc->tagCallback = [this](const std::string* tag) { tags.push_back(tag ? *tag : "null"); };
    }
    // The images drawn at `time`, with their x.
    std::vector<std::pair<std::string, double>> at(int time) {
        // The library keeps adding to its list, so it is emptied first; the result then holds this
        // one sample, in drawing order.
        library.drawn.clear();
        doc->setCurrentTime(time, &library, placement);
        std::vector<std::pair<std::string, double>> out;
        for (const Drawn& d : library.drawn) out.emplace_back(d.file, d.placement.x);
        return out;
    }
    const SpriterAnimation& animation() { return *doc->currentAnimationObject(); }
    // The loop number reflects the last sampled time, so ask for it after at().
    int loop() { return doc->loopOf(animation()); }

    std::unique_ptr<ScmlObject> doc;
    RecordingLibrary library;
    // The character's own placement, applied on top of each image. The default leaves positions as
    // the keys give them; a test that needs another sets it before at().
    SpatialInfo placement;
    int ends = 0;
    std::vector<std::string> tags;
};

using Frame = std::vector<std::pair<std::string, double>>;

TEST(Playback, WrapsALoopingAnimationAndReportsItsFirstEndOnce) {
    Player p(animation("walk", 1000, mainline({{0, {{0, 0}}}, {500, {{0, 1}}}}) + track(0, 0, {{0, 0}, {500, 500}})));
    struct Step {
        int time;
        int loop;
        double x;  // sampled at time modulo the length: 500 back to 0 across the wrap
        int ends;
    };
    // At 999 the image is on its way from 500 back to 0, with 1 of 500 ms left, hence x 1. The end
    // is reported on leaving loop 0, so 1500 and 2999 add nothing. Going back to time 0 arms the
    // report again, and the next 1000 raises the count to 2.
    const Step steps[] = {{999, 0, 1, 0}, {1000, 1, 0, 1}, {1500, 1, 500, 1}, {2999, 2, 1, 1},
                          {0, 0, 0, 1},   {1000, 1, 0, 2}, {250, 0, 250, 2},  {2500, 2, 500, 2}};
    for (const Step& s : steps) {
        // Sampling comes first in each step because the loop number and the end count are results
        // of that call.
        EXPECT_EQ(p.at(s.time), (Frame{{"a.png", s.x}})) << s.time;
        EXPECT_EQ(p.loop(), s.loop) << s.time;
        EXPECT_EQ(p.ends, s.ends) << s.time;
    }
}

// Without looping there is no way back to the first key: past 400 the pose stays at 40 instead of
// moving toward 0.
TEST(Playback, HoldsTheLastPoseOfANonLoopingAnimation) {
    Player p(animation("die", 500, mainline({{0, {{0, 0}}}, {400, {{0, 1}}}}) + track(0, 0, {{0, 0}, {400, 40}}),
                       false));
    EXPECT_EQ(p.at(200), (Frame{{"a.png", 20}}));
    EXPECT_EQ(p.ends, 0);
    EXPECT_EQ(p.at(450), (Frame{{"a.png", 40}}));  // after the last key: held
    EXPECT_EQ(p.at(700), (Frame{{"a.png", 40}}));
    EXPECT_EQ(p.at(900), (Frame{{"a.png", 40}}));
    // 450 lies after the last key but before the length of 500 and is not counted; 700 and 900
    // are.
    EXPECT_EQ(p.ends, 2);  // every call at or past the end
    EXPECT_EQ(p.loop(), 0);
    // With the default removal the callback runs once.
    int once = 0;
    // From here the callback is dropped after it has run, so the second call past the end finds
    // none. The new callback also replaces the one that counts in `ends`.
    p.doc->endAnimRemoval = true;
    p.doc->endAnimCallback = [&once] { ++once; };
    p.at(700);
    p.at(800);
    EXPECT_EQ(once, 1);
}

TEST(Playback, FindsTheMainlineKeyAndInterpolatesAcrossTheWrap) {
    Player p(animation("a", 1000,
                       mainline({{0, {{0, 0}}}, {100, {{1, 0}}}, {200, {{2, 0}}}}) + track(0, 0, {{0, 0}, {800, 80}}) +
                           track(1, 1, {{0, 7}}) + "<timeline id=\"2\"><key id=\"0\" curve_type=\"instant\"><object "
                                                   "folder=\"0\" file=\"2\" x=\"9\"/></key><key id=\"1\" time=\"300\">"
                                                   "<object folder=\"0\" file=\"2\" x=\"99\"/></key></timeline>"));
    // Times before the first key extend its line backwards: -5 / 800 of the way to 80 is -0.5.
    EXPECT_EQ(p.at(-5), (Frame{{"a.png", -0.5}}));  // before every key: the first, not clamped
    EXPECT_EQ(p.at(99), (Frame{{"a.png", 9.9}}));
    EXPECT_EQ(p.at(100), (Frame{{"b.png", 7}}));  // a one-key timeline: the key itself
    EXPECT_EQ(p.at(250), (Frame{{"c.png", 9}}));  // an instant key holds
    // The second key moves toward the first, whose time counts as 1000: half way at 900.
    Ref second;
    // The timeline keeps its default of 0, so this names the key at 800 with x 80. At 900 it is
    // half way through the 200 ms to the end of the animation, and x is half way back to 0.
    second.key = 1;
    const SpatialTimelineKey* key = p.animation().keyFromRef(second, 900);
    EXPECT_DOUBLE_EQ(key->info.x, 40);
    const MainlineKey* first = &(*p.animation().mainlineKeys)[0];
    // A mainline key is in force from its own time on: 99 still belongs to the key at 0, and 100
    // already to the next. Comparing addresses shows that the lookup returns the stored keys
    // themselves.
    EXPECT_EQ(p.animation().mainlineKeyFromTime(99), first);
    EXPECT_EQ(p.animation().mainlineKeyFromTime(100), first + 1);
    EXPECT_EQ(p.animation().mainlineKeyFromTime(250), first + 2);
}

// A parent number counts the bone refs of the same mainline key. Each placement is built from its
// parent's finished one, so bone 0 must be placed before bone 1, and both before the image.
TEST(Playback, PlacesBonesUnderTheCharacterAndImagesUnderBones) {
    Player p(animation("a", 1000, R"(<mainline><key id="0">
          <bone_ref id="0" timeline="1" key="0"/>
          <bone_ref id="1" parent="0" timeline="2" key="0"/>
          <object_ref id="0" parent="1" timeline="0" key="0"/>
          <object_ref id="1" timeline="0" key="0"/></key></mainline>
        <timeline id="0"><key id="0"><object folder="0" file="0" x="10" angle="5"/></key></timeline>
        <timeline id="1" object_type="bone"><key id="0"><bone x="100" angle="90"/></key></timeline>
        <timeline id="2" object_type="bone"><key id="0"><bone x="20" scale_x="2"/></key></timeline>)"));
    // The character stands at x 1000 with alpha 0.5. No key sets an alpha, so the 0.5 seen on the
    // image has come down through both bones.
    p.placement = {1000, 0, 0, 1, 1, 0.5, 1};
    p.at(0);
    // The lines below index the list, so a wrong count has to stop the test here.
    ASSERT_EQ(p.library.drawn.size(), 2u);
    // Bone 0 at (1100, 0) turned 90; bone 1 20 along its x: (1100, 20); the image 10 along
    // bone 1's x, scaled by 2: (1100, 40), turned 95.
    const SpatialInfo& underBones = p.library.drawn[0].placement;
    EXPECT_NEAR(underBones.x, 1100, 1e-9);
    EXPECT_NEAR(underBones.y, 40, 1e-9);
    // The angles add up along the chain: 0 for the character, 90 for bone 0, 0 for bone 1 and 5
    // for the image.
    EXPECT_EQ(underBones.angle, 95);
    EXPECT_EQ(underBones.scaleX, 2);
    EXPECT_EQ(underBones.a, 0.5);
    EXPECT_EQ(p.library.drawn[0].pivotX, 0.5);  // the file's pivot, not the key's
    EXPECT_EQ(p.library.drawn[0].pivotY, 1);
    EXPECT_EQ(p.library.drawn[1].placement.x, 1010);  // no parent: under the character
}

// The map gives no target for b.png, which hides it. The references run through timelines 2, 1, 0,
// so drawing in reference order differs from drawing in timeline order.
TEST(Playback, SkipsHiddenImagesAndKeepsTheOthersInReferenceOrder) {
    Player p("<character_map id=\"0\" name=\"noB\"><map folder=\"0\" file=\"1\"/></character_map>" +
             animation("a", 1000,
                       mainline({{0, {{2, 0}, {1, 0}, {0, 0}}}}) + track(0, 0, {{0, 1}}) + track(1, 1, {{0, 2}}) +
                           track(2, 2, {{0, 3}})));
    EXPECT_EQ(p.at(0), (Frame{{"c.png", 3}, {"b.png", 2}, {"a.png", 1}}));
    ASSERT_TRUE(p.doc->applyCharacterMap("noB", false));
    // Removing the middle image leaves the other two in their order and at their places.
    EXPECT_EQ(p.at(0), (Frame{{"c.png", 3}, {"a.png", 1}}));
}

// Tag "step" at the time of the first mainline key, "land" at the second's (500).
std::string taggedWalk(bool looping = true) {
    // Two of the four tag keys probe special cases. The one at 250 matches no mainline key time
    // and does not fire. The last one shares time 500 with "land" but names index 9, which the
    // list lacks, so 500 reports "land" and then null.
    return animation("walk", 1000,
                     mainline({{0, {{0, 0}}}, {500, {{0, 0}}}}) + track(0, 0, {{0, 0}}) +
                         R"(<meta><tagline><key id="0"><tag id="0" t="0"/></key><key id="1" time="500"><tag id="0" t="1"/></key>
                            <key id="2" time="250"><tag id="0" t="0"/></key><key id="3" time="500"><tag id="0" t="9"/></key></tagline></meta>)",
                     looping);
}

// A tag key's t counts positions in this list: 0 is "step" and 1 is "land".
const char* kTagList = "<tag_list><i name=\"step\"/><i name=\"land\"/></tag_list>";

// The tag list stands beside the entity, so the document is written out here. The player is
// returned by pointer because its callbacks hold its address.
std::unique_ptr<Player> taggedPlayer(MetaDispatch mode, bool looping = true) {
    auto p = std::make_unique<Player>(read(std::string("<spriter_data scml_version=\"1.0\">") + kFolders + kTagList +
                                           "<entity id=\"0\" name=\"hero\">" + taggedWalk(looping) +
                                           "</entity></spriter_data>"));
    p->doc->metaDispatch = mode;
    return p;
}

TEST(Playback, FiresTagsAtTheirMainlineKeyUnderEachDispatchMode) {
    using Tags = std::vector<std::string>;
    struct Case {
        MetaDispatch mode;
        Tags expected;
    };
    // Frames: 0, 100 (key 0 still in force), 600, 700 (key 500), 1000 (the crossing frame),
    // 1100, 1600 (the second pass).
    const Case cases[] = {
        {MetaDispatch::ALWAYS, {"step", "step", "land", "null", "land", "null", "step", "step", "land", "null"}},
        // The crossing frame samples before the marks are cleared: "step" waits for 1100.
        {MetaDispatch::ONCE_PER_LOOP, {"step", "land", "null", "step", "land", "null"}},
        {MetaDispatch::ONCE, {"step", "land", "null"}},
    };
    // Each mode gets a fresh document, because the marks of what has fired would otherwise carry
    // over from the case before.
    for (const Case& c : cases) {
        auto p = taggedPlayer(c.mode);
        for (int time : {0, 100, 600, 700, 1000, 1100, 1600}) p->at(time);
        EXPECT_EQ(p->tags, c.expected) << static_cast<int>(c.mode);
    }
    // A non-looping animation never clears the marks, also not through another copy.
    auto p = taggedPlayer(MetaDispatch::ONCE_PER_LOOP, false);
    // 1000 is past the end but starts no new pass, so returning to 0 and 600 fires nothing a
    // second time.
    for (int time : {0, 600, 1000, 0, 600}) p->at(time);
    // The copy shares the marks with its source. If it had its own, sampling it at 0 would add a
    // second "step" to the list.
    auto other = p->doc->copy();
    RecordingLibrary library;
    // The pointer is read without a null check, which holds because the one tag due at time 0 is
    // "step", and that is in the list.
    other->tagCallback = [&p](const std::string* tag) { p->tags.push_back(*tag); };
    other->setCurrentTime(0, &library, {});
    EXPECT_EQ(p->tags, (Tags{"step", "land", "null"}));
}

TEST(Playback, SetsVariablesFromTheirLineOnce) {
    Player p(R"(<var_defs><i type="int" name="hits" default="0"/><i type="string" name="mood" default="calm"/></var_defs>)" +
             animation("a", 1000,
                       mainline({{0, {{0, 0}}}, {500, {{0, 0}}}}) + track(0, 0, {{0, 0}}) +
                           R"(<meta><varline def="0"><key id="0" val="3"/></varline>
                              <varline def="1"><key id="0" time="500" val="calm"/></varline>
                              <varline def="7"><key id="0" val="1"/></varline></meta>)"));
    std::vector<std::string> changes;
    // The callback gets the variable after the change, so its text already shows the new value 3
    // beside the default 0. The text is stored at once because the variable itself may change
    // later.
    p.doc->varChangeCallback = [&changes](Variable& v) { changes.push_back(v.toString()); };
    // The times cover the start, both variable keys and two wraps, and the whole run is expected
    // to report one change.
    for (int time : {0, 600, 1000, 1600, 2000}) p.at(time);
    // "calm" is no change; the keys of variable lines are not re-armed at the wrap; index 7
    // names no variable and is skipped.
    EXPECT_EQ(changes, (std::vector<std::string>{"[var hits : v:3, d:0]"}));
}

TEST(Playback, PlaysNothingForUnsupportedDataAndNamesIt) {
    // "broken" fails in a different way per reference. Object 2 is valid itself but hangs on bone
    // 0, which is dropped for its own bad parent, so it is not drawn either. Object 5 is a valid
    // reference to a key whose image is missing. Timeline 3 is sound, but no reference uses it.
    const std::string body =
        animation("zero", 0, mainline({{0, {{0, 0}}}}) + track(0, 0, {{0, 0}})) +
        "<animation id=\"1\" name=\"keyless\" length=\"100\"><mainline/></animation>" +
        "<animation id=\"2\" name=\"broken\" length=\"100\">" +
        R"(<mainline><key id="0"><bone_ref id="0" parent="4" timeline="1" key="0"/>
              <object_ref id="0" timeline="5" key="0"/><object_ref id="1" timeline="0" key="3"/>
              <object_ref id="2" parent="0" timeline="0" key="0"/><object_ref id="3" timeline="2" key="0"/>
              <object_ref id="4" parent="2" timeline="0" key="0"/><object_ref id="5" timeline="0" key="0"/></key></mainline>
           <timeline id="0"><key id="0"><object folder="3" file="0"/></key></timeline>
           <timeline id="1" object_type="bone"><key id="0"><bone/></key></timeline>
           <timeline id="2" object_type="sound"/>
           <timeline id="3"><key id="0"><object folder="0" file="1"/></key></timeline>
           <meta><tagline><key id="0"><tag t="0"/></key></tagline><varline def="0"><key val="1"/></varline></meta>
           </animation>)" +
        "<character_map id=\"0\" name=\"m\"><map folder=\"8\" file=\"0\"/></character_map>";
    Player p(body);
    for (const char* name : {"zero", "keyless", "broken"}) {
        // The three animations share one player, so the tag list checked after the loop covers all
        // of them.
        p.doc->setCurrentAnimation(name);
        for (int time : {0, 50, 100}) {
            SCOPED_TRACE(::testing::Message() << "time " << time);
            EXPECT_EQ(p.at(time), Frame{}) << name;
        }
    }
    // Key 0 is in force at both 0 and 50, yet one null is expected: the dispatch mode a document
    // starts with does not repeat a tag on each frame.
    EXPECT_EQ(p.tags, std::vector<std::string>{"null"});  // no tag list: the callback hears null
    // Either outcome passes: the map is refused, or it is applied and the slot it names still has
    // no file.
    EXPECT_FALSE(p.doc->applyCharacterMap("m", false) && p.doc->getFile(8, 0));
    // The order is part of the check. Character maps come before animations although the map
    // stands last in the entity; inside an animation the mainline references come first, then
    // timeline keys, tags and variables.
    const std::vector<std::string> expected = {
        "entity \"hero\", character map \"m\": a map names folder 8 file 0 (target folder -1), which is not in the file",
        "entity \"hero\", animation \"zero\": length 0: it plays nothing",
        "entity \"hero\", animation \"keyless\": no mainline keys: it plays nothing",
        "entity \"hero\", animation \"broken\": mainline key 0, bone_ref 0 names parent 4 of 1 bone refs",
        "entity \"hero\", animation \"broken\": mainline key 0, object_ref 0 names timeline 5 of 4",
        "entity \"hero\", animation \"broken\": mainline key 0, object_ref 1 names key 3 of timeline 0, which has 1 keys",
        "entity \"hero\", animation \"broken\": mainline key 0, object_ref 3 names key 0 of timeline 2, which has 0 keys",
        "entity \"hero\", animation \"broken\": mainline key 0, object_ref 4 names parent 2 of 1 bone refs",
        "entity \"hero\", animation \"broken\": timeline 0 key 0 shows folder 3 file 0, which is not in the file",
        "entity \"hero\", animation \"broken\": a tag key names tag 0 of 0",
        "entity \"hero\", animation \"broken\": a variable line names variable 0 of 0",
    };
    EXPECT_EQ(p.doc->unsupported(), expected);
}

// Destroying from inside a callback is put off until the running sample has finished, since that
// sample still works on the document's data. What was still due in the frame is dropped.
TEST(Playback, LetsACallbackDestroyTheDocumentWhileItPlays) {
    auto p = taggedPlayer(MetaDispatch::ALWAYS);
    p->doc->tagCallback = [&p](const std::string*) {
        p->tags.push_back("fired");
        p->doc->destroy();
        // The request has been made, but the document must still count as alive at this point.
        EXPECT_FALSE(p->doc->destroyed());  // not while the sampling runs
    };
    int ends = 0;
    p->doc->endAnimCallback = [&ends] { ++ends; };
    // Time 1000 is chosen because two reports are due in one frame: the tag at the start of the
    // new pass and the first end. The tag callback runs first and destroys the document, so the
    // end is not reported.
    p->at(1000);
    EXPECT_TRUE(p->doc->destroyed());
    EXPECT_EQ(p->tags, std::vector<std::string>{"fired"});  // nothing more was dispatched
    EXPECT_EQ(ends, 0);
    // Sampling a destroyed document is allowed and draws nothing.
    EXPECT_EQ(p->at(0), Frame{});
}

}  // namespace
}  // namespace spriter_testing
