/*
 * Checks that a map keyed by class pointers keeps its keys in insertion order, and that a list
 * iterator can step along objects linked through `next`. The map tests read keys and values
 * through separate iterators, so they also show that both run in the same order. Expected keys are
 * spelled as registered class names, which the fixture sets up before each test.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using ecs::ClassMap;
using ecs::GenericListIterator;
using namespace ecstest;

namespace {

class ClassMapTest : public testing::Test {
protected:
    void SetUp() override { registerTestClasses(); }
    const runtime::Class* position = &Position::staticClass();
    const runtime::Class* velocity = &Velocity::staticClass();
    const runtime::Class* health = &Health::staticClass();
};

std::vector<std::string> keyNames(const ClassMap<int>& m) {
    std::vector<std::string> out;
    for (auto it = m.keys(); it.hasNext();) out.push_back(it.next()->name());
    return out;
}

std::vector<int> values(const ClassMap<int>& m) {
    std::vector<int> out;
    for (auto it = m.iterator(); it.hasNext();) out.push_back(it.next());
    return out;
}

TEST_F(ClassMapTest, SettingAClassAgainKeepsItsPlaceWithTheNewValue) {
    ClassMap<int> m;
    m.set(position, 1);
    m.set(velocity, 2);
    // Overwrites in place: the keys stay Position, Velocity while the values go from 1, 2 to 3, 2.
    m.set(position, 3);
    EXPECT_EQ(keyNames(m), (std::vector<std::string>{"test.Position", "test.Velocity"}));
    EXPECT_EQ(values(m), (std::vector<int>{3, 2}));
}

TEST_F(ClassMapTest, RemoveForgetsTheClassAndALaterSetAppendsIt) {
    ClassMap<int> m;
    EXPECT_FALSE(m.exists(position));
    EXPECT_FALSE(m.keys().hasNext());
    EXPECT_FALSE(m.iterator().hasNext());
    EXPECT_FALSE(m.remove(position));

    m.set(position, 1);
    m.set(velocity, 2);
    EXPECT_TRUE(m.remove(position));
    EXPECT_FALSE(m.exists(position));
    // A missing class reads as 0 through get, just like a stored 0; find or exists tells the two
    // apart.
    EXPECT_EQ(m.get(position), 0);
    EXPECT_EQ(m.find(position), nullptr);
    m.set(position, 5);
    EXPECT_EQ(keyNames(m), (std::vector<std::string>{"test.Velocity", "test.Position"}));
}

TEST_F(ClassMapTest, GetKeysIsTheLiveList) {
    ClassMap<int> m;
    // Taken while the map is empty; it must be a reference, since a copy would still have size 0
    // after the set.
    const auto& keys = m.getKeys();
    m.set(health, 1);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], health);
}

TEST_F(ClassMapTest, TextFormNamesEachClassWithItsValue) {
    ClassMap<int> m;
    EXPECT_EQ(m.toString([](int v) { return std::to_string(v); }), "{}");
    m.set(position, 1);
    m.set(health, 2);
    EXPECT_EQ(m.toString([](int v) { return std::to_string(v); }), "{test.Position => 1, test.Health => 2}");
}

struct Link {
    int value;
    Link* next = nullptr;
};

TEST(GenericListIterator, WalksAlongNextAndSurvivesUnlinkingTheCurrentElement) {
    GenericListIterator<Link> empty(nullptr);
    EXPECT_FALSE(empty.hasNext());

    Link one{1};
    GenericListIterator<Link> single(&one);
    ASSERT_TRUE(single.hasNext());
    EXPECT_EQ(single.next(), &one);
    EXPECT_FALSE(single.hasNext());

    // Declared last to first, so that each link can point at one that already exists.
    Link c{3}, b{2, &c}, a{1, &b};
    GenericListIterator<Link> it(&a);
    EXPECT_EQ(it.next()->value, 1);
    EXPECT_EQ(it.next()->value, 2);
    a.next = &c;  // b is unlinked while current; its own link still leads on
    EXPECT_EQ(it.next()->value, 3);
    EXPECT_FALSE(it.hasNext());
}

}  // namespace
