// Timeline keys and placements: the curve fractions, the spin rules, the key kinds'
// interpolation and scratch clones, parent-to-child composition, and the drawing library's
// geometry and angle helpers.
#include <cmath>
#include <numbers>

#include "ScmlFixture.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace spriter_testing {
namespace {

// The first key of a one-timeline animation whose keys are `keys`.
std::unique_ptr<ScmlObject> keysDocument(const std::string& keys, const std::string& objectType = "") {
    // objectType is pasted into the timeline's start tag, so it has to be a whole attribute such
    // as object_type="bone". The mainline stays empty because these tests read keys directly and
    // play nothing.
    return read(scml("<animation id=\"0\" name=\"a\" length=\"1000\"><mainline/><timeline id=\"0\" " + objectType +
                     ">" + keys + "</timeline></animation>"));
}

// The reference points into the document, so the document must outlive it. The index is not
// checked here.
const SpatialTimelineKey& key(const ScmlObject& doc, std::size_t i) {
    return *(*doc.currentAnimationObject()->timelines)[0].keys[i];
}

TEST(TimelineKeys, ShapeTheTimeFractionByCurve) {
    struct Case {
        const char* attributes;
        int time;
        int nextTime;
        double current;
        double fraction;
    };
    // The plain fraction is (current - time) / (nextTime - time), which the curve then bends.
    // Quadratic with c1 0 at 0.5 blends 0 with 0 and 0 with 1 to 0 and 0.5, and those to 0.25. The
    // last row gives (1100 - 900) / 100 = 2.
    const Case cases[] = {
        {"curve_type=\"qUaDrAtIc\"", 0, 100, 50, 0.25},  // c1 0: eases in
        {"curve_type=\"cubic\" c1=\"0.25\" c2=\"0.75\"", 0, 100, 50, 0.5},
        {"", 0, 100, 25, 0.25},                          // linear
        {"curve_type=\"instant\"", 0, 100, 99, 0},       // holds until the next key
        {"time=\"100\"", 100, 100, 150, 0},              // the next key at the same time
        {"time=\"900\"", 900, 1000, 950, 0.5},           // the wrap from the last key to the first
        {"time=\"900\"", 900, 1000, 1100, 2},            // not clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]) << ": " << c.attributes);
        auto doc = keysDocument(std::string("<key id=\"0\" ") + c.attributes + "><object/></key>");
        const SpatialTimelineKey& k = key(*doc, 0);
        EXPECT_EQ(k.time, c.time);
        // The key stands in as its own successor: the next key's time comes in as a separate
        // argument, which is how the wrap can pass the animation's length instead of the first
        // key's time.
        EXPECT_DOUBLE_EQ(k.getTWithNextKey(k, c.nextTime, c.current), c.fraction) << c.attributes;
    }
    EXPECT_EQ(SpriteTimelineKey().getTWithNextKey(SpriteTimelineKey(), 100, 50), 0);  // no curve type
}

TEST(TimelineKeys, TurnAnglesBySpin) {
    struct Case {
        double a, b;
        int spin;
        double half;
    };
    // The spin picks the way round. 350 to 10 with spin 1 runs to 370, so half way is 360; 10 to
    // 350 with spin -1 runs down to -10, so half way is 0. 90 to 45 with spin -1 already falls and
    // needs no extra turn.
    for (const Case& c : {Case{350, 10, 1, 360}, Case{10, 350, -1, 0}, Case{10, 350, 1, 180}, Case{10, 350, 0, 10},
                          Case{90, 45, -1, 67.5}})
        EXPECT_DOUBLE_EQ(TimelineKey::angleLinear(c.a, c.b, c.spin, 0.5), c.half) << c.a << " " << c.b << " " << c.spin;

    // Spin 0 holds the angle while position, scale and alpha still move.
    auto doc = keysDocument(R"(<key id="0" spin="0"><object angle="20"/></key>
                               <key id="1" time="500"><object x="10" y="20" angle="80" scale_x="3" a="0"/></key>)");
    // The cast holds because a timeline without object_type gives sprite keys. The clone is
    // altered in place by linearKey, which is why the document's own key is not used.
    SpatialTimelineKey& moved = static_cast<SpatialTimelineKey&>(key(*doc, 0).cachedClone());
    moved.linearKey(key(*doc, 1), 0.5);
    // The text lists x, y, angle, scaleX and scaleY. The angle stays 20 although the next key has
    // 80; scaleX goes from the default 1 half way to 3.
    EXPECT_EQ(moved.info.toString(), "5, 10, 20, 2, 1");
    EXPECT_EQ(moved.info.a, 0.5);
    EXPECT_EQ(moved.info.spin, 0);
    EXPECT_EQ(key(*doc, 0).info.x, 0);  // the document's key is untouched
}

TEST(TimelineKeys, InterpolatePivotsAndBoneSizesByKind) {
    auto doc = keysDocument(R"(<key id="0"><object pivot_x="0" pivot_y="0"/></key>
                               <key id="1"><object pivot_x="1" pivot_y="0.5"/></key>
                               <key id="2"><object/></key>)");
    auto& own = static_cast<SpriteTimelineKey&>(key(*doc, 0).cachedClone());
    own.linearKey(key(*doc, 1), 0.5);
    EXPECT_EQ(own.pivot_x, 0.5);
    EXPECT_EQ(own.pivot_y, 0.25);
    // The arguments of paint are the image's pivot, used only by a key that gives none itself.
    // This key has its own, so 0.3 is ignored.
    EXPECT_EQ(own.paint(0.3, 0.3).pivotX, 0.5);
    // This call refills the same scratch key that `own` refers to, so the checks on `own` have to
    // come before it.
    auto& byDefault = static_cast<SpriteTimelineKey&>(key(*doc, 2).cachedClone());
    byDefault.linearKey(key(*doc, 1), 0.5);
    EXPECT_EQ(byDefault.pivot_x, 0);  // the image's pivot: not blended
    EXPECT_EQ(byDefault.pivot_y, 1);
    EXPECT_EQ(byDefault.paint(0.3, 0.4).pivotY, 0.4);

    // The sizes are attributes of the key element, not of the bone inside it. Key 0 leaves them
    // out and gets the reader's defaults, while a key built in code starts at 0.
    auto bones = keysDocument(R"(<key id="0"><bone/></key><key id="1" length="100" width="20"><bone/></key>)",
                              "object_type=\"bone\"");
    const auto& b0 = static_cast<const BoneTimelineKey&>(key(*bones, 0));
    EXPECT_EQ(b0.length, 200);
    EXPECT_EQ(b0.width, 10);
    EXPECT_EQ(BoneTimelineKey().length, 0);
    EXPECT_EQ(BoneTimelineKey().width, 0);
    auto& sized = static_cast<BoneTimelineKey&>(b0.cachedClone());
    sized.linearKey(key(*bones, 1), 0.25);
    EXPECT_EQ(sized.length, 200);  // sizes move only while paintDebugBones
    sized.paintDebugBones = true;
    // The earlier call left the sizes alone, so this one starts from 200 and 10 again: a quarter
    // of the way to 100 is 175, and to 20 is 12.5.
    sized.linearKey(key(*bones, 1), 0.25);
    EXPECT_EQ(sized.length, 175);
    EXPECT_EQ(sized.width, 12);  // 12.5 truncated
}

TEST(TimelineKeys, ShareOneScratchCloneAndCopyIntoNewKeys) {
    auto doc = keysDocument(R"(<key id="0"><object x="1" folder="2"/></key><key id="1"><object x="7" file="3"/></key>)");
    TimelineKey& first = key(*doc, 0).cachedClone();
    TimelineKey& second = key(*doc, 1).cachedClone();
    EXPECT_EQ(&first, &second);
    const auto& scratch = static_cast<const SpriteTimelineKey&>(second);
    // The second call overwrote what the first had put there. Folder 0 shows that absent
    // attributes are carried over as defaults too, with no trace of the first key's folder 2.
    EXPECT_EQ(scratch.info.x, 7);
    EXPECT_EQ(scratch.folder, 0);
    EXPECT_EQ(scratch.file, 3);
    EXPECT_NE(&BoneTimelineKey().cachedClone(), &first);  // one scratch key per class

    // Unlike the scratch clone, a copy is a new object owned by the caller, and later clones do
    // not change it.
    std::unique_ptr<TimelineKey> copy = key(*doc, 0).copy();
    auto* sprite = dynamic_cast<SpriteTimelineKey*>(copy.get());
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->folder, 2);
    EXPECT_EQ(sprite->curveType, CurveType::LINEAR);

    // A spatial key has no interpolation of its own.
    runtime::trace::Capture trace;
    SpatialTimelineKey plain;
    plain.info.x = 3;
    // Fraction 1 would bring x to 7 if anything were interpolated. The call only writes the trace
    // line, whose spelling has to match exactly.
    plain.linearKey(key(*doc, 1), 1);
    EXPECT_EQ(trace.text(), "Has to be overriden\n");
    EXPECT_EQ(plain.info.x, 3);
}

TEST(SpatialInfos, ComposeUnderTheirParent) {
    const SpatialInfo parent{5, 5, 90, 2, 2, 0.5, 1};
    const SpatialInfo atOrigin = SpatialInfo{0, 0, 10, 1, 1, 1, -1}.unmapFromParent(parent);
    EXPECT_EQ(atOrigin.x, 5);
    EXPECT_EQ(atOrigin.y, 5);
    EXPECT_EQ(atOrigin.angle, 100);
    EXPECT_EQ(atOrigin.spin, -1);
    EXPECT_EQ(atOrigin.a, 0.5);

    const SpatialInfo child{10, 0, 300, 1.5, 1, 1, 1};
    // The offset is scaled, then turned, then moved: (10, 0) becomes (20, 0), then (0, 20), then
    // (5, 25). The position is compared with a tolerance because the cosine of 90 degrees is not
    // exactly 0 in floating point.
    const SpatialInfo placed = child.unmapFromParent(parent);
    EXPECT_NEAR(placed.x, 5, 1e-9);
    EXPECT_NEAR(placed.y, 25, 1e-9);
    EXPECT_EQ(placed.angle, 390);  // the unreduced sum
    EXPECT_EQ(placed.scaleX, 3);

    // A parent at 720 turns like one at 360, one at -90 like one at 270.
    for (auto [angle, same] : {std::pair{720.0, 360.0}, std::pair{-90.0, 270.0}}) {
        SCOPED_TRACE(::testing::Message() << "parent at " << angle);
        const SpatialInfo a = child.unmapFromParent({0, 0, angle, 1, 1, 1, 1});
        const SpatialInfo b = child.unmapFromParent({0, 0, same, 1, 1, 1, 1});
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
    }
    // The target may be the parent itself.
    SpatialInfo inPlace = parent;
    // The parent's values must be read before the result overwrites them. With angle 390 and scale
    // 3 already stored, y would come out as 5 + 30 * sin(390) = 20.
    child.unmapFromParent(inPlace, inPlace);
    EXPECT_NEAR(inPlace.y, 25, 1e-9);
    // An infinite parent angle gives not-a-number, not a hang.
    EXPECT_TRUE(std::isnan(child.unmapFromParent({0, 0, INFINITY, 1, 1, 1, 1}).x));
}

TEST(DrawingLibrary, ComputesGeometryAndRefusesWhatItDoesNotOverride) {
    // Whole turns end at 360 when coming from above and at 0 when coming from below, so both ends
    // of the range can be returned.
    EXPECT_EQ(SpriterUtil::under360(720), 360);
    EXPECT_EQ(SpriterUtil::under360(-30), 330);
    EXPECT_EQ(SpriterUtil::under360(360), 360);
    EXPECT_EQ(SpriterUtil::under360(-360), 0);
    EXPECT_EQ(SpriterUtil::fixRotation(0), 0);
    EXPECT_EQ(SpriterUtil::fixRotation(90), 270);
    EXPECT_EQ(SpriterUtil::normalizeRotation(90), 0.25);
    EXPECT_EQ(SpriterUtil::fixPivotY(0.25), 0.75);
    EXPECT_DOUBLE_EQ(SpriterUtil::toRadians(180), std::numbers::pi);

    AbstractLibrary library;
    // The drawing y axis points down, so y 20 becomes -20. Pivot (0, 1) is the image's top left
    // corner, which leaves no further offset.
    const SpatialInfo corner = library.compute({10, 20, 0, 1, 1, 1, 1}, {0, 1}, 40, 30);
    EXPECT_EQ(corner.x, 10);
    EXPECT_EQ(corner.y, -20);
    // Scale 2 makes the image 80 wide and the pivot is its middle: x runs from 10 - 40 to 10 + 40,
    // y from -20 - 15 to -20 + 15. p1 and p3 are opposite corners.
    const Quadrilateral quad = library.computeRectCoordinates({10, 20, 0, 2, 1, 1, 1}, {0.5, 0.5}, 40, 30);
    EXPECT_EQ(quad.p1.x, -30);
    EXPECT_EQ(quad.p1.y, -35);
    EXPECT_EQ(quad.p3.x, 50);
    EXPECT_EQ(quad.p3.y, -5);

    for (const auto& [label, call] :
         std::initializer_list<std::pair<const char*, void (*)(AbstractLibrary&)>>{
             {"setRoot", +[](AbstractLibrary& l) { l.setRoot("x"); }},
             {"getFile", +[](AbstractLibrary& l) { l.getFile("x"); }},
             {"clear", +[](AbstractLibrary& l) { l.clear(); }}}) {
        SCOPED_TRACE(label);
        try {
            call(library);
            // A call that returns normally must fail the test, since the check in the handler
            // would then be skipped. An exception of another type leaves the loop and fails the
            // test as well.
            ADD_FAILURE() << "nothing raised";
        } catch (const runtime::Failure& failure) {
            EXPECT_EQ(runtime::toString(failure.value), "must be overrided");
        }
    }
}

}  // namespace
}  // namespace spriter_testing
