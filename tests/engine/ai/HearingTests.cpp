/*
 * Exercises the way from a started clip to an AI reaction. A source's clip is announced through
 * the audio system's soundPlayed signal, and the hearing system answers within that dispatch by
 * testing its listeners for range and loudness and reporting each one that heard through
 * heardSomething. The planner gets a single "sound" trigger for them all, which shows up with the
 * next frame and is then matched against the categories the reactions ask for. Most tests dispatch
 * the signal by hand; one lets the audio system start clips from a manifest.
 */
#include "TestSteps.h"
#include "support/Clips.h"

namespace aitest {
namespace {

class HearingTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        engine->addSystem(audio.get(), audio->getSystemPriority(), &game);
        audio->init();
        engine->addSystem(hearing.get(), hearing->getSystemPriority(), &game);
        hearing->init();
        hearing->heardSomething->add<&HearingTest::onHeard>(this);
        ai->triggerSignal->add(tarnwick::engine::ai::TriggerSignal::Callback::method<&HearingTest::onEvent>(this));
        waypoint("home", 0, 0);
    }
    // Some tests have already removed the hearing system by now, so removing it a second time has
    // to be harmless.
    void TearDown() override {
        engine->removeSystem(hearing.get());
        AITest::TearDown();
    }
    void onHeard(Entity* listener, Entity* by) { heard.push_back(*listener->name + "<" + *by->name); }
    // Listener names are joined without a separator, so a and b hearing src gives "sound:ab<src".
    // Both pointers are dereferenced unchecked: a trigger raised in these tests must carry its
    // listeners and its causing entity.
    void onEvent(const std::string& name, const EntityRefs* entities, Entity* by, const Value&) {
        std::string who;
        for (const auto& e : *entities) who += *e->name;
        events.push_back(name + ":" + who + "<" + *by->name);
    }
    Entity* listener(const char* name, double x, double threshold = 0) {
        Entity* e = agent(name, x, 0);
        auto l = Component::create<AudioAIListenerComponent>(record({{"threshold", threshold}}));
        e->add(l.get());
        return e;
    }
    // An entity with a source whose clip reaches `maxDistance`, of an optional category.
    Entity* noisy(const char* name, double x, Value maxDistance = 10.0, Value category = {}) {
        // A null maxDistance or category leaves the field out of the definition altogether, which
        // is how a test gets a clip of unlimited reach or of no category. The engine holds the
        // entity, so the raw pointer outlives this local reference.
        auto e = Entity::construct({}, nullptr, false, name);
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(x, 0);
        e->add(t.get());
        engine->addEntity(e.get());
        auto def = record({});
        if (!maxDistance.isNull()) def->set("maxDistance", maxDistance);
        if (!category.isNull()) def->set("category", category);
        sounding(e.get(), def);
        return e.get();
    }
    // Gives the entity a source playing a clip of that definition.
    static AudioSourceComponent* sounding(Entity* e, Value definition) {
        // Clip and definition are set directly, so no manifest has to be loaded for the hearing
        // checks.
        auto source = Component::create<AudioSourceComponent>();
        source->clip = "noise";
        source->clipDefinition = definition;
        e->add(source.get());
        return source.get();
    }
    static AudioSourceComponent* sourceOf(Entity* e) { return e->get<AudioSourceComponent>(); }
    // The audio system has just started the entity's clip.
    void play(Entity* e) {
        // The flag marks a start not yet handled. Hearing clears it, so it must be set again
        // before each dispatch.
        sourceOf(e)->shouldTriggerAIEvent = true;
        audio->soundPlayed->dispatch(e, sourceOf(e));
    }
    // Held by reference here, so tests can still inspect both systems after the engine has let
    // them go.
    Ref<AudioSystem> audio = runtime::make<AudioSystem>();
    Ref<AudioAISystem> hearing = runtime::make<AudioAISystem>();
    // Filled during the dispatch itself, whereas events fills only when a frame runs.
    std::vector<std::string> heard;
    std::vector<std::string> events;
};

// With a reach of 10 the cases fit a loudness of 1 - distance / 10 that must be at least the
// threshold. At 5 it is 0.5 and passes 0.5, at 5.01 it falls just short, and a threshold of 1
// leaves only distance 0. Both limits are inclusive.
TEST_F(HearingTest, ListenersHearByRangeAndLoudness) {
    struct Case {
        double distance, threshold;
        bool heard;
    } cases[] = {
        {10, 0, true}, {10.01, 0, false}, {5, 0.5, true}, {5.01, 0.5, false}, {0.1, 1, false}, {0, 1, true},
    };
    Entity* source = noisy("src", 0);
    for (const Case& c : cases) {
        Entity* l = listener("l", c.distance, c.threshold);
        tarnwick::engine::ai::AudioAIListenerNode* node = nullptr;
        for (auto* n : hearing->nodes())
            if (n->entity == l) node = n;
        EXPECT_EQ(hearing->canHear(*node, source, sourceOf(source)), c.heard) << c.distance << " " << c.threshold;
        engine->removeEntity(l);
    }
    Entity* self = listener("self", 0);
    sounding(self, record({{"maxDistance", 10}}));
    // Each case removed its listener, so the first node left is the one of self.
    auto* selfNode = *hearing->nodes().begin();
    // Distance 0 would be loud enough; it is refused because the source is the listener's own.
    EXPECT_FALSE(hearing->canHear(*selfNode, self, sourceOf(self)));
    Entity* unlimited = noisy("far", 1000, Value());
    EXPECT_TRUE(hearing->canHear(*selfNode, unlimited, sourceOf(unlimited)));
    // The definition stays in place, so the missing clip alone silences the source.
    sourceOf(unlimited)->clip = Value();
    EXPECT_FALSE(hearing->canHear(*selfNode, unlimited, sourceOf(unlimited)));
    EXPECT_EQ(Component::create<AudioAIListenerComponent>(record({{"threshold", 0.5}}))->toString(),
              "Audio AI listener (t: 0.5)");
}

TEST_F(HearingTest, OneEventCarriesEveryListenerThatHeard) {
    listener("a", 1);
    listener("b", 2);
    listener("deaf", 30);
    Entity* src = noisy("src", 0);
    play(src);
    EXPECT_EQ(heard, (std::vector<std::string>{"a<src", "b<src"}));
    EXPECT_FALSE(sourceOf(src)->shouldTriggerAIEvent);
    audio->soundPlayed->dispatch(src, sourceOf(src));  // already handled: nothing
    EXPECT_EQ(heard.size(), 2u);
    frame();
    EXPECT_EQ(events, std::vector<std::string>{"sound:ab<src"});
    // The nearest listener, deaf at 30, is still 70 away from a clip that reaches 10. When nobody
    // hears, no trigger is raised at all, not one with an empty list.
    Entity* quiet = noisy("quiet", 100);
    play(quiet);
    frame();
    EXPECT_EQ(events.size(), 1u);
}

// An absent category list and an empty one both accept every sound, even one without a category.
// Distance counts too: at 0.2 no reaction fires, at 0.3 they do, although hearing itself accepts
// distance 0.
TEST_F(HearingTest, ReactionsWaitForSoundsOfTheirCategories) {
    Entity* guard = listener("guard", 0);
    aiOf(guard).states = {state("idle", {entry("trace")})};
    auto reaction = [](const char* name, Value params) {
        return record({{"name", name}, {"triggers", array({entry("sound", params)})},
                       {"steps", array({entry("setFlag", record({{"name", name}}))})}});
    };
    aiOf(guard).reactions = {reaction("any", Value()), reaction("empty", record({{"category", array({})}})),
                             reaction("glass", record({{"category", array({"glass", "metal"})}}))};
    struct Case {
        Value category;
        double x;
        bool any, glass;
    } cases[] = {
        {"glass", 5, true, true}, {"wood", 5, true, false}, {"", 5, true, false},
        {Value(), 5, true, false}, {"glass", 0.2, false, false}, {"glass", 0.3, true, true},
    };
    for (const Case& c : cases) {
        // Flags outlast a frame, so without this a case would see those set by the one before.
        aiOf(guard)._flagStates.clear();
        Entity* src = noisy("src", c.x, 10.0, c.category);
        play(src);
        frame();
        EXPECT_EQ(aiOf(guard).isFlagSet("any"), c.any) << runtime::toString(c.category) << c.x;
        EXPECT_EQ(aiOf(guard).isFlagSet("empty"), c.any) << runtime::toString(c.category) << c.x;
        EXPECT_EQ(aiOf(guard).isFlagSet("glass"), c.glass) << runtime::toString(c.category) << c.x;
        engine->removeEntity(src);
    }
    // A triggering entity without a source passes no "sound" reaction.
    auto handler = ai->triggerCallbacks.at("sound");
    // Null params ask for no category and 3 is far enough away, so only the missing source can
    // make the handler refuse.
    Entity* silent = noisy("silent", 3);
    silent->remove<AudioSourceComponent>();
    EXPECT_FALSE(handler(Value(), guard, silent, Value()));
}

// Here the definition comes from the manifest: alarm reaches 20, so the listener at 15 hears it
// and the one at 25 does not.
TEST_F(HearingTest, ClipsTheAudioSystemStartsAreHeardWithinTheirManifestRange) {
    tarnwick::engine::audio::AudioAssetManager clips;
    test_support::loadedClips(clips, R"({"alarm": [{"file": "alarm.wav", "maxDistance": 20}], "tap": [{"file": "t.wav"}]})");
    game.audio = &clips;
    Entity* ears = agent("ears", 0, 0);
    ears->add(Component::create<tarnwick::engine::audio::AudioListenerComponent>().get());
    listener("near", 15);
    listener("far", 25);
    Entity* bell = agent("bell", 0, 0);
    auto source = Component::create<AudioSourceComponent>();
    bell->add(source.get());
    source->play("alarm");
    frame();  // the audio system starts the clip; hearing answers at once
    EXPECT_EQ(heard, std::vector<std::string>{"near<bell"});
    EXPECT_EQ(runtime::getField(source->clipDefinition, "maxDistance"), Value(20));
    EXPECT_FALSE(source->shouldTriggerAIEvent);
    // The listener at 15 is beyond that reach, so the count stays at 1.
    source->play("tap");  // the default reach, 10
    frame();
    EXPECT_EQ(heard.size(), 1u);

    // The audio system leaving first takes hearing's subscription with it.
    engine->removeSystem(audio.get());
    EXPECT_EQ(audio->soundPlayed, nullptr);
    // The signal hearing subscribed to is already gone, so its removal has to cope with a null
    // soundPlayed.
    engine->removeSystem(hearing.get());
    // clips is local and dies before TearDown runs, so the game must not keep pointing at it.
    game.audio = nullptr;
}

TEST_F(HearingTest, WithoutThePlannerNothingIsHeard) {
    listener("a", 1);
    Entity* src = noisy("src", 0);
    hearing->aiSystem = nullptr;
    play(src);
    // The flag is still set because hearing leaves a sound unhandled when it has no planner to
    // tell.
    EXPECT_TRUE(sourceOf(src)->shouldTriggerAIEvent);
    EXPECT_TRUE(heard.empty());
    engine->removeSystem(hearing.get());
    EXPECT_EQ(hearing->heardSomething, nullptr);
    play(src);  // unsubscribed
    EXPECT_TRUE(heard.empty());
    // The planner keeps the "sound" name; its handler no longer reaches the removed system.
    EXPECT_FALSE(ai->triggerCallbacks.at("sound")(Value(), src, src, Value()));
}

}  // namespace
}  // namespace aitest
