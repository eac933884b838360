#include "engine/Game.h"

#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"

namespace tarnwick::engine {

using ecs::core::Entity;

namespace {
const runtime::Value& arg(runtime::Args a, std::size_t i) {
    static const runtime::Value null;
    return i < a.size() ? a[i] : null;
}
double number(runtime::Args a, std::size_t i) { return runtime::toNumber(arg(a, i)); }
}  // namespace

QUENDREL_DEFINE_CLASS(Game, "tarnwick.engine.Game", nullptr, [](runtime::ClassBuilder<Game>& b) {
    using runtime::Args;
    using runtime::Value;
    b.field("engine", &Game::engine);
    b.field("entityDefinitions", &Game::entityDefinitions);
    b.field("currentScene", &Game::currentScene);
    b.field("hasFocus", &Game::hasFocus);
    b.method("update", &Game::update);
    b.method("updateComplete", &Game::updateComplete);
    b.methodRaw("spawn", [](Game& g, Args a) {
        return Value(
            g.spawn(runtime::toString(arg(a, 0)), number(a, 1), number(a, 2), number(a, 3), number(a, 4)));
    });
    b.methodRaw("spawnEntityDefinition", [](Game& g, Args a) {
        return Value(
            g.spawnEntityDefinition(arg(a, 0), number(a, 1), number(a, 2), number(a, 3), number(a, 4)));
    });
    for (auto [name, value] : {std::pair{"beginningPriority", beginningPriority},
                               {"inputCapturePriority", inputCapturePriority},
                               {"primaryInputHandlingPriority", primaryInputHandlingPriority},
                               {"secondaryInputHandlingPriority", secondaryInputHandlingPriority},
                               {"preLogicPriority", preLogicPriority},
                               {"logicPriority", logicPriority},
                               {"postLogicPriority", postLogicPriority},
                               {"prePhysicsPriority", prePhysicsPriority},
                               {"physicsPriority", physicsPriority},
                               {"postPhysicsPriority", postPhysicsPriority},
                               {"preMovementPriority", preMovementPriority},
                               {"movementPriority", movementPriority},
                               {"postMovementPriority", postMovementPriority},
                               {"preRenderPriority", preRenderPriority},
                               {"renderPriority", renderPriority},
                               {"postRenderPriority", postRenderPriority},
                               {"endPriority", endPriority},
                               {"preCleanupPriority", preCleanupPriority},
                               {"cleanupPriority", cleanupPriority}})
        b.staticField(name, [value] { return Value(value); });
})

Game::Game() : engine(runtime::make<ecs::core::Engine>()), entityDefinitions(runtime::newRecord()) {
    engine->updateComplete.add<&Game::updateComplete>(this);
}

Game::~Game() { engine->updateComplete.remove<&Game::updateComplete>(this); }

void Game::update(double dt) {
    if (hasFocus) {
        engine->update(dt);
        if (currentScene) currentScene->update(dt);
        return;
    }
    engine->updating = true;
    for (ecs::core::System* s = engine->systems().head; s; s = s->next)
        if (s->priority >= preRenderPriority && s->priority <= postRenderPriority) s->update(dt);
    engine->updating = false;
    updateComplete();
}

void Game::updateComplete() {}

Entity* Game::spawn(std::string_view name, double x, double y, double rotation, double scale) {
    runtime::Value definition = entityDefinitions->get(name);
    if (definition.isNull()) return nullptr;
    return spawnEntityDefinition(definition, x, y, rotation, scale);
}

Entity* Game::spawnEntityDefinition(const runtime::Value& definition, double x, double y, double rotation,
                                    double scale) {
    using core::TransformComponent;
    runtime::Ref<Entity> entity = Entity::create(definition);
    auto* transform = entity->get<TransformComponent>();
    if (!transform) {
        auto created = Component::create<TransformComponent>();
        entity->add(created.get());
        transform = created.get();
    }
    if (x != 0 || y != 0) transform->positionFromValues(x, y);
    if (rotation != 0) transform->rotate(rotation);
    if (scale != 0) transform->localScaleFromValues(scale, scale);
    engine->addEntity(entity.get());
    return entity.get();
}

void registerGameClasses() {
    core::registerCoreClasses();
    (void)Scene::staticClass();
    (void)Game::staticClass();
}

}  // namespace tarnwick::engine
