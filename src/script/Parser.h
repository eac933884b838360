// The script language's tokenizer and parser.
//
//   script::Parser parser;
//   script::ProgramPtr p = parser.parseString(text);   // raises runtime::Failure
//   // on failure: the Failure's value is a script.Error (or a string); parser.line
//   // is the line the reader had reached.
//
// The source is read byte by byte; outside string literals and comments it is ASCII.
// Operator characters are taken in whole runs ("a=-1" has the operator "=-", which the
// interpreter rejects when it is evaluated), and the operator priorities are the
// language's own: "%" binds tighter than "*" and "/", the bitwise operators tighter than
// the comparisons, and "..." sits between the comparisons and "&&".
//
// One text at a time per instance; a parser can parse any number of texts in turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Value.h"
#include "script/Syntax.h"

namespace script {

// Token kinds, in the order of the language's Token constructors.
enum class Tok : std::uint8_t {
    Eof,
    Const,
    Id,
    Op,
    POpen,
    PClose,
    BrOpen,
    BrClose,
    Dot,
    Comma,
    Semicolon,
    BkOpen,
    BkClose,
    Question,
    DoubleDot,
};

struct Token {
    Tok kind = Tok::Eof;
    runtime::Value value;  // Const: the literal (Int, Float or String)
    std::string text;      // Id, Op: the identifier or operator
    bool is(Tok k) const { return kind == k; }
    bool isId(std::string_view w) const { return kind == Tok::Id && text == w; }
    bool isOp(std::string_view w) const { return kind == Tok::Op && text == w; }
};

class Parser {
public:
    Parser();

    // Sets `line` to 1 and parses the whole text: the one statement it holds, or a block
    // of all its statements (an empty block for none).
    ProgramPtr parseString(std::string_view text);
    // As parseString, without resetting `line`.
    ProgramPtr parse(std::string_view text);

    int line = 1;
    std::string opChars = "+*/-=!><&|^%~";
    std::string identChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
    bool allowJSON = false;   // admits "\/" and "\uXXXX" escapes, and quoted object keys
    bool allowTypes = false;  // admits type annotations

    // Operator tables: priority (lower binds tighter; -1 when absent), right
    // associativity, and unary operators (true for those that may also stand after
    // their operand).
    int priority(std::string_view op) const;
    bool rightAssoc(std::string_view op) const;
    bool isUnop(std::string_view op, bool* postfix = nullptr) const;

    // --- The token side, open for tests and tools ---
    // Starts reading a text: empty token stack, no pending character, character classes
    // rebuilt from opChars and identChars. `line` is left as it is.
    void beginInput(std::string_view text);
    Token token();
    void push(Token tk);
    static std::string tokenString(const Token& tk);

private:
    // Reading bytes.
    int readChar();
    int takeChar();         // the pushed-back character, else the next one read
    bool readByte(int& c);  // the reader's own read: false at the end of the text
    [[noreturn]] void invalidChar(int c);
    [[noreturn]] void unexpected(const Token& tk);
    void ensure(Tok k);
    Token readNumber(int first);
    Token readPoint();
    std::string readString(int quote);
    std::optional<Token> tokenComment(std::string op, int c);
    void checkStack();

    // Grammar.
    ExprPtr parseFullExpr();
    // An expression; its node gets the line of its first token.
    ExprPtr parseExpr();
    ExprPtr parseExprStartingWith(Token tk);
    ExprPtr parseExprNext(ExprPtr e);
    ExprPtr parseBraceOpen();
    ExprPtr parseObject();
    ExprPtr parseStructure(const std::string& id);
    std::vector<ExprPtr> parseExprList(Tok end);
    ExprPtr makeBinop(std::string op, ExprPtr e1, ExprPtr e);
    ExprPtr makeUnop(std::string op, ExprPtr e);
    static bool isBlock(const Expr* e);
    ExprPtr parseIf();
    ExprPtr parseVar();
    ExprPtr parseFor();
    ExprPtr parseFunction();
    ExprPtr parseReturn();
    ExprPtr parseNew();
    ExprPtr parseTry();
    ExprPtr parseSwitch();
    runtime::Value parseType();
    runtime::Value parseTypeNext(runtime::Value t);

    runtime::StringTable<int> opPriority_;
    runtime::StringTable<bool> opRightAssoc_;
    runtime::StringTable<bool> unops_;

    std::string_view input_;
    std::size_t pos_ = 0;
    int char_ = 0;  // one pushed-back character, -1 for none
    bool ops_[256] = {};
    bool idents_[256] = {};
    std::vector<Token> tokens_;  // pushed-back tokens, newest last
    std::uintptr_t stackBase_ = 0;
};

}  // namespace script
