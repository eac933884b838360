// The level's crew system (package vesker.systems, priority 6): everything about the player's
// crew members ("goons"), whose records live in the save and become characters when a level
// starts.
//
// Tables: at every `addToEngine` it reads, in this order, "assets/goons/names.json",
// "visuals.json" (static lists, shared with the screens that show a saved member's portrait
// through `getVisualData`, and re-read on demand outside a level), "quotes.json",
// "uniqueGoons.json", "demoGoons.json" (demo mode only) and "baseSkills.json";
// "startingItems.json" on the first kit drawn. A missing or broken table is traced with its
// file and read as empty; an empty name, quote, look or kit list then gives the empty text
// (no look, no kit, one trace line each), and quotes used up within a level are taken afresh
// from the table.
//
// Generation: every random choice takes the whole number nearest to `randomBetween` of the
// one seedable source, halves up; a candidate's kit and skills come from the head of their
// tables while the save holds few members, the whole tables with five or more.
//
// Spawning: each `GoonSpawnComponent` spawn point gets the crew member of its index (the
// saved crew in the hideout, the tutorials and demo mode; the mission crew in heists, or the
// saved crew when none was chosen in the hideout, as for the first heist after the jail) built
// from "goonBase" and the saved record, and is then removed. The saved record is outside data:
// an item name must name an item definition, at most the inventory's `maxSize` entities of
// one name are made (a stack of no size limit is one entity), the skills are clamped into 0..1.
// The definition's starting items that the record holds are not made a second time.
//
// The hiring screen of the hideout ("H" opens and closes it, Escape closes it): three
// candidate cards, a selection that the money must cover (checked again when accepting, as
// the store may have spent some meanwhile), at most 6 crew members, the hired ones placed at
// once with the crew: at the level's spawn points no crew member took (where the next visit
// puts them), then on in the spawn points' row (`spawnPosX`, `spawnPosY` on a level without
// spawn points); an accept the money no longer covers hires no one and closes the screen. Only
// a crew member's death (team "goons") removes its record from the save.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/fwd.h"
#include "heist/game/SaveServices.h"
#include "heist/mechanics/fwd.h"
#include "heist/progression/fwd.h"
#include "platform/Stage.h"
#include "runtime/Objects.h"

namespace vesker::systems {

struct GoonSpawnNode : ecs::core::Node {
    components::GoonSpawnComponent* spawner = nullptr;
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class GoonManagementSystem final : public ecs::tools::ListIteratingSystemOf<GoonSpawnNode, GoonManagementSystem>,
                             public game::CrewSaving {
    QUENDREL_CLASS(GoonManagementSystem)
public:
    bool needsGame() const override { return true; }
    using Entity = ecs::core::Entity;
    using Value = runtime::Value;
    static constexpr int kHireCandidates = 3;
    static constexpr const char* kNoVisualLine = "Could not find the correct visual for: ";

    void addToEngine(ecs::core::Engine& engine, tarnwick::engine::GameServices* game,
                     platform::DisplayObjectContainer* container) override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void nodeAdded(GoonSpawnNode* node) override;
    void nodeRemoved(GoonSpawnNode*) override {}

    // ---- tables and generation ----
    virtual void parseNames();
    virtual void parseQuotes();
    virtual void parseUniqueGoons();
    virtual void parseDemoGoons();
    virtual void parseBaseSkills();
    static void parseVisuals();
    // The visual record of the name (the tables read when not loaded), or null (traced).
    static Value getVisualData(const std::string& name);
    virtual bool getRandomGender();
    virtual bool isMale(const std::string& name);
    // A random first name of the gender's list, " ", a random surname.
    virtual std::string getName(bool male);
    virtual std::string getRandomQuote(const std::string& name);
    virtual Value generateVisuals(bool male);
    virtual Value getRandomBaseSkills(double fraction = 1);
    virtual Value generateStartingItems(double fraction = 1);
    virtual int getPrice(const Value& record);
    virtual Value generateNewGoon(bool male);
    virtual void createStartingGoons();

    // ---- spawning and the mission crew ----
    virtual Entity* spawnGoon(const std::string& name, double x, double y, double rotation);
    void saveAllGoons() override;
    virtual void enteredCar(Entity* entity);
    virtual void carUnloaded();
    virtual void goToHideout() { missionGoons.clear(); }
    virtual void goToMap() {}
    virtual void gotAway() { saveAllGoons(); }
    virtual void characterDied(Entity* entity);

    // ---- the hiring screen ----
    virtual int get_totalCost();
    virtual void keyDownListener(const platform::StageEvent& event);
    virtual void hireClicked();
    // The card, held by the caller until it has a parent.
    virtual runtime::Ref<Entity> createHireGoonInfo(const Value& candidate, int index);
    virtual void goonHireInfoClicked(Entity* card);
    virtual void goonHireInfoSecClicked(Entity* card);
    virtual void acceptHireClicked(Entity* button);
    virtual void closeHireScreen(Entity* button = nullptr);

    runtime::Ref<runtime::Array> firstNamesMale = runtime::newArray();
    runtime::Ref<runtime::Array> firstNamesFemale = runtime::newArray();
    runtime::Ref<runtime::Array> surNames = runtime::newArray();
    runtime::Ref<runtime::Array> quotes = runtime::newArray();
    Value uniqueGoons;
    runtime::Ref<runtime::Array> demoGoons = runtime::newArray();
    runtime::Ref<runtime::Array> baseSkills = runtime::newArray();
    int maxAvailableGoons = 6;
    runtime::Ref<runtime::Array> allGoons = runtime::newArray();
    SaveSystem* saveSystem = nullptr;  // systems of the same engine (raw back-links)
    VehicleSystem* vehicle = nullptr;
    runtime::Ref<Entity> outOfCash;
    runtime::Ref<Entity> tooManyGoons;
    bool saveGoons = false;
    runtime::Ref<Entity> hireScreen;
    runtime::Ref<runtime::Array> hirableGoons = runtime::newArray();
    std::vector<int> selectedForHire;
    runtime::Ref<runtime::Array> hirableGoonsInfoEnt = runtime::newArray();
    double spawnPosX = 10.0;
    double spawnPosY = -8.0;
    double minGoonBasePrice = 1000.0;
    double maxGoonBasePrice = 4000.0;
    double speedValue = 10000.0;
    double accuracyValue = 10000.0;
    double healthValue = 10000.0;
    double maleGenderOdds = 0;
    Value itemInfo;

    // The crew of the current heist, in the order it entered the vehicle; outlives scenes.
    static inline std::vector<std::string> missionGoons;
    static inline Value goonVisualsMale, goonVisualsFemale;  // null: not loaded

private:
    // Broken or empty crew data, traced as a warning once a level (GameServices::firstReport).
    void warn(const std::string& line);
    // A random entry of the list; one of its head (Algorithms of the tables); null when empty.
    Value pick(const Value& list, const char* what);
    Value pickHead(const Value& list, double fraction, const char* what);
    SaveSystem* saves();  // the save system, looked up again while it is missing
    Value table(const char* file);
    runtime::Ref<Entity> createFrom(const std::string& definitionName, Entity* parent);
    Value clickHandler(void (GoonManagementSystem::*method)(Entity*));
    void showMessage(runtime::Ref<Entity>& message, const char* definitionName);
    int cardIndex(Entity* card) const;
    void hireSelection();  // pays for the selection, saves and places the hired, drops them as candidates
    bool sceneSpawnsSavedCrew() const;
    void subscribe(bool on);
    void createItems(const Value& record, Entity& goon);
    geom::Vec2 hirePlace(int index, double& rotation) const;
    static void keepStartingItemsNotSaved(components::InventoryComponent& inventory, const Value& saved);

    // The level's crew spawn points, as they were added: their index, place and rotation. The
    // points themselves go at the end of their frame.
    struct SpawnPlace {
        int index;
        geom::Vec2 at;
        double rotation;
    };
    std::vector<SpawnPlace> spawnPlaces_;
    platform::Stage* stage_ = nullptr;
    platform::ListenerId keyListener_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the handlers' check that the system lives
};

}  // namespace vesker::systems
