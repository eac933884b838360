/*
 * Reads JSON text into Values and writes Values as JSON text. Parsing feeds the parser's events to
 * ValueBuilder, which keeps the open containers on a stack and hands each finished one to its
 * parent; fromJson instead walks a ready document recursively. Writing goes through JsonWriter,
 * which recurses over a Value into an ordered document that stringify then dumps. Both directions
 * count nesting against kMaxDepth. Text that does not parse comes back as nullopt with a message,
 * while the other functions throw Error.
 */
#include "runtime/Json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace runtime::json {
namespace {

const std::string kTooDeep = "nested deeper than " + std::to_string(kMaxDepth) + " levels";

// 2147483647 stays an Int and 2147483648 becomes a Float. Past 2^53 the double may round the
// integer.
Value integer(std::int64_t i) {
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return Value(static_cast<int>(i));
    return Value(static_cast<double>(i));
}

// The parser reports integers without a minus sign as unsigned, so 5 comes here and -5 goes to the
// signed overload. Only the upper bound can be exceeded.
Value integer(std::uint64_t u) {
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return Value(static_cast<int>(u));
    return Value(static_cast<double>(u));
}

// depth is the number of containers around j. The check comes before a container is made, so
// depths 0 to 511 are accepted and the 513th nested container throws; scalars are not counted.
Value fromJsonAt(const Json& j, int depth) {
    switch (j.type()) {
        case Json::value_t::null: return Value();
        case Json::value_t::boolean: return Value(j.get<bool>());
        case Json::value_t::number_integer: return integer(j.get<std::int64_t>());
        case Json::value_t::number_unsigned: return integer(j.get<std::uint64_t>());
        case Json::value_t::number_float: return Value(j.get<double>());
        case Json::value_t::string: return Value(j.get_ref<const std::string&>());
        case Json::value_t::array: {
            if (depth >= kMaxDepth) throw Error(kTooDeep);
            auto a = newArray();
            a->items.reserve(j.size());
            for (const auto& e : j) a->push(fromJsonAt(e, depth + 1));
            return Value(a);
        }
        case Json::value_t::object: {
            if (depth >= kMaxDepth) throw Error(kTooDeep);
            auto r = newRecord();
            for (const auto& [k, e] : j.items()) r->set(k, fromJsonAt(e, depth + 1));
            return Value(r);
        }
        default: return Value();
    }
}

// Builds the Value straight from the parser's events: no intermediate document, whose ordered
// objects find each key by a scan (quadratic in the members), and no recursion, with the
// nesting capped at kMaxDepth.
class ValueBuilder {
public:
    ValueBuilder() = default;
    // Members of the top-level object that `keep` refuses are read over: checked as JSON, their
    // nesting counted, never built.
    explicit ValueBuilder(const MemberFilter* keep) : keep_(keep) {}

    bool null() { return add(Value()); }
    bool boolean(bool b) { return add(Value(b)); }
    bool number_integer(std::int64_t i) { return add(integer(i)); }
    bool number_unsigned(std::uint64_t u) { return add(integer(u)); }
    bool number_float(double f, const std::string&) { return add(Value(f)); }
    bool string(std::string& s) { return add(Value(std::move(s))); }
    bool binary(Json::binary_t&) { return add(Value()); }  // not produced by JSON text
    bool start_object(std::size_t) { return open(Value(newRecord())); }
    // The filter is asked only while the outermost container alone is open, so in [{"a":1}] the
    // key a is kept whatever the filter says. A refused key sets skipping_, which lasts until that
    // member's value has ended.
    bool key(std::string& k) {
        if (skipped_ > 0) return true;
        if (keep_ && open_.size() == 1 && !(*keep_)(k)) {
            skipping_ = true;
            return true;
        }
        open_.back().key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value(newArray())); }
    bool end_array() { return close(); }
    // Returning false stops the parser, and build then passes the message on.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error = e.what();
        return false;
    }

    Value result;
    // Set before a handler returns false, here in parse_error or in open.
    std::string error;

private:
    struct Open {
        Value container;
        std::string key;  // of the member being read, in an object
    };

    // Puts a finished value where it belongs: in result when no container is open, otherwise in
    // the innermost one. A repeated key replaces the earlier value but keeps its place in the
    // order.
    bool add(Value v) {
        if (skipping_) {
            if (skipped_ == 0) skipping_ = false;  // the skipped member was this one value
            return true;
        }
        if (open_.empty()) {
            result = std::move(v);
            return true;
        }
        Open& top = open_.back();
        if (auto* a = top.container.as<Array>())
            a->push(std::move(v));
        else
            top.container.as<Record>()->fields.set(std::move(top.key), std::move(v));
        return true;
    }
    // Skipped containers count towards the cap along with the built ones, so a refused member that
    // nests too deep still fails the parse.
    bool open(Value container) {
        if (open_.size() + skipped_ >= static_cast<std::size_t>(kMaxDepth)) {
            error = kTooDeep;
            return false;
        }
        if (skipping_) {
            ++skipped_;
            return true;
        }
        open_.push_back({std::move(container), {}});
        return true;
    }
    // Ends the innermost container. With "a" refused in {"a":[[1]],"b":2}, skipped_ goes 1, 2, 1,
    // 0, the inner 1 is ignored, and the last step clears skipping_ so that "b" is built.
    bool close() {
        if (skipping_) {
            if (--skipped_ == 0) skipping_ = false;
            return true;
        }
        // The container is moved out before its entry is popped; add must run after the pop, so
        // that it sees the parent on top, or an empty stack for the final result.
        Value done = std::move(open_.back().container);
        open_.pop_back();
        return add(std::move(done));
    }

    // Innermost container last.
    std::vector<Open> open_;
    const MemberFilter* keep_ = nullptr;
    bool skipping_ = false;    // inside a member that is read over
    std::size_t skipped_ = 0;  // its containers open now
};

// JSON has no NaN or infinity, so those become null. Whole numbers lose their fraction, 3.0 going
// out as 3 and -0.0 as 0. The bound lies just under 2^53, where every whole double is exact and
// the cast cannot overflow.
Json number(double f) {
    if (!std::isfinite(f)) return nullptr;
    if (f == std::trunc(f) && std::fabs(f) < 9.0e15) return static_cast<std::int64_t>(f);
    return f;
}

// Appends a member whose key is known to be new: the ordered object's own insertion looks
// for the key first, which would make writing a map quadratic.
void appendMember(Json::object_t& members, std::string key, Json value) {
    members.emplace_back(std::move(key), std::move(value));
}

// Each container case constructs an Enter before it recurses, so path_ holds exactly the
// containers around the value being written. An object reached twice by separate branches is
// therefore no cycle and is written twice.
class JsonWriter {
public:
    Json write(const Value& v) {
        switch (v.type()) {
            case Value::Type::Null: return nullptr;
            case Value::Type::Bool: return v.asBool();
            case Value::Type::Int: return v.asInt();
            case Value::Type::Float: return number(v.asFloat());
            case Value::Type::String: return v.asString();
            case Value::Type::Object: break;
        }
        Object* o = v.asObject();
        switch (o->kind()) {
            case Kind::Array: {
                Enter enter(*this, o);
                Json a = Json::array();
                for (const auto& e : static_cast<Array*>(o)->items) a.push_back(write(e));
                return a;
            }
            case Kind::List: {
                Enter enter(*this, o);
                Json a = Json::array();
                for (const auto& e : static_cast<List*>(o)->items) a.push_back(write(e));
                return a;
            }
            case Kind::Record: return object(o, static_cast<Record*>(o)->fields.entries());
            case Kind::StringMap: return object(o, static_cast<StringMap*>(o)->map.entries());
            case Kind::IntMap: {
                Enter enter(*this, o);
                Json obj = Json::object();
                // Distinct int keys have distinct decimal texts, which is what appendMember needs.
                auto& members = obj.get_ref<Json::object_t&>();
                const auto& entries = static_cast<IntMap*>(o)->map.entries();
                members.reserve(entries.size());
                for (const auto& [k, e] : entries) appendMember(members, std::to_string(k), write(e));
                return obj;
            }
            case Kind::Instance: {
                Enter enter(*this, o);
                Json obj = Json::object();
                // Only data fields are written, and methods are left out. Assigning through the
                // key looks it up first, unlike appendMember, so the names need not be known to be
                // unique.
                for (const Member* m : o->getClass()->members())
                    if (m->kind == Member::Kind::Field) obj[m->name] = write(m->read(*o));
                return obj;
            }
            // A tagged value goes out as one string, its arguments being part of the text.
            case Kind::EnumValue: return toString(v);
            // Object maps, ranges, iterators, functions and type values end here.
            default: return nullptr;
        }
    }

private:
    // Marks a container as being written for the scope of its members.
    class Enter {
    public:
        // Throws before anything is pushed. As the destructor does not run for a constructor that
        // throws, path_ stays balanced.
        Enter(JsonWriter& writer, const Object* o) : writer_(writer) {
            std::vector<const Object*>& path = writer.path_;
            if (path.size() >= static_cast<std::size_t>(kMaxDepth)) {
                // Only a value this deep can be one that contains itself: then some container
                // stands twice on the way down.
                std::vector<const Object*> seen(path);
                seen.push_back(o);
                // Sorting brings equal pointers side by side. A cycle of more than 512 containers
                // shows no repeat yet and is reported as too deep.
                std::sort(seen.begin(), seen.end());
                if (std::adjacent_find(seen.begin(), seen.end()) != seen.end())
                    throw Error("the value contains itself");
                throw Error(kTooDeep);
            }
            path.push_back(o);
        }
        // Also runs when an Error unwinds through the containers above.
        ~Enter() { writer_.path_.pop_back(); }
        Enter(const Enter&) = delete;
        Enter& operator=(const Enter&) = delete;

    private:
        JsonWriter& writer_;
    };

    // Shared by records and string maps. Their keys are unique already, so members can be appended
    // without a look-up.
    template <class Entries>
    Json object(const Object* o, const Entries& entries) {
        Enter enter(*this, o);
        Json obj = Json::object();
        auto& members = obj.get_ref<Json::object_t&>();
        members.reserve(entries.size());
        for (const auto& [k, e] : entries) appendMember(members, k, write(e));
        return obj;
    }

    std::vector<const Object*> path_;  // the containers from the top down to the current one
};

}  // namespace

Value fromJson(const Json& j) { return fromJsonAt(j, 0); }

Json toJson(const Value& v) { return JsonWriter().write(v); }

namespace {

std::optional<Value> build(std::string_view text, ValueBuilder& builder, std::string* error) {
    // False when a handler returned false or when anything but white space follows the first
    // value. What was built until then is dropped with the builder.
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
        if (error) *error = builder.error;
        return std::nullopt;
    }
    return std::move(builder.result);
}

}  // namespace

std::optional<Value> parse(std::string_view text, std::string* error) {
    ValueBuilder builder;
    return build(text, builder, error);
}

std::optional<Value> parseMembers(std::string_view text, const MemberFilter& keep, std::string* error) {
    ValueBuilder builder(&keep);
    return build(text, builder, error);
}

std::string stringify(const Value& v) {
    Json j = toJson(v);
    try {
        // dump is strict about UTF-8 by default and throws the library's own exception, turned
        // into Error here so that callers have one type to catch.
        return j.dump();
    } catch (const Json::exception& e) {
        throw Error(e.what());  // text that is not UTF-8
    }
}

}  // namespace runtime::json
