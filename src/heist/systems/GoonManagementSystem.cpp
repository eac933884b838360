#include "heist/systems/GoonManagementSystem.h"

#include <algorithm>

#include "heist/systems/Package.h"
#include "runtime/Random.h"

namespace vesker::systems {

QUENDREL_DEFINE_CLASS(GoonManagementSystem, &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<GoonManagementSystem>& b) {
                          QUENDREL_FIELDS(b, firstNamesMale, firstNamesFemale, surNames);
                          QUENDREL_METHODS(b, saveAllGoons, getName, hireClicked);
                          b.constructor([](runtime::Args) { return runtime::make<GoonManagementSystem>(); });
                      })

namespace {

std::string randomEntry(const runtime::Array& list) {
    if (list.items.empty()) return "";
    const auto at = static_cast<std::size_t>(runtime::random() * static_cast<double>(list.items.size()));
    return runtime::toString(list.items[std::min(at, list.items.size() - 1)]);
}

}  // namespace

std::string GoonManagementSystem::getName(bool male) {
    const std::string first = randomEntry(male ? *firstNamesMale : *firstNamesFemale);
    return first + " " + randomEntry(*surNames);
}

}  // namespace vesker::systems
