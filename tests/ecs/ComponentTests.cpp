/*
 * Builds components from parameter records and checks which record keys reach which fields, by
 * which route and with which warnings. Lamp and its subclass Spotlight record what happens during
 * construction, in a shared log and in counters of their own, and the tests compare these with the
 * final field values. A record key may name a plain field, which is written directly, or a
 * property, which goes through its setter. The last tests cover construction through the class
 * object and the registry that finds component types by short name.
 */
#include <gtest/gtest.h>

#include "ecs/Component.h"
#include "runtime/Trace.h"

using namespace runtime;
using tarnwick::engine::Component;

namespace {

// Shared by all lamps and not reset by a fixture, so a test that reads it clears it first.
std::vector<std::string> setLog;

// A component with a plain field, a property with a logging setter and an override of
// set_enabled; a subclass overrides the property's setter.
class Lamp : public Component {
    QUENDREL_CLASS(Lamp)
public:
    double brightness = 0.5;
    Ref<Array> colours;
    int _range = 3;
    // Stays false unless brightness already differs from its default when constructed() runs.
    bool sawBrightness = false;
    int enabledSets = 0;
    virtual int set_range(int v) {
        setLog.push_back("range");
        _range = v;
        return v;
    }
    bool set_enabled(bool v) override {
        ++enabledSets;
        return Component::set_enabled(v);
    }

protected:
    // Depends on record values being copied before this hook runs; with brightness 2 in the record
    // it sees 2, not 0.5, and stores true.
    void constructed() override { sawBrightness = brightness != 0.5; }
};

class Spotlight : public Lamp {
    QUENDREL_CLASS(Spotlight)
public:
    // Scales and then hands on to the base setter, so a range of 2 is stored as 20 and still
    // logged once.
    int set_range(int v) override { return Lamp::set_range(v * 10); }
};

// Its registered name also ends in "Lamp", which gives the registry test a clash of short names
// between two different classes.
class OtherLamp : public Component {
    QUENDREL_CLASS(OtherLamp)
};

// Keys go in one by one, so a repeated key overwrites the earlier value instead of making a second
// entry.
Value lampRecord(std::initializer_list<std::pair<const char*, Value>> fields) {
    auto r = newRecord();
    for (const auto& [k, v] : fields) r->set(k, v);
    return Value(r);
}

}  // namespace

// sawBrightness and enabledSets are left out of the lists below, as they are probes for the tests
// and not data for a record to fill.
QUENDREL_DEFINE_CLASS(Lamp, "test.lights.Lamp", &Component::staticClass(), [](ClassBuilder<Lamp>& b) {
    QUENDREL_FIELDS(b, brightness, colours, _range);
    QUENDREL_METHODS(b, set_range, set_enabled);
    b.constructor(tarnwick::engine::componentConstructor<Lamp>());
})
QUENDREL_DEFINE_CLASS(Spotlight, "test.lights.Spotlight", &Lamp::staticClass(), [](ClassBuilder<Spotlight>& b) {
    QUENDREL_SETTER(b, range);
    b.constructor(tarnwick::engine::componentConstructor<Spotlight>());
})
QUENDREL_DEFINE_CLASS(OtherLamp, "test.other.Lamp", &Component::staticClass(), [](ClassBuilder<OtherLamp>& b) {
    b.constructor(tarnwick::engine::componentConstructor<OtherLamp>());
})

TEST(Component, FieldNamesDropGettersAndNameSettersAfterTheirProperty) {
    // Inherited names come first. set_range is listed as "range" beside the raw field _range, and
    // the set_enabled that Lamp lists again adds no second "enabled".
    EXPECT_EQ(Component::fieldNames(Lamp::staticClass()),
              (std::vector<std::string>{"_enabled", "enabled", "parentChanged", "reuse", "toString", "brightness",
                                        "colours", "_range", "range"}));
}

TEST(Component, RecordFieldsAreSetInRecordOrderThroughSetters) {
    setLog.clear();
    // The record holds a single range by the time the component is built: 8 has replaced 7, so the
    // setter runs once and logs one entry.
    auto lamp = Component::create<Lamp>(lampRecord({{"range", Value(7)}, {"brightness", Value(2)}, {"range", Value(8)}}));
    EXPECT_EQ(lamp->_range, 8);
    EXPECT_DOUBLE_EQ(lamp->brightness, 2.0);  // an Int in the data fills a Float field
    EXPECT_TRUE(lamp->sawBrightness);         // the rest of construction sees copied values
    EXPECT_EQ(setLog, std::vector<std::string>{"range"});
    setLog.clear();
    auto ordered = Component::create<Lamp>(lampRecord({{"brightness", Value(1.0)}, {"range", Value(1)}}));
    EXPECT_EQ(setLog, std::vector<std::string>{"range"});
}

TEST(Component, SubclassSetterOverrideWins) {
    auto spot = Component::create<Spotlight>(lampRecord({{"range", Value(2)}}));
    EXPECT_EQ(spot->_range, 20);
    // The underscored key names the stored field itself, so no setter runs and 2 stays 2 instead
    // of becoming 20.
    auto raw = Component::create<Spotlight>(lampRecord({{"_range", Value(2)}}));
    EXPECT_EQ(raw->_range, 2);
}

TEST(Component, EnabledGoesThroughItsSetterAndOnlyUnderItsOwnNames) {
    struct Case {
        const char* key;
        bool enabled;
        int setterCalls;
    };
    // The value passed is false each time. "enabled" calls the setter once, "_enabled" writes the
    // field with no call, and the accessor names are not keys at all, so the component stays
    // enabled.
    Case cases[] = {{"enabled", false, 1}, {"_enabled", false, 0}, {"set_enabled", true, 0}, {"get_enabled", true, 0}};
    for (const auto& c : cases) {
        auto lamp = Component::create<Lamp>(lampRecord({{c.key, Value(false)}}));
        EXPECT_EQ(lamp->enabled(), c.enabled) << c.key;
        EXPECT_EQ(lamp->enabledSets, c.setterCalls) << c.key;
    }
}

TEST(Component, UnknownKeysAndNullRecordsKeepDefaults) {
    // One misspelt key and one method name: neither may stop construction or disturb a default.
    auto lamp = Component::create<Lamp>(lampRecord({{"brightnes", Value(9)}, {"reuse", Value(1)}}));
    EXPECT_DOUBLE_EQ(lamp->brightness, 0.5);
    EXPECT_EQ(lamp->_range, 3);
    auto plain = Component::create<Lamp>();
    EXPECT_TRUE(plain->enabled());
    EXPECT_DOUBLE_EQ(plain->brightness, 0.5);
}

// A key no setter takes (a misspelt field, a method's name) is traced once per class and
// key; the component is built all the same. The loader's "definitionVarName", which a stored
// value used as a parameter record carries, is no such key.
TEST(Component, KeysNoSetterTakesAreTracedOncePerClassAndKey) {
    trace::Capture trace;
    auto first = Component::create<Spotlight>(lampRecord(
        {{"definitionVarName", Value("spot")}, {"radiance", Value(9)}, {"reuse", Value(1)}, {"range", Value(1)}}));
    auto again = Component::create<Spotlight>(lampRecord({{"radiance", Value(2)}, {"reuse", Value(2)}}));
    // The same key was already reported for Spotlight, but OtherLamp is another class and so gets
    // a line of its own.
    auto other = Component::create<OtherLamp>(lampRecord({{"radiance", Value(3)}}));
    EXPECT_EQ(first->_range, 10);
    EXPECT_EQ(trace.text(),
              "WARNING: Definition key \"radiance\" is not a field of test.lights.Spotlight and is ignored\n"
              "WARNING: Definition key \"reuse\" is not a field of test.lights.Spotlight and is ignored\n"
              "WARNING: Definition key \"radiance\" is not a field of test.other.Lamp and is ignored\n");
}

// Records of one class whose keys come in other orders and places, one that is no field among
// them: each key sets its own field whatever an earlier record held at its place.
TEST(Component, EachKeySetsItsFieldWhereverItStandsInTheRecord) {
    trace::Capture trace;
    // The last case repeats the first after four other layouts, so anything remembered about key
    // positions has to cope with a layout changing and coming back. "glow" stands first in one
    // record and second in another, yet is traced once.
    const struct {
        std::vector<std::pair<std::string, Value>> keys;
        double brightness;
        int range;
        bool enabled;
    } cases[] = {
        {{{"brightness", Value(1)}, {"range", Value(2)}}, 1, 2, true},
        {{{"range", Value(5)}, {"brightness", Value(0.25)}}, 0.25, 5, true},
        {{{"glow", Value(9)}, {"range", Value(7)}}, 0.5, 7, true},
        {{{"range", Value(8)}, {"glow", Value(9)}, {"enabled", Value(false)}}, 0.5, 8, false},
        {{{"enabled", Value(false)}, {"range", Value(6)}, {"brightness", Value(0.75)}}, 0.75, 6, false},
        {{{"brightness", Value(1)}, {"range", Value(2)}}, 1, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        auto record = newRecord();
        for (const auto& [k, v] : c.keys) record->set(k, v);
        auto lamp = Component::create<Lamp>(Value(record));
        EXPECT_DOUBLE_EQ(lamp->brightness, c.brightness);
        EXPECT_EQ(lamp->_range, c.range);
        EXPECT_EQ(lamp->enabled(), c.enabled);
    }
    EXPECT_EQ(trace.text(), "WARNING: Definition key \"glow\" is not a field of test.lights.Lamp and is ignored\n");
}

TEST(Component, ComponentsFromOneRecordShareItsArrays) {
    Value def = lampRecord({{"colours", Value(newArray({Value("red")}))}});
    // Parameters are not copied on this path: both lamps hold the very array that sits in the
    // record, so a change through one shows in the other.
    auto a = Component::create<Lamp>(def), b = Component::create<Lamp>(def);
    EXPECT_EQ(a->colours, b->colours);
}

TEST(Component, BuiltByRegisteredClassFromOneArgument) {
    Value def = lampRecord({{"range", Value(4)}});
    // The class object takes its arguments as a span; here it is a span of one, the parameter
    // record.
    Value made(Lamp::staticClass().construct(std::span(&def, 1)));
    ASSERT_NE(made.as<Lamp>(), nullptr);
    EXPECT_EQ(made.as<Lamp>()->_range, 4);
    EXPECT_EQ(toString(made), "Lamp");
}

TEST(Component, RegistryByShortName) {
    // The registry is static and outlives a test, so it is emptied both before use and at the end.
    Component::clearRegisteredComponentTypes();
    Component::registerComponentType(Lamp::staticClass());
    EXPECT_EQ(Component::getRegisteredComponentType("Lamp"), &Lamp::staticClass());
    // Lookup wants exactly the last part of the dotted class name: neither the full name nor
    // another letter case finds it.
    EXPECT_EQ(Component::getRegisteredComponentType("test.lights.Lamp"), nullptr);
    EXPECT_EQ(Component::getRegisteredComponentType("lamp"), nullptr);
    {
        trace::Capture trace;
        Component::registerComponentType(Lamp::staticClass());  // the same class again: no news
        // Takes over the key "Lamp" from the earlier class; the later registration wins, and the
        // trace names both.
        Component::registerComponentType(OtherLamp::staticClass());
        EXPECT_EQ(trace.text(), "WARNING: Component type Lamp is now test.other.Lamp, no longer test.lights.Lamp\n");
    }
    EXPECT_EQ(Component::getRegisteredComponentType("Lamp"), &OtherLamp::staticClass());
    Component::clearRegisteredComponentTypes();
    EXPECT_FALSE(Component::isRegisteredComponentType("Lamp"));
    EXPECT_FALSE(Component::fieldNames(Lamp::staticClass()).empty());  // cache unaffected
}
