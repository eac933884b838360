// Reading content: the untyped records that AI files, entity definitions and parsed maps
// hand the engine. One reader for all of them, with one rule:
//
// - a field is read from a record or a string map's entry; a missing field, and any field of
//   something that is neither, reads as null;
// - a typed read keeps its default unless the field holds a value of the type wanted
//   (`Convert<T>::fits`): a value of another type is traced with its key, once per reader
//   and key ("WARNING: AI step wander: rate should be a number, not "fast""); a missing or
//   null field is not traced.
//
// Typed reads go through a params record, a small struct whose one field list reads it from
// a record and writes it back:
//
//   struct ModeOverlay {
//       std::optional<double> maxSpeed;  // an empty optional: the key was not given
//       double stepInterval = 0.45;      // the default stands when the key is not given
//       QUENDREL_PARAMS(maxSpeed, stepInterval)
//   };
//   const auto overlay = content::read<ModeOverlay>(value, "movement mode run");
//
// Numbers in map properties may come as text; the map reader converts those itself with
// `toNumber` / `toInt`, where the format says so.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "runtime/Bind.h"
#include "runtime/GeomValues.h"

namespace runtime::content {

Value get(const Value& record, std::string_view key);
bool has(const Value& record, std::string_view key);
inline Array* array(const Value& v) { return v.as<Array>(); }
// The length of an array, 0 for anything else (a loop over it is then empty).
inline int length(const Value& v) {
    auto* a = array(v);
    return a ? a->length() : 0;
}
inline Value at(const Value& list, int i) {
    auto* a = array(list);
    return a ? a->get(i) : Value();
}
inline std::string text(const Value& v) { return toString(v); }
// true, or a number other than 0.
inline bool truthy(const Value& v) { return Convert<bool>::from(v); }
inline bool positiveNumber(const Value& v) { return v.isNumber() && v.asNumber() > 0; }

// --- Params records -------------------------------------------------------------------------

// Who reads (for the trace lines) and the keys already traced for a wrong type.
struct Reader {
    std::string where;  // "AI step wander"
    std::vector<std::string> traced;
    // "WARNING: <where>: <key> should be <expected>, not <the value>", once per key.
    void misfit(std::string_view key, const Value& got, std::string_view expected);
};

namespace detail {

constexpr std::size_t countNames(std::string_view list) {
    std::size_t n = 1;
    for (char c : list) n += c == ',';
    return n;
}
// The names of a stringized member list ("a, b, c").
template <std::size_t N>
constexpr std::array<std::string_view, N> splitNames(std::string_view list) {
    std::array<std::string_view, N> names{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < N; ++i) {
        while (list[start] == ' ') ++start;
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        std::size_t last = end;
        while (last > start && list[last - 1] == ' ') --last;
        names[i] = list.substr(start, last - start);
        start = end + 1;
    }
    return names;
}

template <class T>
struct Optional : std::false_type {};
template <class T>
struct Optional<std::optional<T>> : std::true_type {
    using type = T;
};

template <class T>
void readField(const Value& record, std::string_view key, T& out, Reader& reader) {
    using Held = typename std::conditional_t<Optional<T>::value, Optional<T>, std::type_identity<T>>::type;
    const Value v = get(record, key);
    if (v.isNull()) return;
    if (fits<Held>(v))
        out = Convert<Held>::from(v);
    else
        reader.misfit(key, v, Convert<Held>::expected());
}

template <class T>
void writeField(Record& record, std::string_view key, const T& value) {
    if constexpr (Optional<T>::value) {
        if (value) record.set(key, toValue(*value));  // an empty optional is left out
    } else {
        record.set(key, toValue(value));
    }
}

}  // namespace detail

// T, or what a std::optional T holds.
template <class T>
using Inner = typename std::conditional_t<detail::Optional<T>::value, detail::Optional<T>, std::type_identity<T>>::type;

template <class P>
concept Params = requires(P& p, const P& c) {
    P::paramNames;
    p.paramFields();
    c.paramFields();
};

// The params record read from a record (or a string map); anything else but null is traced
// and gives the defaults.
template <Params P>
P read(const Value& record, Reader& reader) {
    P p{};
    if (!record.isNull() && !record.as<Record>() && !record.as<StringMap>()) {
        reader.misfit("params", record, "a record");
        return p;
    }
    std::apply(
        [&](auto&... field) {
            std::size_t i = 0;
            (detail::readField(record, P::paramNames[i++], field, reader), ...);
        },
        p.paramFields());
    return p;
}
template <Params P>
P read(const Value& record, std::string_view where) {
    Reader reader{std::string(where), {}};
    return read<P>(record, reader);
}

// The record of a params record, in field order.
template <Params P>
Ref<Record> write(const P& p) {
    auto record = newRecord();
    std::apply(
        [&](const auto&... field) {
            std::size_t i = 0;
            (detail::writeField(*record, P::paramNames[i++], field), ...);
        },
        p.paramFields());
    return record;
}

// --- Exact reads ------------------------------------------------------------------------------
// Stored data the game wrote itself (a save file, a level's info file) is read exactly: a
// field takes the stored value only when it is of the field's own type (a text for a string,
// a number for a number, a Bool for a bool, an object of the kind for a reference, anything
// but null for a value); anything else keeps the default, untraced, and the reader of the
// field decides what a misfit means. Unlike `read`, a number never stands for a Bool or a
// text.

template <class T>
bool holdsExactly(const Value& v) {
    if constexpr (detail::Optional<T>::value)
        return holdsExactly<typename detail::Optional<T>::type>(v);
    else if constexpr (std::is_same_v<T, Value>)
        return !v.isNull();
    else if constexpr (std::is_same_v<T, bool>)
        return v.isBool();
    else if constexpr (std::is_arithmetic_v<T>)
        return v.isNumber();
    else if constexpr (std::is_same_v<T, std::string>)
        return v.isString();
    else
        return fits<T>(v) && !v.isNull();
}

// The value as T when it is exactly one, else the fallback.
template <class T>
T exactly(const Value& v, T fallback) {
    if (!holdsExactly<T>(v)) return fallback;
    return Convert<Inner<T>>::from(v);
}

// The params record read exactly from a record (or a string map); anything else gives the
// defaults.
template <Params P>
P readExact(const Value& record) {
    P p{};
    std::apply(
        [&](auto&... field) {
            std::size_t i = 0;
            ((field = exactly(get(record, P::paramNames[i++]), field)), ...);
        },
        p.paramFields());
    return p;
}

}  // namespace runtime::content

// Inside a params record: its fields, read and written in this order under their own names.
#define QUENDREL_PARAMS(...)                                                                                 \
    static constexpr auto paramNames =                                                                       \
        ::runtime::content::detail::splitNames<::runtime::content::detail::countNames(#__VA_ARGS__)>(        \
            #__VA_ARGS__);                                                                                   \
    auto paramFields() { return std::tie(__VA_ARGS__); }                                                     \
    auto paramFields() const { return std::tie(__VA_ARGS__); }
