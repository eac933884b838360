// The script language's speed: parsing and running definition data, and the interpreter's
// classic loads (a recursive fib, counting loops, method calls, an array fill, string
// building), each run round by round with Lua 5.4 running the same program. After the run it
// prints one script/Lua time ratio per load (the median over repetitions).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

#include "Interleaved.h"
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

// The interpreter's workloads, each beside the same program in Lua.
struct Workload {
    const char* label;
    const char* script;
    const char* lua;
};
constexpr Workload kWorkloads[] = {
    {"fib(25)",
     "function fib(n) return if (n < 2) n else fib(n - 1) + fib(n - 2);\n"
     "fib(25)",
     "function fib(n) if n < 2 then return n else return fib(n - 1) + fib(n - 2) end end\n"
     "return fib(25)"},
    {"1M while loop",
     "var i = 0; var s = 0;\n"
     "while (i < 1000000) { s = s + i; i++; }\n"
     "s",
     "local i = 0 local s = 0\n"
     "while i < 1000000 do s = s + i i = i + 1 end\n"
     "return s"},
    {"1M for loop",
     "var s = 0;\n"
     "for (i in 0...1000000) s = s + i;\n"
     "s",
     "local s = 0\n"
     "for i = 0, 999999 do s = s + i end\n"
     "return s"},
    // A method of an anonymous object that reads and writes a field of it.
    {"1M method calls",
     "var o = {n: 0};\n"
     "o.add = function (k) o.n = o.n + k;\n"
     "for (i in 0...1000000) o.add(i);\n"
     "o.n",
     "local o = {n = 0}\n"
     "o.add = function (k) o.n = o.n + k end\n"
     "for i = 0, 999999 do o.add(i) end\n"
     "return o.n"},
    {"1M array pushes",
     "var a = [];\n"
     "for (i in 0...1000000) a.push(i);\n"
     "a.length",
     "local a = {}\n"
     "for i = 0, 999999 do a[#a + 1] = i end\n"
     "return #a"},
    {"20K string appends",
     "var s = '';\n"
     "for (i in 0...20000) s = s + 'ab';\n"
     "s.length",
     "local s = ''\n"
     "for i = 0, 19999 do s = s .. 'ab' end\n"
     "return #s"},
};
constexpr int kWorkloadCount = static_cast<int>(std::size(kWorkloads));

#ifdef QUENDREL_HAVE_LUA
// A Lua chunk compiled once, run on each call.
class LuaChunk {
public:
    explicit LuaChunk(const char* chunk) : L_(luaL_newstate()) {
        luaL_openlibs(L_);
        if (luaL_loadstring(L_, chunk) == LUA_OK)
            fn_ = luaL_ref(L_, LUA_REGISTRYINDEX);
        else
            error_ = lua_tostring(L_, -1);
    }
    ~LuaChunk() { lua_close(L_); }
    LuaChunk(const LuaChunk&) = delete;
    LuaChunk& operator=(const LuaChunk&) = delete;
    const std::string& error() const { return error_; }
    bool run() {
        lua_rawgeti(L_, LUA_REGISTRYINDEX, fn_);
        if (lua_pcall(L_, 0, 1, 0) != LUA_OK) {
            error_ = lua_tostring(L_, -1);
            return false;
        }
        benchmark::DoNotOptimize(lua_tonumber(L_, -1));
        lua_pop(L_, 1);
        return true;
    }

private:
    lua_State* L_;
    int fn_ = LUA_NOREF;
    std::string error_;
};

#endif

// Console output as usual, and each reported run's script/Lua ratio by workload (one per
// repetition).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                if (auto it = r.counters.find("ratio"); it != r.counters.end())
                    ratios[r.report_label].push_back(it->second.value);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> ratios;
};

// One workload, each iteration a run of the script and (with Lua) a run of the Lua program,
// taking turns (bench/Interleaved.h): the time shown is both together; the counters give
// each, per run, and their ratio.
void BM_Workload(benchmark::State& state) {
    const Workload& w = kWorkloads[state.range(0)];
    state.SetLabel(w.label);
    script::Parser parser;
    script::Interp interp;
    auto program = parser.parseString(w.script);
    auto ours = [&] { benchmark::DoNotOptimize(interp.execute(program)); };
#ifdef QUENDREL_HAVE_LUA
    LuaChunk lua(w.lua);
    if (!lua.error().empty() || !lua.run()) {
        state.SkipWithError(lua.error().c_str());
        return;
    }
    bench::interleave<bench::ThreadClock>(state, 1, ours, [&] { lua.run(); }, "ns", "lua");
#else
    for (auto _ : state) ours();
#endif
}
BENCHMARK(BM_Workload)->DenseRange(0, kWorkloadCount - 1)->Unit(benchmark::kMillisecond);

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
#ifdef QUENDREL_HAVE_LUA
    for (const Workload& w : kWorkloads) {
        std::vector<double>& r = reporter.ratios[w.label];
        if (r.empty()) continue;
        std::sort(r.begin(), r.end());
        std::printf("%s: script/Lua time ratio %.2f\n", w.label, r[r.size() / 2]);
    }
#endif
    benchmark::Shutdown();
    return 0;
}
