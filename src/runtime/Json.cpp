#include "runtime/Json.h"

#include <cmath>
#include <limits>

#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace runtime::json {

Value fromJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return Value();
        case Json::value_t::boolean: return Value(j.get<bool>());
        case Json::value_t::number_integer: {
            auto i = j.get<std::int64_t>();
            if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return Value(static_cast<int>(i));
            return Value(static_cast<double>(i));
        }
        case Json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return Value(static_cast<int>(u));
            return Value(static_cast<double>(u));
        }
        case Json::value_t::number_float: return Value(j.get<double>());
        case Json::value_t::string: return Value(j.get_ref<const std::string&>());
        case Json::value_t::array: {
            auto a = newArray();
            a->items.reserve(j.size());
            for (const auto& e : j) a->push(fromJson(e));
            return Value(a);
        }
        case Json::value_t::object: {
            auto r = newRecord();
            for (const auto& [k, e] : j.items()) r->set(k, fromJson(e));
            return Value(r);
        }
        default: return Value();
    }
}

namespace {
Json number(double f) {
    if (!std::isfinite(f)) return nullptr;
    if (f == std::trunc(f) && std::fabs(f) < 9.0e15) return static_cast<std::int64_t>(f);
    return f;
}
}  // namespace

Json toJson(const Value& v) {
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
            Json a = Json::array();
            for (const auto& e : static_cast<Array*>(o)->items) a.push_back(toJson(e));
            return a;
        }
        case Kind::List: {
            Json a = Json::array();
            for (const auto& e : static_cast<List*>(o)->items) a.push_back(toJson(e));
            return a;
        }
        case Kind::Record: {
            Json obj = Json::object();
            for (const auto& [k, e] : static_cast<Record*>(o)->fields.entries()) obj[k] = toJson(e);
            return obj;
        }
        case Kind::StringMap: {
            Json obj = Json::object();
            for (const auto& [k, e] : static_cast<StringMap*>(o)->map.entries()) obj[k] = toJson(e);
            return obj;
        }
        case Kind::IntMap: {
            Json obj = Json::object();
            for (const auto& [k, e] : static_cast<IntMap*>(o)->map.entries()) obj[std::to_string(k)] = toJson(e);
            return obj;
        }
        case Kind::Instance: {
            Json obj = Json::object();
            for (const Member* m : o->getClass()->members())
                if (m->kind == Member::Kind::Field) obj[m->name] = toJson(m->read(*o));
            return obj;
        }
        case Kind::EnumValue: return toString(v);
        default: return nullptr;
    }
}

std::optional<Value> parse(std::string_view text) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return fromJson(j);
}

std::string stringify(const Value& v) { return toJson(v).dump(); }

}  // namespace runtime::json
