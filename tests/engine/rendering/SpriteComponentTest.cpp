// The sprite component: construction from definition records, initialisation from the atlas
// registry, the default animation choice, play/queue semantics, animation lengths, packed
// colour, visibility through the parent sprite, manual sprites and clip geometry.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "ecs/Ecs.h"
#include "ecs/core/Entity.h"
#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/sprites/SparrowTilesheet.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/services/GameServices.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "support/Values.h"

namespace tarnwick::engine::rendering {
namespace {

using ecs::core::Entity;
using runtime::Value;

// Frames 0-1 hero_walk, 2 hero_idle, 3-5 runner (run, jump, run), 6 lamp, 7 "12", 8-10
// dancer (run, idle, default), 11 big (a 256 x 128 frame), 12 the runner's second jump frame.
const char* kAtlas = R"(<TextureAtlas>
  <SubTexture name="hero_walk_01" x="0" y="0" width="16" height="16"/>
  <SubTexture name="hero_walk_02" x="16" y="0" width="16" height="16"/>
  <SubTexture name="hero_idle" x="32" y="0" width="16" height="16"/>
  <SubTexture name="runner_run_01" x="0" y="16" width="16" height="16"/>
  <SubTexture name="runner_jump_01" x="16" y="16" width="16" height="16"/>
  <SubTexture name="runner_run_02" x="32" y="16" width="16" height="16"/>
  <SubTexture name="lamp" x="48" y="0" width="8" height="8"/>
  <SubTexture name="12" x="56" y="0" width="8" height="8"/>
  <SubTexture name="dancer_run_01" x="0" y="32" width="8" height="8"/>
  <SubTexture name="dancer_idle_01" x="8" y="32" width="8" height="8"/>
  <SubTexture name="dancer_default_01" x="16" y="32" width="8" height="8"/>
  <SubTexture name="big" x="0" y="0" width="256" height="128"/>
  <SubTexture name="runner_jump_02" x="48" y="16" width="16" height="16"/>
</TextureAtlas>)";

// The packed colour travels as a double that holds a float whose 32 bits are the colour bytes.
// Narrowing to float and reading the bits gives back the integer, so the tests compare exact bytes
// instead of rounded float values. With bit 24 clear the float's exponent can't be all ones, so
// the value is never a NaN.
std::uint32_t bits(double packed) { return std::bit_cast<std::uint32_t>(static_cast<float>(packed)); }

using test_support::record;

// Listens to a sprite's completion signal and keeps the names in arrival order, repeats included,
// so a test can compare a whole playback sequence.
struct Completions {
    std::vector<std::string> names;
    void completed(SpriteComponent*, const std::string& name) { names.push_back(name); }
};

// Gives each test a rendering context and a manager that holds one sheet, "test", built from
// kAtlas. The frame numbers the tests expect are positions in that atlas.
class SpriteTest : public rendering_testing::GLTest {
protected:
    // The order matters: the classes are registered before a component is created or looked up by
    // name, and the context exists before the manager and the sheet, which both take a reference
    // to it.
    void SetUp() override {
        GLTest::SetUp();
        ecs::registerEcsClasses();
        registerSpriteClasses();
        ::testing::internal::CaptureStdout();
        // Whatever the constructor prints is captured and dropped, which keeps it out of the test
        // output.
        context = std::make_unique<RenderingContext>(64, 48);
        ::testing::internal::GetCapturedStdout();
        manager = std::make_unique<SpritesheetManager>(services, *context);
        // A blank image is enough, since the tests look at frames and coordinates and not at
        // pixels. Its size matches the "big" frame, which covers it whole.
        auto image = std::make_shared<Image>(256, 128);
        manager->sheets.emplace("test", runtime::make<SparrowTilesheet>(*context, image, nullptr, kAtlas));
    }
    // Takes things down in reverse order: the manager goes while its context is still there, and
    // both go before the base fixture's own teardown. Without the resets the two objects would
    // live on until the fixture is destroyed, after that teardown.
    void TearDown() override {
        manager->destroy();
        manager.reset();
        context->destroy();
        context.reset();
        GLTest::TearDown();
    }
    // A sprite of the test atlas, initialised as the render system would.
    runtime::Ref<SpriteComponent> sprite(const std::string& name, std::initializer_list<std::pair<const char*, Value>> more = {}) {
        auto r = runtime::newRecord();
        r->set("sheet", Value("test"));
        r->set("name", Value(name));
        // The extra entries are set after the sheet and the name, so a test can also override
        // those two.
        for (const auto& [k, v] : more) r->set(k, v);
        auto s = Component::create<SpriteComponent>(Value(r));
        // The manager has to be set before update(), which fails without one. The result of
        // update() is dropped here, so a name the atlas lacks still gives back a sprite for the
        // test to inspect.
        s->spritesheetManager = manager.get();
        s->update();
        return s;
    }

    GameServices services;
    std::unique_ptr<RenderingContext> context;
    std::unique_ptr<SpritesheetManager> manager;
};

// ---- initialisation and the default animation -------------------------------------------

TEST_F(SpriteTest, DefaultAnimationIsDefaultOrIdleMetFirstElseTheFirstAnimation) {
    struct Case {
        const char* name;
        const char* defaultAnimation;
        std::vector<std::string> animations;
    };
    // The dancer has both idle and default, and idle wins because its frame comes earlier in the
    // atlas. The runner has neither, so its first animation, run, is taken. The lamp's frame name
    // has no animation part, and its single animation is called "default".
    const Case cases[] = {
        {"hero", "idle", {"walk", "idle"}},
        {"runner", "run", {"run", "jump"}},
        {"dancer", "idle", {"run", "idle", "default"}},
        {"lamp", "default", {"default"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]) << ": " << c.name);
        auto s = sprite(c.name);
        EXPECT_TRUE(s->get_enabled()) << c.name;
        EXPECT_EQ(s->defaultAnimationName, c.defaultAnimation);
        EXPECT_EQ(s->currentAnimationName, c.defaultAnimation);
        std::vector<std::string> names;
        // The order is checked too: animations are listed as they first appear in the atlas, so
        // hero gives walk before idle, which sorting by name would reverse.
        for (const auto& [n, a] : s->animations) names.push_back(n);
        EXPECT_EQ(names, c.animations);
    }
    // A default named in the definition stays when the atlas has it.
    EXPECT_EQ(sprite("hero", {{"defaultAnimationName", Value("walk")}})->currentAnimationName, "walk");
    // A sprite the atlas does not know switches itself off.
    auto ghost = sprite("ghost");
    // The missing frames show up as a disabled sprite, and being disabled is enough to keep it
    // from being drawn.
    EXPECT_FALSE(ghost->get_enabled());
    EXPECT_TRUE(ghost->shouldNotBeDrawn());
}

// Takes one component through each missing requirement in turn. A failed update leaves no
// tilesheet behind and does not stop a later update from succeeding once the field is filled in.
TEST_F(SpriteTest, UpdateFailsWithoutManagerSheetOrKnownSheet) {
    auto s = Component::create<SpriteComponent>(record({{"name", Value("hero")}}));
    EXPECT_FALSE(s->update());
    s->spritesheetManager = manager.get();
    EXPECT_FALSE(s->update());  // no sheet
    s->sheet = "other";
    EXPECT_FALSE(s->update());
    EXPECT_EQ(s->tilesheet, nullptr);
    s->sheet = "test";
    EXPECT_TRUE(s->update());
    // The sprite shares the manager's own sheet and texture rather than making its own.
    EXPECT_EQ(s->tilesheet.get(), manager->getSheet("test"));
    EXPECT_EQ(s->texture, manager->getSheet("test")->texture);
}

TEST_F(SpriteTest, RenamingRebuildsAnimationsAndKeepsThePlayingNameWhereItExists) {
    auto s = sprite("hero");
    s->play("walk");
    // The new name takes effect inside the setter, with no further update() call, because the
    // sprite already has its tilesheet.
    s->set_name("runner");  // runner has no walk: its default plays
    EXPECT_EQ(s->currentAnimationName, "run");
    EXPECT_EQ(s->animations.size(), 2u);
    s->set_name("dancer");  // dancer has run: it keeps playing run
    EXPECT_EQ(s->currentAnimationName, "run");
    // Frame 8 is dancer_run_01, so the name "run" was kept but its frames now come from the
    // dancer.
    EXPECT_EQ(s->get_indice(), 8);
}

TEST_F(SpriteTest, ReinitialisingWithTheSameNameOnlySwapsTheAtlas) {
    auto s = sprite("hero");
    s->play("walk");
    // At 15 fps the two frames of walk last about 0.133 s, so 0.1 s leaves the animation part way
    // through its pass with a time other than 0. A restart would then be noticed.
    s->step(0.1);
    SpriteAnimation* walk = s->currentAnimation.get();
    const double time = walk->time;
    auto other = runtime::make<SparrowTilesheet>(*context, std::make_shared<Image>(256, 128), nullptr, kAtlas);
    // The name is unchanged, so init() replaces the tilesheet but leaves the animations alone. The
    // checks compare the animation's address and its time, as a rebuilt animation of the same name
    // would lose the playing position.
    s->init(other.get(), other->texture);
    EXPECT_EQ(s->tilesheet, other);
    EXPECT_EQ(s->currentAnimation.get(), walk);
    EXPECT_EQ(walk->time, time);
}

// ---- play and queue ------------------------------------------------------------------------

TEST_F(SpriteTest, PlayingTheCurrentNameNeitherRestartsNorResumes) {
    auto s = sprite("hero", {{"loop", Value(false)}});
    s->play("walk");
    for (int i = 0; i < 20; ++i) s->step(0.05);  // 15 fps, 2 frames: the pass ends and stops
    ASSERT_TRUE(s->currentAnimation->stopped);
    EXPECT_EQ(s->get_indice(), 1);
    // Naming the animation that is already current does nothing, even when it has stopped. Only
    // play() without a name sets it going again.
    s->play("walk");
    EXPECT_TRUE(s->currentAnimation->stopped);
    s->play();  // resumes; stopped on its last frame, so it rewinds
    EXPECT_FALSE(s->currentAnimation->stopped);
    // 0.01 s at 15 fps is 0.15 of a frame, so the rewound animation must still be on its first
    // frame.
    s->step(0.01);
    EXPECT_EQ(s->get_indice(), 0);
}

TEST_F(SpriteTest, UnknownNamesFallBackToTheDefaultOnce) {
    auto s = sprite("hero");
    s->play("walk");
    s->play("fly");
    EXPECT_EQ(s->currentAnimationName, "idle");
    // With the default unknown as well, a fallback that kept retrying would never return. The
    // current animation stays as it was.
    s->defaultAnimationName = "nothing";
    s->play("fly");  // the default is unknown too: nothing happens, and the call ends
    EXPECT_EQ(s->currentAnimationName, "idle");
}

TEST_F(SpriteTest, QueueIsUniqueByDefault) {
    auto s = sprite("hero");
    s->queue("walk");
    s->queue("walk");
    EXPECT_EQ(s->queuedAnimations().size(), 1u);
    // Passing false skips the check for a name already waiting, so a second walk joins the queue.
    s->queue("walk", false);
    EXPECT_EQ(s->queuedAnimations().size(), 2u);
    // The list form does not drop repeats: two entries were waiting and both idles are added,
    // which makes four.
    s->queueAnimations({"idle", "idle"});
    EXPECT_EQ(s->queuedAnimations().size(), 4u);
    s->clearQueue();
    EXPECT_TRUE(s->queuedAnimations().empty());
}

// Each name is shown for one pass, and its completion brings on the next in the queue. This holds
// for looping and non-looping sprites alike, so a queued name does not wait for a loop to be
// switched off.
TEST_F(SpriteTest, PlayAnimationsPlaysEachNamedAnimationOnceInOrder) {
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looping" : "not looping");
        auto s = sprite("hero", {{"loop", Value(loop)}});
        Completions done;
        s->onComplete.add<&Completions::completed>(&done);
        // The first name starts at once and the other two wait in the queue.
        s->playAnimations({"walk", "idle", "walk"});
        EXPECT_EQ(s->currentAnimationName, "walk");
        std::vector<std::string> shown{"walk"};
        // Sixty steps of 1/30 s make 2 s, far more than the 0.133 s that one pass of walk takes,
        // so a sequence that could move on would have done so by the end.
        for (int i = 0; i < 60; ++i) {
            s->step(1.0 / 30);
            // Only changes are recorded, so the many steps spent on one animation leave a single
            // entry.
            if (s->currentAnimationName != shown.back()) shown.push_back(s->currentAnimationName);
        }
        // walk, then idle (one frame: it never completes), so the second walk waits.
        EXPECT_EQ(shown, (std::vector<std::string>{"walk", "idle"}));
        EXPECT_EQ(done.names, std::vector<std::string>{"walk"});
        EXPECT_EQ(s->queuedAnimations(), std::vector<std::string>{"walk"});
    }
    // With two animations of several frames each the sequence runs through.
    auto r = sprite("runner");
    Completions done;
    r->onComplete.add<&Completions::completed>(&done);
    r->playAnimations({"run", "jump", "run"});
    EXPECT_TRUE(r->queuedAnimations().size() == 2);
    // Run was already current as the runner's default, so its time is set to 0 to make the first
    // pass a full one.
    r->currentAnimation->time = 0;
    // Run and jump have two frames each, so three passes take about 0.4 s. The limit of 200 steps
    // ends the loop if a completion never comes, and the check below then fails instead of the
    // test hanging.
    for (int i = 0; i < 200 && done.names.size() < 3; ++i) r->step(1.0 / 30);
    EXPECT_EQ(done.names, (std::vector<std::string>{"run", "jump", "run"}));
    EXPECT_TRUE(r->queuedAnimations().empty());
    // An empty list is accepted and leaves the current animation in place.
    r->playAnimations({});
    EXPECT_EQ(r->currentAnimationName, "run");
}

TEST_F(SpriteTest, AnimationLengthFallsBackToTheDefaultThenZero) {
    // The length is the frame count divided by fps: walk has 2 frames, 2 / 10 = 0.2 s, and idle
    // has 1, 1 / 10 = 0.1 s.
    auto s = sprite("hero", {{"fps", Value(10)}});
    EXPECT_DOUBLE_EQ(s->getAnimationLength("walk"), 0.2);
    EXPECT_DOUBLE_EQ(s->getAnimationLength("idle"), 0.1);
    EXPECT_DOUBLE_EQ(s->getAnimationLength("fly"), 0.1);  // the default's
    s->defaultAnimationName = "missing";
    EXPECT_DOUBLE_EQ(s->getAnimationLength("fly"), 0.0);  // ends, and gives 0
    // A component that was never initialised has no animations at all, and the answer is again 0.
    auto unnamed = Component::create<SpriteComponent>();
    EXPECT_DOUBLE_EQ(unnamed->getAnimationLength("x"), 0.0);
}

TEST_F(SpriteTest, ReuseRewindsEveryAnimation) {
    auto s = sprite("hero");
    s->play("walk");
    // Moves the time off 0 first, so that the rewind can be seen.
    s->step(0.1);
    s->reuse();
    EXPECT_EQ(s->currentAnimation->time, 0);
    // Frame positions start at 0, so -1 matches none of them and no earlier frame is remembered.
    EXPECT_EQ(s->currentAnimation->prevFrame, -1);
}

// ---- manual sprites --------------------------------------------------------------------------

TEST_F(SpriteTest, ManualSpritesStartOnTheirTileIndexAndRenameByFrameName) {
    // In manual mode the name is read as a number, so "5" picks frame 5 of the atlas directly. No
    // animations are built, and the one reusable animation carries the frame.
    auto tile = sprite("5", {{"manual", Value(true)}});
    EXPECT_EQ(tile->get_indice(), 5);
    EXPECT_EQ(tile->currentAnimation, tile->reusableAnimation);
    EXPECT_EQ(tile->defaultAnimationName, "5");
    EXPECT_TRUE(tile->animations.empty());
    // A whole second of stepping must not move the sprite off its frame, since the reusable
    // animation holds just that one.
    tile->step(1.0);
    EXPECT_EQ(tile->get_indice(), 5);
    tile->set_name("12");  // a rename looks the frame up by its key, "12.png": none, frame 0
    EXPECT_EQ(tile->get_indice(), 0);
    tile->set_name("12.png");
    EXPECT_EQ(tile->get_indice(), 7);
    EXPECT_EQ(tile->reusableAnimation->frames, std::vector<int>{7});

    auto word = sprite("lamp", {{"manual", Value(true)}});
    EXPECT_EQ(word->get_indice(), 0);  // no integer: frame 0
    // No update() runs here, so index 0 has to hold straight after construction.
    auto nameless = Component::create<SpriteComponent>(record({{"manual", Value(true)}}));
    EXPECT_EQ(nameless->get_indice(), 0);
    EXPECT_TRUE(nameless->defaultAnimationName.empty());
}

// ---- colour ----------------------------------------------------------------------------------

TEST_F(SpriteTest, ColourPacksTintAndAlphaWithBit24Cleared) {
    struct Case {
        int tint;
        double alpha;
        std::uint32_t packed;
    };
    // The tint is written as RRGGBB and packed in the order alpha, blue, green, red. 0x102030 at
    // full alpha becomes FE, 30, 20, 10, which is 0xFE302010. Alpha is cut down and not rounded:
    // 0.5 * 255 = 127.5 gives 127 (0x7F), and clearing the lowest bit gives 0x7E.
    const Case cases[] = {
        {0xFFFFFF, 1.0, 0xFEFFFFFF},
        {0xFFFFFF, 0.5, 0x7EFFFFFF},  // 127 with its lowest bit cleared
        {0x102030, 1.0, 0xFE302010},
        {0x000000, 0.0, 0x00000000},
        {0xFF0000, 2.0, 0xFE0000FF},  // alpha beyond 1 counts as 1
    };
    for (const Case& c : cases) {
        // No update() is needed: the colour is already packed when the component comes out of its
        // constructor.
        auto s = Component::create<SpriteComponent>(record({{"tint", Value(c.tint)}, {"alpha", Value(c.alpha)}}));
        EXPECT_EQ(bits(s->get_colorABGR()), c.packed) << std::hex << c.tint << " " << c.alpha;
    }
    // Without a definition the sprite is white and fully opaque.
    EXPECT_EQ(bits(Component::create<SpriteComponent>()->get_colorABGR()), 0xFEFFFFFFu);
}

TEST_F(SpriteTest, SettingAnUnchangedTintOrAlphaDoesNotRepackButForceUpdateDoes) {
    auto s = Component::create<SpriteComponent>();
    s->_tint = 0;  // changed behind the setters' back
    // The setter compares with _tint, which is already 0, and so leaves the packed colour white.
    // Code that writes the fields directly has to ask for the repacking itself, through
    // forceUpdate() or tintOrAlphaChanged().
    s->set_tint(0);
    s->set_alpha(1.0);
    EXPECT_EQ(bits(s->get_colorABGR()), 0xFEFFFFFFu);
    s->forceUpdate();
    EXPECT_EQ(bits(s->get_colorABGR()), 0xFE000000u);
    s->_alpha = 0;
    s->tintOrAlphaChanged();
    EXPECT_EQ(bits(s->get_colorABGR()), 0x00000000u);
}

// A child kept alive elsewhere (an entity pool) after its parent is freed hears of it: its
// sprite forgets the parent's sprite, and the child can take a new parent.
TEST_F(SpriteTest, AChildOutlivingItsParentForgetsTheParentsSprite) {
    // Declared outside the block below, so the child is still held when the parent's only
    // reference goes.
    auto child = Entity::construct();
    auto childSprite = sprite("lamp");
    child->add(childSprite);
    {
        auto parent = Entity::construct();
        // The parent entity is the only holder of this sprite, so both are freed at the end of the
        // block. A parentSprite left set in the child would then point at freed memory.
        parent->add(sprite("hero"));
        child->set_parent(parent.get());
        ASSERT_NE(childSprite->parentSprite, nullptr);
    }
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(childSprite->parentEntity, nullptr);
    EXPECT_EQ(childSprite->parentSprite, nullptr);
    // With no parent sprite to hide it, the child is judged by its own state alone.
    EXPECT_FALSE(childSprite->shouldNotBeDrawn());
    auto next = Entity::construct();
    auto nextSprite = sprite("hero");
    next->add(nextSprite);
    child->set_parent(next.get());
    EXPECT_EQ(childSprite->parentSprite, nextSprite.get());
}

// ---- visibility ----------------------------------------------------------------------------

TEST_F(SpriteTest, ShouldNotBeDrawnFollowsItsOwnStateAndTheParentSprite) {
    auto parent = Entity::construct();
    auto child = Entity::construct();
    auto parentSprite = sprite("hero");
    auto childSprite = sprite("lamp");
    child->add(childSprite);
    // The child is attached while the parent has no sprite yet, so parentSprite can only be filled
    // in by the child hearing of the later add.
    child->set_parent(parent.get());
    EXPECT_EQ(childSprite->parentSprite, nullptr);
    parent->add(parentSprite);  // the child hears of it
    EXPECT_EQ(childSprite->parentSprite, parentSprite.get());

    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing and
        // get both sprites as arguments.
        void (*change)(SpriteComponent& parent, SpriteComponent& child);
        bool childHidden;
    };
    const Case cases[] = {
        {"both shown", [](SpriteComponent&, SpriteComponent&) {}, false},
        {"parent invisible", [](SpriteComponent& p, SpriteComponent&) { p.set_visible(false); }, true},
        {"parent culled", [](SpriteComponent& p, SpriteComponent&) { p.culled = true; }, true},
        {"parent transparent", [](SpriteComponent& p, SpriteComponent&) { p.set_alpha(0); }, true},
        {"parent disabled", [](SpriteComponent& p, SpriteComponent&) { p.set_enabled(false); }, true},
        {"parent hidden, child ignores it",
         [](SpriteComponent& p, SpriteComponent& c) {
             p.set_visible(false);
             c.ignoreParentVisibility = true;
         },
         false},
        {"child invisible", [](SpriteComponent&, SpriteComponent& c) { c.set_visible(false); }, true},
        {"child culled", [](SpriteComponent&, SpriteComponent& c) { c.culled = true; }, true},
    };
    for (const Case& c : cases) {
        // The cases share the same two sprites, so every property that a case may change is put
        // back first. A new case that touches another property needs its reset here too.
        parentSprite->set_visible(true), parentSprite->culled = false, parentSprite->set_alpha(1), parentSprite->set_enabled(true);
        childSprite->set_visible(true), childSprite->culled = false, childSprite->ignoreParentVisibility = false;
        c.change(*parentSprite, *childSprite);
        EXPECT_EQ(childSprite->shouldNotBeDrawn(), c.childHidden) << c.what;
    }

    // parentSprite, the test's own reference, keeps the removed sprite alive so that it can be
    // added again below.
    parent->remove<SpriteComponent>();
    EXPECT_EQ(childSprite->parentSprite, nullptr);
    // Detaching also ends the listening, so a sprite added to the former parent later must not
    // reach this child.
    child->set_parent(nullptr);
    EXPECT_EQ(childSprite->parentEntity, nullptr);
    parent->add(parentSprite);  // no longer listened to
    EXPECT_EQ(childSprite->parentSprite, nullptr);
}

TEST_F(SpriteTest, SetVisibilityReachesSpritesBelowEntitiesWithoutOne) {
    auto root = Entity::construct();
    // The middle entity gets no sprite, so the call from the root has to pass through it to reach
    // the leaf.
    auto middle = Entity::construct(Value(), root.get());
    auto leaf = Entity::construct(Value(), middle.get());
    auto rootSprite = sprite("hero");
    auto leafSprite = sprite("lamp");
    root->add(rootSprite);
    leaf->add(leafSprite);
    SpriteComponent::setVisibility(root.get(), false);
    EXPECT_FALSE(rootSprite->get_visible());
    EXPECT_FALSE(leafSprite->get_visible());
    // The call works downwards from the entity it is given, so the root's sprite stays hidden
    // while the leaf is shown.
    SpriteComponent::setVisibility(middle.get(), true);
    EXPECT_FALSE(rootSprite->get_visible());
    EXPECT_TRUE(leafSprite->get_visible());
}

// ---- geometry --------------------------------------------------------------------------------

TEST_F(SpriteTest, GeometryComesFromTheAtlasOrTheClipArrays) {
    auto s = sprite("big");
    float v[8], uv[8];
    // The frame is 256 x 128 and centred on the origin. Half of it is 128 x 64, and the scale of 2
    // makes that 256 x 128. The corners run (-x, +y), (-x, -y), (+x, -y), (+x, +y).
    s->getVertices(v, s->get_indice(), 2.0);
    EXPECT_EQ((std::vector<float>(v, v + 8)), (std::vector<float>{-256, 128, -256, -128, 256, -128, 256, 128}));
    s->getUVs(uv, s->get_indice(), true, false, false);
    EXPECT_FLOAT_EQ(uv[0], 1.0f);  // flipX is the caller's argument
    EXPECT_EQ(s->getSize(), (Rectangle{0, 0, 256, 128}));
    EXPECT_EQ(s->getFrameSize(), (Rectangle{0, 0, 256, 128}));

    // Every number differs, so the results show which stored corner lands where.
    s->clipVertices = std::array<float, 8>{0, 1, 2, 3, 4, 5, 6, 7};
    s->clipUVs = std::array<float, 8>{10, 11, 12, 13, 14, 15, 16, 17};
    // Frame 99 is not in the atlas and the scale is 5, but neither counts once clip corners are
    // set. The stored corners 0, 1, 2, 3 come out as 0, 3, 2, 1, which turns the clip's order into
    // the atlas's order.
    s->getVertices(v, 99, 5.0);
    EXPECT_EQ((std::vector<float>(v, v + 8)), (std::vector<float>{0, 1, 6, 7, 4, 5, 2, 3}));
    // The clip coordinates are already in the output order and are copied as they stand. The three
    // flip arguments have no effect on them.
    s->getUVs(uv, 99, true, true, true);
    EXPECT_EQ((std::vector<float>(uv, uv + 8)), (std::vector<float>{10, 11, 12, 13, 14, 15, 16, 17}));

    // The atlas ends at frame 12. An index past the end gives an empty rectangle, while a
    // component without a tilesheet gives no value at all.
    s->currentAnimation->indice = 40;  // beyond the atlas
    EXPECT_EQ(s->getSize(), Rectangle{});
    EXPECT_FALSE(Component::create<SpriteComponent>()->getSize().has_value());
}

// ---- by name -----------------------------------------------------------------------------------

TEST_F(SpriteTest, DefinitionsAndScriptsReachEveryFieldByName) {
    // The lookup works because SetUp registered the sprite classes under their full names.
    const runtime::Class* cls = runtime::Registry::instance().findClass("tarnwick.engine.rendering.SpriteComponent");
    ASSERT_TRUE(cls);
    const Value d = record({{"layer", Value(3)},
                            {"sheet", Value("test")},
                            {"name", Value("hero")},
                            {"alpha", Value(0.5)},
                            {"tint", Value(0x00FF00)},
                            {"flipX", Value(true)},
                            {"flipXY", Value(true)},
                            {"scale", Value(2.0)},
                            {"loop", Value(false)},
                            {"fps", Value(30)}});
    Value args[] = {d};
    // Builds the sprite through its class object alone, as code that knows only the class name
    // would, with the record as the single constructor argument.
    runtime::Ref<runtime::Object> made = cls->construct(args);
    auto* s = static_cast<SpriteComponent*>(made.get());
    EXPECT_EQ(s->layer, 3);
    EXPECT_EQ(s->sheet, "test");
    EXPECT_EQ(s->get_name(), "hero");
    // The name is stored but not yet applied, since no update() has run to build the animations.
    EXPECT_TRUE(s->_nameChanged);
    EXPECT_EQ(bits(s->get_colorABGR()), 0x7E00FF00u);  // the setters ran
    EXPECT_TRUE(s->flipX && s->flipXY && !s->flipY);
    EXPECT_EQ(s->scale, 2.0);
    EXPECT_FALSE(s->loop);

    const Value v(made);
    runtime::setProperty(v, "spritesheetManager", Value(static_cast<runtime::Object*>(manager.get())));
    EXPECT_TRUE(runtime::fromValue<bool>(runtime::callFunction(v, runtime::getField(v, "update"), {})));
    EXPECT_EQ(runtime::toString(runtime::getProperty(v, "currentAnimationName")), "idle");
    // Frame 2 is hero_idle, the default animation's only frame.
    EXPECT_EQ(runtime::toNumber(runtime::getProperty(v, "indice")), 2);
    EXPECT_DOUBLE_EQ(runtime::toNumber(runtime::getProperty(v, "alpha")), 0.5);
    runtime::setProperty(v, "visible", Value(false));
    EXPECT_FALSE(s->get_visible());
    Value play[] = {Value("walk")};
    runtime::callFunction(v, runtime::getField(v, "play"), play);
    EXPECT_EQ(s->currentAnimationName, "walk");
    // The fps given in the definition has reached the animation that update() built, and is read
    // here through two lookups by name.
    EXPECT_DOUBLE_EQ(runtime::toNumber(runtime::getProperty(runtime::getProperty(v, "currentAnimation"), "fps")), 30);
    // A clip array that was never set, or a parent sprite that is absent, reads as null by name.
    EXPECT_TRUE(runtime::getProperty(v, "clipVertices").isNull());
    EXPECT_TRUE(runtime::getProperty(v, "parentSprite").isNull());
    // The first 30 characters end right after "{walk", so the test fixes the start of the text and
    // leaves the form of the remaining animation list open.
    EXPECT_EQ(s->toString().substr(0, 30), "Sprite: hero animations: {walk");
    EXPECT_NE(s->toString().find("\ndefaultAnimation: idle currentAnimation: walk"), std::string::npos) << s->toString();

    // Every field of the component is a member, in declaration order, after the base's.
    const std::vector<std::string> fields = {
        "_enabled", "manual", "reusableAnimation", "spritesheetManager", "_name", "_nameChanged", "sheet", "layer",
        "tilesheet", "clipVertices", "clipUVs", "flipX", "flipY", "flipXY", "animations", "defaultAnimationName",
        "currentAnimationName", "currentAnimation", "animationQueue", "loop", "_visible", "scale", "_alpha", "_tint",
        "_colorABGR", "culled", "previouslyCulled", "ignoreParentVisibility", "fps", "parentSprite", "parentEntity"};
    std::vector<std::string> found;
    for (const runtime::Member* m : cls->members())
        if (m->kind == runtime::Member::Kind::Field) found.push_back(m->name);
    // Both names and order are compared, so adding, renaming or moving a field of the component
    // means changing the list above as well.
    EXPECT_EQ(found, fields);
}

}  // namespace
}  // namespace tarnwick::engine::rendering
