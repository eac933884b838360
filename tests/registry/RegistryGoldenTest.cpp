// The registry, as the game registers it, against a reviewed list (classes.golden): every
// class with its base, interfaces, construction, and its own members in order with their
// kinds, then every enumeration with its constructors. A member dropped, renamed or reordered
// by a registration shows up as a change of that file in review.
//
// Other work adds classes all the time: after registering a new class (or changing one on
// purpose), rewrite the file with
//     QUENDREL_UPDATE_GOLDEN=1 build/default/tests/registry/registry_tests
// and commit it with the change, so the reviewer sees the new list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ecs/Component.h"
#include "heist/TheQuendrel.h"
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

TEST(Registry, EveryRegisteredClassMatchesTheReviewedList) {
    vesker::registerTheQuendrelClasses();
    script::registerScriptClasses();
    touchBuiltinClasses();
    const std::string actual = describeRegistry();
    const std::string path = std::string(QUENDREL_TEST_DIR) + "/classes.golden";
    if (const char* update = std::getenv("QUENDREL_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << path << "; write it with QUENDREL_UPDATE_GOLDEN=1";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str())
        << "the registered classes changed; if that was meant, rewrite " << path
        << " with QUENDREL_UPDATE_GOLDEN=1 and commit it with the change";
}

}  // namespace
