// Turns the entity definition scripts into named definitions.
//
//   EntityDefinitionsLoader loader;
//   for (const auto& path : EntityDefinitionsLoader::startupFiles())
//       loader.load(path, game.entityDefinitions);
//
// A definition file is text in the script language: an optional first "package " line,
// "import a.b.C;" lines that bind the registered class or enumeration under its short name,
// and definitions, each a line "var Name ..." up to and including the next line that ends
// with a semicolon. Each definition is parsed and run on its own by one interpreter shared
// by every file of the loader, its value gets the field "definitionVarName" and is stored
// under its name in the target record and bound in the interpreter, so later definitions
// (also of later files) can name it, as they can the imports, "Math" and "String".
//
// Lines end at a line feed; a carriage return before it is dropped, so CR LF and LF files
// load alike. Nothing is trimmed: "package ", "import " and "var " must start the line and
// the closing semicolon must end it.
//
// Bad content is reported and skipped: a definition that fails to parse gives
// "WARNING: Could not parse file: <path> Error: <error> on line: <n> for definition: <name>"
// and ends that file; one that fails to run (or runs to null) gives the same without the
// line and is skipped. A file the asset store doesn't have is reported and skipped. An import
// of a name that is neither a registered class nor an enumeration gives
// "WARNING: Unknown class in import: <name> in file: <path>" and binds nothing. A file with
// neither an import nor a "var " line (empty, or other text in its place) is named in one
// warning.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/Objects.h"
#include "script/Interp.h"
#include "script/Parser.h"

namespace tarnwick::engine {

class EntityDefinitionsLoader {
public:
    struct SplitDefinition {
        std::string name;       // the definition's variable name
        std::string stringDef;  // the script that evaluates to the definition
    };

    // Binds "Math" (getFakeMathObject) and "String" (the string class).
    EntityDefinitionsLoader();
    EntityDefinitionsLoader(const EntityDefinitionsLoader&) = delete;
    EntityDefinitionsLoader& operator=(const EntityDefinitionsLoader&) = delete;

    // Loads one definition file by asset path into `definitions` (may be null: then the
    // definitions are only bound in the interpreter).
    void load(std::string_view path, const runtime::Ref<runtime::Record>& definitions);
    // The same for a text already read; `path` names it in warnings.
    void loadText(std::string_view text, std::string_view path,
                  const runtime::Ref<runtime::Record>& definitions);

    // Binds the file's imports in the interpreter and cuts the rest into definitions, in
    // file order. `path` names the file in warnings.
    std::vector<SplitDefinition> stripImportsFromData(std::string_view data, std::string_view path = {});
    // Binds (or rebinds) a name among the interpreter's variables.
    void enableInDefinitions(std::string_view name, runtime::Value value);
    // The maths library as scripts see it (Math.PI, Math.floor, ...).
    static runtime::Ref<runtime::Record> getFakeMathObject();

    // The 24 definition files of a start-up, "assets/definitions/Imports.hx" first, in the
    // order they are loaded.
    static const std::vector<std::string>& startupFiles();
    // One loader over every start-up file, into `definitions`. The files the content lacks are
    // named in one warning ("WARNING: 3 of the 24 definition files are absent and were
    // skipped: <paths>"). An asset root that is missing, empty or no folder is named in one
    // error line with what is wrong with it, and nothing is loaded.
    static void loadStartupDefinitions(const runtime::Ref<runtime::Record>& definitions);

    script::Parser parser;
    script::Interp interp;
};

}  // namespace tarnwick::engine
