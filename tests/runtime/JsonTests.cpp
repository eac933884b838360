/*
 * Turns JSON text into runtime values and back, mostly comparing text with text. A parse that
 * fails gives an empty result and, if asked, a message, while a write that fails throws
 * json::Error. One nesting limit, json::kMaxDepth, holds in both directions, so nestedArrays and
 * nestedValue build the same shape once as text and once as values. The last test reads with a
 * filter that picks members by key.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/Json.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"

using namespace runtime;

TEST(Json, RoundTripKeepsOrderAndIntStaysInt) {
    const char* text = R"({"z":1,"a":[1,2.5,"s",null,true],"big":3000000000,"f":1.5,"o":{"y":-2}})";
    auto v = json::parse(text);
    ASSERT_TRUE(v);
    EXPECT_EQ(fieldNames(*v), (std::vector<std::string>{"z", "a", "big", "f", "o"}));
    EXPECT_TRUE(getField(*v, "z").isInt());
    // 3000000000 is above 2147483647, the largest 32-bit int, so it is read as a Float. It is
    // still written without a fraction, which keeps the round trip exact.
    EXPECT_TRUE(getField(*v, "big").isFloat());
    EXPECT_TRUE(getField(*v, "f").isFloat());
    EXPECT_EQ(json::stringify(*v), text);
}

TEST(Json, WholeFloatsWriteAsIntegersAndNonFiniteAsNull) {
    auto r = newRecord();
    r->set("w", Value(2.0));
    r->set("n", Value(std::numeric_limits<double>::infinity()));
    // JSON has no infinity, so null takes its place. The 2.0 loses its fraction in the text and
    // therefore comes back as an Int: the value survives the trip, its type does not.
    EXPECT_EQ(json::stringify(Value(r)), R"({"w":2,"n":null})");
    auto back = json::parse(json::stringify(Value(r)));
    EXPECT_TRUE(getField(*back, "w").isInt());
}

TEST(Json, BrokenTextGivesNothing) {
    EXPECT_FALSE(json::parse("{\"a\":"));
    EXPECT_FALSE(json::parse(""));
}

namespace {

// `depth` arrays inside one another, around one number: [[[1]]] for 3.
std::string nestedArrays(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

// Wraps from the inside out, so depth counts the arrays and not the number in the middle, as in
// nestedArrays.
Value nestedValue(int depth) {
    Value v(1);
    for (int i = 0; i < depth; ++i) v = Value(newArray({v}));
    return v;
}

}  // namespace

TEST(Json, TextNestedDeeperThanTheLimitDoesNotParse) {
    // The limit itself is still allowed and one level more is not. The messages expected here and
    // in the writing test spell out 512, so they have to follow if the limit changes.
    EXPECT_TRUE(json::parse(nestedArrays(json::kMaxDepth)));
    std::string error;
    EXPECT_FALSE(json::parse(nestedArrays(json::kMaxDepth + 1), &error));
    EXPECT_NE(error.find("nested deeper than 512 levels"), std::string::npos) << error;

    // What a hostile save holds: 25,000 levels under a key, 50 KB of text.
    std::string hostile = "{\"a\":" + nestedArrays(25000) + "}";
    // The string is used again, so it is emptied first; otherwise the message of the previous
    // parse could satisfy the next check.
    error.clear();
    EXPECT_FALSE(json::parse(hostile, &error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;

    error.clear();
    EXPECT_FALSE(json::parse("{\"a\":", &error));
    EXPECT_FALSE(error.empty()) << "a syntax error says why too";
}

TEST(Json, AValueNestedDeeperThanTheLimitOrContainingItselfIsNotWritten) {
    EXPECT_EQ(json::stringify(nestedValue(json::kMaxDepth)), nestedArrays(json::kMaxDepth));
    for (int depth : {json::kMaxDepth + 1, 40000}) {
        SCOPED_TRACE(depth);
        // Caught by hand because the message is checked too, which EXPECT_THROW does not do.
        // ADD_FAILURE lets the loop go on to the next depth.
        try {
            json::stringify(nestedValue(depth));
            ADD_FAILURE() << "written";
        } catch (const json::Error& e) {
            EXPECT_NE(std::string(e.what()).find("nested deeper than 512 levels"), std::string::npos) << e.what();
        }
    }

    auto record = newRecord();
    auto list = newArray();
    record->set("list", Value(list));
    list->push(Value(record));  // record -> list -> record -> ...
    auto self = newRecord();
    self->set("self", Value(self));
    for (const Value& cyclic : {Value(record), Value(self)}) {
        SCOPED_TRACE(cyclic == Value(self) ? "a record holding itself" : "a record through a list");
        try {
            json::stringify(cyclic);
            ADD_FAILURE() << "written";
        } catch (const json::Error& e) {
            // A loop is endlessly deep as well, but it must be reported as a loop and not as a
            // breach of the depth limit.
            EXPECT_STREQ(e.what(), "the value contains itself");
        }
    }
    // The values hold each other through Refs, so each loop has to be cut at one link: the list
    // drops the record, and the other record drops itself.
    list->items.clear();  // let the values go
    self->remove("self");

    // A value shared (not contained in itself) is written wherever it stands.
    auto shared = newRecord();
    shared->set("n", Value(1));
    // Guards against a loop check that remembers every container it has met. The same record
    // stands twice side by side here, but not inside itself.
    EXPECT_EQ(json::stringify(Value(newArray({Value(shared), Value(shared)}))), R"([{"n":1},{"n":1}])");
}

TEST(Json, TextThatIsNotUtf8IsNotWritten) {
    // The byte 0xFF cannot occur in UTF-8, so the writer has no valid text to produce and throws.
    EXPECT_THROW(json::stringify(Value(std::string("\xff\xfe"))), json::Error);
}

TEST(Json, ManyKeysRoundTripInOrder) {
    // Fast only when reading and writing take linear time (a key scan per member would take
    // minutes here).
    constexpr int kKeys = 200000;
    std::string text = "{";
    // The keys count down while the values count up, from "k200000":0 to "k1":199999. A record
    // that sorted its keys would therefore fail the order checks below.
    for (int i = 0; i < kKeys; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(kKeys - i) + "\":" + std::to_string(i);
    text += "}";
    auto v = json::parse(text);
    ASSERT_TRUE(v);
    const Record* r = v->as<Record>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->size(), static_cast<std::size_t>(kKeys));
    EXPECT_EQ(r->fields.entries().front().first, "k200000");
    EXPECT_EQ(r->get("k1").asInt(), kKeys - 1);
    EXPECT_EQ(json::stringify(*v), text);

    auto map = make<StringMap>();
    for (int i = 0; i < kKeys; ++i) map->map.set("m" + std::to_string(i), Value(i));
    std::string written = json::stringify(Value(map));
    EXPECT_EQ(written.substr(0, 16), R"({"m0":0,"m1":1,")");
    // A map is written as a plain JSON object, so it is read back as a Record and no longer as a
    // StringMap.
    EXPECT_EQ(json::parse(written)->as<Record>()->size(), static_cast<std::size_t>(kKeys));
}

TEST(Json, ARepeatedKeyKeepsItsFirstPlaceAndTheLastValue) {
    // The second "a" replaces the value 1 with 3 but does not move the key behind "b".
    auto v = json::parse(R"({"a":1,"b":2,"a":3})");
    ASSERT_TRUE(v);
    EXPECT_EQ(json::stringify(*v), R"({"a":3,"b":2})");
}

// Reading a few members of a document: the others are read over whatever they hold, members
// of nested objects are not filtered, and what is read over must still be sound JSON.
TEST(Json, ParseMembersBuildsOnlyTheMembersKept) {
    const json::MemberFilter keep = [](std::string_view key) { return key == "date" || key == "goons"; };
    // The outer object counts as a level too: kMaxDepth arrays under a key are one level too many,
    // and kMaxDepth - 1 arrays reach the limit exactly.
    const struct {
        const char* name;
        std::string text;
        std::optional<std::string> kept;  // the result written back; nullopt: does not parse
    } cases[] = {
        {"scalars and containers read over",
         R"({"levels":{"a":[1,{"b":[]}]},"date":"d","loot":5,"goons":{"date":1,"x":{"levels":2}},"z":[[[]]]})",
         R"({"date":"d","goons":{"date":1,"x":{"levels":2}}})"},
        {"nothing kept", R"({"loot":1,"levels":{}})", "{}"},
        {"a top-level array is taken whole", R"([{"loot":1}])", R"([{"loot":1}])"},
        {"a broken member read over", R"({"date":"d","levels":{"a":)", std::nullopt},
        {"too deep where it is read over", "{\"levels\":" + nestedArrays(json::kMaxDepth) + "}", std::nullopt},
        {"as deep as allowed where it is read over", "{\"levels\":" + nestedArrays(json::kMaxDepth - 1) + "}", "{}"},
    };
    for (const auto& c : cases) {
        const std::optional<Value> v = json::parseMembers(c.text, keep);
        // Stops here on a mismatch, so that below a parsed value always has an expected text to be
        // compared with.
        ASSERT_EQ(v.has_value(), c.kept.has_value()) << c.name;
        if (v) {
            EXPECT_EQ(json::stringify(*v), *c.kept) << c.name;
        }
    }
}
