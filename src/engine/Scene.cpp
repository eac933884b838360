#include "engine/Scene.h"

namespace tarnwick::engine {

QUENDREL_DEFINE_CLASS(Scene, "tarnwick.engine.Scene", nullptr,
                      [](runtime::ClassBuilder<Scene>& b) { b.method("update", &Scene::update); })

void Scene::update(double) {}

}  // namespace tarnwick::engine
