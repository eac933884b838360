// The registry, as the game registers it, against a reviewed list (classes.golden): every
// class with its base, interfaces, construction, and its own members in order with their
// kinds, then every enumeration with its constructors. A member dropped, renamed or reordered
// by a registration shows up as a change of that file in review.
//
// Other work adds classes all the time: after registering a new class (or changing one on
// purpose), rewrite the file with
//     QUENDREL_UPDATE_GOLDEN=1 build/default/tests/registry/registry_tests
// and commit it with the change, so the reviewer sees the new list. The same holds for the
// level's systems in their run order (level-systems.golden).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ecs/Component.h"
#include "heist/TheQuendrel.h"
#include "heist/scenes/LevelBase.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "script/Enums.h"

namespace {

using runtime::Class;
using runtime::Member;

// The built-in kinds register their classes on first use.
void touchBuiltinClasses() {
    const runtime::Enum& anEnum = script::errorEnum();
    const runtime::Value values[] = {
        runtime::Value("text"),
        runtime::Value(runtime::newArray()),
        runtime::Value(runtime::make<runtime::StringMap>()),
        runtime::Value(runtime::make<runtime::IntMap>()),
        runtime::Value(runtime::make<runtime::ObjectMap>()),
        runtime::Value(runtime::make<runtime::List>()),
        runtime::Value(runtime::make<runtime::Range>(0, 1)),
        runtime::Value(runtime::make<runtime::Iterator>([] { return false; }, [] { return runtime::Value(); })),
        runtime::Value(runtime::newFunction([](runtime::Args) { return runtime::Value(); })),
        runtime::Value(runtime::ClassValue::of(tarnwick::engine::Component::staticClass())),
        runtime::Value(runtime::EnumTypeValue::of(anEnum)),
        runtime::Value(runtime::make<runtime::EnumValue>(anEnum, 0, std::vector<runtime::Value>{})),
    };
    for (const runtime::Value& v : values) (void)runtime::classOf(v);
}

std::string describeRegistry() {
    std::ostringstream out;
    const auto& registry = runtime::Registry::instance();
    for (const Class* c : registry.allClasses()) {
        out << (c->isInterface() ? "interface " : "class ") << c->name();
        if (c->base()) out << " extends " << c->base()->name();
        for (const Class* i : c->interfaces()) out << " implements " << i->name();
        if (c->canConstruct()) out << " [constructor]";
        if (c->canCreateEmpty()) out << " [empty constructor]";
        out << '\n';
        for (const auto& m : c->ownMembers()) {
            if (m->kind == Member::Kind::Method)
                out << "  method " << m->name << '\n';
            else
                out << "  field " << m->name << (m->write ? "" : " (read-only)") << '\n';
        }
        for (const auto& s : c->statics())
            out << "  static " << (s.call ? "function " : "field ") << s.name << (s.call || s.write ? "" : " (read-only)")
                << '\n';
    }
    for (const runtime::Enum* e : registry.allEnums()) {
        out << "enum " << e->name() << '\n';
        for (const auto& ctor : e->constructors()) out << "  " << ctor.name << '/' << ctor.arity << '\n';
    }
    return out.str();
}

// Compares the text with the reviewed file of that name beside this test (or rewrites the file
// when QUENDREL_UPDATE_GOLDEN=1, skipping the comparison).
void expectReviewed(const std::string& actual, const std::string& file, const char* what) {
    const std::string path = std::string(QUENDREL_TEST_DIR) + "/" + file;
    if (const char* update = std::getenv("QUENDREL_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << path << "; write it with QUENDREL_UPDATE_GOLDEN=1";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str()) << what << " changed; if that was meant, rewrite " << path
                                      << " with QUENDREL_UPDATE_GOLDEN=1 and commit it with the change";
}

TEST(Registry, EveryRegisteredClassMatchesTheReviewedList) {
    vesker::registerTheQuendrelClasses();
    script::registerScriptClasses();
    touchBuiltinClasses();
    expectReviewed(describeRegistry(), "classes.golden", "the registered classes");
}

// A level's systems as the engine runs them each frame: by priority, those of one priority in
// the order the level lists them. A system moved to another band or place shows in review.
TEST(Registry, TheLevelsSystemsRunInTheReviewedOrder) {
    vesker::registerTheQuendrelClasses();
    std::vector<std::pair<int, std::string>> order;
    for (const auto& system : vesker::scenes::levelSystems())
        order.emplace_back(system->getSystemPriority(), std::string(system->getClass()->name()));
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::ostringstream out;
    for (const auto& [priority, name] : order) out << priority << ' ' << name << '\n';
    expectReviewed(out.str(), "level-systems.golden", "the level's systems or their order");
}

}  // namespace
