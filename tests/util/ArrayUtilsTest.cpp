/*
 * Tests the array helpers: random picks, membership, case-blind sorting and the values of maps.
 * Random picks draw from one generator shared by the whole program, so a test that depends on a
 * draw seeds it first and seeds it again to replay the same numbers. Many checks are made twice,
 * on untyped runtime arrays and on typed standard containers, because the two differ in what
 * counts as null and as equal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/Random.h"
#include "util/ArrayUtils.h"

using runtime::Value;
using tarnwick::util::ArrayUtils;

namespace {
// The index the next pick will draw for `limit`, without consuming it.
int nextIndex(std::uint64_t seed, int limit) {
    // Seeding a second time rewinds the generator, so the caller's next pick draws the very number
    // read here. With limit 10, a draw of 0.37 gives 3.7, which is cut to index 3.
    runtime::setRandomSeed(seed);
    const int i = static_cast<int>(runtime::random() * limit);
    runtime::setRandomSeed(seed);
    return i;
}
}  // namespace

TEST(ArrayUtilsRandom, IndicesStayWithinTheLimit) {
    struct Case {
        int length, limit;
        std::set<int> allowed;
    };
    // A limit of -1 means the whole array, and 2 allows indices 0 and 1. Arrays of length 0 or 1
    // give index 0 whatever the limit, even 10, and so does a limit of 0.
    const Case cases[] = {
        {5, -1, {0, 1, 2, 3, 4}}, {5, 2, {0, 1}}, {1, -1, {0}}, {0, -1, {0}}, {1, 10, {0}}, {5, 0, {0}},
    };
    runtime::setRandomSeed(11);
    for (const Case& c : cases) {
        const std::vector<int> array(static_cast<std::size_t>(c.length));
        std::set<int> seen;
        // The sets must be equal, so each allowed index has to turn up as well as no other. With
        // five indices, the chance of missing a given one in 300 even draws is 0.8 to the power
        // 300, which is practically nil, and the fixed seed makes the outcome repeatable.
        for (int i = 0; i < 300; ++i) seen.insert(ArrayUtils::pickRandomIndex(array, c.limit));
        EXPECT_EQ(seen, c.allowed) << "length " << c.length << " limit " << c.limit;
    }
}

TEST(ArrayUtilsRandom, ShortArraysDrawNoNumber) {
    runtime::setRandomSeed(3);
    // Takes the first number that follows the seed, then rewinds. If either pick below drew a
    // number, the last check would get the second one and fail.
    const double expected = runtime::random();
    runtime::setRandomSeed(3);
    const std::vector<std::string> one{"only"};
    EXPECT_EQ(ArrayUtils::pickAtRandom(one), "only");
    EXPECT_EQ(ArrayUtils::pickRandomIndex(std::vector<int>{}), 0);
    EXPECT_EQ(runtime::random(), expected) << "the random sequence was not advanced";
}

// A null array and an empty one are treated alike. Untyped arrays answer with a null Value,
// vectors of pointers with nullptr.
TEST(ArrayUtilsRandom, PickAtRandomOfNothingIsNull) {
    EXPECT_TRUE(ArrayUtils::pickAtRandom(static_cast<const runtime::Array*>(nullptr)).isNull());
    EXPECT_TRUE(ArrayUtils::pickAtRandom(*runtime::newArray()).isNull());
    EXPECT_EQ(ArrayUtils::pickAtRandom(static_cast<const std::vector<int*>*>(nullptr)), nullptr);
    EXPECT_EQ(ArrayUtils::pickAtRandom(std::vector<int*>{}), nullptr);
}

// The limit replaces the array's length in the draw, so with 3 elements and limit 10 the indices 3
// to 9 lie past the end and must give null, not an element.
TEST(ArrayUtilsRandom, LimitPastTheEndGivesNull) {
    const auto untyped = runtime::newArray({Value("a"), Value("b"), Value("c")});
    int a = 1, b = 2, c = 3;
    const std::vector<int*> typed{&a, &b, &c};
    int nulls = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // Predicts the index and leaves the generator rewound, so the untyped pick that follows
        // lands on the same one.
        const int i = nextIndex(seed, 10);
        const Value v = ArrayUtils::pickAtRandom(*untyped, 10);
        if (i >= 3) {
            EXPECT_TRUE(v.isNull()) << i;
            ++nulls;
        } else {
            EXPECT_EQ(v, untyped->get(i));
        }
        // The untyped pick used up the draw, so the generator is rewound again before the typed
        // one.
        runtime::setRandomSeed(seed);
        EXPECT_EQ(ArrayUtils::pickAtRandom(typed, 10), i < 3 ? typed[static_cast<std::size_t>(i)] : nullptr);
    }
    // Makes sure that the branch for indices past the end ran at least once in the 40 seeds.
    EXPECT_GT(nulls, 0);
}

TEST(ArrayUtilsRandom, SameSeedSamePicks) {
    const std::vector<int> array{10, 20, 30, 40, 50, 60};
    std::vector<int> first, second;
    runtime::setRandomSeed(99);
    for (int i = 0; i < 50; ++i) first.push_back(ArrayUtils::pickAtRandom(array));
    runtime::setRandomSeed(99);
    for (int i = 0; i < 50; ++i) second.push_back(ArrayUtils::pickAtRandom(array));
    EXPECT_EQ(first, second);
}

TEST(ArrayUtilsMembership, InArrayUntyped) {
    auto record = runtime::newRecord();
    const auto array = runtime::newArray({Value("x"), Value("needle"), Value(record), Value(3)});
    struct Case {
        const char* name;
        Value item;
        int count;
        bool want;
    };
    // A count of -1 searches the whole array, while other counts set how many slots are read. The
    // array has 4 elements, so count 5 also reads slot 4, which is null and matches a null item.
    // Records match by identity, while text and numbers match by value.
    const Case cases[] = {
        {"equal text", Value(std::string("needle")), -1, true},
        {"count 1 stops before it", Value(std::string("needle")), 1, false},
        {"same object", Value(record), -1, true},
        {"equal content, other object", Value(runtime::newRecord()), -1, false},
        {"3.0 equals 3", Value(3.0), -1, true},
        {"count 0", Value("x"), 0, false},
        {"null within the array", Value(), -1, false},
        {"null past the end", Value(), 5, true},
    };
    for (const Case& c : cases) EXPECT_EQ(ArrayUtils::inArray(c.item, *array, c.count), c.want) << c.name;

    const auto one = runtime::newArray({Value(1)});
    EXPECT_TRUE(ArrayUtils::inArray(Value(), *one, 2)) << "the index past the end reads as null";
    EXPECT_FALSE(ArrayUtils::inArray(Value(), *one, 1));
}

TEST(ArrayUtilsMembership, InArrayTyped) {
    const std::vector<std::string> names{"ann", "bob"};
    EXPECT_TRUE(ArrayUtils::inArray(std::string("bob"), names));
    EXPECT_FALSE(ArrayUtils::inArray(std::string("bob"), names, 1));
    EXPECT_FALSE(ArrayUtils::inArray(std::string(), names, 5)) << "strings have no null";
    const std::vector<int> ints{5};
    // An int has no null either: the missing slot must not be taken for 0. Pointers do have one,
    // so the same search for nullptr in a vector of one pointer succeeds below.
    EXPECT_FALSE(ArrayUtils::inArray(0, ints, 2));
    int x = 0;
    const std::vector<int*> ptrs{&x};
    EXPECT_TRUE(ArrayUtils::inArray(static_cast<int*>(nullptr), ptrs, 2));
    EXPECT_TRUE(ArrayUtils::inArray(&x, ptrs));
}

TEST(ArrayUtilsMembership, ListContains) {
    const std::list<std::string> names{"door", "guard"};
    // Built at run time so that its characters sit at another address than the literal's, which
    // makes a match prove that text is compared and not pointers.
    std::string built = "gu";
    built += "ard";
    EXPECT_TRUE(ArrayUtils::listContains_String(names, built));
    EXPECT_FALSE(ArrayUtils::listContains_String(names, "Guard"));

    runtime::List untyped;
    untyped.items = {Value(1), Value(std::string("guard"))};
    EXPECT_TRUE(ArrayUtils::listContains_String(untyped, built));
    // The number 1 in the list is not converted to text before comparing.
    EXPECT_FALSE(ArrayUtils::listContains_String(untyped, "1"));

    struct Named {
        std::string name;
    };
    // Two objects with equal names, so only a comparison of addresses can tell them apart.
    Named a{"same"}, b{"same"};
    const std::list<const Named*> entities{&a};
    EXPECT_TRUE(ArrayUtils::listContains_ecs_core_Entity(entities, &a));
    EXPECT_FALSE(ArrayUtils::listContains_ecs_core_Entity(entities, &b)) << "identity, not name";
    EXPECT_TRUE(ArrayUtils::listContains_tarnwick_engine_navigation_HotspotComponent(entities, &a));
}

TEST(ArrayUtilsSort, AlphabeticalIgnoresCase) {
    struct Case {
        const char* a;
        const char* b;
        int want;
    };
    // The last case fixes how case is ignored. The underscore (0x5F) lies between "Z" (0x5A) and
    // "z" (0x7A), so "a_b" comes before "aZ" only if letters are compared in lower case; in upper
    // case the answer would be 1.
    const Case cases[] = {
        {"apple", "Banana", -1}, {"Banana", "apple", 1}, {"Guard", "guard", 0},
        {"ab", "abc", -1},       {"abc", "AB", 1},       {"", "", 0},
        {"a_b", "aZ", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArrayUtils::alphabeticalSort(c.a, c.b), c.want) << c.a << " " << c.b;

    std::vector<std::string> names{"carl", "Bea", "alice", "Dan", "bea"};
    // "Bea" and "bea" compare as equal, so their order in the result is fixed only because the
    // sort is stable and keeps the input order.
    std::stable_sort(names.begin(), names.end(), ArrayUtils::alphabeticalLess);
    EXPECT_EQ(names, (std::vector<std::string>{"alice", "Bea", "bea", "carl", "Dan"}));
}

TEST(ArrayUtilsMaps, ValuesInIterationOrder) {
    runtime::StringMap empty;
    EXPECT_EQ(ArrayUtils::getMapValuesArray(empty)->length(), 0);

    runtime::StringMap strings;
    // The keys go in out of alphabetical order. The values come back as 2, 1, 2, whereas sorting
    // by key would give 1, 2, 2. The repeated 2 is kept, since values are not made unique.
    strings.map.set("b", Value(2));
    strings.map.set("a", Value(1));
    strings.map.set("c", Value(2));
    const auto values = ArrayUtils::getMapValuesArray(strings);
    ASSERT_EQ(values->length(), 3);
    EXPECT_EQ(values->get(0), Value(2));
    EXPECT_EQ(values->get(1), Value(1));
    EXPECT_EQ(values->get(2), Value(2));

    runtime::IntMap ints;
    ints.map.set(7, Value("seven"));
    EXPECT_EQ(ArrayUtils::getMapValuesArray(ints)->get(0), Value("seven"));

    runtime::ObjectMap objects;
    objects.map.set(runtime::Ref<runtime::Object>(runtime::newRecord().get()), Value(true));
    EXPECT_EQ(ArrayUtils::getMapValuesArray(objects)->get(0), Value(true));

    const std::map<std::string, int> typed{{"x", 1}, {"y", 1}};
    EXPECT_EQ(ArrayUtils::getMapValuesArray(typed), (std::vector<int>{1, 1}));
}
