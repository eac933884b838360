// The level's objectives (package vesker.systems, priority 16): counts objective entities
// as gameplay marks them done (each once; an objective with "requireAmount" N completes with
// its N-th entity), keeps the completed names, and shows a panel on the right-hand edge of the
// screen (level name, objectives header, one line per objective, intel header and text) and
// the level's picture in the bottom-right corner. Every element rests `hiddenXOffset` to the
// right of its place and slides in and out on unscaled time when the pause menu opens and
// closes; a completed line shows green for a while. A passed level records the completed
// names in the save through the main class.
//
// The picture is "assets/maps/<the scene's map folder>/objectives.png", registered as the
// one-image sheet "objectivePolaroids"; a level without one is traced once and plays without.
#pragma once

#include <optional>
#include <string>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "heist/components/fwd.h"
#include "runtime/Objects.h"

namespace vesker::systems {

struct ObjectiveNode : ecs::core::Node {
    components::ObjectiveComponent* objective = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class ObjectiveSystem final : public ecs::tools::ListIteratingSystemOf<ObjectiveNode, ObjectiveSystem> {
    QUENDREL_CLASS(ObjectiveSystem)
public:
    bool needsGame() const override { return true; }
    using Entity = ecs::core::Entity;
    static constexpr int CompletedTextColor = 0x459230;
    static constexpr const char* kSheet = "objectivePolaroids";
    // The picture shows with the pause menu, so it stands over the menu's backdrop (z 50) and
    // under the menu's entries (z 60).
    static constexpr int kPolaroidZ = 55;

    int getSystemPriority() override { return 16; }
    void init() override;
    void update(double time) override;
    void updateNode(ObjectiveNode* node, double time) override;
    void removeFromEngine(ecs::core::Engine& engine) override;

    bool isAllCompleted();
    void completeObjectives();
    void showObjectives();
    void hideObjectives();
    void showOverlayCompleted(ObjectiveNode* node);
    void tweenBack(Entity* entity);
    void tweenAway(Entity* entity);
    double tweenDuration();
    void createobjectiveEnts();

    runtime::Ref<runtime::Array> objectiveEnts;
    runtime::Ref<runtime::Array> objectives;            // names, in level-info order
    runtime::Ref<runtime::Array> completedObjectives;   // each name once, in completion order
    runtime::Ref<runtime::Array> requiredObjectives = runtime::newArray();  // extra completions pending
    runtime::Ref<Entity> objectivePolaroids;
    runtime::Ref<Entity> objectiveHeader, intelHeader, levelHeader, intelEnt;
    std::string intel;  // empty: none
    std::string levelName;
    int hiddenXOffset = 1000;
    bool polaroidInit = false;

private:
    // Without a text the element keeps its definition's own (the headers).
    runtime::Ref<Entity> overlay(const char* definitionName, double x, double y, const std::optional<std::string>& text);
    void slide(Entity* entity, double dx);
    void forEachElement(void (ObjectiveSystem::*step)(Entity*));
    void drop(runtime::Ref<Entity>& e);
    double width() const;
    double height() const;
};

}  // namespace vesker::systems
