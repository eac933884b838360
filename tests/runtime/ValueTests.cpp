/*
 * Checks the runtime's dynamic values from the outside: which kind a Value takes, when two are
 * equal, what text and numbers they convert to, and when the objects they hold are freed. It also
 * covers the seeded random source, raised failures and the maps that keep their order. The tests
 * don't depend on each other's results, though one adds an enum to the shared registry and another
 * leaves the random seed set. The static assertions are settled at compile time, so breaking one
 * stops the build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/Objects.h"
#include "runtime/Random.h"
#include "runtime/Reflect.h"

using namespace runtime;

TEST(Value, KindsStayDistinct) {
    EXPECT_TRUE(Value(1).isInt());
    EXPECT_TRUE(Value(1.0).isFloat());
    EXPECT_TRUE(Value(true).isBool());
    EXPECT_TRUE(Value("x").isString());
    EXPECT_TRUE(Value().isNull());
    EXPECT_TRUE(Value(nullptr).isNull());
    // A typed null pointer must come out as null too, not as an object with nothing behind it.
    EXPECT_TRUE(Value(static_cast<Object*>(nullptr)).isNull());
    EXPECT_TRUE(Value(newArray()).is(Kind::Array));
}

TEST(Value, EqualityIsIdentityForObjectsAndContentForStrings) {
    auto a = newRecord(), b = newRecord();
    EXPECT_EQ(Value(a), Value(a));
    EXPECT_NE(Value(a), Value(b));
    EXPECT_EQ(Value("ab"), Value(std::string("ab")));
    // Int and float compare by number across their kinds, but a bool is no number here: 0 differs
    // from false, although toInt(false) is 0.
    EXPECT_EQ(Value(2), Value(2.0));
    EXPECT_NE(Value(0), Value(false));
    EXPECT_NE(Value(), Value(0));
}

TEST(Value, ReferenceCountingReleasesObjects) {
    // Static because a member of a local class can't use an automatic variable of the enclosing
    // function.
    static int destroyed = 0;
    struct Probe : Object {
        ~Probe() override { ++destroyed; }
        const Class* getClass() const noexcept override { return nullptr; }
    };
    {
        Value v(make<Probe>());
        Value copy = v;
        Value moved = std::move(copy);
        // The move hands over the count of copy, so v and moved hold the probe: 2, not 3.
        EXPECT_EQ(v.asObject()->refCount(), 2);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(Conversions, TextForms) {
    struct Case {
        Value v;
        const char* text;
    };
    // create() picks a constructor by its position in this list, so create(1, ...) below makes a
    // Box.
    auto e = Registry::instance().addEnum("test.Shape", {{"Empty", 0}, {"Box", 2}});
    // A whole float prints without a fraction, so the text alone doesn't tell 3.0 from an int.
    Case cases[] = {
        {Value(), "null"},
        {Value(true), "true"},
        {Value(-7), "-7"},
        {Value(3.0), "3"},
        {Value(-0.5), "-0.5"},
        {Value(0.1), "0.1"},
        {Value(1e20), "1e+20"},
        {Value(123456.0), "123456"},
        {Value(std::nan("")), "NaN"},
        {Value("s"), "s"},
        {Value(newArray({Value(1), Value("a"), Value()})), "[1,a,null]"},
        {Value(e.create(0)), "Empty"},
        {Value(e.create(1, {Value(2), Value("w")})), "Box(2,w)"},
    };
    for (const auto& c : cases) EXPECT_EQ(toString(c.v), c.text) << c.text;
}

TEST(Conversions, NumericAndIntegerForms) {
    struct Case {
        Value v;
        double number;
        int integer;
    };
    // Text is read as far as it makes a number: "12.5abc" gives 12.5 and "abc" gives 0. toInt cuts
    // towards zero, so -2.75 becomes -2, not -3.
    Case cases[] = {
        {Value(5), 5, 5},
        {Value(-2.75), -2.75, -2},
        {Value(true), 1, 1},
        {Value(false), 0, 0},
        {Value("12.5abc"), 12.5, 12},
        {Value("abc"), 0, 0},
        {Value(" 42"), 42, 42},
        {Value(), 0, 0},
        {Value(newArray()), 0, 0},
        {Value(4294967296.0 + 5), 4294967301.0, 5},  // wraps at 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(toNumber(c.v), c.number) << toString(c.v);
        EXPECT_EQ(toInt(c.v), c.integer) << toString(c.v);
    }
}

TEST(Random, SeededSourceRepeatsAndStaysInUnitInterval) {
    setRandomSeed(42);
    double first[8];
    for (double& d : first) d = runtime::random();
    setRandomSeed(42);
    // The same seed must give the same eight numbers exactly, hence EXPECT_EQ and no tolerance for
    // doubles.
    for (double d : first) {
        double again = runtime::random();
        EXPECT_EQ(d, again);
        EXPECT_GE(again, 0.0);
        EXPECT_LT(again, 1.0);
    }
}

TEST(Failure, AnyValueCanBeRaisedAndCaught) {
    auto r = newRecord();
    try {
        raise(Value(r));
        // Reached only if raise returns.
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(f.value, Value(r));
    }
    try {
        raise(Value("boom"));
    } catch (const Failure& f) {
        EXPECT_STREQ(f.what(), "boom");
    }
}

TEST(Value, LongChainsAreFreedWithoutDeepRecursion) {
    // Each record holds the one made before it and head alone holds the newest, so letting head go
    // releases the whole chain, link after link.
    Value head;
    for (int i = 0; i < 1000000; ++i) {
        auto r = newRecord();
        r->set("next", head);
        head = Value(r);
    }
    head = Value();  // frees a million nested records; must not overflow the stack
    SUCCEED();
}

TEST(Conversions, SelfContainingValuesPrintWithoutRecursingForever) {
    auto r = newRecord();
    r->set("self", Value(r));
    std::string text = toString(Value(r));
    EXPECT_NE(text.find("..."), std::string::npos);
    // Must come while r still holds the record: its own field counts as a holder, so the count
    // would otherwise never reach zero.
    r->remove("self");  // break the cycle so the record is freed
    EXPECT_EQ(toInt(Value("4294967298")), 2);  // out of 32-bit range: wraps
    EXPECT_EQ(toInt(Value("-12x")), -12);
}

// Counts start at zero, so wrapping a raw pointer is explicit: an object nothing holds would
// be freed when the wrapper goes.
static_assert(!std::is_convertible_v<Record*, Value>);
static_assert(!std::is_convertible_v<Object*, Value>);
static_assert(!std::is_convertible_v<Record*, Ref<Record>>);
static_assert(std::is_constructible_v<Value, Record*>);
static_assert(std::is_constructible_v<Ref<Record>, Record*>);
static_assert(std::is_convertible_v<Ref<Record>, Value>);
// The language converts any raw pointer to bool, so an implicit bool conversion could let a
// Record* in as true; the assertions above show that it doesn't.
static_assert(std::is_convertible_v<bool, Value>);

TEST(Value, HoldKeepsAHeldObjectAcrossItsLastReleaseAndLeavesAnUnheldOneAlone) {
    auto r = newRecord();
    Record* raw = r.get();
    {
        Hold hold(raw);
        r = nullptr;  // the only other holder lets go
        // r and the hold made 2, and letting r go leaves the hold's 1. Past this block nothing
        // holds the record, so raw must not be used there.
        EXPECT_EQ(raw->refCount(), 1);
        raw->set("still", Value(1));
    }
    Record local;  // never in a Ref: a hold must not free it
    {
        Hold hold(&local);
        // The count stays at 0: taking it to 1 and back would look like a last release and delete
        // an object on the stack.
        EXPECT_EQ(local.refCount(), 0);
    }
    EXPECT_EQ(local.refCount(), 0);
}

// A record, and each kind of map, finds every key and keeps its order as it grows past the
// keys it searches along its entries, shrinks again by removals from the front, middle and
// end, and is set anew after being emptied.
TEST(OrderedMap, FindsEveryKeyAndKeepsItsOrderAcrossItsIndex) {
    // key turns a number into the map's own key type, and number n is stored with the value n *
    // 10. The size is asserted first so that entries() isn't read past its end; a failed ASSERT
    // leaves only this lambda, and run carries on.
    auto check = [](auto& map, auto key, const std::vector<int>& expected) {
        ASSERT_EQ(map.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i]);
            EXPECT_EQ(map.entries()[i].first, key(expected[i]));
            ASSERT_TRUE(map.find(key(expected[i])));
            EXPECT_EQ(*map.find(key(expected[i])), Value(expected[i] * 10));
        }
        // -1 is never set, and 100 is skipped once run has added it.
        for (int absent : {-1, 100}) {
            if (std::find(expected.begin(), expected.end(), absent) == expected.end()) {
                EXPECT_FALSE(map.contains(key(absent))) << absent;
            }
        }
    };
    auto run = [&check](auto& map, auto key) {
        // decltype(map) is a reference, which has to be stripped before the constant can be named.
        const std::size_t past = std::remove_reference_t<decltype(map)>::kUnindexed + 4;
        std::vector<int> expected;
        for (int n = 0; n < static_cast<int>(past); ++n) {
            map.set(key(n), Value(n * 10));
            expected.push_back(n);
            check(map, key, expected);
        }
        map.set(key(3), Value(30));  // set again: keeps its place
        check(map, key, expected);
        // Each key here must be present and listed once, so past - 1 has to be above 6, which
        // needs kUnindexed to be at least 4. The eight removals then leave kUnindexed - 4 keys,
        // taking the map back below the size where it started to differ.
        for (int gone : {0, 6, static_cast<int>(past) - 1, 1, 2, 3, 4, 5}) {
            EXPECT_TRUE(map.remove(key(gone)));
            EXPECT_FALSE(map.remove(key(gone)));
            expected.erase(std::find(expected.begin(), expected.end(), gone));
            check(map, key, expected);
        }
        map.set(key(100), Value(1000));
        expected.push_back(100);
        check(map, key, expected);
        map.clear();
        check(map, key, {});
        map.set(key(7), Value(70));
        check(map, key, {7});
    };
    Record record;
    run(record.fields, [](int n) { return "key" + std::to_string(n); });
    IntMap ints;
    run(ints.map, [](int n) { return n; });
    std::vector<Ref<Object>> objects;
    // Keys run up to 100, hence 101 objects; -1 becomes a null Ref, which the map must report as
    // absent.
    for (int n = 0; n < 101; ++n) objects.push_back(newRecord());
    ObjectMap byObject;
    run(byObject.map, [&objects](int n) { return n < 0 ? Ref<Object>() : objects[static_cast<std::size_t>(n)]; });
}
