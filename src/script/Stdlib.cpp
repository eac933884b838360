/*
 * Gives scripts their maths and conversion functions as native callables that take an argument
 * list and return a runtime value. The maths object is a record built afresh on each call, and its
 * numeric functions read their arguments through one helper. The conversion class is registered
 * once and shared afterwards. Its two text parsers first test how the text starts and then leave
 * the reading to the C library.
 */
#include "script/Stdlib.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "runtime/Bind.h"
#include "runtime/Random.h"
#include "runtime/Reflect.h"

namespace script {

using runtime::Args;
using runtime::Value;

namespace {
// A missing argument counts as 0, so pow called with just 2 computes 2 to the power 0, which is 1,
// and min called with just 5 gives 0.
double num(Args a, std::size_t i) { return i < a.size() ? runtime::toNumber(a[i]) : 0.0; }

template <class F>
Value fn(F f) {
    return Value(runtime::newFunction(std::move(f)));
}
Value unary(double (*f)(double)) {
    return fn([f](Args a) { return Value(f(num(a, 0))); });
}
}  // namespace

runtime::Ref<runtime::Record> makeMathObject() {
    auto m = runtime::newRecord();
    m->set("PI", Value(std::numbers::pi));
    m->set("NEGATIVE_INFINITY", Value(-std::numeric_limits<double>::infinity()));
    m->set("POSITIVE_INFINITY", Value(std::numeric_limits<double>::infinity()));
    m->set("NaN", Value(std::numeric_limits<double>::quiet_NaN()));
    // The declared pointer type picks the double overload of each cmath name.
    const std::pair<const char*, double (*)(double)> unaries[] = {
        {"abs", std::fabs},  {"sin", std::sin},   {"cos", std::cos}, {"tan", std::tan}, {"asin", std::asin},
        {"acos", std::acos}, {"atan", std::atan}, {"exp", std::exp}, {"log", std::log}, {"sqrt", std::sqrt},
    };
    for (const auto& [name, f] : unaries) m->set(name, unary(f));
    m->set("atan2", fn([](Args a) { return Value(std::atan2(num(a, 0), num(a, 1))); }));
    m->set("pow", fn([](Args a) { return Value(std::pow(num(a, 0), num(a, 1))); }));
    // std::min alone would depend on argument order, since comparisons with NaN are false: (3,
    // NaN) would give 3 but (NaN, 3) NaN.
    m->set("min", fn([](Args a) {
               double x = num(a, 0), y = num(a, 1);
               return Value(std::isnan(x) || std::isnan(y) ? std::numeric_limits<double>::quiet_NaN()
                                                           : std::min(x, y));
           }));
    m->set("max", fn([](Args a) {
               double x = num(a, 0), y = num(a, 1);
               return Value(std::isnan(x) || std::isnan(y) ? std::numeric_limits<double>::quiet_NaN()
                                                           : std::max(x, y));
           }));
    // The floor must come before the Int conversion, which alone would cut toward zero: -1.5 gives
    // -2 here, not -1.
    m->set("floor", fn([](Args a) { return Value(runtime::truncToInt(std::floor(num(a, 0)))); }));
    m->set("ceil", fn([](Args a) { return Value(runtime::truncToInt(std::ceil(num(a, 0)))); }));
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
    // -3.
    m->set("round", fn([](Args a) { return Value(runtime::truncToInt(std::floor(num(a, 0) + 0.5))); }));
    m->set("ffloor", fn([](Args a) { return Value(std::floor(num(a, 0))); }));
    m->set("fceil", fn([](Args a) { return Value(std::ceil(num(a, 0))); }));
    m->set("fround", fn([](Args a) { return Value(std::floor(num(a, 0) + 0.5)); }));
    m->set("random", fn([](Args) { return Value(runtime::random()); }));
    m->set("isFinite", fn([](Args a) { return Value(std::isfinite(num(a, 0))); }));
    m->set("isNaN", fn([](Args a) { return Value(std::isnan(num(a, 0))); }));
    return m;
}

namespace {
using runtime::argAt;

// The number written at the start of the text (after blanks), or nothing.
bool startsWithNumber(const std::string& s, bool allowPoint) {
    std::size_t i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return false;
    if (s[i] == '-' || s[i] == '+') ++i;
    if (allowPoint && i < s.size() && s[i] == '.') ++i;
    // At least one digit must follow the optional sign, so "-" and "--5" fail; what comes after
    // that digit is not looked at, so "12px" passes.
    return i < s.size() && s[i] >= '0' && s[i] <= '9';
}
}  // namespace

const runtime::Class& stdClass() {
    // The lambda runs on the first call only, so "Std" is added to the registry once.
    static const runtime::Class& c = []() -> const runtime::Class& {
        runtime::Class& c = runtime::Registry::instance().addClass("Std");
        runtime::ClassBuilder<runtime::Record> b(c);
        b.staticFunction("string", [](Args a) { return Value(runtime::toString(argAt(a, 0))); });
        b.staticFunction("int", [](Args a) { return Value(runtime::toInt(argAt(a, 0))); });
        b.staticFunction("parseInt", [](Args a) {
            std::string s = runtime::toString(argAt(a, 0));
            if (!startsWithNumber(s, false)) return Value();
            // The test above guarantees a digit, so this finds its index: 1 for "-0x1F".
            std::size_t at = s.find_first_not_of(" \t\r\n+-");
            // The base is chosen here because base 0 would read "010" as octal 8 instead of 10.
            int base = s.compare(at, 2, "0x") == 0 || s.compare(at, 2, "0X") == 0 ? 16 : 10;
            // Keeps the low 32 bits, so "0xFFFFFFFF" gives -1.
            return Value(
                static_cast<int>(static_cast<std::uint32_t>(std::strtoll(s.c_str(), nullptr, base))));
        });
        b.staticFunction("parseFloat", [](Args a) {
            std::string s = runtime::toString(argAt(a, 0));
            // Without this test atof would turn "abc" into 0 and accept words such as "inf".
            if (!startsWithNumber(s, true)) return Value(std::numeric_limits<double>::quiet_NaN());
            return Value(std::atof(s.c_str()));
        });
        b.staticFunction("random", [](Args a) {
            int n = runtime::toInt(argAt(a, 0));
            // The min keeps the result below n even if the product rounds up to n.
            return Value(n <= 0 ? 0 : std::min(n - 1, static_cast<int>(runtime::random() * n)));
        });
        return c;
    }();
    return c;
}

}  // namespace script
