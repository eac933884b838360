/*
 * Checks how runtime values are copied, merged and assigned field by field, mostly by comparing
 * JSON text before and after. Plain data comes from JSON literals, while instances come from a
 * small registered class that counts setter calls and records whether its constructor ran. Those
 * two traces tell a raw field copy from one that goes through the class's own code.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/Bind.h"
#include "runtime/Json.h"
#include "util/ObjectUtils.h"

using namespace runtime;
using tarnwick::util::ObjectUtils;

namespace {

// The result is dereferenced unchecked, so the text must be valid JSON.
Value parse(const char* text) { return *json::parse(text); }

class Gear : public Object {
    QUENDREL_CLASS(Gear)
public:
    double _speed = 0;
    Ref<Array> parts;
    int setterCalls = 0;
    bool constructorRan = false;
    double set_speed(double v) {
        ++setterCalls;
        return _speed = v;
    }
    double get_rpm() { return _speed * 60; }  // a property that can be read only
};

}  // namespace

// setterCalls and constructorRan stay out of the registered fields. The two factories differ only
// in the constructorRan mark, which shows which of them built an instance.
QUENDREL_DEFINE_CLASS(Gear, "test.util.Gear", nullptr, [](ClassBuilder<Gear>& b) {
    QUENDREL_FIELDS(b, _speed, parts);
    QUENDREL_METHODS(b, get_rpm, set_speed);
    b.constructor([](Args) {
        auto g = make<Gear>();
        g->constructorRan = true;
        return g;
    });
    b.emptyConstructor([] { return make<Gear>(); });
})

TEST(ObjectUtils, DeepCopySharesNothingMutable) {
    Value src = parse(R"({"list":[{"n":1},{"n":2}],"s":"text"})");
    Value dst = ObjectUtils::deepCopy(src);
    EXPECT_EQ(json::stringify(dst), json::stringify(src));
    Value inner = getField(getField(dst, "list"), "length");
    EXPECT_EQ(inner, Value(2));
    // Writing into a nested element of the copy would show up in the source text if any level were
    // still shared.
    setField(getField(dst, "list").as<Array>()->items[0], "n", Value(9));
    EXPECT_EQ(json::stringify(src), R"({"list":[{"n":1},{"n":2}],"s":"text"})");
    for (Value v : {Value(3), Value(true), Value(), Value("s")})
        EXPECT_EQ(ObjectUtils::deepCopy(v), v) << toString(v);
}

TEST(ObjectUtils, DeepCopyOfInstancesSkipsConstructorAndSetters) {
    auto g = make<Gear>();
    g->_speed = 4;
    g->parts = newArray({Value(1)});
    Value copy = ObjectUtils::deepCopy(Value(g));
    auto* c = copy.as<Gear>();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, g.get());
    EXPECT_FALSE(c->constructorRan);
    EXPECT_EQ(c->setterCalls, 0);
    EXPECT_DOUBLE_EQ(c->_speed, 4);
    // The array must be a new object, yet hold equal items.
    EXPECT_NE(c->parts, g->parts);
    EXPECT_EQ(c->parts->items, g->parts->items);
}

TEST(ObjectUtils, CopyIsOneLevel) {
    Value src = parse(R"({"a":[1,2]})");
    Value c = ObjectUtils::copy(src);
    EXPECT_NE(c, src);
    // The outer object is new but the inner array is the very same one, unlike in a deep copy.
    EXPECT_EQ(getField(c, "a"), getField(src, "a"));
    Value arr = getField(src, "a");
    EXPECT_NE(ObjectUtils::copy(arr), arr);
}

TEST(ObjectUtils, MergeCombinesFieldByFieldWithoutChangingInputs) {
    Value base = parse(R"({"a":1,"b":{"c":2,"d":3}})");
    Value over = parse(R"({"b":{"c":5},"e":6})");
    EXPECT_EQ(json::stringify(ObjectUtils::merge(base, over)), R"({"a":1,"b":{"c":5,"d":3},"e":6})");
    EXPECT_EQ(json::stringify(base), R"({"a":1,"b":{"c":2,"d":3}})");
    EXPECT_EQ(json::stringify(over), R"({"b":{"c":5},"e":6})");
    struct Case {
        const char *base, *over, *out;
    };
    // Only two objects are combined. Otherwise the second value replaces the first, except that a
    // null second value or a pair of arrays leaves the first in place: [1,2] with [3] stays [1,2].
    Case cases[] = {
        {"3", R"({"x":1})", R"({"x":1})"},    {R"({"x":1})", R"("s")", R"("s")"},   {"[1,2]", "[3]", "[1,2]"},
        {"null", R"({"x":1})", R"({"x":1})"}, {R"({"x":1})", "null", R"({"x":1})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json::stringify(ObjectUtils::merge(parse(c.base), parse(c.over))), c.out)
            << c.base << " + " << c.over;
}

TEST(ObjectUtils, SetPropertiesFromObjectRunsSettersAndIgnoresUnknownFields) {
    auto g = make<Gear>();
    ObjectUtils::setPropertiesFromObject(Value(g), parse(R"({"speed":2.5,"colour":"red"})"));
    EXPECT_EQ(g->setterCalls, 1);
    EXPECT_DOUBLE_EQ(g->_speed, 2.5);
    ObjectUtils::setPropertiesFromObject(Value(), parse("{}"));  // null target: nothing happens
    // A field the target cannot take is passed over, and the fields after it still arrive.
    const std::vector<std::string> names = fieldNames(Value(g));
    // This order matters: the read-only rpm has to be tried before speed, or the test could not
    // show that a refused field leaves later ones working. Afterwards speed is 4, so rpm reads 4 *
    // 60 = 240.
    ASSERT_LT(std::ranges::find(names, "rpm"), std::ranges::find(names, "speed"));
    EXPECT_NO_THROW(ObjectUtils::setPropertiesFromObject(Value(g), parse(R"({"rpm":1,"speed":4})")));
    EXPECT_EQ(g->setterCalls, 2);
    EXPECT_DOUBLE_EQ(g->get_rpm(), 240);
    EXPECT_EQ(ObjectUtils::getClassNameWithoutPackage("tarnwick.engine.core.TweenerComponent"),
              "TweenerComponent");
    EXPECT_EQ(ObjectUtils::getClassNameWithoutPackage("Plain"), "Plain");
}
