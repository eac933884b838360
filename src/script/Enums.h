// The language's tagged values as registered enumerations (package `script`):
//   script.Const  literals             CInt, CFloat, CString
//   script.CType  type annotations     CTPath, CTFun, CTAnon, CTParent
//   script.Expr   syntax tree nodes    EConst ... ESwitch (24 constructors)
//   script.Error  failures             EInvalidChar ... EInvalidAccess
// Constructor indexes are those of the language's tables; the parser and interpreter
// dispatch on them, and a raised Error's text is its tagged-value text, e.g.
// "EUnknownVariable(foo)" or "EUnterminatedString".
#pragma once

#include <cstdint>

#include "runtime/Class.h"
#include "runtime/Value.h"

namespace script {

enum class ErrorCode : std::uint8_t {
    InvalidChar = 0,      // (character code)
    Unexpected,           // (token text)
    UnterminatedString,   //
    UnterminatedComment,  //
    UnknownVariable,      // (name)
    InvalidIterator,      // (text of the value)
    InvalidOp,            // (operator)
    InvalidAccess,        // (field name)
};

enum class ConstIndex : std::uint8_t { CInt = 0, CFloat, CString };
enum class CTypeIndex : std::uint8_t { CTPath = 0, CTFun, CTAnon, CTParent };

const runtime::Enum& errorEnum();
const runtime::Enum& constEnum();
const runtime::Enum& ctypeEnum();
const runtime::Enum& exprEnum();

// Registers the four enumerations and the standard static classes scripts use (Std).
// Idempotent; the parser and interpreter call it themselves.
void registerScriptClasses();

runtime::Value makeError(ErrorCode code);
runtime::Value makeError(ErrorCode code, runtime::Value arg);
[[noreturn]] void raiseError(ErrorCode code);
[[noreturn]] void raiseError(ErrorCode code, runtime::Value arg);

// The constructor index of a raised Error value, or -1 when the value is not one.
int errorIndex(const runtime::Value& v);

}  // namespace script
