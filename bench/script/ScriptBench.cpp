// The script language's speed: parsing and running definition data, and the interpreter's
// classic loads (a recursive fib, counting loops, method calls, an array fill, string
// building), next to Lua 5.4 running the same programs. After the run it prints one
// script/Lua time ratio per load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>

#include "engine/EntityDefinitionsLoader.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "script/Interp.h"
#include "script/Parser.h"

#ifdef QUENDREL_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

// A definitions file of `count` entity definitions, each an object literal of the
// shape the game's definition files use.
std::string definitionsText(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        out += "var Def" + n + " = {\n";
        out += "\tname : \"Def" + n + "\",\n";
        out += "\ttag : \"npc\",\n";
        out += "\tcomponents : [\n";
        out += "\t\t{ c : TransformComponent, d : { x : " + n + ".5, y : -" + n +
               ", rotation : 0.25, zIndex : 3 } },\n";
        out += "\t\t{ c : SpriteComponent, d : { sheet : \"characters\", frame : \"idle_" + n +
               "\", layer : 3, visible : true } },\n";
        out += "\t\t{ c : HealthComponent, d : { health : 100, maxHealth : 100, regen : [1, 2, 3, 4] } }\n";
        out += "\t],\n";
        out +=
            "\tchildren : [ { extend : \"Shadow\" }, { extend : \"Label\", name : \"label" + n + "\" } ]\n";
        out += "};\n";
    }
    return out;
}

void bindComponentNames(script::Interp& interp) {
    for (const char* name : {"TransformComponent", "SpriteComponent", "HealthComponent"})
        interp.setVariable(name, runtime::Value(name));
}

void BM_ParseDefinitions1000(benchmark::State& state) {
    const std::string text = definitionsText(1000);
    script::Parser parser;
    for (auto _ : state) benchmark::DoNotOptimize(parser.parseString(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseDefinitions1000)->Unit(benchmark::kMillisecond);

void BM_ParseAndRunDefinitions1000(benchmark::State& state) {
    const std::string text = definitionsText(1000);
    script::Parser parser;
    script::Interp interp;
    bindComponentNames(interp);
    for (auto _ : state) benchmark::DoNotOptimize(interp.execute(parser.parseString(text)));
}
BENCHMARK(BM_ParseAndRunDefinitions1000)->Unit(benchmark::kMillisecond);

// The loader's way: the file cut into 1,000 scripts, each parsed, run and stored by name.
void BM_LoadDefinitionsFile1000(benchmark::State& state) {
    std::string text;
    for (char c : definitionsText(1000)) {
        if (c == '\n') text += '\r';
        text += c;
    }
    for (auto _ : state) {
        tarnwick::engine::EntityDefinitionsLoader loader;
        for (const char* name : {"TransformComponent", "SpriteComponent", "HealthComponent"})
            loader.enableInDefinitions(name, runtime::Value(name));
        auto definitions = runtime::newRecord();
        loader.loadText(text, "assets/definitions/Bench.hx", definitions);
        if (definitions->size() != 1000) state.SkipWithError("definitions missing");
        benchmark::DoNotOptimize(definitions);
    }
}
BENCHMARK(BM_LoadDefinitionsFile1000)->Unit(benchmark::kMillisecond);

// The interpreter's workloads, each beside the same program in Lua (below).
constexpr const char* kFib =
    "function fib(n) return if (n < 2) n else fib(n - 1) + fib(n - 2);\n"
    "fib(25)";
constexpr const char* kLoop =
    "var i = 0; var s = 0;\n"
    "while (i < 1000000) { s = s + i; i++; }\n"
    "s";
constexpr const char* kForLoop =
    "var s = 0;\n"
    "for (i in 0...1000000) s = s + i;\n"
    "s";
// A method of an anonymous object that reads and writes a field of it.
constexpr const char* kMethodCalls =
    "var o = {n: 0};\n"
    "o.add = function (k) o.n = o.n + k;\n"
    "for (i in 0...1000000) o.add(i);\n"
    "o.n";
constexpr const char* kArrayFill =
    "var a = [];\n"
    "for (i in 0...1000000) a.push(i);\n"
    "a.length";
constexpr const char* kStringBuild =
    "var s = '';\n"
    "for (i in 0...20000) s = s + 'ab';\n"
    "s.length";

void runScript(benchmark::State& state, const char* text) {
    script::Parser parser;
    script::Interp interp;
    auto program = parser.parseString(text);
    for (auto _ : state) benchmark::DoNotOptimize(interp.execute(program));
}

void BM_ScriptFib25(benchmark::State& state) { runScript(state, kFib); }
BENCHMARK(BM_ScriptFib25)->Unit(benchmark::kMillisecond);
void BM_ScriptLoop1M(benchmark::State& state) { runScript(state, kLoop); }
BENCHMARK(BM_ScriptLoop1M)->Unit(benchmark::kMillisecond);
void BM_ScriptForLoop1M(benchmark::State& state) { runScript(state, kForLoop); }
BENCHMARK(BM_ScriptForLoop1M)->Unit(benchmark::kMillisecond);
void BM_ScriptMethodCalls1M(benchmark::State& state) { runScript(state, kMethodCalls); }
BENCHMARK(BM_ScriptMethodCalls1M)->Unit(benchmark::kMillisecond);
void BM_ScriptArrayFill1M(benchmark::State& state) { runScript(state, kArrayFill); }
BENCHMARK(BM_ScriptArrayFill1M)->Unit(benchmark::kMillisecond);
void BM_ScriptStringBuild20K(benchmark::State& state) { runScript(state, kStringBuild); }
BENCHMARK(BM_ScriptStringBuild20K)->Unit(benchmark::kMillisecond);

#ifdef QUENDREL_HAVE_LUA
// The same programs, compiled once, run per iteration.
void runLua(benchmark::State& state, const char* chunk) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, chunk) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    lua_close(L);
}

void BM_LuaFib25(benchmark::State& state) {
    runLua(state,
           "function fib(n) if n < 2 then return n else return fib(n - 1) + fib(n - 2) end end\n"
           "return fib(25)");
}
BENCHMARK(BM_LuaFib25)->Unit(benchmark::kMillisecond);

void BM_LuaLoop1M(benchmark::State& state) {
    runLua(state,
           "local i = 0 local s = 0\n"
           "while i < 1000000 do s = s + i i = i + 1 end\n"
           "return s");
}
BENCHMARK(BM_LuaLoop1M)->Unit(benchmark::kMillisecond);

void BM_LuaForLoop1M(benchmark::State& state) {
    runLua(state,
           "local s = 0\n"
           "for i = 0, 999999 do s = s + i end\n"
           "return s");
}
BENCHMARK(BM_LuaForLoop1M)->Unit(benchmark::kMillisecond);

void BM_LuaMethodCalls1M(benchmark::State& state) {
    runLua(state,
           "local o = {n = 0}\n"
           "o.add = function (k) o.n = o.n + k end\n"
           "for i = 0, 999999 do o.add(i) end\n"
           "return o.n");
}
BENCHMARK(BM_LuaMethodCalls1M)->Unit(benchmark::kMillisecond);

void BM_LuaArrayFill1M(benchmark::State& state) {
    runLua(state,
           "local a = {}\n"
           "for i = 0, 999999 do a[#a + 1] = i end\n"
           "return #a");
}
BENCHMARK(BM_LuaArrayFill1M)->Unit(benchmark::kMillisecond);

void BM_LuaStringBuild20K(benchmark::State& state) {
    runLua(state,
           "local s = ''\n"
           "for i = 0, 19999 do s = s .. 'ab' end\n"
           "return #s");
}
BENCHMARK(BM_LuaStringBuild20K)->Unit(benchmark::kMillisecond);
#endif

// Console output as usual, plus each benchmark's CPU time per iteration for the ratios
// (the machine may be shared: wall time then counts other programs' turns): the median
// when repetitions are asked for, else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median_[name] = r.GetAdjustedCPUTime();
            else if (r.run_type == Run::RT_Iteration)
                single_[name] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio(const char* label, const char* script, const char* lua) const {
        double s = time(script), l = time(lua);
        if (s <= 0 || l <= 0) return;
        std::printf("%s: script/Lua time ratio %.2f\n", label, s / l);
    }

private:
    double time(const std::string& name) const {
        if (auto it = median_.find(name); it != median_.end()) return it->second;
        auto it = single_.find(name);
        return it == single_.end() ? 0 : it->second;
    }
    std::map<std::string, double> median_, single_;
};

}  // namespace

int main(int argc, char** argv) {
    // The array fill grows a 16 MB array by reallocation. By default the C library hands
    // the freed blocks back to the kernel and the next pass faults them in again, which on
    // a virtual machine costs several times what either interpreter does (the script's
    // fill measured 7-14x Lua's that way, 1.2x without it). Freed memory stays in the
    // process here, for both interpreters alike, so the figures compare the interpreters.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("fib(25)", "BM_ScriptFib25", "BM_LuaFib25");
    reporter.printRatio("1M while loop", "BM_ScriptLoop1M", "BM_LuaLoop1M");
    reporter.printRatio("1M for loop", "BM_ScriptForLoop1M", "BM_LuaForLoop1M");
    reporter.printRatio("1M method calls", "BM_ScriptMethodCalls1M", "BM_LuaMethodCalls1M");
    reporter.printRatio("1M array pushes", "BM_ScriptArrayFill1M", "BM_LuaArrayFill1M");
    reporter.printRatio("20K string appends", "BM_ScriptStringBuild20K", "BM_LuaStringBuild20K");
    benchmark::Shutdown();
    return 0;
}
