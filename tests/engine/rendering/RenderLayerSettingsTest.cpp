// The game's render-layer table and the readers of its keys.
#include <gtest/gtest.h>

#include "engine/rendering/layers/LayerSettings.h"
#include "runtime/Reflect.h"

using runtime::Value;
using tarnwick::engine::rendering::LayerSettings;

namespace {

// The definitions hold 100 between 1 and 2, while the world list puts it after 2, so the two
// orders are checked apart. Layer 7 is in the screen list alone.
TEST(LayerSettings, TheGameHasTenLayersInCreationOrder) {
    runtime::Class los("test.LineOfSight", nullptr);
    const auto tables = LayerSettings::createGameTables(&los);
    std::vector<int> keys;
    for (const auto& e : tables.layerDefinitions->map.entries()) keys.push_back(e.first);
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 100, 2, 3, 8, 4, 5, 6, 7}));
    EXPECT_EQ(tables.worldLayers, (std::vector<int>{0, 1, 2, 100, 3, 8, 4, 5, 6}));
    EXPECT_EQ(tables.screenLayers, (std::vector<int>{7}));
}

TEST(LayerSettings, EveryLayersFlags) {
    runtime::Class los("test.LineOfSight", nullptr);
    const auto tables = LayerSettings::createGameTables(&los);
    struct Row {
        int layer;
        const char* physics;
        bool ySort, zSort, culling, ownBatch, noHeightmap, system;
    };
    // Only 100 names a system, and it alone turns off the shared batch and the height map. Layers
    // 6 and 7 sort by z, and no row sorts by y.
    const Row rows[] = {
        {0, "world", false, false, true, false, false, false},  {1, "world", false, false, true, false, false, false},
        {2, "world", false, false, true, false, false, false},  {3, "world", false, false, true, false, false, false},
        {4, "world", false, false, true, false, false, false},  {5, "world", false, false, false, false, false, false},
        {6, "world", false, true, false, false, false, false},  {7, "screen", false, true, false, false, false, false},
        {8, "world", false, false, true, false, false, false},  {100, "world", false, false, false, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.layer);
        // The record is checked for null before its keys are read, and the trace names the layer
        // of a failing row.
        const runtime::Record* s = LayerSettings::of(tables.layerDefinitions.get(), r.layer);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(runtime::toString(s->get(LayerSettings::PHYSICS)), r.physics);
        EXPECT_EQ(LayerSettings::isTrue(s, LayerSettings::Y_SORT), r.ySort);
        EXPECT_EQ(LayerSettings::isTrue(s, LayerSettings::Z_SORT), r.zSort);
        EXPECT_EQ(LayerSettings::isTrue(s, LayerSettings::CULLING), r.culling);
        // These two columns are true only where the key holds an explicit false, so a layer that
        // leaves the key out counts as using the shared batch and drawing its height map.
        EXPECT_EQ(LayerSettings::isFalse(s, LayerSettings::USE_DEFAULT_SPRITE_BATCH), r.ownBatch);
        EXPECT_EQ(LayerSettings::isFalse(s, LayerSettings::RENDER_HEIGHTMAP), r.noHeightmap);
        // The cast gives null for a value that is not a class, so nine rows expect null and 100
        // expects the very class handed to createGameTables.
        auto* cls = s->get(LayerSettings::SYSTEM).as<runtime::ClassValue>();
        EXPECT_EQ(cls ? &cls->cls : nullptr, r.system ? &los : nullptr);
    }
    // A number without an entry and a missing table both give null instead of failing.
    EXPECT_EQ(LayerSettings::of(tables.layerDefinitions.get(), 9), nullptr);
    EXPECT_EQ(LayerSettings::of(nullptr, 0), nullptr);
}

// The number 1, an empty value, the text "false" and an absent key are neither true nor false, so
// a caller that asks either question gets no for them. A null record also reads as not true.
TEST(LayerSettings, OnlyBooleansCount) {
    auto s = runtime::newRecord();
    s->set("a", true);
    s->set("b", false);
    s->set("c", 1);
    s->set("d", Value());
    s->set("e", "false");
    EXPECT_TRUE(LayerSettings::isTrue(s.get(), "a"));
    EXPECT_FALSE(LayerSettings::isFalse(s.get(), "a"));
    EXPECT_TRUE(LayerSettings::isFalse(s.get(), "b"));
    for (const char* k : {"c", "d", "e", "missing"}) {
        EXPECT_FALSE(LayerSettings::isTrue(s.get(), k)) << k;
        EXPECT_FALSE(LayerSettings::isFalse(s.get(), k)) << k;
    }
    EXPECT_FALSE(LayerSettings::isTrue(nullptr, "a"));
}

}  // namespace
