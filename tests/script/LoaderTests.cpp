// The entity definition loader: cutting files into definitions, imports, the warnings of
// bad definitions, the maths object, and spawning entities from what was loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "ecs/core/Entity.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/Game.h"
#include "engine/core/TransformComponent.h"
#include "runtime/Assets.h"
#include "runtime/Random.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "script/Enums.h"

namespace {

using runtime::Value;
using tarnwick::engine::EntityDefinitionsLoader;

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string withLineEnds(std::string_view lf, std::string_view end) {
    std::string out;
    for (char c : lf) {
        if (c == '\n')
            out += end;
        else
            out += c;
    }
    return out;
}

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override { tarnwick::engine::registerGameClasses(); }
    // Loads `text` (written with LF line ends, loaded with CR LF ones) and returns the
    // trace messages.
    std::vector<std::string> load(std::string_view text,
                                  std::string_view path = "assets/definitions/Test.hx") {
        runtime::trace::Capture capture;
        loader.loadText(withLineEnds(text, "\r\n"), path, defs);
        std::vector<std::string> out;
        for (const auto& l : capture.lines()) out.push_back(l.message);
        return out;
    }
    std::string names() const {
        std::string out;
        for (const auto& [k, v] : defs->fields.entries()) out += (out.empty() ? "" : ",") + k;
        return out;
    }
    Value def(std::string_view name) const { return defs->get(name); }

    EntityDefinitionsLoader loader;
    runtime::Ref<runtime::Record> defs = runtime::newRecord();
};

TEST_F(LoaderTest, StoresEachDefinitionByNameWithItsName) {
    auto traces = load("var Foo = {\n\ta : 1,\n\tb : [1, 2]\n};\nvar Bar = {\n\tfoo : Foo\n};\n");
    EXPECT_TRUE(traces.empty());
    EXPECT_EQ(names(), "Foo,Bar");
    EXPECT_EQ(runtime::toString(def("Foo")), "{ a : 1, b : [1,2], definitionVarName : Foo }");
    // A definition naming an earlier one gets the object itself.
    EXPECT_EQ(runtime::getField(def("Bar"), "foo").asObject(), def("Foo").asObject());
    EXPECT_TRUE(loader.interp.hasVariable("Bar"));
}

TEST_F(LoaderTest, CutsDefinitionsLineByLine) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> defs;  // name, script
    } cases[] = {
        // The script ends with a line naming the variable.
        {"var Foo = {\na : 1\n};\n", {{"Foo", "var Foo = {\na : 1\n};\nFoo;"}}},
        // A one-line definition is not closed by its own line.
        {"var X = 5;\nfoo\nbar;\n", {{"X", "var X = 5;\nfoo\nbar;\nX;"}}},
        // Empty lines are left out, inside definitions too.
        {"\nvar A = {\n\nb : 1\n};\n\n", {{"A", "var A = {\nb : 1\n};\nA;"}}},
        // A var line abandons the open definition.
        {"var A = {\nx : 1,\nvar B = 2\n;\n", {{"B", "var B = 2\n;\nB;"}}},
        // The name runs to the first space.
        {"var Foo={\n};\n", {{"Foo={", "var Foo={\n};\nFoo={;"}}},
        // A definition still open at the end is dropped.
        {"var A = 1\n;\nvar B = {\nc : 1\n", {{"A", "var A = 1\n;\nA;"}}},
        // Lines outside definitions are ignored; nothing is trimmed.
        {"// note\n var C = 1;\nvar D = [\n1 ];\n", {{"D", "var D = [\n1 ];\nD;"}}},
    };
    runtime::trace::Capture capture;  // the stray line of the last case
    for (const Case& c : cases) {
        EntityDefinitionsLoader fresh;
        auto split = fresh.stripImportsFromData(withLineEnds(c.text, "\r\n"));
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& d : split) got.emplace_back(d.name, d.stringDef);
        EXPECT_EQ(got, c.defs) << c.text;
    }
}

// A definition that is opened and never closed loads nothing; the file's author learns which.
TEST_F(LoaderTest, DefinitionsNeverClosedAreNamed) {
    const std::string unclosed = " is never closed by a line ending in a semicolon and is left out";
    auto traces = load("var A = {\nx : 1,\nvar B = {}\n;\nvar C = {\n", "defs/T.hx");
    EXPECT_EQ(traces, (std::vector<std::string>{"WARNING: Definition A in file: defs/T.hx" + unclosed,
                                                "WARNING: Definition C in file: defs/T.hx" + unclosed}));
    EXPECT_EQ(names(), "B");
}

// LF files used to be read as one line, so nothing in them loaded and nothing said why.
TEST_F(LoaderTest, LfAndCrLfFilesLoadAlike) {
    const std::string lf =
        "package defs;\nimport tarnwick.engine.core.TransformComponent;\n"
        "var A = {\n\tc : TransformComponent\n};\n\nvar B = {\n\ta : A\n};\n";
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end[1] ? "CRLF line ends" : "LF line ends");
        EntityDefinitionsLoader fresh;
        auto split = fresh.stripImportsFromData(withLineEnds(lf, end));
        ASSERT_EQ(split.size(), 2u) << "line end " << (end[1] ? "CR LF" : "LF");
        EXPECT_EQ(split[0].name, "A");
        EXPECT_EQ(split[0].stringDef, "var A = {\n\tc : TransformComponent\n};\nA;");
        EXPECT_EQ(split[1].stringDef, "var B = {\n\ta : A\n};\nB;");
        auto target = runtime::newRecord();
        runtime::trace::Capture capture;
        fresh.loadText(withLineEnds(lf, end), "defs.hx", target);
        EXPECT_TRUE(capture.lines().empty()) << capture.text();
        ASSERT_EQ(target->size(), 2u);
        EXPECT_TRUE(runtime::getField(target->get("A"), "c").is(runtime::Kind::ClassValue));
    }
    // A carriage return elsewhere stays in the line.
    EXPECT_EQ(loader.stripImportsFromData("var A = 1\r\r\n;\n")[0].stringDef, "var A = 1\r\n;\nA;");
}

TEST_F(LoaderTest, PackageLineAndImports) {
    // Only the very first line may be a package line; imports may stand anywhere. An unknown
    // name is bad content: traced, and bound to nothing.
    auto traces = load(
        "package a.b;\nvar X = T;\nimport tarnwick.engine.core.TransformComponent;\n"
        "import script.Error; // the error tags\nimport no.such.Thing;\n");
    EXPECT_EQ(traces, (std::vector<std::string>{
                          "WARNING: Unknown class in import: no.such.Thing in file: assets/definitions/Test.hx",
                          "WARNING: Definition X in file: assets/definitions/Test.hx is never closed by a line "
                          "ending in a semicolon and is left out"}));
    EXPECT_TRUE(def("X").isNull());  // its own line doesn't close it, and nothing else does
    EXPECT_TRUE(loader.interp.getVariable("TransformComponent").is(runtime::Kind::ClassValue));
    EXPECT_TRUE(loader.interp.getVariable("Error").is(runtime::Kind::EnumType));
    EXPECT_FALSE(loader.interp.hasVariable("Thing"));
    load("var E = {\n\te : Error.EInvalidOp(\"=\"),\n\tt : TransformComponent\n};\n");
    EXPECT_EQ(runtime::toString(runtime::getField(def("E"), "e")), "EInvalidOp(=)");
}

TEST_F(LoaderTest, StrayLinesAreReportedAndSkipped) {
    auto traces = load("import tarnwick.engine.Game;\npackage a.b;\nvar A = {}\n;\nold();\nvar B = {}\n;\n");
    EXPECT_EQ(traces, (std::vector<std::string>{"null", "on line: package a.b;", "[var A = {},;,A;]",
                                                "on line: old();"}));
    EXPECT_EQ(names(), "A,B");
    EXPECT_TRUE(loader.interp.hasVariable("Game"));
}

TEST_F(LoaderTest, ParseFailureEndsTheFile) {
    // A semicolon inside the literal closes the definition early.
    auto traces = load("var A = {}\n;\nvar B = {\n\n\tx : f();\n\ty : 2\n};\nvar C = {}\n;\n",
                       "assets/./definitions/T.hx");
    ASSERT_EQ(traces.size(), 3u);
    // "y : 2" is skipped; "};" is a stray line, reported with the lines of the last definition.
    EXPECT_EQ(traces[0], "[var B = {,\tx : f();,B;]");
    EXPECT_EQ(traces[1], "on line: };");
    EXPECT_EQ(traces[2],
              "WARNING: Could not parse file: assets/./definitions/T.hx Error: EUnexpected(;) on line: 2 for "
              "definition: B");
    EXPECT_EQ(names(), "A");
}

TEST_F(LoaderTest, ParseFailureReportsTheLineWithinTheDefinition) {
    auto traces = load("var Foo={\n\ta : 1\n};\nvar After = 1\n;\n");
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0],
              "WARNING: Could not parse file: assets/definitions/Test.hx Error: EUnexpected(;) on line: 4 "
              "for definition: Foo={");
    EXPECT_EQ(names(), "");
}

TEST_F(LoaderTest, RunFailuresSkipOneDefinition) {
    auto traces = load(
        "var A = Later\n;\nvar N = null\n;\nvar S = \"text\"\n;\nvar Later = { ok : true }\n;\n"
        "var U = Thing\n;\nvar B = { later : Later }\n;\n");
    EXPECT_EQ(
        traces,
        (std::vector<std::string>{
            "WARNING: Could not parse file: assets/definitions/Test.hx Error: EUnknownVariable(Later) "
            "for definition: A",
            "WARNING: Could not parse file: assets/definitions/Test.hx Error: Null Object Reference for "
            "definition: N",
            "WARNING: Could not parse file: assets/definitions/Test.hx Error: Invalid "
            "field:definitionVarName "
            "for definition: S",
            "WARNING: Could not parse file: assets/definitions/Test.hx Error: EUnknownVariable(Thing) for "
            "definition: U",
        }));
    EXPECT_EQ(names(), "Later,B");
    EXPECT_FALSE(loader.interp.hasVariable("A"));
}

TEST_F(LoaderTest, LaterDefinitionsReplaceEarlierOnes) {
    load("var A = { v : 1 }\n;\n");
    load("var A = { v : 2 }\n;\nvar B = { a : A }\n;\n", "assets/definitions/Other.hx");
    EXPECT_EQ(runtime::toString(runtime::getField(def("A"), "v")), "2");
    EXPECT_EQ(runtime::getField(def("B"), "a").asObject(), def("A").asObject());
    // Each definition runs on its own: its local variables don't outlive it.
    load("var C = {\n\tv : { var tmp = 3; tmp; }\n};\nvar D = {\n\tt : tmp\n};\n");
    EXPECT_TRUE(def("D").isNull());
}

TEST_F(LoaderTest, NullTargetOnlyBinds) {
    runtime::trace::Capture capture;
    loader.loadText("var A = { v : 1 }\n;\n", "x.hx", nullptr);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_TRUE(loader.interp.hasVariable("A"));
}

// A file that imports nothing and defines nothing is named once, whatever stands in it.
TEST_F(LoaderTest, AFileWithNoImportAndNoDefinitionIsNamed) {
    const std::string line =
        "WARNING: No import and no \"var \" line in file: assets/definitions/Imports.hx; it defines nothing";
    for (const char* text : {"", "package definitions;\n", "// imports moved elsewhere\n\n",
                             "<html>not a script</html>\n"}) {
        const auto traces = load(text, "assets/definitions/Imports.hx");
        ASSERT_FALSE(traces.empty()) << text;
        EXPECT_EQ(traces.back(), line) << text;
        EXPECT_EQ(std::count(traces.begin(), traces.end(), line), 1) << text;
    }
    for (const char* text : {"import tarnwick.engine.Game;\n", "var A = {}\n;\n"}) {
        const auto traces = load(text, "assets/definitions/Imports.hx");
        EXPECT_EQ(std::count(traces.begin(), traces.end(), line), 0) << text;
    }
}

TEST_F(LoaderTest, MissingFilesAreReportedAndSkipped) {
    runtime::trace::Capture capture;
    loader.load("assets/definitions/NoSuchFile.hx", defs);
    loader.load("../../etc/passwd", defs);
    EXPECT_TRUE(capture.contains("WARNING: Could not read file: assets/definitions/NoSuchFile.hx"));
    EXPECT_TRUE(capture.contains("WARNING: Could not read file: ../../etc/passwd"));
    EXPECT_EQ(defs->size(), 0u);
}

// An asset root that holds no content is named with what is wrong with it, in one line,
// instead of a count of the definition files it lacks.
TEST_F(LoaderTest, AnUnusableAssetRootIsNamedWithWhatIsWrong) {
    const std::filesystem::path scratch = std::filesystem::path(testing::TempDir()) / "quendrel_asset_roots";
    std::filesystem::create_directories(scratch / "empty");
    std::ofstream(scratch / "file") << "not a folder";
    const std::filesystem::path before = runtime::assets::root();
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {scratch / "missing", "does not exist"}, {scratch / "file", "is not a folder"}, {scratch / "empty", "is empty"}};
    for (const auto& [root, problem] : cases) {
        SCOPED_TRACE(root.string());
        runtime::assets::setRoot(root);
        runtime::trace::Capture capture;
        EntityDefinitionsLoader::loadStartupDefinitions(defs);
        EXPECT_EQ(capture.text(),
                  "ERROR: The asset folder " + root.string() + " " + problem + ": no definition file was loaded\n");
    }
    runtime::assets::setRoot(before);
    std::filesystem::remove_all(scratch);
}

TEST_F(LoaderTest, MathAndString) {
    runtime::setRandomSeed(7);
    load(
        "var M = {\n"
        "\tpi : Math.PI, r1 : Math.round(-0.5), r2 : Math.round(2.5), r3 : Math.round(-2.5),\n"
        "\tf : Math.floor(-1.5), c : Math.ceil(1.2), ff : Math.ffloor(-1.5), fr : Math.fround(2.5),\n"
        "\tmin : Math.min(1, Math.NaN), max : Math.max(1, 2), nan : Math.isNaN(Math.min(1, Math.NaN)),\n"
        "\tfin : Math.isFinite(Math.POSITIVE_INFINITY), sq : Math.sqrt(16), p : Math.pow(2, 10),\n"
        "\tabs : Math.abs(-3), a2 : Math.atan2(0, -1), rnd : Math.random(), s : String\n"
        "};\n");
    Value m = def("M");
    auto f = [&](const char* name) { return runtime::getField(m, name); };
    EXPECT_DOUBLE_EQ(f("pi").asFloat(), std::numbers::pi);
    EXPECT_EQ(runtime::toString(f("r1")), "0");
    EXPECT_TRUE(f("r2").isInt());
    EXPECT_EQ(f("r2").asInt(), 3);
    EXPECT_EQ(f("r3").asInt(), -2);
    EXPECT_EQ(f("f").asInt(), -2);
    EXPECT_EQ(f("c").asInt(), 2);
    EXPECT_TRUE(f("ff").isFloat());
    EXPECT_EQ(f("ff").asFloat(), -2.0);
    EXPECT_EQ(f("fr").asFloat(), 3.0);
    EXPECT_TRUE(std::isnan(f("min").asFloat()));
    EXPECT_EQ(f("max").asFloat(), 2.0);
    EXPECT_TRUE(f("nan").asBool());
    EXPECT_FALSE(f("fin").asBool());
    EXPECT_EQ(f("sq").asFloat(), 4.0);
    EXPECT_EQ(f("p").asFloat(), 1024.0);
    EXPECT_EQ(f("abs").asFloat(), 3.0);
    EXPECT_DOUBLE_EQ(f("a2").asFloat(), std::numbers::pi);
    double r = f("rnd").asFloat();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
    runtime::setRandomSeed(7);
    EXPECT_EQ(runtime::random(), r);  // the game's one random source
    ASSERT_TRUE(f("s").is(runtime::Kind::ClassValue));
    EXPECT_EQ(runtime::toString(f("s")), "String");
}

TEST_F(LoaderTest, StdByImport) {
    load("import Std;\nvar S = {\n\ti : Std.int(-2.7), p : Std.parseInt(\"12px\"), x : Std.parseInt(\"x\"),\n"
         "\th : Std.parseInt(\"0x1F\"), f : Std.parseFloat(\"1.5e\"), s : Std.string(2.0) + Std.string(null)\n};\n");
    Value s = def("S");
    auto f = [&](const char* name) { return runtime::toString(runtime::getField(s, name)); };
    EXPECT_EQ(f("i"), "-2");
    EXPECT_EQ(f("p"), "12");
    EXPECT_EQ(f("x"), "null");
    EXPECT_EQ(f("h"), "31");
    EXPECT_EQ(f("f"), "1.5");
    EXPECT_EQ(f("s"), "2null");
}

// The game's own classes (vesker.*, tarnwick.engine.game.*) are registered by the game, which
// these tests do not link: their imports are the only ones that may go unbound here (the app
// tests load the file with them registered).
bool onlyGameImportsUnbound(const runtime::trace::Capture& capture) {
    for (const auto& line : capture.lines()) {
        const std::string& m = line.message;
        // The sight components keep the physics package but are registered with the game's.
        const bool gameImport = m.starts_with("WARNING: Unknown class in import: vesker.") ||
                                m.starts_with("WARNING: Unknown class in import: tarnwick.engine.game.") ||
                                m.starts_with("WARNING: Unknown class in import: tarnwick.engine.physics.FieldOfView");
        if (!gameImport) return false;
    }
    return true;
}

TEST_F(LoaderTest, ImportsFileBindsTheRegisteredClasses) {
    runtime::trace::Capture capture;
    loader.load("assets/definitions/Imports.hx", defs);
    EXPECT_TRUE(onlyGameImportsUnbound(capture)) << capture.text();
    for (const char* name :
         {"Component", "Entity", "TransformComponent", "GarbageComponent", "TweenerComponent", "EasingFunctions",
          "Game", "Scene"})
        EXPECT_TRUE(loader.interp.getVariable(name).is(runtime::Kind::ClassValue)) << name;
    EXPECT_EQ(EntityDefinitionsLoader::startupFiles().size(), 24u);
    EXPECT_EQ(EntityDefinitionsLoader::startupFiles().front(), "assets/definitions/Imports.hx");
    EXPECT_EQ(EntityDefinitionsLoader::startupFiles().back(),
              "assets/definitions/CinematicEntityDefinitions.hx");
}

TEST_F(LoaderTest, SpawnsEntitiesFromLoadedDefinitionsByName) {
    using tarnwick::engine::core::TransformComponent;
    auto game = runtime::make<tarnwick::engine::Game>();
    {
        runtime::trace::Capture imports;
        loader.load("assets/definitions/Imports.hx", game->entityDefinitions);
        ASSERT_TRUE(onlyGameImportsUnbound(imports)) << imports.text();
    }
    runtime::trace::Capture capture;
    const std::string text = readFile(std::string(QUENDREL_TEST_DIR) + "/data/SpawnDefinitions.hx");
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end[1] ? "CRLF line ends" : "LF line ends");
        loader.loadText(withLineEnds(text, end), "SpawnDefinitions.hx", game->entityDefinitions);
        EXPECT_TRUE(capture.lines().empty()) << capture.text();

        ecs::core::Entity* crate = game->spawn("Crate");
        ASSERT_NE(crate, nullptr);
        EXPECT_EQ(crate->name, "crate");
        EXPECT_EQ(crate->tag, "markers");  // inherited through extend
        auto* t = crate->get<TransformComponent>();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->zIndex, 5);  // Math.round(4.5) over the inherited 3
        EXPECT_EQ(t->get_localPosition().x, 2.5);
        EXPECT_EQ(t->get_localPosition().y, -1);
        ASSERT_EQ(crate->children().size(), 1u);
        EXPECT_EQ(crate->children()[0]->name, "marker");

        ecs::core::Entity* bare = game->spawn("Bare");
        ASSERT_NE(bare, nullptr);
        EXPECT_NE(bare->get<TransformComponent>(), nullptr);  // given one when it has none
        EXPECT_EQ(game->spawn("Nothing"), nullptr);
        EXPECT_EQ(
            runtime::toString(runtime::getField(game->entityDefinitions->get("Crate"), "definitionVarName")),
            "Crate");
    }
    game->engine->removeAllEntities();
}

}  // namespace
