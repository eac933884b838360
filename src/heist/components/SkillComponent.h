// What a character can do beyond the common actions: a list of skill records, each with a
// `name` ("shooting", "lockpicking"), stored as the definition gives it.
#pragma once

#include <string>
#include <string_view>

#include "ecs/Component.h"

namespace vesker::components {

class SkillComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(SkillComponent)
public:
    SkillComponent();
    // "Skills: " and the text form of `skills`.
    std::string toString() const override;
    // True when an element of `skills` has that `name` (exact text). Skills that are not a
    // list, and elements that are null or have no text `name`, match nothing.
    virtual bool hasSkill(const std::string& name);

    runtime::Value skills;  // a new empty list unless the definition gives one
};

}  // namespace vesker::components
