/*
 * Runs path normalisation and file reading against an asset root, then checks captured trace lines
 * and text excerpts. The root is state shared by the whole process, so the reading test points it
 * at a temporary tree and puts the old one back before deleting that tree. A trace::Capture
 * collects the lines traced while it is in scope, which lets a test check warnings as data.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/Assets.h"
#include "runtime/Trace.h"

using namespace runtime;

TEST(Assets, PathNormalisation) {
    struct Case {
        const char* in;
        const char* out;  // nullptr: refused
    };
    // A ".." takes back the segment before it, and a path is refused once there is none left: in
    // "a/../.." the first takes back "a" and the second finds nothing. The empty path is accepted
    // and stays empty, which is not the same as refused.
    Case cases[] = {
        {"assets/definitions/Imports.hx", "assets/definitions/Imports.hx"},
        {"assets\\maps\\bank\\bank.json", "assets/maps/bank/bank.json"},
        {"assets/./maps//bank/", "assets/maps/bank"},
        {"assets/maps/../ai/States.hx", "assets/ai/States.hx"},
        {"a/b/c/../../d", "a/d"},
        {"./x", "x"},
        {"", ""},
        {"..", nullptr},
        {"assets/../../etc/passwd", nullptr},
        {"a/../..", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
    };
    for (const auto& c : cases) {
        auto n = assets::normalize(c.in);
        if (c.out) {
            ASSERT_TRUE(n) << c.in;
            EXPECT_EQ(*n, c.out) << c.in;
        } else {
            EXPECT_FALSE(n) << c.in;
        }
    }
}

TEST(Assets, ReadsUnderTheRootAndRefusesEscapes) {
    auto dir = std::filesystem::temp_directory_path() / "quendrel_assets_test";
    std::filesystem::create_directories(dir / "root" / "defs");
    std::ofstream(dir / "root" / "defs" / "a.txt") << "hello";
    std::ofstream(dir / "secret.txt") << "secret";
    auto old = assets::root();
    assets::setRoot(dir / "root");
    // The leading "assets/" stands for the root itself and may be left out, so both spellings
    // reach the same file.
    EXPECT_EQ(assets::readText("assets/defs/a.txt").value_or(""), "hello");
    EXPECT_EQ(assets::readText("defs\\.\\a.txt").value_or(""), "hello");
    EXPECT_FALSE(assets::readText("assets/defs/missing.txt"));
    {
        // A refused path reads as empty, just like a missing file, so the traced line is what
        // tells the two apart.
        trace::Capture capture;
        EXPECT_FALSE(assets::readText("assets/../../secret.txt"));
        EXPECT_TRUE(capture.contains("assets/../../secret.txt"));
    }
    EXPECT_EQ(assets::list("assets/defs"), std::vector<std::string>{"a.txt"});
    assets::setRoot(old);
    std::filesystem::remove_all(dir);
}

TEST(Trace, LinesCarrySourceFileLineAndMethod) {
    trace::Capture capture;
    // Counts on TRACE standing on the very next line; keep the two together.
    int line = __LINE__ + 1;
    TRACE("WARNING: Could not parse file: x");
    ASSERT_EQ(capture.lines().size(), 1u);
    const auto& l = capture.lines()[0];
    EXPECT_EQ(l.file, "AssetsTests.cpp");
    EXPECT_EQ(l.line, line);
    // gtest turns the body of a TEST into a method called TestBody.
    EXPECT_NE(l.method.find("TestBody"), std::string::npos);
    EXPECT_EQ(l.message, "WARNING: Could not parse file: x");
}

TEST(Trace, ExcerptsShowPrintableTextAndAtMostTheLimit) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"var A = {\tx : 1}", "var A = {\tx : 1}"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},                  // UTF-8 as it is
        {"a\x01\x1B[2Jb\x7F", "a??[2Jb?"},                                // control codes
        {"\xC3 \xFF\xE2\x82 \xC2\x85", "? ??? ??"},                      // cut, stray and C1 bytes
        {std::string(80, 'x'), std::string(80, 'x')},
        {std::string(79, 'x') + "\xC3\xA9", std::string(79, 'x') + "\xC3\xA9"},  // characters, not bytes
        {std::string(81, 'x'), std::string(80, 'x') + "..."},
        {std::string(5000, '\0'), std::string(80, '?') + "..."},
    };
    for (const auto& c : cases) EXPECT_EQ(trace::excerpt(c.text), c.shown) << c.text;
    EXPECT_EQ(trace::excerpt("abcdef", 3), "abc...");
}
