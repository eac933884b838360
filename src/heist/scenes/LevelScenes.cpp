#include "heist/scenes/LevelScenes.h"

#include "heist/scenes/Package.h"
#include "runtime/Objects.h"

namespace vesker::scenes {

QUENDREL_DEFINE_CLASS(TutorialJailScene, &tarnwick::engine::Scene::staticClass(),
                      [](runtime::ClassBuilder<TutorialJailScene>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<TutorialJailScene>(); });
                      })

}  // namespace vesker::scenes
