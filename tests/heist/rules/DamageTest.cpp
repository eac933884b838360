// Health, damage, teams and bodies: the hit order of dealDamage case by case, the body step
// (killed, knocked out, crew, transfers, the carried look), the team conditions.
#include <numbers>

#include "RulesFixture.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/spriter/SpriterClasses.h"
#include "engine/spriter/SpriterComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/WeaponComponent.h"
#include "heist/rules/RulesClasses.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace rules_test {

// A witness with a set suspicion level (the reactions' eyewitness component stands in).
class TestWitness : public Component, public Witness {
    QUENDREL_CLASS(TestWitness)
public:
    // Nothing in these tests changes the level, so a guard with this witness has no suspicion.
    double suspicionLevel() const override { return level; }
    double level = 0;
};

// The inventory's side of a knock-out.
class TestDropper : public ecs::core::System, public ItemDropper {
    // It is a System so that it can join the fixture's systems, and an ItemDropper so that a
    // knock-out can reach it there. It drops nothing and notes who was asked to.
    QUENDREL_CLASS(TestDropper)
public:
    void dropAllItems(Entity* character) override { dropped.push_back(character); }
    std::vector<Entity*> dropped;
};

}  // namespace rules_test

// The builders are empty: each class gets a name and a parent, but no member that can be reached
// by name.
QUENDREL_DEFINE_CLASS(rules_test::TestWitness, "test.TestWitness", &tarnwick::engine::Component::staticClass(),
                      [](runtime::ClassBuilder<rules_test::TestWitness>&) {})
QUENDREL_DEFINE_CLASS(rules_test::TestDropper, "test.TestDropper", &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<rules_test::TestDropper>&) {})

namespace rules_test {
namespace {

Value list(std::initializer_list<Value> items) { return Value(runtime::newArray(std::vector<Value>(items))); }
// Makes each entry a std::string value, the form in which the definitions here give damage types,
// component names and entity names.
Value texts(std::initializer_list<const char*> items) {
    std::vector<Value> out;
    for (const char* s : items) out.emplace_back(std::string(s));
    return Value(runtime::newArray(std::move(out)));
}

TEST(HealthComponentTest, DefinitionsApplyMaximumFirstWhateverTheOrder) {
    // These tests run without the fixture, so the classes must be registered before a component is
    // made from a record.
    tarnwick::engine::game::registerEngineGameClasses();
    vesker::rules::registerHeistRulesClasses();
    // A current health above the maximum is cut to it, but the maximum must be applied first: with
    // 150 and 150, applying the current health against the default maximum of 100 would leave 100.
    struct Case {
        Fields fields;
        double expected;
    };
    const Case cases[] = {
        {{{"maxHealth", Value(50.0)}}, 50},                                     // only a maximum
        {{{"currentHealth", Value(250.0)}, {"maxHealth", Value(200.0)}}, 200},  // clamped, either order
        {{{"maxHealth", Value(200.0)}, {"currentHealth", Value(250.0)}}, 200},
        {{{"currentHealth", Value(150.0)}, {"maxHealth", Value(150.0)}}, 150},  // raised maximum kept
        {{{"maxHealth", Value(45.0)}, {"currentHealth", Value(0.0)}}, 45},      // 0 starts full
        {{{"currentHealth", Value(30.0)}}, 30},
        {{}, 100},
    };
    for (const Case& c : cases) {
        auto h = Component::create<HealthComponent>(record(c.fields));
        EXPECT_EQ(h->currentHealth, c.expected) << runtime::toString(Value(record(c.fields)));
    }
    auto h = Component::create<HealthComponent>(record({{"maxHealth", Value(200.0)}}));
    // The setter returns the value it stored, here 250 cut to 200.
    EXPECT_EQ(h->set_currentHealth(250), 200);
    EXPECT_EQ(h->set_currentHealth(-20), -20);  // no lower clamp
    // Reuse fills the health to the component's own maximum of 200, even from below zero, and not
    // to the default 100.
    h->reuse();
    EXPECT_EQ(h->currentHealth, 200);
    EXPECT_EQ(h->toString(), "hp 200/200");
}

TEST(HealthComponentTest, TypeAndTransferListsReadNullUntilADefinitionGivesThem) {
    tarnwick::engine::game::registerEngineGameClasses();
    vesker::rules::registerHeistRulesClasses();
    const char* names[] = {"fatalDamageTypes", "immuneDamageTypes", "transferComponentsToBody"};
    for (const char* name : names) {
        // A list that was not given reads as null and an empty one as "[]". The two must stay
        // apart through the definition and through a later write by name.
        auto none = Component::create<HealthComponent>();
        EXPECT_TRUE(runtime::getField(Value(none), name).isNull()) << name << " with no definition";
        auto empty = Component::create<HealthComponent>(record({{name, texts({})}}));
        EXPECT_EQ(runtime::toString(runtime::getField(Value(empty), name)), "[]") << name << " given empty";
        auto given = Component::create<HealthComponent>(record({{name, texts({"bullet"})}}));
        EXPECT_EQ(runtime::toString(runtime::getField(Value(given), name)), "[bullet]") << name;
        runtime::setField(Value(given), name, Value());
        EXPECT_TRUE(runtime::getField(Value(given), name).isNull()) << name << " set back to null";
    }
    // Without lists nothing is immune or fatal.
    auto none = Component::create<HealthComponent>();
    EXPECT_FALSE(none->isImmune(DamageType::bullet));
    EXPECT_FALSE(none->isFatal(DamageType::bullet));
}

TEST(HealthComponentTest, SpawnMapsConvertOnEveryWriteAndFallBackToBase) {
    tarnwick::engine::game::registerEngineGameClasses();
    vesker::rules::registerHeistRulesClasses();
    runtime::trace::Capture capture;
    // "laser" is no damage type: its entry is dropped with one trace line and the rest of the map
    // is kept.
    auto h = Component::create<HealthComponent>(record(
        {{"spawnOnDamage", Value(record({{"base", texts({"blood"})}, {"bullet", texts({"sparks"})}, {"laser", texts({"x"})}}))}}));
    // The lists have a single entry each, so the random choice has one possible result. Bullet has
    // its own list, and fire has none and takes "base".
    EXPECT_EQ(runtime::content::text(HealthComponent::getRandomEffect(DamageType::bullet, h->_spawnOnDamage)), "sparks");
    EXPECT_EQ(runtime::content::text(HealthComponent::getRandomEffect(DamageType::fire, h->_spawnOnDamage)), "blood");
    EXPECT_TRUE(HealthComponent::getRandomEffect(DamageType::fire, h->_spawnAsBody).isNull());  // never set
    // Counted after the lookups, so the fallback to "base" and the map that was not set are shown
    // to pass without a trace.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains("\"laser\""));
    // By name, through the setter: a map without "base" and with an empty entry.
    runtime::setProperty(Value(h), "spawnOnDamage", Value(record({{"fist", list({})}})));
    // An empty list and a missing entry both end in null when there is no "base" to fall back on.
    // The write replaced the whole map, so the earlier "sparks" for bullet is gone too.
    EXPECT_TRUE(HealthComponent::getRandomEffect(DamageType::fist, h->_spawnOnDamage).isNull());
    EXPECT_TRUE(HealthComponent::getRandomEffect(DamageType::bullet, h->_spawnOnDamage).isNull());
}

// Adds to the rules fixture a dropper that records knock-outs and the helpers for one hit. Most
// tests call hit(), which goes straight to dealDamage, and then read the health, the queued
// triggers or the entities left in the engine. What is put off to the next step needs a frame().
class DamageTest : public RulesFixture {
protected:
    // The dropper joins the fixture's own systems, so the rules under test meet it as they would
    // meet the real inventory.
    std::vector<ecs::core::System*> systems() override {
        auto s = RulesFixture::systems();
        s.push_back(dropper.get());
        return s;
    }
    void SetUp() override {
        RulesFixture::SetUp();
        // The fixture's set-up does not cover a component type that exists in this file alone.
        Component::registerComponentType(TestWitness::staticClass());
    }
    // A calm guard at the origin (unturned), with a witness of no suspicion.
    Ref<Entity> guard(Fields health = {}) {
        // The team is "cops", so a hit by the crew is not friendly fire.
        auto g = character({0, 0}, health, "cops");
        g->add(runtime::make<TestWitness>());
        return g;
    }
    Ref<Entity> attacker(Vec2 at, const std::string& team = "goons") { return character(at, {}, team); }
    // The causer is what strikes and gives the direction, and the dealer is who answers for the
    // hit. They are often the same entity, but a hit may have no dealer, while the causer is
    // required. The victim needs a HealthComponent.
    void hit(const Ref<Entity>& victim, double amount, DamageType type, const Ref<Entity>& causer,
             Entity* dealer = nullptr, vesker::components::WeaponComponent* weapon = nullptr) {
        damage->dealDamage(victim->get<HealthComponent>(), amount, type, victim.get(), causer.get(), dealer, weapon);
    }
    // Made together with the fixture object, so that it exists by the time systems() hands it out.
    Ref<TestDropper> dropper = runtime::make<TestDropper>();
};

// Each row: the victim, the hit and what follows; "front" hits come from ahead of the guard.
TEST_F(DamageTest, HitsFollowTheOrderOfTheRules) {
    // The events are compared as a whole list, so their order counts as well. "v" and "a" are the
    // names given to events() below for the victim and the attacker.
    struct Case {
        const char* what;
        Fields health;
        bool crewVictim;
        DamageType type;
        double amount;
        bool fromBehind;
        const char* flag;  // set on the victim's AI, or null
        double expectedHealth;
        std::vector<std::string> expectedEvents;
    };
    // God mode swallows the hit with no event, while immunity and a hit below the minimum (5
    // against 10) keep the health but still report it. The takedown needs a fist from behind on a
    // calm guard and takes the whole 100 instead of 10. With a minimum of 150 the takedown takes
    // that, which leaves 100 - 150 = -50. A health of exactly 0 is already death.
    const Case cases[] = {
        {"plain hit", {}, false, DamageType::bullet, 30, false, nullptr, 70, {"tookDamage v a"}},
        {"god mode", {{"godMode", Value(true)}}, false, DamageType::bullet, 30, false, nullptr, 100, {}},
        {"immune", {{"immuneDamageTypes", texts({"bullet"})}}, false, DamageType::bullet, 30, false, nullptr, 100,
         {"tookDamage v a"}},
        {"crew melee", {}, true, DamageType::fist, 30, false, nullptr, 100, {}},
        {"crew blunt", {}, true, DamageType::blunt, 30, false, nullptr, 100, {}},
        {"crew bullet", {}, true, DamageType::bullet, 30, false, nullptr, 70, {"friendlyFire v -", "tookDamage v a"}},
        {"minimum", {{"minDamage", Value(10.0)}}, false, DamageType::fist, 5, false, nullptr, 100, {"tookDamage v a"}},
        {"takedown", {}, false, DamageType::fist, 10, true, nullptr, 0,
         {"fragged v a", "died v -", "otherDied all v"}},
        {"takedown from the front", {}, false, DamageType::fist, 10, false, nullptr, 90, {"tookDamage v a"}},
        {"fatal type, no takedown", {{"fatalDamageTypes", texts({"fist"})}}, false, DamageType::fist, 10, true,
         nullptr, 90, {"tookDamage v a"}},
        {"aggressive, no takedown", {}, false, DamageType::fist, 10, true, "aggressive", 90, {"tookDamage v a"}},
        {"intimidated, no takedown", {}, false, DamageType::fist, 10, true, "intimidated", 90, {"tookDamage v a"}},
        {"takedown takes the minimum", {{"minDamage", Value(150.0)}}, false, DamageType::fist, 10, true, nullptr, -50,
         {"fragged v a", "died v -", "otherDied all v"}},
        {"exactly zero", {}, false, DamageType::bullet, 100, false, nullptr, 0,
         {"fragged v a", "died v -", "otherDied all v"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entities and triggers of the case before must go, or they would mix into this one's
        // events.
        engine->removeAllEntities();
        ai->triggerQueue.clear();
        // The attacker is of the team "goons" in each row, so a crew victim makes the hit friendly
        // fire.
        auto v = c.crewVictim ? character({0, 0}, c.health, "goons") : guard(c.health);
        if (c.flag) v->get<AIComponent>()->set_flagStates(Value(record({{c.flag, Value(true)}})));
        // A negative distance ahead of the victim is a place behind it.
        auto a = attacker(ahead(v, c.fromBehind ? -2 : 2));
        hit(v, c.amount, c.type, a, a.get());
        EXPECT_EQ(hp(v).currentHealth, c.expectedHealth);
        EXPECT_EQ(events({v, a}, {"v", "a"}), c.expectedEvents);
    }
}

TEST_F(DamageTest, TheTookDamagePayloadNamesTheAmountAndDealer) {
    auto v = guard();
    auto a = attacker(ahead(v, 2));
    hit(v, 30, DamageType::bullet, a, a.get());
    // Exactly one trigger, so the front of the queue below is the one this hit raised.
    ASSERT_EQ(ai->triggerQueue.size(), 1u);
    const Value& payload = ai->triggerQueue.front().payload;
    EXPECT_EQ(runtime::getField(payload, "amount").asNumber(), 30);
    EXPECT_EQ(runtime::getField(payload, "dealer").as<Entity>(), a.get());
    EXPECT_EQ(hp(v).mostRecentDamageType, DamageType::bullet);
}

TEST_F(DamageTest, TookDamageReactionsFireBelowTheirFractionOfHealth) {
    auto v = guard();
    // Writes the field directly, so no hit and no trigger is involved, and then asks the condition
    // with a fraction of one half.
    auto fires = [&](double health) {
        hp(v).currentHealth = health;
        return damage->tookDamageHandler(TookDamageParams{0.5}, v.get(), nullptr, {});
    };
    // The maximum is 100, so 60 is above the half and 40 below it. The limit itself is not tried
    // here.
    EXPECT_FALSE(fires(60));
    EXPECT_TRUE(fires(40));
    // Without parameters, without a fraction or without an entity to measure there is nothing to
    // hold the reaction back, so it fires.
    EXPECT_TRUE(damage->tookDamageHandler(std::nullopt, v.get(), nullptr, {}));
    EXPECT_TRUE(damage->tookDamageHandler(TookDamageParams{}, v.get(), nullptr, {}));
    EXPECT_TRUE(damage->tookDamageHandler(TookDamageParams{0.5}, nullptr, nullptr, {}));
}

TEST_F(DamageTest, TheDamageCallbackRunsAfterEveryAppliedHitAndAFailureIsTraced) {
    int calls = 0;
    auto v = guard();
    // The callback gets the victim as its first argument and fails on the second call, after
    // having counted it.
    hp(v).damageCallback = Value(runtime::make<runtime::NativeFunction>([&](runtime::Args a) {
        EXPECT_EQ(a[0].as<Entity>(), v.get());
        if (++calls == 2) throw runtime::Failure(Value(std::string("broken")));
        return Value();
    }));
    runtime::trace::Capture capture;
    auto a = attacker(ahead(v, 2));
    hit(v, 10, DamageType::bullet, a);
    // The failure must be caught inside dealDamage, or it would leave this call and end the test.
    hit(v, 10, DamageType::bullet, a);
    EXPECT_EQ(calls, 2);
    // Both hits count, 100 - 10 - 10: the callback runs once the damage is applied, so its failure
    // takes nothing back.
    EXPECT_EQ(hp(v).currentHealth, 80);
    EXPECT_TRUE(capture.contains("HealthComponent.damageCallback"));
}

TEST_F(DamageTest, AFatalHitLeavesABodyCountsTheKillAndRemovesTheVictim) {
    // A body definition with nothing but the BodyComponent. The position and the rotation checked
    // below must therefore come from the victim.
    define("corpse", definitionOf({&BodyComponent::staticClass()}));
    // Bullet is listed as fatal, which is what makes this a kill and not a knock-out.
    auto v = character({1, 1}, {{"fatalDamageTypes", texts({"bullet"})}, {"spawnAsBody", Value(record({{"base", texts({"corpse"})}}))}},
                       "civilians", 0.5);
    std::vector<Entity*> died;
    auto a = attacker({1, -3});
    hit(v, 200, DamageType::bullet, a, a.get());
    ASSERT_EQ(game.killed, 1);
    EXPECT_EQ(game.unconscious, 0);
    // Bodies are found by their component, by walking the engine's linked list of entities.
    Entity* body = nullptr;
    for (Entity* e = engine->entities().head; e; e = e->next)
        if (e->has<BodyComponent>()) body = e;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->get<BodyComponent>()->cause, DamageType::bullet);
    // A killed victim is not linked to its body. A knocked out one is, as the test of the
    // durations shows.
    EXPECT_FALSE(body->get<BodyComponent>()->aliveCharacter);
    EXPECT_DOUBLE_EQ(body->get<TransformComponent>()->get_rotation(), 0.5);
    EXPECT_EQ(body->get<TransformComponent>()->get_position(), (Vec2{1, 1}));
    // The victim outlives the hit and is taken out in the next frame, so code that runs in between
    // may still use it.
    EXPECT_TRUE(v->alive);
    frame();
    EXPECT_FALSE(v->alive);
    // The dropper is asked at a knock-out and not at a kill.
    EXPECT_TRUE(dropper->dropped.empty());
}

// The body count's kills are the crew's: an officer hit by a colleague's stray bullet, or by
// a shot nobody answers for, dies and leaves his body all the same, but the results do not
// charge the crew for him.
TEST_F(DamageTest, OnlyTheDeathsACrewMemberDealsCountAsKills) {
    define("corpse", definitionOf({&BodyComponent::staticClass()}));
    struct Case {
        const char* what;
        const char* dealerTeam;  // null: no dealer
        int killed;
    } cases[] = {{"the crew's bullet", "goons", 1}, {"a colleague's bullet", "cops", 0}, {"nobody's bullet", nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->removeAllEntities();
        // The count runs on through the game, so each case starts it from zero.
        game.killed = 0;
        auto v = character({1, 1}, {{"fatalDamageTypes", texts({"bullet"})}, {"spawnAsBody", Value(record({{"base", texts({"corpse"})}}))}},
                           "cops");
        // With no dealer there is still a shooter as the causer, since a hit needs one. Just the
        // dealer passed below is null.
        auto shooter = attacker({1, -3}, c.dealerTeam ? c.dealerTeam : "cops");
        hit(v, 200, DamageType::bullet, shooter, c.dealerTeam ? shooter.get() : nullptr);
        EXPECT_EQ(game.killed, c.killed);
        int bodies = 0;
        for (Entity* e = engine->entities().head; e; e = e->next) bodies += e->has<BodyComponent>();
        // The body does not depend on who fired: one is left in each case, also when the kill is
        // not counted.
        EXPECT_EQ(bodies, 1);
        frame();
        EXPECT_FALSE(v->alive);
    }
}

TEST_F(DamageTest, AKnockOutLastsByTheCauserTheWeaponOrTheHit) {
    define("body", definitionOf({&BodyComponent::staticClass()}));
    struct Case {
        const char* what;
        double causerDuration;  // < 0: the causer has no DamageComponent
        double weaponDuration;  // < 0: no weapon
        double expected;
    };
    // The order of precedence: the causer's DamageComponent gives 20 although the weapon says 30,
    // then comes the weapon, and with neither it is five times the damage, 5 * 12 = 60.
    const Case cases[] = {{"the blow's damage", 20, 30, 20}, {"the weapon", -1, 30, 30}, {"five per point", -1, -1, 60}};
    // The count of knock-outs is not reset between the cases, so it must grow by one with each.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hit of 12 takes the health of 12 to exactly 0. No fatal types are listed, so the
        // fist knocks the victim out.
        auto v = character({0, 0}, {{"currentHealth", Value(12.0)}, {"spawnAsBody", Value(record({{"base", texts({"body"})}}))}});
        auto causer = placed({0, -1});
        // The causer is a bare entity, so that a duration can come from it just when this
        // component is added.
        if (c.causerDuration >= 0)
            causer->add(Component::create<DamageComponent>(record({{"unconsciousDuration", Value(c.causerDuration)}})));
        engine->addEntity(causer.get());
        // The weapon is made in each case, but handed to the hit only when the case gives it a
        // duration.
        auto weapon = Component::create<vesker::components::WeaponComponent>();
        weapon->unconsciousDuration = c.weaponDuration;
        hit(v, 12, DamageType::fist, causer, nullptr, c.weaponDuration >= 0 ? weapon.get() : nullptr);
        Entity* body = nullptr;
        // Victims and bodies of earlier cases are still in the engine, so the body is matched by
        // the character it belongs to and not by its component alone.
        for (Entity* e = engine->entities().head; e; e = e->next)
            if (auto* b = e->get<BodyComponent>(); b && b->aliveCharacter.get() == v.get()) body = e;
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->get<BodyComponent>()->unconsciousDuration, c.expected);
        EXPECT_EQ(game.unconscious, ++n);
        frame();
        EXPECT_TRUE(v->alive);  // the unconscious rules take it out
        // The newest entry, since the dropper keeps the victims of the earlier cases.
        EXPECT_EQ(dropper->dropped.back(), v.get());
    }
    EXPECT_EQ(game.killed, 0);
}

TEST_F(DamageTest, CrewAndTeamlessVictimsAreNeverKnockedOutNorCounted) {
    define("body", definitionOf({&BodyComponent::staticClass()}));
    // The empty string stands for a character without a team.
    for (const char* team : {"goons", ""}) {
        SCOPED_TRACE(team);
        auto v = character({0, 0}, {{"spawnAsBody", Value(record({{"base", texts({"body"})}}))}}, team);
        auto a = attacker({0, -1}, "cops");
        // The same fist, which is not listed as fatal, would knock out a guard. Here the victim is
        // gone after one frame, as after a kill.
        hit(v, 100, DamageType::fist, a);
        frame();
        EXPECT_FALSE(v->alive);
    }
    // Neither death may show up in the results, so both counts are still zero after the two teams.
    EXPECT_EQ(game.killed + game.unconscious, 0);
}

TEST_F(DamageTest, ABodyTakesTheListedComponentsAndACarriedLook) {
    // The sprite and spriter classes must be known before the definition below names them and
    // before a SpriterComponent is made.
    tarnwick::engine::spriter::registerSpriterClasses();
    tarnwick::engine::rendering::registerSpriteClasses();
    Component::registerComponentType(tarnwick::engine::spriter::SpriterComponent::staticClass());
    define("carried", definitionOf({&BodyComponent::staticClass(),
                                       &tarnwick::engine::rendering::SpriteComponent::staticClass(),
                                       &vesker::components::ItemComponent::staticClass()}));
    // maps are the victim's character maps, sprite is the name the body's sprite must get, and
    // carriedMaps are the maps for whoever carries the body.
    struct Case {
        std::vector<std::string> maps;
        std::string sprite;
        std::vector<std::string> carriedMaps;
    };
    // With maps, the first one decides: "guardGun" gives the sprite "guard" and the carried map
    // "guardGun_carried", and "x" adds nothing. Without maps the spriter's entity name,
    // "civilian", is the sprite and there is no carried map.
    const Case cases[] = {{{"guardGun", "x"}, "guard", {"guardGun_carried"}}, {{}, "civilian", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        // "NoSuchComponent" is in the list on purpose: a name that matches nothing must not stop
        // the transfer of the others.
        auto v = character({0, 0}, {{"spawnAsBody", Value(record({{"base", texts({"carried"})}}))},
                                    {"transferComponentsToBody", texts({"TeamComponent", "NoSuchComponent"})},
                                    {"fatalDamageTypes", texts({"bullet"})}});
        auto item = Component::create<vesker::components::ItemComponent>();
        // The victim is an item of the type "character", and the body has an ItemComponent of its
        // own, which takes the carried maps.
        item->type = "character";
        v->add(item);
        auto spriter = Component::create<tarnwick::engine::spriter::SpriterComponent>();
        spriter->defaultCharMaps = c.maps;
        spriter->spriterEntityName = "civilian";
        v->add(spriter);
        auto a = attacker({0, -1}, "cops");
        hit(v, 100, DamageType::bullet, a);
        // The body definition has no TeamComponent, so a body that has one already proves that it
        // was transferred.
        Entity* body = nullptr;
        for (Entity* e = engine->entities().head; e; e = e->next)
            if (e->has<BodyComponent>() && e->has<TeamComponent>()) body = e;
        ASSERT_NE(body, nullptr);
        // The component is moved and not copied, so the victim has lost it.
        EXPECT_FALSE(v->has<TeamComponent>());
        auto* sprite = body->get<tarnwick::engine::rendering::SpriteComponent>();
        EXPECT_EQ(sprite->sheet, "bodies");
        EXPECT_EQ(sprite->get_name(), c.sprite);
        EXPECT_EQ(sprite->defaultAnimationName, "dead");
        EXPECT_EQ(body->get<vesker::components::ItemComponent>()->equipCharacterMaps, c.carriedMaps);
        frame();
        // The entities are not cleared between the cases, and without its BodyComponent this body
        // cannot be found by the next search.
        body->remove<BodyComponent>();
    }
}

TEST_F(DamageTest, ACollidingProjectileHurtsEachTouchedEntityAndWearsOut) {
    tarnwick::engine::physics::registerPhysicsClasses();
    // A projectile with 25 points of damage and a health of 1, so that its first contact wears it
    // out.
    auto bullet = placed({0, -1});
    bullet->add(Component::create<DamageComponent>(record({{"amount", Value(25.0)}, {"type", Value(std::string("bullet"))}})));
    bullet->add(Component::create<CollisionDamageComponent>());
    bullet->add(Component::create<HealthComponent>(record({{"maxHealth", Value(1.0)}})));
    bullet->add(Component::create<tarnwick::engine::physics::ColliderComponent>());
    engine->addEntity(bullet.get());
    // The wall has no health and no team. It is there to be touched first.
    auto wall = placed({0, -2});
    engine->addEntity(wall.get());
    auto g = guard();
    tf(bullet).localPositionFromValues(ahead(g, 1).x, ahead(g, 1).y);
    // The contacts are set by hand, so no physics step is needed. The wall comes before the guard,
    // so the bullet is worn out by the time the guard's turn comes.
    bullet->get<tarnwick::engine::physics::ColliderComponent>()->collidingWithEntities = {wall.get(), g.get()};
    // Only the projectile has a DamageComponent here, so its node is the head of the list.
    damage->updateNode(static_cast<DamageNode*>(engine->getNodeList<DamageNode>().head), 1.0 / 60);
    EXPECT_EQ(hp(g).currentHealth, 75);  // still hurt after the bullet wore out on the wall
    EXPECT_LE(hp(bullet).currentHealth, 0);
    // The order shows the sequence: the bullet dies on the wall first, and the guard is hurt after
    // that, in the same update.
    EXPECT_EQ(events({bullet, g}, {"b", "g"}), (std::vector<std::string>{"died b -", "otherDied all b", "tookDamage g b"}));
    // The frame would go through the same contacts again if they were left in place.
    bullet->get<tarnwick::engine::physics::ColliderComponent>()->collidingWithEntities.clear();
    frame();
    EXPECT_FALSE(bullet->alive);
}

TEST_F(DamageTest, AnOnHitEffectTurnsTowardsTheCauser) {
    // Even an empty definition is enough, as the effect is checked by its transform alone.
    define("spark", Value(record({})));
    auto v = guard({{"spawnOnDamage", Value(record({{"base", texts({"spark"})}}))}});
    auto a = attacker({3, 0});
    hit(v, 10, DamageType::bullet, a);
    Entity* spark = engine->entities().tail;
    // The newest entity is at the tail. If no effect had been spawned, the tail would still be the
    // attacker, who was added last before the hit.
    ASSERT_NE(spark, a.get());
    // The expected angle comes from the victim's own transform, so it holds whichever way the
    // guard is facing.
    EXPECT_DOUBLE_EQ(spark->get<TransformComponent>()->get_rotation(), tf(v).globalAngleTo(Vec2{3, 0}));
}

TEST_F(DamageTest, TeamConditionsAreComplementsForEveryMissingCase) {
    auto crew = character({0, 0}, {}, "goons");
    auto civilian = character({1, 0}, {}, "civilians");
    auto teamless = character({2, 0}, {}, "");
    // Two ways of having no team: teamless is made with no team at all, while nameless is given a
    // TeamComponent whose name was not set.
    auto nameless = character({3, 0}, {}, "");
    nameless->add(Component::create<TeamComponent>());
    struct Case {
        std::optional<TeamParams> params;
        Entity* other;
        bool belongs;
    };
    const TeamParams goons{std::string("goons")};
    // A match needs a name in the parameters, an other entity and a team of that name. If any of
    // them is missing, the answer is that it does not belong, also when an empty name is asked
    // for.
    const Case cases[] = {{goons, crew.get(), true},       {goons, civilian.get(), false}, {goons, teamless.get(), false},
                          {goons, nameless.get(), false},  {goons, nullptr, false},        {TeamParams{std::string()}, crew.get(), false},
                          {TeamParams{}, crew.get(), false}, {std::nullopt, crew.get(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        EXPECT_EQ(teams->otherBelongsToTeam(c.params, nullptr, c.other), c.belongs);
        // The second condition must be the exact opposite in the missing cases too, so a null
        // entity or null parameters make it true.
        EXPECT_EQ(teams->otherDoesNotBelongToTeam(c.params, nullptr, c.other), !c.belongs);
    }
    // Through the planner, by the registered names.
    const auto found = ai->triggerConditionCallbacks.find("otherBelongsToTeam");
    ASSERT_NE(found, ai->triggerConditionCallbacks.end());
    const auto& cond = found->second;
    EXPECT_TRUE(cond(Value(record({{"name", Value(std::string("goons"))}})), civilian.get(), crew.get()));
    EXPECT_FALSE(cond(Value(record({{"name", Value(std::string("goons"))}})), civilian.get(), nullptr));
}

}  // namespace
}  // namespace rules_test
