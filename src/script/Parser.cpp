// Sections: construction and tables, reading bytes and tokens, statements and
// expressions, keyword forms, type annotations.
#include "script/Parser.h"

#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "script/Enums.h"
#include "script/StackGuard.h"

namespace script {

using runtime::Value;

namespace {
template <class T, class... A>
std::unique_ptr<T> node(A&&... a) {
    return std::make_unique<T>(std::forward<A>(a)...);
}
Token simple(Tok k) { return Token{k, {}, {}}; }
Token opToken(std::string op) { return Token{Tok::Op, {}, std::move(op)}; }
Token constToken(Value v) { return Token{Tok::Const, std::move(v), {}}; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
// Gives -1 for anything that is not a hex digit. readNumber uses that to find the end of a hex
// number, and the 0 that readChar gives at the end of input ends it too.
int hexValue(int c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
// Three bytes are enough because the caller reads exactly four hex digits, so k is at most 0xFFFF.
// For 0xE9 the two-byte branch gives 0xC0 + 3 = 0xC3 and 0x80 + 0x29 = 0xA9.
void appendUtf8(std::string& out, int k) {
    if (k <= 0x7F) {
        out += static_cast<char>(k);
    } else if (k <= 0x7FF) {
        out += static_cast<char>(0xC0 + (k >> 6));
        out += static_cast<char>(0x80 + (k & 63));
    } else {
        out += static_cast<char>(0xE0 + (k >> 12));
        out += static_cast<char>(0x80 + ((k >> 6) & 63));
        out += static_cast<char>(0x80 + (k & 63));
    }
}
}  // namespace

// --- Construction and tables -----------------------------------------------------------

Parser::Parser() {
    registerScriptClasses();
    // The row number becomes the priority, and a smaller number binds tighter: "%" is 0,
    // assignments are 9. makeBinop compares these numbers, so the row chosen for a new operator
    // decides how it groups.
    const std::vector<std::vector<const char*>> priorities = {
        {"%"},           {"*", "/"},
        {"+", "-"},      {"<<", ">>", ">>>"},
        {"|", "&", "^"}, {"==", "!=", ">", "<", ">=", "<="},
        {"..."},         {"&&"},
        {"||"},          {"=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", ">>>=", "|=", "&=", "^="},
    };
    for (std::size_t p = 0; p < priorities.size(); ++p)
        for (const char* op : priorities[p]) opPriority_.emplace(op, static_cast<int>(p));
    // Takes the last row as the right-associative one, so the assignments must stay last in the
    // table.
    for (const char* op : priorities.back()) opRightAssoc_.emplace(op, true);
    // The flag says whether the operator may also follow its operand. "-" has false, so after an
    // operand parseExprNext reads it as the binary operator.
    unops_ = {{"!", false}, {"++", true}, {"--", true}, {"-", false}, {"~", false}};
}

// -1 marks an operator outside the table. makeBinop does not move such an operator down into a
// binary right operand, but lets a known left-associative one move past it.
int Parser::priority(std::string_view op) const {
    auto it = opPriority_.find(op);
    return it == opPriority_.end() ? -1 : it->second;
}

bool Parser::rightAssoc(std::string_view op) const { return opRightAssoc_.find(op) != opRightAssoc_.end(); }

// Leaves *postfix untouched when op is no unary operator, so a caller that passes it must set it
// first.
bool Parser::isUnop(std::string_view op, bool* postfix) const {
    auto it = unops_.find(op);
    if (it == unops_.end()) return false;
    if (postfix) *postfix = it->second;
    return true;
}

// Counts lines from 1. parse leaves line as it is, so there the count goes on from its present
// value.
ProgramPtr Parser::parseString(std::string_view text) {
    line = 1;
    return parse(text);
}

// One token is read to test for the end and pushed back for parseFullExpr, which also takes the
// semicolon. An operator reads its whole right side first, and makeBinop and makeUnop regroup by
// priority afterwards. resolveProgram runs once, over the finished tree.
ProgramPtr Parser::parse(std::string_view text) {
    beginInput(text);
    StackGuard guard(stackBase_);
    std::vector<ExprPtr> statements;
    for (;;) {
        Token tk = token();
        if (tk.is(Tok::Eof)) break;
        push(std::move(tk));
        statements.push_back(parseFullExpr());
    }
    auto program = std::make_shared<Program>();
    // A single statement becomes the root itself. Several give a block, and so does empty text,
    // with no expressions in it.
    if (statements.size() == 1) {
        program->root = std::move(statements.front());
    } else {
        auto block = node<BlockExpr>();
        block->exprs = std::move(statements);
        program->root = std::move(block);
    }
    resolveProgram(*program);
    return program;
}

// --- Reading bytes and tokens ----------------------------------------------------------

void Parser::beginInput(std::string_view text) {
    // Pushed-back tokens and the held character may be left over from an earlier parse that raised
    // midway; they must not reach the new text.
    tokens_.clear();
    char_ = -1;
    input_ = text;
    pos_ = 0;
    std::fill(std::begin(ops_), std::end(ops_), false);
    std::fill(std::begin(idents_), std::end(idents_), false);
    for (unsigned char c : opChars) ops_[c] = true;
    for (unsigned char c : identChars) idents_[c] = true;
}

// Reads past char_, so it may be called only while char_ is -1. At the end of input it gives 0
// every time, so token() can return Eof repeatedly.
int Parser::readChar() { return pos_ < input_.size() ? static_cast<unsigned char>(input_[pos_++]) : 0; }

// char_ holds at most one character read too far, with -1 for none. The test is "< 0" because a
// held 0 is valid: it stands for the end of input.
int Parser::takeChar() {
    if (char_ < 0) return readChar();
    int c = char_;
    char_ = -1;
    return c;
}

// Tells the end of input apart from a zero byte, which readChar cannot, so strings and comments
// may contain one.
bool Parser::readByte(int& c) {
    if (pos_ >= input_.size()) return false;
    c = static_cast<unsigned char>(input_[pos_++]);
    return true;
}

void Parser::invalidChar(int c) { raiseError(ErrorCode::InvalidChar, c); }

// Callers count on this not returning: in parseExprStartingWith, control would otherwise run on
// from an operator that is not unary into the "{" case.
void Parser::unexpected(const Token& tk) { raiseError(ErrorCode::Unexpected, tokenString(tk)); }

void Parser::ensure(Tok k) {
    Token tk = token();
    if (!tk.is(k)) unexpected(tk);
}

// tokens_ is a stack: the token pushed last is read first. To give back two tokens, push the later
// one first.
void Parser::push(Token tk) { tokens_.push_back(std::move(tk)); }

// Called first in parseExpr, parseExprNext, makeBinop, makeUnop and parseType, which recurse as
// deep as the text nests. A new method that recurses this way needs the call too.
void Parser::checkStack() {
    if (stackExhausted(stackBase_)) runtime::raise(Value(kStackOverflow));
}

std::string Parser::tokenString(const Token& tk) {
    switch (tk.kind) {
        case Tok::Eof:
            return "<eof>";
        case Tok::Const:
            // This is the value's text, not its spelling in the source: 0x10 was already read as
            // the number 16.
            return runtime::toString(tk.value);
        case Tok::Id:
        case Tok::Op:
            return tk.text;
        case Tok::POpen:
            return "(";
        case Tok::PClose:
            return ")";
        case Tok::BrOpen:
            return "{";
        case Tok::BrClose:
            return "}";
        case Tok::Dot:
            return ".";
        case Tok::Comma:
            return ",";
        case Tok::Semicolon:
            return ";";
        case Tok::BkOpen:
            return "[";
        case Tok::BkClose:
            return "]";
        case Tok::Question:
            return "?";
        case Tok::DoubleDot:
            return ":";
    }
    return "";
}

// Characters are read only when no pushed-back token is waiting. A token pushed while another is
// being read, as readNumber does, is therefore the next one after it.
Token Parser::token() {
    if (!tokens_.empty()) {
        Token tk = std::move(tokens_.back());
        tokens_.pop_back();
        return tk;
    }
    int c = takeChar();
    for (;;) {
        switch (c) {
            case 0:
                return simple(Tok::Eof);
            case ' ':
            case '\t':
            case '\r':
                c = readChar();
                continue;
            case '\n':
                // Counts the line ends between tokens; readString and tokenComment count those
                // inside strings and block comments.
                ++line;
                c = readChar();
                continue;
            case '"':
            case '\'':
                return constToken(Value(readString(c)));
            case '.':
                return readPoint();
            case '(':
                return simple(Tok::POpen);
            case ')':
                return simple(Tok::PClose);
            case '{':
                return simple(Tok::BrOpen);
            case '}':
                return simple(Tok::BrClose);
            case '[':
                return simple(Tok::BkOpen);
            case ']':
                return simple(Tok::BkClose);
            case ',':
                return simple(Tok::Comma);
            case ';':
                return simple(Tok::Semicolon);
            case '?':
                return simple(Tok::Question);
            case ':':
                return simple(Tok::DoubleDot);
            default:
                break;
        }
        // Tested before idents_, so a run that starts with a digit is read as a number even if
        // identChars holds digits.
        if (isDigit(c)) return readNumber(c);
        // The longest run of operator characters is one token, so ">>>=" arrives whole, and two
        // operators side by side need a space between them.
        if (ops_[c]) {
            std::string op(1, static_cast<char>(c));
            for (c = readChar(); ops_[c]; c = readChar()) op += static_cast<char>(c);
            if (op[0] == '/') {
                // A plain operator such as "/=" comes back as a token. After a comment, reading
                // goes on through takeChar, not readChar, because a line comment leaves its line
                // end in char_.
                std::optional<Token> tk = tokenComment(std::move(op), c);
                if (tk) return std::move(*tk);
                // A comment was skipped: read on after it (a loop, not a call per comment).
                c = takeChar();
                continue;
            }
            // The character that ended the run belongs to the next token.
            char_ = c;
            return opToken(std::move(op));
        }
        if (idents_[c]) {
            Token tk{Tok::Id, {}, std::string(1, static_cast<char>(c))};
            for (c = readChar(); idents_[c]; c = readChar()) tk.text += static_cast<char>(c);
            char_ = c;
            return tk;
        }
        invalidChar(c);
    }
}

// n holds the digits as a double, e the decimal scale: 0 before a point, then multiplied
// by 10 per character read after it, so a float is n * 10 / e.
Token Parser::readNumber(int first) {
    double n = first - '0';
    double e = 0;
    for (;;) {
        int c = readChar();
        // Also runs for the character that ends the number, hence the extra factor 10 in the
        // result. In "12.5;" the point sets e to 1, "5" makes n 125 and e 10, ";" makes e 100, and
        // 125 * 10 / 100 is 12.5.
        e *= 10;
        if (isDigit(c)) {
            n = n * 10 + (c - '0');
            continue;
        }
        if (c == '.') {
            // This is a second point. e is 10 only if it comes straight after the first one, so
            // "1...5" is split here while "1.5." raises an error.
            if (e > 0) {
                // "1...5": the number, then the interval operator.
                if (e == 10 && readChar() == '.') {
                    // All three points are consumed by now, so the operator has to be queued; it
                    // is read right after the number returned below.
                    push(opToken("..."));
                    int i = runtime::truncToInt(n);
                    return constToken(i == n ? Value(i) : Value(n));
                }
                invalidChar('.');
            }
            // Marks the point as seen. Until then e is 0 and multiplying by 10 leaves it 0; from
            // here on it grows.
            e = 1;
            continue;
        }
        if (c == 'x') {
            // Only a zero without a point may stand before the "x".
            if (n > 0 || e > 0) invalidChar('x');
            // Unsigned, so longer numbers wrap and keep their low 32 bits: 0xFFFFFFFF becomes the
            // Int -1.
            std::uint32_t v = 0;
            for (;;) {
                int h = readChar();
                int d = hexValue(h);
                if (d < 0) {
                    char_ = h;
                    return constToken(Value(static_cast<int>(v)));
                }
                v = v * 16 + static_cast<std::uint32_t>(d);
            }
        }
        char_ = c;
        if (e > 0) return constToken(Value(n * 10 / e));
        // A whole number that fits an int becomes an Int. 3000000000 does not fit, so i differs
        // from n and the constant is a Float.
        int i = runtime::truncToInt(n);
        return constToken(i == n ? Value(i) : Value(n));
    }
}

// The first point is already taken. Two more give the interval operator, and a digit starts a
// fraction without a leading zero: ".25" is 25 / 100. Otherwise it is a plain point, and c is held
// for the next token.
Token Parser::readPoint() {
    int c = readChar();
    if (c == '.') {
        c = readChar();
        if (c != '.') invalidChar(c);
        return opToken("...");
    }
    if (isDigit(c)) {
        double digits = 0, scale = 1;
        for (; isDigit(c); c = readChar()) {
            digits = digits * 10 + (c - '0');
            scale *= 10;
        }
        char_ = c;
        return constToken(Value(digits / scale));
    }
    char_ = c;
    return simple(Tok::Dot);
}

// Reads up to the same quote mark that opened the string; the other kind is an ordinary character
// inside. A string may run over several lines.
std::string Parser::readString(int quote) {
    const int startLine = line;
    std::string out;
    bool escape = false;
    // By the time the end is noticed, line may have moved on through the rest of the text, so it
    // is put back to where the string opened.
    auto unterminated = [&]() {
        line = startLine;
        raiseError(ErrorCode::UnterminatedString);
    };
    for (;;) {
        int c;
        if (!readByte(c)) unterminated();
        if (escape) {
            escape = false;
            switch (c) {
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case '"':
                case '\'':
                case '\\':
                    out += static_cast<char>(c);
                    break;
                case '/':
                    if (!allowJSON) invalidChar(c);
                    out += '/';
                    break;
                case 'u': {
                    if (!allowJSON) invalidChar(c);
                    // The loop below reads input_ without testing for its end, so four bytes must
                    // be left.
                    if (input_.size() - pos_ < 4) unterminated();
                    int k = 0;
                    for (int i = 0; i < 4; ++i) {
                        int h = static_cast<unsigned char>(input_[pos_++]);
                        int d = hexValue(h);
                        if (d < 0) invalidChar(h);
                        k = k * 16 + d;
                    }
                    appendUtf8(out, k);
                    break;
                }
                default:
                    invalidChar(c);
            }
            continue;
        }
        if (c == '\\') {
            escape = true;
        } else if (c == quote) {
            return out;
        } else {
            out += static_cast<char>(c);
            if (c == '\n') ++line;
        }
    }
}

// `op` is a run of operator characters starting with a slash; `c` the character after it.
// Nothing when a comment was skipped: the caller reads on after it.
std::optional<Token> Parser::tokenComment(std::string op, int c) {
    if (op.size() > 1 && op[1] == '/') {
        // c is tested before anything is read, as it may already be the line end when the comment
        // is empty. Running out of input ends the comment without an error.
        while (c != '\n' && c != '\r') {
            if (!readByte(c)) return std::nullopt;
        }
        char_ = c;  // the line end is counted by token()
        return std::nullopt;
    }
    if (op.size() > 1 && op[1] == '*') {
        const int startLine = line;
        for (;;) {
            while (c != '*') {
                if (c == '\n') ++line;
                if (!readByte(c)) {
                    line = startLine;
                    raiseError(ErrorCode::UnterminatedComment);
                }
            }
            if (!readByte(c)) {
                line = startLine;
                raiseError(ErrorCode::UnterminatedComment);
            }
            if (c == '/') return std::nullopt;
        }
    }
    char_ = c;
    return opToken(std::move(op));
}

// --- Statements and expressions --------------------------------------------------------

ExprPtr Parser::parseFullExpr() {
    ExprPtr e = parseExpr();
    Token tk = token();
    if (tk.is(Tok::Semicolon) || tk.is(Tok::Eof)) return e;
    if (!isBlock(e.get())) unexpected(tk);
    push(std::move(tk));
    return e;
}

// Tells whether a statement may end without a semicolon, by following the part that was read last.
// "f = function() {...}" leads from the operator to its right side, then to the function body,
// which is a block. Kinds not listed need a semicolon or the end of the text.
bool Parser::isBlock(const Expr* e) {
    switch (e->kind) {
        case ExprKind::Block:
        case ExprKind::Object:
        case ExprKind::Switch:
            return true;
        case ExprKind::Var: {
            auto* v = static_cast<const VarExpr*>(e);
            return v->init && isBlock(v->init.get());
        }
        case ExprKind::If: {
            auto* i = static_cast<const IfExpr*>(e);
            return isBlock(i->otherwise ? i->otherwise.get() : i->then.get());
        }
        case ExprKind::Binop:
            return isBlock(static_cast<const BinopExpr*>(e)->right.get());
        case ExprKind::Unop: {
            auto* u = static_cast<const UnopExpr*>(e);
            return !u->prefix && isBlock(u->e.get());
        }
        case ExprKind::While:
            return isBlock(static_cast<const WhileExpr*>(e)->body.get());
        case ExprKind::For:
            return isBlock(static_cast<const ForExpr*>(e)->body.get());
        case ExprKind::Function:
            return isBlock(static_cast<const FunctionExpr*>(e)->body.get());
        case ExprKind::Return: {
            auto* r = static_cast<const ReturnExpr*>(e);
            return r->e && isBlock(r->e.get());
        }
        default:
            return false;
    }
}

ExprPtr Parser::parseExpr() {
    checkStack();
    Token tk = token();
    // Taken after the first token is read, so that line breaks in front of it are counted.
    const int start = line;
    ExprPtr e = parseExprStartingWith(std::move(tk));
    // makeBinop may return the regrouped right operand, which an inner parseExpr has already given
    // a line; that line is kept.
    if (e->line == 0) e->line = start;
    return e;
}

// The first token picks the form, and parseExprNext then adds suffixes and operators. A unary
// operator skips that step, because parseExpr has already read everything after its operand.
ExprPtr Parser::parseExprStartingWith(Token tk) {
    switch (tk.kind) {
        case Tok::Id: {
            // Keyword forms are tried first, so their words cannot name a variable. Null means an
            // ordinary name.
            ExprPtr n = parseStructure(tk.text);
            if (!n) n = node<IdentExpr>(std::move(tk.text));
            return parseExprNext(std::move(n));
        }
        case Tok::Const:
            return parseExprNext(node<ConstExpr>(std::move(tk.value)));
        case Tok::POpen: {
            ExprPtr e = parseExpr();
            ensure(Tok::PClose);
            // The brackets stay in the tree as a node so that makeBinop does not regroup into
            // them. Without it, 2 * (3 + 4) would turn into (2 * 3) + 4, which is 10 and not 14.
            return parseExprNext(node<ParentExpr>(std::move(e)));
        }
        case Tok::Op:
            if (isUnop(tk.text)) {
                ExprPtr operand = parseExpr();
                return makeUnop(std::move(tk.text), std::move(operand));
            }
            unexpected(tk);
        case Tok::BrOpen:
            return parseBraceOpen();
        case Tok::BkOpen: {
            auto a = node<ArrayDeclExpr>();
            tk = token();
            while (!tk.is(Tok::BkClose)) {
                push(std::move(tk));
                a->items.push_back(parseExpr());
                tk = token();
                // A comma after an item is taken if present, so "[1, 2,]" has two items.
                if (tk.is(Tok::Comma)) tk = token();
            }
            return parseExprNext(std::move(a));
        }
        default:
            unexpected(tk);
    }
}

// After "{": an empty object, an object literal (a name and a colon follow) or a block.
ExprPtr Parser::parseBraceOpen() {
    Token tk = token();
    if (tk.is(Tok::BrClose)) return parseExprNext(node<ObjectExpr>());
    if (tk.is(Tok::Id) || (tk.is(Tok::Const) && tk.value.isString() && allowJSON)) {
        Token next = token();
        bool colon = next.is(Tok::DoubleDot);
        // Deciding took two tokens. The later one goes back first, so that tk is read first again.
        push(std::move(next));
        push(std::move(tk));
        if (colon) return parseExprNext(parseObject());
    } else {
        push(std::move(tk));
    }
    auto block = node<BlockExpr>();
    // The first statement is read without a test for "}", since "{}" was already taken as an
    // object. If the "}" is missing, parseExpr raises when it meets the end of the text.
    for (;;) {
        block->exprs.push_back(parseFullExpr());
        tk = token();
        if (tk.is(Tok::BrClose)) break;
        push(std::move(tk));
    }
    // Returned without parseExprNext, so a "(" or "[" after the closing brace is not taken here as
    // a call or an index.
    return block;
}

// The "{" is already taken. The brace is tested before each name, so a comma may stand in front of
// it. A repeated name is stored twice, in source order.
ExprPtr Parser::parseObject() {
    auto obj = node<ObjectExpr>();
    for (;;) {
        Token tk = token();
        if (tk.is(Tok::BrClose)) break;
        std::string name;
        if (tk.is(Tok::Id)) {
            name = std::move(tk.text);
        } else if (tk.is(Tok::Const) && allowJSON && tk.value.isString()) {
            name = tk.value.asString();
        } else {
            unexpected(tk);
        }
        ensure(Tok::DoubleDot);
        ExprPtr e = parseExpr();
        obj->fields.push_back({std::move(name), std::move(e)});
        tk = token();
        if (tk.is(Tok::BrClose)) break;
        if (!tk.is(Tok::Comma)) unexpected(tk);
    }
    return parseExprNext(std::move(obj));
}

// Recurses once per suffix, so long chains such as a.b.c... or f()()... are bounded too.
ExprPtr Parser::parseExprNext(ExprPtr e) {
    checkStack();
    Token tk = token();
    switch (tk.kind) {
        case Tok::Op: {
            bool postfix = false;
            if (isUnop(tk.text, &postfix) && postfix) {
                // The operator is left for the next expression. In "if (c) ++i" the condition is a
                // ParentExpr, and without this test "++" would be applied to it instead of to i.
                if (isBlock(e.get()) || e->kind == ExprKind::Parent) {
                    push(std::move(tk));
                    return e;
                }
                return parseExprNext(node<UnopExpr>(std::move(tk.text), false, std::move(e)));
            }
            ExprPtr right = parseExpr();
            return makeBinop(std::move(tk.text), std::move(e), std::move(right));
        }
        case Tok::Dot: {
            Token name = token();
            // Only the token kind is checked, so a keyword such as "new" can be a field name after
            // a point.
            if (!name.is(Tok::Id)) unexpected(name);
            return parseExprNext(node<FieldExpr>(std::move(e), std::move(name.text)));
        }
        case Tok::POpen: {
            auto args = parseExprList(Tok::PClose);
            return parseExprNext(node<CallExpr>(std::move(e), std::move(args)));
        }
        case Tok::BkOpen: {
            ExprPtr index = parseExpr();
            ensure(Tok::BkClose);
            return parseExprNext(node<ArrayExpr>(std::move(e), std::move(index)));
        }
        // e is only the nearest operand here: "a > b ? x : y" arrives with b, and makeBinop later
        // moves "a >" into the condition.
        case Tok::Question: {
            ExprPtr a = parseExpr();
            ensure(Tok::DoubleDot);
            ExprPtr b = parseExpr();
            return node<TernaryExpr>(std::move(e), std::move(a), std::move(b));
        }
        default:
            push(std::move(tk));
            return e;
    }
}

// The right operand was parsed whole; rotate the new operator down into it until the
// priorities hold.
ExprPtr Parser::makeBinop(std::string op, ExprPtr e1, ExprPtr e) {
    checkStack();
    if (e->kind == ExprKind::Binop) {
        auto& b = static_cast<BinopExpr&>(*e);
        int p = priority(op), p2 = priority(b.op);
        // In "a - b - c", e is b - c with equal priority, so "a -" moves into its left side and
        // gives (a - b) - c. In "a + b * c" the priorities are 2 and 1, so nothing moves.
        if (p >= 0 && (p2 < 0 || p <= p2) && !rightAssoc(op)) {
            // The left side is regrouped by the same rule. For "a - b * c + d" it is b * c, which
            // binds tighter, so the whole becomes (a - (b * c)) + d.
            b.left = makeBinop(std::move(op), std::move(e1), std::move(b.left));
            return e;
        }
        return node<BinopExpr>(std::move(op), std::move(e1), std::move(e));
    }
    // A ternary binds looser than the other operators but not than an assignment: "a > b ? x : y"
    // tests a > b, while "a = b ? x : y" assigns the chosen value.
    if (e->kind == ExprKind::Ternary && !rightAssoc(op)) {
        auto& t = static_cast<TernaryExpr&>(*e);
        t.cond = makeBinop(std::move(op), std::move(e1), std::move(t.cond));
        return e;
    }
    return node<BinopExpr>(std::move(op), std::move(e1), std::move(e));
}

// The operand is the whole expression that follows; push the operator down to its
// leftmost operand.
ExprPtr Parser::makeUnop(std::string op, ExprPtr e) {
    checkStack();
    // "-a + b" arrives with a + b as e and becomes (-a) + b. A ParentExpr is neither of these
    // kinds and stops the descent, so -(a + b) negates the sum.
    if (e->kind == ExprKind::Binop) {
        auto& b = static_cast<BinopExpr&>(*e);
        b.left = makeUnop(std::move(op), std::move(b.left));
        return e;
    }
    if (e->kind == ExprKind::Ternary) {
        auto& t = static_cast<TernaryExpr&>(*e);
        t.cond = makeUnop(std::move(op), std::move(t.cond));
        return e;
    }
    return node<UnopExpr>(std::move(op), true, std::move(e));
}

// The opening token is already taken. An empty list is accepted, but a comma must be followed by
// an expression: in "f(a,)" parseExpr meets the ")" and raises.
std::vector<ExprPtr> Parser::parseExprList(Tok end) {
    std::vector<ExprPtr> list;
    Token tk = token();
    if (tk.is(end)) return list;
    push(std::move(tk));
    for (;;) {
        list.push_back(parseExpr());
        tk = token();
        if (tk.is(Tok::Comma)) continue;
        if (tk.is(end)) break;
        unexpected(tk);
    }
    return list;
}

// --- Keyword forms ---------------------------------------------------------------------

ExprPtr Parser::parseStructure(const std::string& id) {
    if (id == "if") return parseIf();
    if (id == "var") return parseVar();
    if (id == "while") {
        // Separate statements fix the reading order. As arguments of one call, the two parseExpr
        // calls could run in either order.
        ExprPtr cond = parseExpr();
        ExprPtr body = parseExpr();
        return node<WhileExpr>(std::move(cond), std::move(body));
    }
    if (id == "for") return parseFor();
    if (id == "break") return node<BreakExpr>();
    if (id == "continue") return node<ContinueExpr>();
    // parseIf takes the "else" that belongs to it, so one that arrives here has no "if".
    if (id == "else") unexpected(Token{Tok::Id, {}, id});
    if (id == "function") return parseFunction();
    if (id == "return") return parseReturn();
    if (id == "new") return parseNew();
    if (id == "throw") return node<ThrowExpr>(parseExpr());
    if (id == "try") return parseTry();
    if (id == "switch") return parseSwitch();
    return nullptr;
}

// A semicolon before "else" is optional; without an else it is put back to end the
// statement.
ExprPtr Parser::parseIf() {
    ExprPtr cond = parseExpr();
    ExprPtr then = parseExpr();
    Token tk = token();
    bool semicolon = false;
    if (tk.is(Tok::Semicolon)) {
        semicolon = true;
        tk = token();
    }
    ExprPtr otherwise;
    if (tk.isId("else")) {
        otherwise = parseExpr();
    } else {
        // The semicolon is pushed last so that it is read first. In "if (a) b; c" parseFullExpr
        // needs it to end the statement; otherwise it would meet "c" and raise.
        push(std::move(tk));
        if (semicolon) push(simple(Tok::Semicolon));
    }
    return node<IfExpr>(std::move(cond), std::move(then), std::move(otherwise));
}

ExprPtr Parser::parseVar() {
    Token tk = token();
    if (!tk.is(Tok::Id)) unexpected(tk);
    auto v = node<VarExpr>();
    v->id.name = std::move(tk.text);
    tk = token();
    // Without allowTypes the colon is not taken here and goes back for the caller.
    if (tk.is(Tok::DoubleDot) && allowTypes) {
        v->type = parseType();
        tk = token();
    }
    if (tk.isOp("="))
        v->init = parseExpr();
    else
        push(std::move(tk));
    return v;
}

ExprPtr Parser::parseFor() {
    ensure(Tok::POpen);
    Token tk = token();
    if (!tk.is(Tok::Id)) unexpected(tk);
    auto f = node<ForExpr>();
    f->var.name = std::move(tk.text);
    tk = token();
    // "in" arrives as an ordinary name and is recognised by its text.
    if (!tk.isId("in")) unexpected(tk);
    f->iterated = parseExpr();
    ensure(Tok::PClose);
    f->body = parseExpr();
    return f;
}

ExprPtr Parser::parseFunction() {
    auto f = node<FunctionExpr>();
    Token tk = token();
    // The name is optional. Any other token goes back, so that ensure can check it for the "(".
    if (tk.is(Tok::Id)) {
        f->hasName = true;
        f->name.name = std::move(tk.text);
    } else {
        push(std::move(tk));
    }
    ensure(Tok::POpen);
    tk = token();
    if (!tk.is(Tok::PClose)) {
        // Each round begins with the first token of a parameter in tk. A comma must lead to
        // another parameter, so "(a,)" raises.
        for (;;) {
            Param p;
            if (tk.is(Tok::Question)) {
                p.opt = true;
                tk = token();
            }
            if (!tk.is(Tok::Id)) unexpected(tk);
            p.id.name = std::move(tk.text);
            tk = token();
            if (tk.is(Tok::DoubleDot) && allowTypes) {
                p.hasType = true;
                p.type = parseType();
                tk = token();
            }
            f->params.push_back(std::move(p));
            if (tk.is(Tok::PClose)) break;
            if (!tk.is(Tok::Comma)) unexpected(tk);
            tk = token();
        }
    }
    // Without allowTypes a colon here is left to parseExpr, which raises on it.
    if (allowTypes) {
        tk = token();
        if (tk.is(Tok::DoubleDot))
            f->resultType = parseType();
        else
            push(std::move(tk));
    }
    // The body can be any expression, so "function(x) return x" needs no braces.
    f->body = parseExpr();
    return f;
}

ExprPtr Parser::parseReturn() {
    Token tk = token();
    // Only a semicolon makes a bare return, and it goes back to end the statement. Before "}" or
    // the end of the text parseExpr raises.
    bool bare = tk.is(Tok::Semicolon);
    push(std::move(tk));
    return node<ReturnExpr>(bare ? nullptr : parseExpr());
}

ExprPtr Parser::parseNew() {
    Token tk = token();
    if (!tk.is(Tok::Id)) unexpected(tk);
    auto n = node<NewExpr>();
    n->cls.name = std::move(tk.text);
    // Joins the parts of the name until "(" comes: "new a.b.C(1)" gives the name "a.b.C" and one
    // argument. The brackets are required even without arguments.
    for (;;) {
        tk = token();
        if (tk.is(Tok::Dot)) {
            tk = token();
            if (!tk.is(Tok::Id)) unexpected(tk);
            n->cls.name += '.';
            n->cls.name += tk.text;
        } else if (tk.is(Tok::POpen)) {
            n->args = parseExprList(Tok::PClose);
            return n;
        } else {
            unexpected(tk);
        }
    }
}

ExprPtr Parser::parseTry() {
    auto t = node<TryExpr>();
    t->body = parseExpr();
    Token tk = token();
    if (!tk.isId("catch")) unexpected(tk);
    ensure(Tok::POpen);
    tk = token();
    if (!tk.is(Tok::Id)) unexpected(tk);
    t->var.name = std::move(tk.text);
    // The colon and a type are required. Without allowTypes the only word accepted is Dynamic, and
    // nothing is stored in t->type.
    ensure(Tok::DoubleDot);
    if (allowTypes) {
        t->type = parseType();
    } else {
        tk = token();
        if (!tk.isId("Dynamic")) unexpected(tk);
    }
    ensure(Tok::PClose);
    t->handler = parseExpr();
    return t;
}

// "default" is followed by a semicolon (not a colon) and one expression without its own
// semicolon; content relies on this form.
ExprPtr Parser::parseSwitch() {
    auto s = node<SwitchExpr>();
    s->subject = parseExpr();
    ensure(Tok::BrOpen);
    bool hasDefault = false;
    for (;;) {
        Token tk = token();
        if (tk.isId("case")) {
            SwitchCase c;
            // Collects values up to the colon: "case 1, 2: x;" makes one case with two values.
            for (;;) {
                c.values.push_back(parseExpr());
                tk = token();
                if (tk.is(Tok::Comma)) continue;
                if (tk.is(Tok::DoubleDot)) break;
                unexpected(tk);
            }
            // The body is a single statement, so several need braces. A body that is not a block
            // needs its semicolon even right before the closing "}".
            c.expr = parseFullExpr();
            s->cases.push_back(std::move(c));
        } else if (tk.isId("default")) {
            // A second default raises. The first may stand before or between the cases, as it is
            // kept apart from s->cases.
            if (hasDefault) unexpected(tk);
            hasDefault = true;
            ensure(Tok::Semicolon);
            s->def = parseExpr();
        } else if (tk.is(Tok::BrClose)) {
            return s;
        } else {
            unexpected(tk);
        }
    }
}

// --- Type annotations ------------------------------------------------------------------

Value Parser::parseType() {
    checkStack();
    const runtime::Enum& ct = ctypeEnum();
    Token tk = token();
    if (tk.is(Tok::Id)) {
        auto path = runtime::newArray({Value(tk.text)});
        for (;;) {
            tk = token();
            if (!tk.is(Tok::Dot)) break;
            tk = token();
            if (!tk.is(Tok::Id)) unexpected(tk);
            path->push(Value(tk.text));
        }
        Value params;
        if (tk.isOp("<")) {
            auto list = runtime::newArray();
            for (;;) {
                list->push(parseType());
                tk = token();
                if (tk.is(Tok::Comma)) continue;
                if (tk.isOp(">")) break;
                unexpected(tk);
            }
            params = Value(list);
        } else {
            // This token was read while looking for another point. It goes back because
            // parseTypeNext may need it as "->".
            push(std::move(tk));
        }
        return parseTypeNext(Value(ct.create(static_cast<int>(CTypeIndex::CTPath), {Value(path), params})));
    }
    if (tk.is(Tok::POpen)) {
        Value t = parseType();
        ensure(Tok::PClose);
        // Keeping the brackets as CTParent stops parseTypeNext from merging them: "A->(B->C)"
        // takes one argument and returns a function.
        return parseTypeNext(Value(ct.create(static_cast<int>(CTypeIndex::CTParent), {t})));
    }
    if (tk.is(Tok::BrOpen)) {
        auto fields = runtime::newArray();
        // Both an empty "{}" and a comma before the closing brace are accepted.
        for (;;) {
            tk = token();
            if (tk.is(Tok::BrClose)) break;
            if (!tk.is(Tok::Id)) unexpected(tk);
            auto field = runtime::newRecord();
            field->set("name", Value(tk.text));
            ensure(Tok::DoubleDot);
            field->set("t", parseType());
            fields->push(Value(field));
            tk = token();
            if (tk.is(Tok::Comma)) continue;
            if (tk.is(Tok::BrClose)) break;
            unexpected(tk);
        }
        return parseTypeNext(Value(ct.create(static_cast<int>(CTypeIndex::CTAnon), {Value(fields)})));
    }
    unexpected(tk);
}

Value Parser::parseTypeNext(Value t) {
    Token tk = token();
    if (!tk.isOp("->")) {
        push(std::move(tk));
        return t;
    }
    const runtime::Enum& ct = ctypeEnum();
    // Reads the whole rest of the type first, so that a chain of arrows is built from the right.
    Value t2 = parseType();
    auto* fn = t2.as<runtime::EnumValue>();
    // "A->B->C" arrives with t as A and t2 as the function B->C; they become one function type
    // with arguments A, B and result C. fn points into t2, whose arguments are copied into a new
    // array behind t, leaving t2 unchanged.
    if (fn && fn->index == static_cast<int>(CTypeIndex::CTFun)) {
        auto args = runtime::newArray({t});
        if (auto* old = fn->args[0].as<runtime::Array>())
            args->items.insert(args->items.end(), old->items.begin(), old->items.end());
        return Value(ct.create(static_cast<int>(CTypeIndex::CTFun), {Value(args), fn->args[1]}));
    }
    return Value(ct.create(static_cast<int>(CTypeIndex::CTFun), {Value(runtime::newArray({t})), t2}));
}

}  // namespace script
