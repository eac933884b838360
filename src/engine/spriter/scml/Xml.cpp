/*
 * Gives the key classes typed access to XML elements and parses their numbers. Required lookups
 * raise an ScmlError naming the element and what it lacks, while optional ones return the caller's
 * default. That default covers only an absent attribute; one that is present but unreadable gives
 * 0 as an integer and NaN as a decimal.
 */
#include "engine/spriter/scml/Xml.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarnwick::engine::spriter {

namespace {

// The cast to unsigned char matters because isspace is undefined for negative char values, which
// bytes above 127 can be.
std::string_view trimmedStart(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    return text;
}

}  // namespace

XmlElement XmlElement::firstElement(const char* childName) const {
    pugi::xml_node child = node_.child(childName);
    if (!child) throw ScmlError(std::string(name()) + " is missing element " + childName);
    return XmlElement(child);
}

std::string_view XmlElement::attribute(const char* attributeName) const {
    pugi::xml_attribute a = node_.attribute(attributeName);
    if (!a) throw ScmlError(std::string(name()) + " is missing attribute " + attributeName);
    return a.value();
}

std::string XmlElement::text(const char* attributeName, std::string_view absent) const {
    // An attribute that is present but empty yields an empty string, not the default.
    pugi::xml_attribute a = node_.attribute(attributeName);
    return std::string(a ? std::string_view(a.value()) : absent);
}

int XmlElement::integer(const char* attributeName, int absent) const {
    pugi::xml_attribute a = node_.attribute(attributeName);
    return a ? parseInteger(a.value()).value_or(0) : absent;
}

double XmlElement::decimal(const char* attributeName, double absent) const {
    pugi::xml_attribute a = node_.attribute(attributeName);
    return a ? parseDecimal(a.value()) : absent;
}

int XmlElement::requiredInteger(const char* attributeName) const {
    return parseInteger(attribute(attributeName)).value_or(0);
}

std::optional<int> parseInteger(std::string_view text) {
    text = trimmedStart(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
    std::int64_t value = 0;
    // One above the int maximum, so that the lowest int can still be reached after negation.
    // Capping at each digit keeps the 64-bit value from overflowing however long the text is.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    for (char c : text) {
        // Parsing stops at the first non-digit, so "12px" gives 12.
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = std::min(limit, value * 10 + (c - '0'));
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double parseDecimal(std::string_view text) {
    text = trimmedStart(text);
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only text that does not start with a number gives NaN; trailing characters are ignored, so
    // "1.5px" gives 1.5.
    if (end == text.data() || error == std::errc::invalid_argument) return std::nan("");
    return value;
}

std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void noSuchConstructor(std::string_view name) { throw ScmlError("No such constructor " + std::string(name)); }

}  // namespace tarnwick::engine::spriter
