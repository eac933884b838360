#include "heist/game/GameStats.h"

#include "heist/game/Package.h"
#include "runtime/Reflect.h"

namespace vesker::game {

namespace {

// A static number by name; a write of something that is no number is traced and changes nothing.
template <class N>
void addStatic(runtime::ClassBuilder<GameStats>& b, const char* name, N& value) {
    b.staticField(
        name, [&value] { return runtime::Value(value); },
        [&value, name](const runtime::Value& v) {
            if (runtime::fitsOrTrace<N>(v, "vesker.game.GameStats", name)) value = runtime::fromValue<N>(v);
        });
}

}  // namespace

QUENDREL_DEFINE_CLASS(GameStats, nullptr, [](runtime::ClassBuilder<GameStats>& b) {
    addStatic(b, "PlayTime", GameStats::PlayTime);
    addStatic(b, "Discovery", GameStats::Discovery);
    addStatic(b, "FortKnoxLoot", GameStats::FortKnoxLoot);
    addStatic(b, "DiscoveryMax", GameStats::DiscoveryMax);
    addStatic(b, "AccumulatedLoot", GameStats::AccumulatedLoot);
})

}  // namespace vesker::game
