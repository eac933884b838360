// The store client (package vesker.store): where the game reports achievements and integer
// statistics. There is no network here: the client is a small local layer of our own.
//
// `StoreClient` itself is the inactive client every run starts with: each call does nothing
// and `getStat` gives 0, so what is reported meanwhile is lost, never queued. The local client
// (`LocalStoreClient`), chosen by the setting "storeClient" set to "local", keeps the earned
// achievements, the statistics and the last progress shown in a store file of the storage
// folder, written whole (atomically) at each change, so they survive the run. No application
// id or key exists anywhere.
//
// `StoreClientPump` runs the client's per-frame work after every frame of the engine while a
// client is active, and is taken off the engine when the game exits.
#pragma once

#include <memory>
#include <string>

#include "ecs/fwd.h"
#include "engine/services/fwd.h"
#include "runtime/Value.h"

namespace vesker::store {

class StoreClient {
public:
    virtual ~StoreClient() = default;
    virtual bool isActive() const { return false; }
    virtual void setAchievement(const std::string& /*id*/) {}
    virtual void clearAchievement(const std::string& /*id*/) {}
    virtual int getStat(const std::string& /*id*/) { return 0; }
    virtual void setStat(const std::string& /*id*/, int /*value*/) {}
    virtual void indicateAchievementProgress(const std::string& /*id*/, int /*current*/, int /*max*/) {}
    // The per-frame work of the client.
    virtual void onEnterFrame() {}

    // The client the game reports to; the inactive one until another is installed.
    static StoreClient& current();
    // Installs the client (null: the inactive one again).
    static void install(std::unique_ptr<StoreClient> client);
};

// Keeps in its store file: "achievements" (id to true), "stats" (id to the value) and
// "progress" (id to {"current", "max"}, the progress shown last).
class LocalStoreClient : public StoreClient {
public:
    static constexpr const char* kSetting = "storeClient";
    static constexpr const char* kSettingValue = "local";
    static constexpr const char* kFileName = "store";

    // The file is loaded already; the client writes it at every change.
    explicit LocalStoreClient(std::shared_ptr<tarnwick::engine::SaveStore> file) : file_(std::move(file)) {}

    bool isActive() const override { return true; }
    void setAchievement(const std::string& id) override;
    void clearAchievement(const std::string& id) override;
    int getStat(const std::string& id) override;
    void setStat(const std::string& id, int value) override;
    void indicateAchievementProgress(const std::string& id, int current, int max) override;

    bool hasAchievement(const std::string& id) const;

private:
    // The object under the key (a new one when the file holds none); `set` writes it back.
    runtime::Value group(const char* key) const;
    void set(const char* key, const runtime::Value& object);

    std::shared_ptr<tarnwick::engine::SaveStore> file_;
};

class StoreClientPump {
public:
    StoreClientPump() = delete;
    // Once per frame, after the systems: the active client's per-frame work.
    static void update();
    // Hangs `update` on the engine's `updateComplete` when the client is active (once).
    static void start(ecs::core::Engine* engine);
    // Takes `update` off the engine it was hung on; nothing while no client is active.
    static void shutdown(ecs::core::Engine* engine);
};

}  // namespace vesker::store
