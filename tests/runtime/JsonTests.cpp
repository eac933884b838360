#include <gtest/gtest.h>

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
    EXPECT_TRUE(getField(*v, "big").isFloat());
    EXPECT_TRUE(getField(*v, "f").isFloat());
    EXPECT_EQ(json::stringify(*v), text);
}

TEST(Json, WholeFloatsWriteAsIntegersAndNonFiniteAsNull) {
    auto r = newRecord();
    r->set("w", Value(2.0));
    r->set("n", Value(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(json::stringify(Value(r)), R"({"w":2,"n":null})");
    auto back = json::parse(json::stringify(Value(r)));
    EXPECT_TRUE(getField(*back, "w").isInt());
}

TEST(Json, BrokenTextGivesNothing) {
    EXPECT_FALSE(json::parse("{\"a\":"));
    EXPECT_FALSE(json::parse(""));
}
