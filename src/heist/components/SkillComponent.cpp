/*
 * Keeps a character's skills as a loose runtime value and tells whether one of a given name is
 * among them. `hasSkill` walks the list and leaves each element to `named`, which chooses how to
 * read the `name` field by the element's kind.
 */
#include "heist/components/SkillComponent.h"

#include "heist/components/Package.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace vesker::components {

QUENDREL_DEFINE_CLASS(SkillComponent, &Component::staticClass(), [](runtime::ClassBuilder<SkillComponent>& b) {
    QUENDREL_FIELDS(b, skills);
    QUENDREL_METHODS(b, hasSkill);
    b.constructor(tarnwick::engine::componentConstructor<SkillComponent>());
})

SkillComponent::SkillComponent() : skills(runtime::newArray()) {}

std::string SkillComponent::toString() const { return "Skills: " + runtime::toString(skills); }

namespace {
// The kind is tested before the text is taken, so a number 5 does not match "5".
bool isText(const runtime::Value& v, const std::string& text) { return v.isString() && v.asString() == text; }

// Skill records hold a field or two, so a walk over their keys is quicker than hashing the
// key; other objects are read by name.
bool named(const runtime::Value& skill, const std::string& name) {
    constexpr std::string_view kName = "name";
    if (!skill.is(runtime::Kind::Record)) return !skill.isNull() && isText(runtime::getField(skill, kName), name);
    // The first key equal to "name" decides; a value there that is no text gives false.
    for (const auto& [key, value] : static_cast<runtime::Record*>(skill.asObject())->fields.entries())
        if (std::string_view(key) == kName) return isText(value, name);
    return false;
}
}  // namespace

bool SkillComponent::hasSkill(const std::string& name) {
    // A definition can put anything in `skills`, so the kind must be known before the cast to
    // Array.
    if (!skills.is(runtime::Kind::Array)) return false;
    for (const runtime::Value& skill : static_cast<runtime::Array*>(skills.asObject())->items)
        if (named(skill, name)) return true;
    return false;
}

}  // namespace vesker::components
