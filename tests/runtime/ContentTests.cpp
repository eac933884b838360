// The content reader: fields of records and string maps, and params records that read with
// their defaults, trace a value of the wrong type once per reader and key, and write back.
#include <gtest/gtest.h>

#include "runtime/Content.h"
#include "runtime/Trace.h"

using namespace runtime;

namespace {

// One field for each way of reading: plain ones that fall back to their initialiser, optionals
// that stay empty, and a raw Value that takes anything. The order matters, because the last test
// fills the fields by position and expects them written in the same order.
struct Patrol {
    std::string route = "none";
    int laps = 1;
    bool loud = false;
    std::optional<double> pause;
    std::optional<geom::Vec2> start;
    Value extra;
    QUENDREL_PARAMS(route, laps, loud, pause, start, extra)
};

Ref<Record> rec(std::initializer_list<std::pair<const char*, Value>> fields) {
    auto r = newRecord();
    for (const auto& [k, v] : fields) r->set(k, v);
    return r;
}

TEST(Content, FieldsOfRecordsAndStringMapsAndNothingElse) {
    auto map = make<StringMap>();
    map->map.set("a", Value(1));
    // Pairs each holder with whether it can have fields. Null, a string and a number answer like a
    // holder without the key: has is false and get gives null, with no exception.
    const std::vector<std::pair<Value, bool>> holders{
        {Value(rec({{"a", Value(1)}})), true}, {Value(map), true}, {Value(), false}, {Value("a"), false}, {Value(3), false}};
    for (const auto& [holder, holds] : holders) {
        SCOPED_TRACE(toString(holder));
        EXPECT_EQ(content::has(holder, "a"), holds) << toString(holder);
        EXPECT_EQ(content::get(holder, "a"), holds ? Value(1) : Value()) << toString(holder);
        EXPECT_TRUE(content::get(holder, "b").isNull());
    }
    EXPECT_EQ(content::length(Value(newArray({Value(1), Value(2)}))), 2);
    // A value that is not an array counts as an empty one: its length is 0 and any element read
    // from it is null.
    EXPECT_EQ(content::length(Value(5)), 0);
    EXPECT_TRUE(content::at(Value(5), 0).isNull());
}

TEST(Content, AParamsRecordKeepsItsDefaultsAgainstMissingAndMistypedKeys) {
    trace::Capture trace;
    // The reader remembers which keys it has already warned about, so the same one has to serve
    // all the reads below for the count of warnings to mean anything.
    content::Reader reader{"patrol", {}};
    const auto given = content::read<Patrol>(
        Value(rec({{"route", Value("north")}, {"laps", Value(2.9)}, {"loud", Value(1)}, {"pause", Value(0.5)},
                   {"start", Value(rec({{"x", Value(1)}}))}, {"extra", Value("any")}})),
        reader);
    EXPECT_EQ(given.route, "north");
    // Near types convert without a warning: 2.9 is cut to 2, the number 1 reads as true, and a
    // vector without y gets 0 for it.
    EXPECT_EQ(given.laps, 2);
    EXPECT_TRUE(given.loud);
    EXPECT_EQ(given.pause, 0.5);
    EXPECT_EQ(given.start, (geom::Vec2{1, 0}));
    EXPECT_EQ(given.extra, Value("any"));
    EXPECT_EQ(trace.text(), "");

    const Value wrong(rec({{"route", Value(newArray({}))}, {"laps", Value("two")}, {"loud", Value("yes")},
                           {"pause", Value("long")}, {"start", Value("here")}}));
    // Reads the same bad record twice through one reader. Both passes must give the defaults, but
    // the second adds nothing to the trace, so five lines are expected and not ten.
    for (int i = 0; i < 2; ++i) {
        const auto p = content::read<Patrol>(wrong, reader);
        EXPECT_EQ(p.route, "none");
        EXPECT_EQ(p.laps, 1);
        EXPECT_FALSE(p.loud);
        EXPECT_FALSE(p.pause);
        EXPECT_FALSE(p.start);
    }
    EXPECT_EQ(trace.text(),
              "WARNING: patrol: route should be a String, not an Array\n"
              "WARNING: patrol: laps should be a number, not \"two\"\n"
              "WARNING: patrol: loud should be a Bool, not \"yes\"\n"
              "WARNING: patrol: pause should be a number, not \"long\"\n"
              "WARNING: patrol: start should be a 2-D vector {x, y}, not \"here\"\n")
        << "once per key";

    // Here a name is passed in place of a reader. Null reads as a record without keys, while a
    // number such as 4 is reported as a whole.
    const auto none = content::read<Patrol>(Value(), "patrol");
    EXPECT_EQ(none.route, "none");
    (void)content::read<Patrol>(Value(4), "patrol");
    // Looks for one line instead of comparing the whole text, because this capture still holds the
    // five warnings from above.
    EXPECT_TRUE(trace.contains("WARNING: patrol: params should be a record, not 4"));
}

TEST(Content, AParamsRecordWritesItsFieldsInOrderAndLeavesEmptyOptionalsOut) {
    const Patrol p{"east", 3, true, std::nullopt, geom::Vec2{2, 5}, Value(7)};
    EXPECT_EQ(toString(Value(content::write(p))),
              "{ route : east, laps : 3, loud : true, start : { x : 2, y : 5 }, extra : 7 }");
    const auto back = content::read<Patrol>(Value(content::write(p)), "patrol");
    // Patrol has no comparison of its own, so the two are compared as written text. The missing
    // pause must come back empty, or the second text would gain a key.
    EXPECT_EQ(toString(Value(content::write(back))), toString(Value(content::write(p))));
}

}  // namespace
