// The document's queries, character maps and copies, and the variables and meta keys its
// copies share.
#include <cmath>

#include "ScmlFixture.h"

namespace spriter_testing::document {
namespace {

const char* kFolders = R"(<folder id="0"><file id="0" name="f0.png" pivot_x="0.5"/><file id="1" name="f1.png"/>
    <file id="2" name="f2.png"/></folder>
    <folder id="1"><file id="0" name="g0.png"/><file id="1" name="g1.png"/><file id="2" name="g2.png"/>
    <file id="3" name="g3.png"/><file id="4" name="g4.png"/><file id="5" name="g5.png"/></folder>)";

const char* kMaps = R"(<character_map id="0" name="A"><map folder="0" file="1" target_folder="1" target_file="3"/></character_map>
    <character_map id="1" name="B"><map folder="0" file="2" target_folder="0" target_file="1"/></character_map>
    <character_map id="2" name="hide"><map folder="0" file="0"/><map folder="0" file="4" target_folder="1" target_file="5"/></character_map>
    <character_map id="3" name="far"><map folder="0" file="2" target_folder="1" target_file="5"/><map folder="1" file="9" target_folder="1" target_file="99"/></character_map>
    <var_defs><i type="int" name="n" default="5"/></var_defs>
    <animation id="0" name="a" length="100"><mainline/></animation><animation id="1" name="b" length="100"><mainline/></animation>)";

std::unique_ptr<ScmlObject> document() { return read(scml(kMaps, kFolders)); }

std::vector<std::string> row(const ScmlObject& doc, int folder) {
    std::vector<std::string> out;
    for (const auto& file : doc.activeCharacterMap[static_cast<std::size_t>(folder)].files)
        out.push_back(file ? file->name : "-");
    return out;
}

using Row = std::vector<std::string>;

TEST(ScmlDocument, AnswersFileQueriesThroughTheTableInForce) {
    auto doc = document();
    EXPECT_EQ(*doc->getFileName(1, 5), "g5.png");
    EXPECT_EQ(doc->getFileName(1, 6), nullptr);
    EXPECT_EQ(doc->getFile(2, 0), nullptr);
    EXPECT_EQ(doc->getFile(-1, 0), nullptr);
    EXPECT_EQ(doc->getTilesheetIndice(0, 0), -1);
    EXPECT_EQ(doc->getTilesheetIndice(0, 7), -1);
    // The file's own pivot, the same object on every call; past the end the default.
    EXPECT_EQ(&doc->getPivots(0, 0), &doc->getPivots(0, 0));
    EXPECT_EQ(doc->getPivots(0, 0).pivotX, 0.5);
    EXPECT_EQ(doc->getPivots(0, 9).pivotX, 0);
    EXPECT_EQ(doc->getPivots(0, 9).pivotY, 1);
    EXPECT_EQ(*doc->getAnimationsName("hero"), (Row{"a", "b"}));
    EXPECT_FALSE(doc->getAnimationsName("nobody"));
    EXPECT_EQ(*doc->getCharMaps("hero"), (Row{"A", "B", "hide", "far"}));
    EXPECT_FALSE(doc->getCharMaps("nobody"));
}

TEST(ScmlDocument, AppliesCharacterMapsCumulativelyUntilReset) {
    auto doc = document();
    EXPECT_TRUE(doc->applyCharacterMap("A", false));
    EXPECT_EQ(row(*doc, 0), (Row{"f0.png", "g3.png", "f2.png"}));
    // B reads the table in force: (0, 2) shows what A put at (0, 1).
    EXPECT_TRUE(doc->applyCharacterMap("B", false));
    EXPECT_EQ(row(*doc, 0), (Row{"f0.png", "g3.png", "g3.png"}));
    // A map without target hides; one past the end grows the folder.
    EXPECT_TRUE(doc->applyCharacterMap("hide", false));
    EXPECT_EQ(row(*doc, 0), (Row{"-", "g3.png", "g3.png", "-", "g5.png"}));
    EXPECT_EQ(doc->getFile(0, 0), nullptr);
    // A target outside its folder leaves the slot empty.
    EXPECT_TRUE(doc->applyCharacterMap("far", false));
    EXPECT_EQ(row(*doc, 1).size(), 10u);
    EXPECT_EQ(row(*doc, 1)[9], "-");
    // Reset before the look-up, also when the map does not exist.
    EXPECT_FALSE(doc->applyCharacterMap("missing", true));
    EXPECT_EQ(row(*doc, 0), (Row{"f0.png", "f1.png", "f2.png"}));
    EXPECT_TRUE(doc->applyCharacterMap("A", false));
    EXPECT_TRUE(doc->applyCharacterMap("A", true));
    EXPECT_EQ(row(*doc, 0), (Row{"f0.png", "g3.png", "f2.png"}));
    EXPECT_FALSE(doc->applyCharacterMap("missing", false));
    EXPECT_EQ(row(*doc, 0), (Row{"f0.png", "g3.png", "f2.png"}));
    doc->resetCharacterMap();
    EXPECT_EQ(row(*doc, 0), (Row{"f0.png", "f1.png", "f2.png"}));
    EXPECT_EQ(doc->folders()[0].files.size(), 3u);  // the table as read never changes
}

TEST(ScmlDocument, CopiesShareWhatPlaybackReadsAndKeepTheirOwnTableAndLoops) {
    auto source = document();
    source->tags = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"t"});
    source->applyCharacterMap("A", false);
    source->metaDispatch = MetaDispatch::ALWAYS;
    const SpriterAnimation& a = *source->currentAnimationObject();
    source->loopCounter(a) = 4;
    source->setCurrentAnimation("b");
    auto copy = source->copy();

    EXPECT_EQ(copy->currentEntity(), "hero");
    EXPECT_EQ(copy->currentAnimation(), "b");
    EXPECT_EQ(copy->metaDispatch, MetaDispatch::ONCE_PER_LOOP);
    EXPECT_EQ(copy->tags, source->tags);
    EXPECT_EQ(row(*copy, 0), (Row{"f0.png", "f1.png", "f2.png"}));  // the source's maps are not carried over
    // The folders as read and the entities with their animations are the source's own objects.
    EXPECT_EQ(&copy->folders(), &source->folders());
    EXPECT_EQ(&copy->entities(), &source->entities());
    EXPECT_EQ(copy->currentAnimationObject(), source->currentAnimationObject());

    // The table in force and the loop counters are each document's own.
    EXPECT_TRUE(copy->applyCharacterMap("B", false));
    EXPECT_EQ(row(*copy, 0), (Row{"f0.png", "f1.png", "f1.png"}));
    EXPECT_EQ(row(*source, 0), (Row{"f0.png", "g3.png", "f2.png"}));
    EXPECT_EQ(copy->loopOf(a), 0);
    copy->setCurrentAnimation("a");
    copy->loopCounter(a) = 2;
    EXPECT_EQ(source->loopOf(a), 4);
    copy->resetLoop();
    EXPECT_EQ(copy->loopOf(a), 0);
    EXPECT_EQ(source->loopOf(a), 4);

    // A copy given another table of the same folders (as resolved for a sprite sheet) plays
    // and resets to that one.
    auto resolved = std::make_shared<std::vector<SpriterFolder>>();
    for (const SpriterFolder& folder : source->folders()) resolved->push_back(folder.copy());
    (*resolved)[0].files[0]->name = "r0.png";
    auto onTheSheet = source->copy(resolved);
    EXPECT_EQ(&onTheSheet->folders(), resolved.get());
    EXPECT_EQ(*onTheSheet->getFileName(0, 0), "r0.png");
    EXPECT_TRUE(onTheSheet->applyCharacterMap("hide", false));
    onTheSheet->resetCharacterMap();
    EXPECT_EQ(row(*onTheSheet, 0), (Row{"r0.png", "f1.png", "f2.png"}));
    EXPECT_EQ(*source->getFileName(0, 0), "f0.png");

    // A variable set through one copy is set in every copy of the file.
    const SpriterEntity& hero = *copy->entities().find("hero");
    (*hero.variables)[0]->set("9");
    EXPECT_EQ((*source->entities().find("hero")->variables)[0]->toString(), "[var n : v:9, d:5]");

    // A destroyed document is empty and plays nothing; its source keeps all it has.
    copy->destroy();
    EXPECT_TRUE(copy->destroyed());
    EXPECT_TRUE(copy->entities().size() == 0 && copy->folders().empty() && !copy->tags);
    EXPECT_EQ(copy->currentAnimationObject(), nullptr);
    EXPECT_EQ(copy->loopOf(a), 0);
    EXPECT_FALSE(copy->applyCharacterMap("A", false));
    EXPECT_EQ(source->entities().size(), 1u);
    EXPECT_EQ(source->folders().size(), 2u);
}

TEST(ScmlDocument, VariablesReportChangesByType) {
    VariableInt n("n", 5);
    EXPECT_FALSE(n.set("5"));
    EXPECT_TRUE(n.set("7"));
    EXPECT_TRUE(n.set("seven"));
    EXPECT_FALSE(n.current);
    EXPECT_EQ(n.toString(), "[var n : v:null, d:5]");
    EXPECT_FALSE(n.set("0"));  // no value counts as 0
    EXPECT_TRUE(n.set("x"));

    VariableFloat f("f", 0.5);
    EXPECT_FALSE(f.set("0.5"));
    EXPECT_TRUE(f.set("x"));
    EXPECT_TRUE(f.set("x"));  // not-a-number differs from itself
    EXPECT_TRUE(std::isnan(f.current));

    VariableString s("s", "calm");
    EXPECT_FALSE(s.set("calm"));
    EXPECT_TRUE(s.set("angry"));
    EXPECT_EQ(s.toString(), "[var s : v:angry, d:calm]");

    Variable base("b");
    EXPECT_FALSE(base.set("1"));
}

TEST(ScmlDocument, MetaKeysKeepTheirDispatchMarksInStep) {
    TaglineKey key;
    key.set_lastDispatched(300);
    EXPECT_TRUE(key.get_dispatched());
    key.set_dispatched(true);
    EXPECT_EQ(key.get_lastDispatched(), 300);
    key.set_lastDispatched(-1);
    EXPECT_FALSE(key.get_dispatched());
    key.set_lastDispatched(5);
    key.set_dispatched(false);
    EXPECT_EQ(key.get_lastDispatched(), -1);
    // Copies take id, time and text, not the marks.
    VarlineKey var;
    var.time = 20;
    var.value = "x";
    var.set_lastDispatched(20);
    const VarlineKey copied = var.copy();
    EXPECT_EQ(copied.time, 20);
    EXPECT_EQ(copied.value, "x");
    EXPECT_FALSE(copied.get_dispatched());
}

}  // namespace
}  // namespace spriter_testing::document
