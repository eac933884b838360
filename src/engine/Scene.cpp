#include "engine/Scene.h"

namespace tarnwick::engine {

QUENDREL_DEFINE_CLASS(Scene, "tarnwick.engine.Scene", nullptr, [](runtime::ClassBuilder<Scene>& b) {
    b.field("name", &Scene::name);
    b.field("payload", &Scene::payload);
    b.field("unloadScene", &Scene::unloadScene);
    b.method("start", &Scene::start);
    b.method("end", &Scene::end);
    b.method("cleanup", &Scene::cleanup);
    b.method("update", &Scene::update);
    b.method("updateComplete", &Scene::updateComplete);
})

void Scene::init(Game* g, platform::DisplayObjectContainer* c, const runtime::Value& p) {
    game = g;
    container = c;
    payload = p;
}

void Scene::start() {}
void Scene::end() { unloadScene = true; }
void Scene::cleanup() {}
void Scene::update(double) {}
void Scene::updateComplete() {}

}  // namespace tarnwick::engine
