/*
 * Reads definition scripts and turns each "var" block into a named runtime value. A text is first
 * cut up: imports are bound in the interpreter and taken out, and the remaining lines become small
 * scripts that each end by naming their variable. Those scripts are then parsed and run in file
 * order, and each value is tagged with its name, put in the caller's record and bound again for
 * the scripts after it. Parser and interpreter belong to the loader object, so the order in which
 * files go through one loader decides what a definition can refer to.
 */
#include "engine/EntityDefinitionsLoader.h"

#include <optional>

#include "runtime/Assets.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "script/Stdlib.h"

namespace tarnwick::engine {

using runtime::Value;

namespace {

// Lines end at LF; a CR right before it belongs to the line end.
std::vector<std::string_view> splitLines(std::string_view data) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The bound includes data.size(), so a text ending in a line feed still yields one last empty
    // line: "a\n" gives "a" and "". An empty text gives a single empty line. The results are views
    // into `data`, which must outlive them.
    while (start <= data.size()) {
        std::size_t end = data.find('\n', start);
        if (end == std::string_view::npos) {
            // The piece after the last line feed is taken as it is; a carriage return at its end
            // stays, since no line feed follows it.
            lines.push_back(data.substr(start));
            break;
        }
        std::string_view line = data.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// substr clamps to the length of `s`, so a line shorter than the prefix compares unequal instead
// of throwing.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A list of lines as the trace shows one: "[a,b]".
std::string listText(const std::vector<std::string>& lines) {
    std::string out = "[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += ",";
        out += lines[i];
    }
    return out + "]";
}

}  // namespace

EntityDefinitionsLoader::EntityDefinitionsLoader() {
    enableInDefinitions("Math", Value(getFakeMathObject()));
    const runtime::Class* stringClass = Value("").heap()->getClass();
    enableInDefinitions("String", Value(runtime::ClassValue::of(*stringClass)));
}

runtime::Ref<runtime::Record> EntityDefinitionsLoader::getFakeMathObject() {
    return script::makeMathObject();
}

void EntityDefinitionsLoader::enableInDefinitions(std::string_view name, Value value) {
    // Imports, definitions, "Math" and "String" share this one set of variables, so the last
    // binding of a name is the one later scripts see.
    interp.setVariable(name, std::move(value));
}

void EntityDefinitionsLoader::load(std::string_view path, const runtime::Ref<runtime::Record>& definitions) {
    std::optional<std::string> normalized = runtime::assets::normalize(path);
    // A path that can't be normalized and a file that can't be read end in the same warning, which
    // names the path as the caller gave it; warnings from loadText name the normalized one.
    std::optional<std::string> text = normalized ? runtime::assets::readText(*normalized) : std::nullopt;
    if (!text) {
        TRACE("WARNING: Could not read file: " + std::string(path));
        return;
    }
    loadText(*text, *normalized, definitions);
}

void EntityDefinitionsLoader::loadText(std::string_view text, std::string_view path,
                                       const runtime::Ref<runtime::Record>& definitions) {
    const std::string where(path);
    interp.setSource(where);
    interp.setStepBudget(script::contentStepBudget);
    // The whole text is split before the first definition runs, so an import standing below a
    // definition is already bound for it, and the imports stay bound even if a parse error ends
    // the file early.
    for (const SplitDefinition& def : stripImportsFromData(text, where)) {
        script::ProgramPtr program;
        try {
            program = parser.parseString(def.stringDef);
        } catch (const runtime::Failure& f) {
            // The parser was given this definition's text alone, with blank lines already removed,
            // so its line number is not a position in the file.
            TRACE("WARNING: Could not parse file: " + where + " Error: " + runtime::toString(f.value) +
                  " on line: " + std::to_string(parser.line) + " for definition: " + def.name);
            // Definitions of this file that ran before this one stay stored and bound.
            return;  // the rest of the file is not loaded
        }
        try {
            Value value = interp.execute(program);
            // This comes before the two stores on purpose: a script that ran to null fails here
            // and goes to the catch below, so no null gets into the record, and the loop goes on
            // with the next definition.
            runtime::setField(value, "definitionVarName", Value(def.name));
            if (definitions) definitions->set(def.name, value);
            enableInDefinitions(def.name, value);
        } catch (const runtime::Failure& f) {
            TRACE("WARNING: Could not parse file: " + where + " Error: " + runtime::toString(f.value) +
                  " for definition: " + def.name);
        }
    }
}

std::vector<EntityDefinitionsLoader::SplitDefinition> EntityDefinitionsLoader::stripImportsFromData(
    std::string_view data, std::string_view path) {
    std::vector<std::string_view> lines = splitLines(data);
    if (!lines.empty() && startsWith(lines.front(), "package ")) lines.erase(lines.begin());

    // Imports may stand anywhere; an unknown name is traced and skipped.
    std::vector<std::string_view> kept;
    bool anyImport = false;
    for (std::string_view line : lines) {
        // This test runs before definitions are cut, so an import line inside an open definition
        // is taken out of its script as well.
        if (!startsWith(line, "import ")) {
            kept.push_back(line);
            continue;
        }
        anyImport = true;
        // Seven is the length of "import ". For "import a.b.C;" this leaves "a.b.C;", the cut at
        // the semicolon gives "a.b.C", and the text after the last dot gives the short name "C".
        // Without a dot the full name serves as the short one.
        std::string_view full = line.substr(7);
        full = full.substr(0, full.find(';'));
        std::size_t dot = full.rfind('.');
        std::string_view shortName = dot == std::string_view::npos ? full : full.substr(dot + 1);
        if (const runtime::Class* cls = runtime::findClass(full))
            enableInDefinitions(shortName, Value(runtime::ClassValue::of(*cls)));
        else if (const runtime::Enum* e = runtime::findEnum(full))
            enableInDefinitions(shortName, Value(runtime::EnumTypeValue::of(*e)));
        else
            TRACE("WARNING: Unknown class in import: " + std::string(full) + " in file: " + std::string(path));
    }

    // A "var " line opens a definition (abandoning an open one); the next line ending in a
    // semicolon closes it. The script gets the variable's name as its last line, so its
    // value is the variable's value. A definition never closed is dropped, with a line
    // naming it, since its file meant it to load.
    std::vector<SplitDefinition> result;
    // Set exactly while a definition is open; `current` then holds its lines so far.
    std::optional<std::string> name;
    std::vector<std::string> current;
    bool anyDefinition = false;
    auto dropOpen = [&] {
        if (name)
            TRACE("WARNING: Definition " + *name + " in file: " + std::string(path) +
                  " is never closed by a line ending in a semicolon and is left out");
    };
    for (std::string_view line : kept) {
        if (line.empty()) continue;
        // Tested before the semicolon, so a "var " line always opens and never closes: after "var
        // a = 1;" the definition waits for a further line ending in a semicolon, and another "var
        // " line drops it.
        if (startsWith(line, "var ")) {
            dropOpen();
            std::string_view rest = line.substr(4);
            // The name runs to the first space, so "var door = {" gives "door"; the space after
            // the name is needed to end it.
            name = std::string(rest.substr(0, rest.find(' ')));
            current.assign(1, std::string(line));
            anyDefinition = true;
        } else if (line.back() == ';') {
            if (!name) {
                // A closing line with no definition open. `current` is not cleared on closing, so
                // the trace shows the lines of the last finished definition as a hint to the
                // place, or "null" before the first.
                TRACE(anyDefinition ? runtime::trace::excerpt(listText(current)) : std::string("null"));
                TRACE("on line: " + runtime::trace::excerpt(line));
                continue;
            }
            current.emplace_back(line);
            // The lines "var door = {", "w: 2" and "};" become a script of four lines, the last
            // being "door;".
            current.push_back(*name + ";");
            std::string script;
            for (std::size_t i = 0; i < current.size(); ++i) {
                if (i) script += '\n';
                script += current[i];
            }
            result.push_back({*name, std::move(script)});
            name.reset();
        } else if (name) {
            // Lines without a closing semicolon that stand outside a definition match no branch
            // and are passed over without a trace.
            current.emplace_back(line);
        }
    }
    // The end of the text abandons an open definition just as a new "var " line does.
    dropOpen();
    // A definition file gives its imports, its definitions or both; one with neither (empty,
    // or something else in its place) leaves later files without what they name.
    if (!anyImport && !anyDefinition)
        TRACE("WARNING: No import and no \"var \" line in file: " + std::string(path) + "; it defines nothing");
    return result;
}

const std::vector<std::string>& EntityDefinitionsLoader::startupFiles() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (const char* kind : {"Imports",
                                 "LightEntityDefinitions",
                                 "FXEntityDefinitions",
                                 "EntityDefinitions",
                                 "CameraEntityDefinitions",
                                 "CharacterUIEntityDefinitions",
                                 "ReactionEntityDefinitions",
                                 "UIEntityDefinitions",
                                 "EarlyAccessEntityDefinitions",
                                 "MapEntityDefinitions",
                                 "TutorialEntityDefinitions",
                                 "HUDEntityDefinitions",
                                 "ItemEntityDefinitions",
                                 "LootableEntityDefinitions",
                                 "WeaponEntityDefinitions",
                                 "CharacterEntityDefinitions",
                                 "OldCharacterEntityDefinitions",
                                 "GoonEntityDefinitions",
                                 "HellCharacterEntityDefinitions",
                                 "PatrolRouteEntityDefinitions",
                                 "CarEntityDefinitions",
                                 "SecurityEntityDefinitions",
                                 "MemoEntityDefinitions",
                                 "CinematicEntityDefinitions"})
            out.push_back(std::string("assets/definitions/") + kind + ".hx");
        return out;
    }();
    return files;
}

void EntityDefinitionsLoader::loadStartupDefinitions(const runtime::Ref<runtime::Record>& definitions) {
    // Checked first, because with an unusable root the loop below would only report the files as
    // absent and hide the real cause.
    if (auto problem = runtime::assets::rootProblem()) {
        TRACE("ERROR: The asset folder " + runtime::assets::root().string() + " " + *problem +
              ": no definition file was loaded");
        return;
    }
    // Used for all the files, so that names bound by one are known to the next. It is destroyed on
    // return with its interpreter; the values live on through `definitions`.
    EntityDefinitionsLoader loader;
    // Files the game's content does not have (yet) are skipped and named in one line, not one
    // warning each.
    std::vector<std::string> absent;
    for (const std::string& path : startupFiles()) {
        if (runtime::assets::exists(path))
            loader.load(path, definitions);
        else
            absent.push_back(path);
    }
    if (absent.empty()) return;
    std::string names;
    for (const std::string& path : absent) names += (names.empty() ? "" : ", ") + path;
    TRACE("WARNING: " + std::to_string(absent.size()) + " of the " + std::to_string(startupFiles().size()) +
          " definition files are absent and were skipped: " + names);
}

}  // namespace tarnwick::engine
