/*
 * Turns vectors and matrices into fresh records of numbers and back, reading each component by
 * name through getField and toNumber.
 */
#include "runtime/GeomValues.h"

namespace runtime {

namespace {
double number(const Value& v, std::string_view name) { return toNumber(getField(v, name)); }
}  // namespace

Value Convert<geom::Vec2>::to(const geom::Vec2& v) {
    auto r = newRecord();
    r->set("x", v.x);
    r->set("y", v.y);
    return Value(r);
}

geom::Vec2 Convert<geom::Vec2>::from(const Value& v) { return {number(v, "x"), number(v, "y")}; }

// {x: 3} fits and reads back as (3, 0), but {x: 3, y: "4"} does not: a field that is present must
// hold a number.
bool Convert<geom::Vec2>::fits(const Value& v) {
    if (v.isNull()) return true;
    const Value x = getField(v, "x"), y = getField(v, "y");
    return (x.isNumber() || y.isNumber()) && (x.isNumber() || x.isNull()) && (y.isNumber() || y.isNull());
}

Value Convert<geom::Mat23>::to(const geom::Mat23& m) {
    auto r = newRecord();
    r->set("a", m.a);
    r->set("b", m.b);
    r->set("c", m.c);
    r->set("d", m.d);
    r->set("tx", m.tx);
    r->set("ty", m.ty);
    return Value(r);
}

geom::Mat23 Convert<geom::Mat23>::from(const Value& v) {
    // Null gives the default matrix; without this line all six components would read as 0.
    if (v.isNull()) return {};
    return {number(v, "a"), number(v, "b"), number(v, "c"), number(v, "d"), number(v, "tx"), number(v, "ty")};
}

}  // namespace runtime
