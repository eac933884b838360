// The keeper of three values of the current save (package vesker.systems): the crew records
// ("goons"), the items left in levels ("levels") and the money the crew owns ("loot").
//
// It works on deep copies of the first two (the caches, loaded on first use), hands out the
// live records inside them, collects fresh records from the running level and stores the
// three values back at the moments the game asks for (`writeSave`, read in the next update).
// A write stores the three values and then writes the file once, so a save killed at any
// moment holds the old or the new state, never a crew of one event and money of another.
//
// Tolerant reading: a value of the wrong type (a "goons", "levels" or record that is no
// object, a "loot" that is no number, an "amount" neither number nor digit string) is traced
// with its key and read as missing; before the first write replaces it, the save file is
// copied aside once under the store's broken-file naming, so nothing the player had is lost.
// A crew record's key that is missing or of the wrong type takes the default record's value.
//
// It hears the getaway vehicle's `gotAway`, and reaches the HUD and the scene kind through the
// interfaces of SaveSeams.h, which the HUD and the level classes implement.
#pragma once

#include <string>
#include <string_view>

#include "ecs/core/System.h"
#include "ecs/signals/Signal.h"
#include "engine/services/fwd.h"
#include "heist/game/SaveServices.h"
#include "heist/mechanics/fwd.h"
#include "heist/progression/SaveSeams.h"
#include "heist/progression/fwd.h"
#include "platform/Stage.h"
#include "runtime/Objects.h"

namespace vesker::systems {

class SaveSystem : public ecs::core::System, public game::SaveFileWriting {
    QUENDREL_CLASS(SaveSystem)
public:
    bool needsGame() const override { return true; }
    static constexpr const char* kMissingComponentsLine = "Can't save a goon, no necessary components found!";
    static constexpr const char* kNoLevelNameLine = "No levelName found so cant save level items.";

    void addToEngine(ecs::core::Engine& engine, tarnwick::engine::GameServices* game,
                     platform::DisplayObjectContainer* container) override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;

    virtual void goToHideOut() { writeSave = true; }
    virtual void resetClicked() { clearSaveData(); }
    virtual void keyDownListener(const platform::StageEvent& event);
    virtual void escMenuOpen();
    virtual void gotAway();

    virtual int get_totalLoot();
    virtual int set_totalLoot(int value);
    virtual int get_currentLevelLoot() { return _currentLevelLoot; }
    virtual int set_currentLevelLoot(int value) { return _currentLevelLoot = value; }
    virtual int get_totalGoons();

    // The caches, loaded on first use; never null.
    virtual runtime::Value getAllGoonsSaveData();
    virtual runtime::Value getAllLevelsSaveData();
    // The live record of the name in the object, or a new default record (not stored).
    virtual runtime::Value getGoonData(const runtime::Value& goons, const std::string& name);
    virtual runtime::Value getLevelData(const runtime::Value& levels, const std::string& name);
    virtual runtime::Value loadGoon(const std::string& name);
    // The saved crew's names in the crew object's order, "Zezi Dovod" first.
    virtual runtime::Ref<runtime::Array> getAllGoons();
    // The node's entity, as saveGoonByEntity; a node without entity does nothing. By name it
    // takes the goon's entity (nodes are not values), null doing nothing.
    virtual void saveGoon(GoonNode* node);
    virtual void saveGoonByEntity(ecs::core::Entity* entity);
    virtual void saveGoonByData(const runtime::Value& data);
    virtual void removeGoon(const std::string& name);
    virtual bool hasLevelData(const std::string& name);
    // Re-creates the saved items of the level; an entry whose name gives no definition, or
    // whose entity has no ItemComponent, is skipped with a trace line naming level and name.
    virtual void loadLevelItems(const std::string& name);
    virtual void saveLevelItems();
    virtual void saveForcedObjectiveLayers();

    // Stores "goons", "levels" (each when loaded) and "loot", then writes the file once; then
    // drops the caches. Nothing in a demo build or without a current save.
    void writeSaveDataToFile() override;
    // A passed heist's result in one write of the file, so that a kill keeps all of it or none:
    // the money (the final loot added to "loot"), the crew's survivors ("goons") and the
    // levels' items, with "accumulatedLoot" (added as stored: a whole sum stays whole),
    // "playTime" (rounded) and "playedTutorial" once the tutorial's car heist is passed. A
    // demo build writes the statistics only; without a current save only the money is held.
    virtual void recordHeistResult(int finalLoot, double levelPlayTime);
    virtual void clearSaveData();
    virtual void updateGameStats();

    runtime::Value currentGoonsSaveData;   // null: not loaded
    runtime::Value currentLevelsSaveData;  // null: not loaded
    bool writeSave = false;
    int locationDataAccuracy = 10000;
    int _currentLevelLoot = 0;
    int _totalLoot = 0;

private:
    tarnwick::engine::SaveStore* save() const;
    bool isDemo() const;
    GoonManagementSystem* crewManager();
    // The save's object under the key, deep-copied and cleaned as the header says.
    runtime::Value loadCache(std::string_view key);
    // Sets "goons", "levels" (each when loaded) and "loot" in the save, without writing it.
    void storeCaches(tarnwick::engine::SaveStore& save);
    void keepBrokenFileAside();
    void traceMisfit(const std::string& key, const runtime::Value& value, std::string_view expected);

    // A raw back-link to a system of the same engine (the engine owns it).
    GoonManagementSystem* goonManager_ = nullptr;
    platform::Stage* stage_ = nullptr;
    platform::ListenerId keyListener_ = 0;
    bool lootFetched_ = false;
    bool brokenValuesRead_ = false;  // a value read as missing that the next write replaces
};

}  // namespace vesker::systems
