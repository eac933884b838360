// Forward declarations of the script language, so headers that only hold a parser, an
// interpreter or a parsed program stay light.
#pragma once

#include <memory>

namespace script {
class Parser;
class Interp;
class InterpCore;
struct Expr;
struct Program;
using ProgramPtr = std::shared_ptr<const Program>;
}  // namespace script
