/*
 * Holds the one client the game reports to and the hook that drives it each frame. The local
 * client reads a whole group from its file, changes it and writes it back, so each change costs a
 * file write. The pump remembers a single engine and checks the client again every frame.
 */
#include "heist/store/StoreClient.h"

#include "ecs/core/Engine.h"
#include "engine/services/SaveStore.h"
#include "runtime/Content.h"
#include "runtime/Objects.h"

namespace vesker::store {

using runtime::Value;

namespace {

std::unique_ptr<StoreClient>& installed() {
    static std::unique_ptr<StoreClient> client;
    return client;
}

ecs::core::Engine*& pumpedEngine() {
    static ecs::core::Engine* engine = nullptr;
    return engine;
}

}  // namespace

// The fallback is a static object, so the result is valid even with nothing installed. Do not keep
// the reference across `install`, which destroys the client it replaces.
StoreClient& StoreClient::current() {
    static StoreClient inactive;
    return installed() ? *installed() : inactive;
}

void StoreClient::install(std::unique_ptr<StoreClient> client) { installed() = std::move(client); }

// ---- the local client ------------------------------------------------------------------------

Value LocalStoreClient::group(const char* key) const {
    // A value that is not a record is replaced by an empty one, so callers can use `as<Record>()`
    // unchecked. The new record is not in the file until `set` stores it.
    const Value stored = file_->get(key);
    return stored.as<runtime::Record>() ? stored : Value(runtime::newRecord());
}

void LocalStoreClient::set(const char* key, const Value& object) { file_->set(key, object, true); }

void LocalStoreClient::setAchievement(const std::string& id) {
    // An achievement already earned returns early, which spares a write of the file.
    if (hasAchievement(id)) return;
    const Value earned = group("achievements");
    earned.as<runtime::Record>()->set(id, Value(true));
    set("achievements", earned);
}

void LocalStoreClient::clearAchievement(const std::string& id) {
    if (!hasAchievement(id)) return;
    const Value earned = group("achievements");
    earned.as<runtime::Record>()->remove(id);
    set("achievements", earned);
}

bool LocalStoreClient::hasAchievement(const std::string& id) const {
    return runtime::content::get(group("achievements"), id) == Value(true);
}

int LocalStoreClient::getStat(const std::string& id) {
    const Value v = runtime::content::get(group("stats"), id);
    // The fraction is cut off, so 2.9 reads as 2; a missing or non-numeric entry gives 0.
    return v.isNumber() ? static_cast<int>(v.asNumber()) : 0;
}

void LocalStoreClient::setStat(const std::string& id, int value) {
    const Value stats = group("stats");
    stats.as<runtime::Record>()->set(id, Value(value));
    set("stats", stats);
}

void LocalStoreClient::indicateAchievementProgress(const std::string& id, int current, int max) {
    const Value progress = group("progress");
    auto shown = runtime::newRecord();
    shown->set("current", Value(current));
    shown->set("max", Value(max));
    progress.as<runtime::Record>()->set(id, Value(shown));
    set("progress", progress);
}

// ---- the pump --------------------------------------------------------------------------------

void StoreClientPump::update() {
    StoreClient& client = StoreClient::current();
    if (client.isActive()) client.onEnterFrame();
}

void StoreClientPump::start(ecs::core::Engine* engine) {
    // Calling this again with the same engine changes nothing, so `update` is not hung on twice.
    // For another engine the old one is released first; on the first call that is null, which
    // `shutdown` ignores.
    if (!engine || !StoreClient::current().isActive() || pumpedEngine() == engine) return;
    shutdown(pumpedEngine());
    engine->updateComplete.add(ecs::signals::Delegate<>::function(&StoreClientPump::update));
    pumpedEngine() = engine;
}

void StoreClientPump::shutdown(ecs::core::Engine* engine) {
    // The client must still be installed and active here. Installing the inactive one first makes
    // this return early and leaves `update` hooked on.
    if (!engine || !StoreClient::current().isActive() || pumpedEngine() != engine) return;
    engine->updateComplete.remove(ecs::signals::Delegate<>::function(&StoreClientPump::update));
    pumpedEngine() = nullptr;
}

}  // namespace vesker::store
