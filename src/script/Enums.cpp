/*
 * Builds the script enumerations on first use and turns error codes into values that can be
 * raised. Each accessor keeps the registry's result in a function-local static reference, so its
 * registration runs once and later calls return the same Enum. raiseError goes through makeError
 * and so through errorEnum, which lets an error be raised even before registerScriptClasses has
 * run.
 */
#include "script/Enums.h"

#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "script/Stdlib.h"

namespace script {

using runtime::Enum;
using runtime::Registry;

const Enum& errorEnum() {
    // The order must match ErrorCode, since makeError casts the code straight to a constructor
    // index: UnknownVariable is 4 and picks the fifth entry, EUnknownVariable, which takes one
    // argument.
    static const Enum& e = Registry::instance().addEnum("script.Error", {{"EInvalidChar", 1},
                                                                         {"EUnexpected", 1},
                                                                         {"EUnterminatedString", 0},
                                                                         {"EUnterminatedComment", 0},
                                                                         {"EUnknownVariable", 1},
                                                                         {"EInvalidIterator", 1},
                                                                         {"EInvalidOp", 1},
                                                                         {"EInvalidAccess", 1}});
    return e;
}

const Enum& constEnum() {
    static const Enum& e =
        Registry::instance().addEnum("script.Const", {{"CInt", 1}, {"CFloat", 1}, {"CString", 1}});
    return e;
}

const Enum& ctypeEnum() {
    static const Enum& e = Registry::instance().addEnum(
        "script.CType", {{"CTPath", 2}, {"CTFun", 2}, {"CTAnon", 1}, {"CTParent", 1}});
    return e;
}

const Enum& exprEnum() {
    static const Enum& e = Registry::instance().addEnum(
        "script.Expr", {{"EConst", 1},  {"EIdent", 1},  {"EVar", 3},       {"EParent", 1},   {"EBlock", 1},
                        {"EField", 2},  {"EBinop", 3},  {"EUnop", 3},      {"ECall", 2},     {"EIf", 3},
                        {"EWhile", 2},  {"EFor", 3},    {"EBreak", 0},     {"EContinue", 0}, {"EFunction", 4},
                        {"EReturn", 1}, {"EArray", 2},  {"EArrayDecl", 1}, {"ENew", 2},      {"EThrow", 1},
                        {"ETry", 4},    {"EObject", 1}, {"ETernary", 3},   {"ESwitch", 3}});
    return e;
}

void registerScriptClasses() {
    errorEnum();
    constEnum();
    ctypeEnum();
    exprEnum();
    stdClass();
}

// Suits the codes whose entry in errorEnum has 0 arguments, UnterminatedString and
// UnterminatedComment; the other codes need the overload with arg.
runtime::Value makeError(ErrorCode code) {
    return runtime::Value(errorEnum().create(static_cast<int>(code)));
}

runtime::Value makeError(ErrorCode code, runtime::Value arg) {
    return runtime::Value(errorEnum().create(static_cast<int>(code), {std::move(arg)}));
}

void raiseError(ErrorCode code) { runtime::raise(makeError(code)); }
void raiseError(ErrorCode code, runtime::Value arg) { runtime::raise(makeError(code, std::move(arg))); }

int errorIndex(const runtime::Value& v) {
    auto* e = v.as<runtime::EnumValue>();
    // Comparing the type's address tells enumerations apart: a CInt value also has index 0, like
    // EInvalidChar, yet gives -1.
    return e && &e->type == &errorEnum() ? e->index : -1;
}

}  // namespace script
