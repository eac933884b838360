/*
 * Turns finished objective entities into a list of completed names and drives the sliding panel
 * that shows them. init prepares the lists and parks the picture off-screen; update then builds
 * the panel's elements once their data is there, giving each a tween that carries it out to its
 * hidden place. updateNode records completions, and a newly recorded name makes its own line slide
 * in briefly. Showing and hiding the panel are relative moves by the same offset, so the positions
 * left by one slide are the starting point of the next. Objective lines are found by index, which
 * ties the order of the line entities to that of the objective names.
 */
#include "heist/progression/ObjectiveSystem.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/services/GameServices.h"
#include "engine/services/GameState.h"
#include "heist/components/LevelComponents.h"
#include "heist/progression/Package.h"
#include "runtime/Assets.h"
#include "runtime/Random.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace vesker::systems {

using ecs::core::Entity;
using runtime::Value;
namespace te = tarnwick::engine;

namespace {

bool holds(const runtime::Array& list, const std::string& name) {
    return std::any_of(list.items.begin(), list.items.end(), [&](const Value& v) { return runtime::toString(v) == name; });
}

// Passes a null entity through as a null tween, so callers need only one test.
te::core::TweenerComponent* tweenOf(Entity* e) { return e ? e->get<te::core::TweenerComponent>() : nullptr; }

Value point(double x, double y) {
    auto p = runtime::newRecord();
    p->set("x", Value(x));
    p->set("y", Value(y));
    return Value(p);
}

}  // namespace

QUENDREL_DEFINE_NODE(ObjectiveNode, objective)

QUENDREL_DEFINE_CLASS(ObjectiveSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<ObjectiveSystem>& b) {
                          QUENDREL_FIELDS(b, objectiveEnts, objectives, completedObjectives, requiredObjectives,
                                          objectivePolaroids, objectiveHeader, intelHeader, levelHeader, intelEnt);
                          QUENDREL_FIELDS_AS(b, runtime::TextOrNull, intel);
                          QUENDREL_FIELDS(b, levelName, hiddenXOffset, polaroidInit);
                          QUENDREL_METHODS(b, isAllCompleted, completeObjectives, showObjectives, hideObjectives,
                                           tweenBack, tweenAway, tweenDuration, createobjectiveEnts);
                          b.staticField("CompletedTextColor", [] { return Value(ObjectiveSystem::CompletedTextColor); });
                          b.constructor([](runtime::Args) { return runtime::make<ObjectiveSystem>(); });
                      })

// ---- set-up ----------------------------------------------------------------------------------

void ObjectiveSystem::init() {
    ListIteratingSystemOf::init();
    objectiveEnts = runtime::newArray();
    // Names assigned before init are kept; only a missing list is replaced. The completed names,
    // by contrast, start empty on each init.
    if (!objectives) objectives = runtime::newArray();
    completedObjectives = runtime::newArray();
    objectivePolaroids = Entity::construct();
    auto sprite = runtime::make<te::rendering::SpriteComponent>();
    const std::string scene = game->get_currentSceneName();
    const std::string folder = !scene.empty() ? game->getSceneFolderName(scene) : std::string();
    const std::string picture = "assets/maps/" + folder + "/objectives.png";
    te::rendering::SpritesheetManager* sheets = game->get_spritesheetManager();
    if (folder.empty() || !runtime::assets::exists(picture) || !sheets) {
        TRACE("WARNING: ObjectiveSystem: no picture " +
              (folder.empty() ? "(the scene \"" + scene + "\" has no map folder)" : picture) +
              "; the level plays without it");
    } else {
        sheets->addImage(kSheet, picture);
        sprite->sheet = kSheet;
        sprite->set_name(kSheet);
        sprite->layer = te::rendering::layers::LAYER_UI;
    }
    // The sprite is added with or without a picture; update places it only once it reports a frame
    // size.
    objectivePolaroids->add(sprite);
    auto transform = runtime::make<te::core::TransformComponent>();
    transform->zIndex = kPolaroidZ;
    // Keeps the picture out of view until update knows its frame size and can work out the corner
    // position.
    transform->positionFromValues(-1000, -1000);
    objectivePolaroids->add(transform);
    engine->addEntity(objectivePolaroids.get());
}

// The virtual width the panel is laid out in, or 0 while the camera system has no screen.
double ObjectiveSystem::width() const {
    auto& cameras = requireSystem<te::rendering::CameraSystem>();
    return cameras.screen ? cameras.screen->get_virtualWidth() : 0;
}

double ObjectiveSystem::height() const {
    auto& cameras = requireSystem<te::rendering::CameraSystem>();
    return cameras.screen ? cameras.screen->get_virtualHeight() : 0;
}

// A draw from 0 to 1 gives 0.25 to 0.45. Each element takes its own draw, so they do not all slide
// in step.
double ObjectiveSystem::tweenDuration() { return 0.35 + runtime::random() * 0.2 - 0.1; }

// Gives the element a tween from its resting place to `hiddenXOffset` right of it, which
// starts at once, so the element slides out and waits there. It runs on real time like every
// later slide: the level stands nearly still behind the ready prompt, and a slide on game time
// would creep across the screen for minutes.
static void giveTween(Entity* e, double x, double y, int offset, double duration) {
    auto tween = runtime::make<te::core::TweenerComponent>();
    tween->set_component("TransformComponent");
    tween->field = "localPosition";
    tween->duration = duration;
    tween->useUnadjustedFrameTime = true;
    tween->set_values(Value(runtime::newArray({point(x, y), point(x + offset, y)})));
    e->add(tween);
}

// Builds one panel element from its definition, places it and starts its slide out. A missing
// definition gives null, which the sliding code accepts, so the rest of the panel still works.
runtime::Ref<Entity> ObjectiveSystem::overlay(const char* name, double x, double y, const std::optional<std::string>& text) {
    runtime::Record* definitions = game->get_entityDefinitions();
    const Value definition = definitions ? definitions->get(name) : Value();
    if (!definition.isObject()) {
        game->firstReport(std::string("WARNING: ObjectiveSystem: the entity definition \"") + name +
                          "\" is missing; that part of the panel is not shown");
        return nullptr;
    }
    runtime::Ref<Entity> e = Entity::create(definition);
    engine->addEntity(e.get());
    if (auto* t = e->get<te::core::TransformComponent>()) t->localPositionFromValues(x, y);
    if (auto* label = text ? e->get<te::rendering::PixelTextComponent>() : nullptr) label->set_text(*text);
    giveTween(e.get(), x, y, hiddenXOffset, tweenDuration());
    return e;
}

// ---- frames ----------------------------------------------------------------------------------

void ObjectiveSystem::update(double time) {
    ListIteratingSystemOf::update(time);
    auto* sprite = objectivePolaroids ? objectivePolaroids->get<te::rendering::SpriteComponent>() : nullptr;
    // Runs once, on the first frame where the sprite knows its size. The position lies half a
    // frame in from the right and bottom edges: on a 1280 by 720 screen a 200 by 100 frame goes to
    // 1180, 670.
    if (!polaroidInit && sprite && sprite->getFrameSize()) {
        polaroidInit = true;
        const auto frame = *sprite->getFrameSize();
        const double x = width() - frame.width / 2, y = height() - frame.height / 2;
        objectivePolaroids->get<te::core::TransformComponent>()->localPositionFromValues(x, y);
        giveTween(objectivePolaroids.get(), x, y, hiddenXOffset, tweenDuration());
        sprite->set_enabled(true);
    }
    // createobjectiveEnts adds one entry per objective, so the length is no longer 0 afterwards
    // and the lines are made only once.
    if (objectiveEnts->length() == 0 && objectives->length() > 0) createobjectiveEnts();
    // The panel is stacked down from a tenth of the height. At height 720 top is 72, which puts
    // the level name at 72, the objectives header at 222, the first line at 272, the intel header
    // at 392 and the intel text at 452.
    const double w = width(), top = height() / 10;
    if (!intel.empty() && !intelEnt) {
        intelEnt = overlay("intelOverlay", w - 10, top + 380, "$" + intel);
        intelHeader = overlay("intelOverlayHeader", w - 10, top + 320, std::nullopt);
    }
    if (!levelHeader) levelHeader = overlay("intelOverlayHeader", w - 10, top, levelName);
}

void ObjectiveSystem::createobjectiveEnts() {
    const double w = width(), top = height() / 10;
    for (int i = 0; i < objectives->length(); ++i) {
        runtime::Ref<Entity> line =
            overlay("objectiveOverlay", w - 25, top + 200 + 18 * i, "$" + runtime::toString(objectives->get(i)));
        // A line that could not be made still takes its slot as a null value. This keeps index i
        // here matched to objective i, which showOverlayCompleted relies on.
        objectiveEnts->push(line ? Value(line) : Value());
    }
    // Made together with the lines, so a level with no objectives gets no objectives header
    // either.
    objectiveHeader = overlay("objectiveOverlayHeader", w - 10, top + 150, std::nullopt);
}

void ObjectiveSystem::updateNode(ObjectiveNode* node, double) {
    components::ObjectiveComponent& o = *node->objective;
    if (o.completed || !o.wasCompleted) return;
    // Set before the early returns below, so an entity that only uses up a pending completion is
    // not counted again on the next frame.
    o.completed = true;
    auto& pending = requiredObjectives->items;
    const auto extra = std::find_if(pending.begin(), pending.end(), [&](const Value& v) { return runtime::toString(v) == o.name; });
    if (extra != pending.end()) {
        // Removes a single entry, not every entry of that name. With a name listed twice, the
        // first two entities each use up one and the third gets past this point and records the
        // objective.
        pending.erase(extra);
        return;
    }
    // Further entities of an objective already recorded change nothing, which keeps each name in
    // the list once.
    if (holds(*completedObjectives, o.name)) return;
    completedObjectives->push(Value(o.name));
    showOverlayCompleted(node);
}

// ---- completion ------------------------------------------------------------------------------

bool ObjectiveSystem::isAllCompleted() { return completedObjectives->length() >= objectives->length(); }

void ObjectiveSystem::completeObjectives() {
    te::GameState* state = game->get_gameState();
    // The state is tested in the loop condition, so without a game state nothing is recorded.
    for (int i = 0; state && i < completedObjectives->length(); ++i)
        state->completeObjective(runtime::toString(completedObjectives->get(i)));
}

void ObjectiveSystem::showOverlayCompleted(ObjectiveNode* node) {
    const auto& names = objectives->items;
    const auto at = std::find_if(names.begin(), names.end(), [&](const Value& v) { return runtime::toString(v) == node->objective->name; });
    // A name that is not found gives the index just past the last objective, for which there is no
    // line, so the method returns below. The same happens while no lines exist yet.
    const int index = static_cast<int>(at - names.begin());
    Entity* line = index < objectiveEnts->length() ? objectiveEnts->get(index).as<Entity>() : nullptr;
    if (!line) return;
    if (auto* label = line->get<te::rendering::PixelTextComponent>()) label->set_tint(CompletedTextColor);
    auto* tween = tweenOf(line);
    auto* t = line->get<te::core::TransformComponent>();
    if (!tween || !t) return;
    const geom::Vec2 p = t->get_localPosition();
    // The current position is taken as the hidden one, so the shown place lies one offset to the
    // left: a line resting at 2255 with offset 1000 shows at 1255.
    const Value shown = point(p.x - hiddenXOffset, p.y);
    tween->set_enabled(true);
    // The repeated value holds the line still at its shown place; only the last step moves it back
    // to where it rested.
    tween->set_values(Value(runtime::newArray({shown, shown, shown, shown, point(p.x, p.y)})));
    tween->reset(0);
}

// ---- sliding ---------------------------------------------------------------------------------

void ObjectiveSystem::slide(Entity* entity, double dx) {
    auto* tween = tweenOf(entity);
    auto* t = entity ? entity->get<te::core::TransformComponent>() : nullptr;
    if (!tween || !t) return;
    const geom::Vec2 p = t->get_localPosition();
    // Take a slide from 2255 to 1255 that is interrupted at 1700 by a move of +1000. Starting from
    // the target 1255 ends at 2255 again, while starting from 1700 would end at 2700 and leave the
    // element displaced for later slides.
    double x = p.x;
    // A running tween moves from where the element heads, so show and hide must alternate.
    if (tween->isTweening()) x = runtime::toNumber(runtime::getField(tween->valueAt(tween->numberOfValues - 1), "x"));
    tween->set_values(Value(runtime::newArray({point(x, p.y), point(x + dx, p.y)})));
    tween->reset(0);
    tween->useUnadjustedFrameTime = true;
}

void ObjectiveSystem::tweenBack(Entity* entity) { slide(entity, -hiddenXOffset); }
void ObjectiveSystem::tweenAway(Entity* entity) { slide(entity, hiddenXOffset); }

// Showing and hiding both go through this one list, so they move the same elements. Null lines and
// parts are passed on as they are, because slide ignores them.
void ObjectiveSystem::forEachElement(void (ObjectiveSystem::*step)(Entity*)) {
    for (const Value& line : objectiveEnts->items) (this->*step)(line.as<Entity>());
    for (Entity* e : {objectiveHeader.get(), intelHeader.get(), intelEnt.get(), objectivePolaroids.get(), levelHeader.get()})
        (this->*step)(e);
}

void ObjectiveSystem::showObjectives() {
    forEachElement(&ObjectiveSystem::tweenBack);
    // One element stands for the whole panel among the open menus; hideObjectives takes the same
    // one out again.
    if (levelHeader) game->addMenuOpen(Value(levelHeader));
}

void ObjectiveSystem::hideObjectives() {
    forEachElement(&ObjectiveSystem::tweenAway);
    if (levelHeader) game->removeMenuOpen(Value(levelHeader));
}

// ---- clean-up --------------------------------------------------------------------------------

void ObjectiveSystem::drop(runtime::Ref<Entity>& e) {
    // An entity that is no longer alive is not removed a second time, but the reference is cleared
    // in either case.
    if (e && e->alive) engine->removeEntity(e.get());
    e = nullptr;
}

void ObjectiveSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    drop(objectivePolaroids);
    // The sheet goes after the entity whose sprite uses it.
    if (auto* sheets = game->get_spritesheetManager()) sheets->removeSheet(kSheet);
    for (const Value& line : objectiveEnts ? objectiveEnts->items : std::vector<Value>())
        if (auto* entity = line.as<Entity>(); entity && entity->alive) e.removeEntity(entity);
    objectiveEnts = runtime::newArray();
    for (runtime::Ref<Entity>* part : {&objectiveHeader, &intelHeader, &levelHeader, &intelEnt}) drop(*part);
}

}  // namespace vesker::systems
