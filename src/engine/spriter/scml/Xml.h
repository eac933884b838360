// The element access the SCML reader relies on, over the project's XML library (pugixml):
// an element's name, its child elements (all, or by name, in document order), its first
// child of a name, whether it has a child or an attribute, and an attribute's text. The
// required forms raise an ScmlError naming the element and what is missing:
//   "<element> is missing element <child>", "<element> is missing attribute <name>".
// Nothing else of the parser is used, so the reader does not depend on it.
//
// Number texts are read the way the document model states: an integer leniently (an
// optional sign and leading digits; text that holds none is no number), a decimal as a
// floating-point number (no number reads as not-a-number).
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarnwick::engine::spriter {

// A reading error of an SCML document; the text is the whole message.
class ScmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XmlElement {
public:
    explicit XmlElement(pugi::xml_node node) : node_(node) {}

    std::string_view name() const { return node_.name(); }
    // Calls f(XmlElement) for every child element, or every child element of the name.
    template <class F>
    void eachElement(F&& f) const {
        for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) f(XmlElement(c));
    }
    template <class F>
    void eachElement(const char* childName, F&& f) const {
        for (pugi::xml_node c = node_.child(childName); c; c = c.next_sibling(childName)) f(XmlElement(c));
    }
    bool hasElement(const char* childName) const { return static_cast<bool>(node_.child(childName)); }
    // Raises when there is none.
    XmlElement firstElement(const char* childName) const;
    bool hasAttribute(const char* attributeName) const { return static_cast<bool>(node_.attribute(attributeName)); }
    // The attribute's text; raises when it is absent.
    std::string_view attribute(const char* attributeName) const;

    // Optional attributes, with the value used when absent.
    std::string text(const char* attributeName, std::string_view absent = {}) const;
    int integer(const char* attributeName, int absent) const;
    double decimal(const char* attributeName, double absent) const;
    // Required attributes, read as numbers (a text that holds no integer reads as 0).
    int requiredInteger(const char* attributeName) const;

private:
    pugi::xml_node node_;
};

// The integer at the start of the text (blanks, an optional sign, digits), clamped to the
// 32-bit range; none when the text does not start with one.
std::optional<int> parseInteger(std::string_view text);
// The decimal number at the start of the text; not-a-number when there is none.
double parseDecimal(std::string_view text);

// The upper-cased text; names of enumeration constructors are looked up this way.
std::string upperCase(std::string_view text);
// The runtime's error for an enumeration name that names no constructor.
[[noreturn]] void noSuchConstructor(std::string_view name);

}  // namespace tarnwick::engine::spriter
