// The parser's token side and API on inputs the golden files can't hold (line-end bytes,
// NUL bytes, bytes above 127), the registered tagged types, and parser reuse.
#include <gtest/gtest.h>

#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "script/Enums.h"
#include "script/Parser.h"
#include "script/Syntax.h"

namespace {

using script::Parser;
using script::Tok;

// Tokens up to and including the first TEof, as their texts.
std::vector<std::string> tokenTexts(Parser& p, std::string_view text, int max = 20) {
    p.beginInput(text);
    std::vector<std::string> out;
    for (int i = 0; i < max; ++i) {
        script::Token tk = p.token();
        out.push_back(Parser::tokenString(tk));
        if (tk.is(Tok::Eof)) break;
    }
    return out;
}

std::string failureOf(Parser& p, std::string_view text) {
    try {
        p.parseString(text);
    } catch (const runtime::Failure& f) {
        return runtime::toString(f.value) + " line " + std::to_string(p.line);
    }
    return "no failure";
}

std::string treeOf(Parser& p, std::string_view text) {
    return runtime::toString(script::toValue(*p.parseString(text)->root));
}

TEST(Tokenizer, TokensAndTheirTexts) {
    Parser p;
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"", {"<eof>"}},
        {"  /* c */ // d", {"<eof>"}},
        {"a=-1", {"a", "=-", "1", "<eof>"}},
        {"a = -1", {"a", "=", "-", "1", "<eof>"}},
        {"x=//c", {"x", "=//", "c", "<eof>"}},
        {"x = //c", {"x", "=", "<eof>"}},
        {"1...5", {"1", "...", "5", "<eof>"}},
        {"a...b", {"a", "...", "b", "<eof>"}},
        {"(){}[],;?:.", {"(", ")", "{", "}", "[", "]", ",", ";", "?", ":", ".", "<eof>"}},
        {"'q' 2.5 0x10", {"q", "2.5", "16", "<eof>"}},
        {"a+++b", {"a", "+++", "b", "<eof>"}},
        {"x<-1", {"x", "<-", "1", "<eof>"}},
        {"_a1 9b", {"_a1", "9", "b", "<eof>"}},
    };
    for (const Case& c : cases) EXPECT_EQ(tokenTexts(p, c.text), c.tokens) << c.text;
}

TEST(Tokenizer, EndOfTextRepeatsEof) {
    Parser p;
    p.beginInput("a");
    EXPECT_TRUE(p.token().is(Tok::Id));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(p.token().is(Tok::Eof));
}

TEST(Tokenizer, NulByteIsOneEofAndReadingGoesOn) {
    Parser p;
    EXPECT_EQ(tokenTexts(p, std::string_view("a\0b", 3), 2), (std::vector<std::string>{"a", "<eof>"}));
    p.beginInput(std::string_view("a\0b", 3));
    p.token();
    EXPECT_TRUE(p.token().is(Tok::Eof));
    script::Token b = p.token();
    EXPECT_TRUE(b.isId("b"));
    // In a statement list the NUL ends one statement only.
    EXPECT_EQ(treeOf(p, std::string_view("a\0b", 3)), "EBlock([EIdent(a),EIdent(b)])");
    // Inside strings and comments it is an ordinary byte.
    std::string expected = "EConst(CString(x";
    expected += '\0';
    expected += "y))";
    EXPECT_EQ(treeOf(p, std::string_view("/*\0*/ 'x\0y'", 11)), expected);
}

TEST(Tokenizer, LineCounting) {
    struct Case {
        std::string text;
        int line;
    } cases[] = {
        {"a;\n\nb )", 3}, {"a;\r\n\r\nb )", 3}, {"a;\r\rb )", 1},  // a lone carriage return counts no line
        {"// c\n)", 2},   {"// c\r\n)", 2},     {"/* a\nb\r\nc */ )", 3},
        {"'a\nb' )", 2},  {"'a\\nb' )", 1},  // an escaped n is no line feed
    };
    for (const Case& c : cases) {
        Parser p;
        EXPECT_EQ(failureOf(p, c.text), "EUnexpected()) line " + std::to_string(c.line)) << c.text;
    }
}

TEST(Tokenizer, LongRunsOfCommentsAreSkipped) {
    // Each comment used to cost a nested call, so a long commented-out stretch overflowed
    // the stack.
    struct Case {
        const char* comment;
        int line;  // of the token after 200000 of them
    } cases[] = {{"// c\n", 200001}, {"/* c */", 1}, {"/* c\n*/", 200001}};
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < 200000; ++i) text += c.comment;
        text += ")";
        Parser p;
        EXPECT_EQ(failureOf(p, text), "EUnexpected()) line " + std::to_string(c.line)) << c.comment;
    }
}

TEST(Tokenizer, InvalidBytes) {
    Parser p;
    EXPECT_EQ(failureOf(p, "a \xc3\xa9"), "EInvalidChar(195) line 1");
    EXPECT_EQ(failureOf(p, "\x7f"), "EInvalidChar(127) line 1");
    EXPECT_EQ(failureOf(p, "\x01"), "EInvalidChar(1) line 1");
    EXPECT_EQ(failureOf(p, "\x0b"), "EInvalidChar(11) line 1");
    // UTF-8 passes through string literals unchanged.
    auto tree = treeOf(p, "'caf\xc3\xa9'");
    EXPECT_EQ(tree, "EConst(CString(caf\xc3\xa9))");
}

TEST(Parser, LineIsResetPerTextAndNothingLeaks) {
    Parser p;
    EXPECT_EQ(failureOf(p, "a;\nb;\n{ c"), "EUnexpected(<eof>) line 3");
    // A failure leaves pushed-back tokens behind; the next parse starts clean.
    EXPECT_EQ(treeOf(p, "d"), "EIdent(d)");
    EXPECT_EQ(p.line, 1);
    // parse() goes on counting from where line stands.
    p.line = 10;
    try {
        p.parse(")");
        FAIL();
    } catch (const runtime::Failure&) {
        EXPECT_EQ(p.line, 10);
    }
}

TEST(Parser, LineStandsWhereTheReaderGot) {
    Parser p;
    // The look-ahead after an opening brace reads the key and the token after it.
    EXPECT_EQ(failureOf(p, "{ a\n\n: 1, b 2 }"), "EUnexpected(2) line 3");
}

TEST(Parser, DeepNestingFailsInOrder) {
    Parser p;
    std::string deep(200000, '(');
    EXPECT_EQ(failureOf(p, deep).substr(0, 14), "Stack overflow");
    // Operator chains and chains of suffixes (fields, calls, indexes, postfix increments)
    // recurse as deeply.
    for (const char* unit : {"+a", ".b", "()", "[0]", " ++"}) {
        std::string chain = "a";
        for (int i = 0; i < 200000; ++i) chain += unit;
        EXPECT_EQ(failureOf(p, chain).substr(0, 14), "Stack overflow") << unit;
    }
    // Still usable afterwards.
    EXPECT_EQ(treeOf(p, "[1]"), "EArrayDecl([EConst(CInt(1))])");
}

TEST(Parser, OperatorTables) {
    Parser p;
    EXPECT_EQ(p.priority("%"), 0);
    EXPECT_EQ(p.priority("/"), 1);
    EXPECT_EQ(p.priority("^"), 4);
    EXPECT_EQ(p.priority("..."), 6);
    EXPECT_EQ(p.priority(">>>="), 9);
    EXPECT_EQ(p.priority("=-"), -1);
    EXPECT_TRUE(p.rightAssoc("^="));
    EXPECT_FALSE(p.rightAssoc("||"));
    bool postfix = true;
    EXPECT_TRUE(p.isUnop("~", &postfix));
    EXPECT_FALSE(postfix);
    EXPECT_TRUE(p.isUnop("--", &postfix));
    EXPECT_TRUE(postfix);
    EXPECT_FALSE(p.isUnop("+"));
}

TEST(TaggedTypes, RegisteredWithTheirConstructorsInOrder) {
    script::registerScriptClasses();
    const runtime::Enum* expr = runtime::findEnum("script.Expr");
    ASSERT_NE(expr, nullptr);
    ASSERT_EQ(expr->constructors().size(), 24u);
    EXPECT_EQ(expr->indexOf("EConst"), 0);
    EXPECT_EQ(expr->indexOf("ECall"), 8);
    EXPECT_EQ(expr->indexOf("EFunction"), 14);
    EXPECT_EQ(expr->indexOf("ESwitch"), 23);
    const runtime::Enum* error = runtime::findEnum("script.Error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->indexOf("EInvalidChar"), 0);
    EXPECT_EQ(error->indexOf("EInvalidAccess"), 7);
    EXPECT_EQ(runtime::findEnum("script.Const")->indexOf("CString"), 2);
    EXPECT_EQ(runtime::findEnum("script.CType")->indexOf("CTParent"), 3);
    EXPECT_NE(runtime::findClass("Std"), nullptr);
}

TEST(TaggedTypes, ErrorTexts) {
    using script::ErrorCode;
    EXPECT_EQ(runtime::toString(script::makeError(ErrorCode::UnterminatedString)), "EUnterminatedString");
    EXPECT_EQ(runtime::toString(script::makeError(ErrorCode::UnknownVariable, "foo")),
              "EUnknownVariable(foo)");
    EXPECT_EQ(runtime::toString(script::makeError(ErrorCode::InvalidChar, 35)), "EInvalidChar(35)");
    EXPECT_EQ(script::errorIndex(script::makeError(ErrorCode::InvalidOp, "=")), 6);
    EXPECT_EQ(script::errorIndex(runtime::Value("EInvalidOp(=)")), -1);
}

TEST(TaggedTypes, TreeValues) {
    Parser p;
    auto prog = p.parseString("break; break; function (a) return;");
    runtime::Value tree = script::toValue(*prog->root);
    auto* block = tree.as<runtime::EnumValue>();
    ASSERT_NE(block, nullptr);
    auto* items = block->args[0].as<runtime::Array>();
    ASSERT_EQ(items->length(), 3);
    // Constructors without arguments are one shared value.
    EXPECT_EQ(items->items[0].asObject(), items->items[1].asObject());
    auto* fn = items->items[2].as<runtime::EnumValue>();
    EXPECT_EQ(fn->ctorName(), "EFunction");
    EXPECT_TRUE(fn->args[2].isNull());  // no name
    EXPECT_EQ(runtime::toString(fn->args[1]), "EReturn(null)");
}

}  // namespace
