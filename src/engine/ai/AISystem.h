// The planner service of a level (priority 5): every entity with an AIComponent chooses the
// first of its states whose conditions pass, has the state's steps solved into a plan over the
// decision graph with A*, and has the plan's steps carried out by the node handlers that
// systems registered for the steps' classes. Named game events reach the reactions that wait
// for them.
//
// One frame (`update`): the frame time is doubled (each entity is updated on every second
// frame, staggered); waypoint arcs queued since the last frame are built; the queued events
// are delivered, newest first; the due entities advance their cooldowns, state time and timed
// flags and run the head of their plan; plan steps no plan holds any more and dead graph
// nodes go (the graph is walked for dead nodes only after a node was marked dead or an entity
// left the engine); at most three of the entities
// that asked for a new state this frame, drawn at random, choose one.
//
// Vocabulary plugs in by name and by class: step handlers, conditions, trigger conditions and
// trigger (event) names by name, node handlers and node action generators by exact class,
// plan optimizers in registration order, waypoint node types by node class. The last
// registration under a key wins. The AI files (states, reactions, brains) name that vocabulary;
// a name they use that nothing registered is traced when they load. Systems bind their
// vocabulary through the planner kit (PlannerKit.h), the planner its own core.
//
// Sections of the implementation: AISystem.cpp (registry, life in the engine, execution loop,
// state choice), AIGraph.cpp (waypoint graph), AISolve.cpp (state solving), AIEvents.cpp
// (events, reactions, flags, conditions), AICoreSteps.cpp (the core steps), AIScripts.cpp
// (AI files and brains).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ecs/signals/Signal.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AIAction.h"
#include "engine/ai/AIClasses.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AIWaypointNode.h"
#include "engine/ai/WaypointIndex.h"
#include "engine/ai/AStar.h"
#include "engine/ai/CoreSteps.h"
#include "engine/ai/DecisionGraph.h"
#include "engine/ai/EventNames.h"
#include "engine/ai/PlannerLink.h"
#include "engine/ai/StepResult.h"

namespace tarnwick::engine::ai {

using EntityRefs = std::vector<runtime::Ref<ecs::core::Entity>>;

// Handler shapes. params is the `params` value of the AI-file entry that names the handler;
// entity the entity whose AI works; triggering the other entity of the event (or null).
using StepHandler =
    std::function<std::optional<StepResult>(const runtime::Value& params, ecs::core::Entity* entity,
                                            ecs::core::Entity* triggering)>;
using NodeHandler = std::function<bool(AINode& step, AIComponentNode& node, double dt)>;
using ConditionHandler = std::function<bool(const runtime::Value& params, ecs::core::Entity* entity)>;
// An empty trigger handler is the "null" registration: every trigger entry of the name matches.
using TriggerHandler = std::function<bool(const runtime::Value& params, ecs::core::Entity* entity,
                                          ecs::core::Entity* triggering, const runtime::Value& payload)>;
using TriggerConditionHandler = std::function<bool(const runtime::Value& params, ecs::core::Entity* entity,
                                                   ecs::core::Entity* triggering)>;
using PlanOptimizer = std::function<void(Plan& plan, ecs::core::Entity* entity)>;
using NodeActionGenerator = std::function<std::vector<AIAction>(AINode& node)>;

// Listeners get (name, receiving entities or null for all, triggering entity, payload).
using TriggerSignal = ecs::signals::Signal<const std::string&, const EntityRefs*, ecs::core::Entity*,
                                           const runtime::Value&>;

// The params of the core conditions.
struct FlagParams {
    std::string name;
    bool global = false;
    QUENDREL_PARAMS(name, global)
};
struct ChanceParams {
    std::optional<double> probability;
    QUENDREL_PARAMS(probability)
};
struct DistanceParams {
    std::optional<double> distance;  // compared strictly; without it the test fails
    QUENDREL_PARAMS(distance)
};
struct ComponentsParams {
    runtime::Value components;  // short class names
    bool any = false;
    QUENDREL_PARAMS(components, any)
};

struct AIEvent {
    std::string name;
    std::optional<EntityRefs> entities;  // nullopt: every AI entity
    runtime::Ref<ecs::core::Entity> triggeringEntity;
    runtime::Value payload;
};

class AISystem : public ecs::tools::ListIteratingSystemOf<AIComponentNode> {
    QUENDREL_CLASS(AISystem)
public:
    AISystem();
    ~AISystem() override;

    // --- Life in the engine -----------------------------------------------------------------
    void addToEngine(ecs::core::Engine& engine, GameServices* game,
                     platform::DisplayObjectContainer* container) override;
    // Drops the registries, the graph and the queues, and releases what the planner held of
    // its entities (plans, saved plans, targets, waypoint links), so nothing it built keeps
    // entities alive past the level.
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double dt) override;
    void init() override;
    int getSystemPriority() override { return 5; }
    void updateNode(AIComponentNode* node, double dt) override;
    void nodeAdded(AIComponentNode* node) override;
    // An AI whose entity leaves (or loses its AI) has its planner state released at the next
    // update, unless it came back by then: its plan's nodes hold their executor, so a plan
    // kept by a departed AI would keep the entity alive in a cycle.
    void nodeRemoved(AIComponentNode* node) override;

    // --- Registry ---------------------------------------------------------------------------
    void registerCoreHandlers();
    // A generator reads the world and returns the node's arcs; it changes nothing in the world.
    void registerNodeActionGenerator(const runtime::Class& nodeClass, NodeActionGenerator generator);
    // The arcs of the waypoints that arrived since the last update are built as an update
    // starts, all in one go. While they are, the number of that build (counting from 1), else
    // 0: what a generator learnt of the world during one build holds until the build ends.
    std::uint64_t arcBuild() const { return arcBuild_; }
    // Room for `more` waypoints to arrive (a map handler about to add a map's worth).
    void reserveWaypoints(std::size_t more);
    void registerNodeHandler(const runtime::Class& nodeClass, NodeHandler handler);
    void registerStepHandler(const std::string& name, StepHandler handler);
    void registerConditionHandler(const std::string& name, ConditionHandler handler);
    void registerTriggerHandler(const std::string& name, TriggerHandler handler = {});
    void registerTriggerConditionHandler(const std::string& name, TriggerConditionHandler handler);
    void registerPlanOptimizerCallback(PlanOptimizer optimizer);
    // The node class's nodes must derive from WaypointNodeBase. Needs the engine.
    void registerWaypointNodeType(const ecs::core::NodeClass& nodeClass);

    const StepHandler* stepHandler(std::string_view name) const;
    const NodeHandler* nodeHandler(const AINode& step) const;

    // --- Execution loop and state choice ----------------------------------------------------
    void dealWithAINodes(AIComponentNode* node, double dt);
    bool checkConditions(AIComponent& ai, const runtime::Record& entry, ecs::core::Entity* entity,
                         const std::vector<std::string>* skipNames);
    bool pickState(AIComponent& ai, ecs::core::Entity* entity);
    bool pickCurrentNode(AIComponent& ai, ecs::core::Entity* entity);
    bool handleCheckStateNode(CheckStateAINode& step, AIComponentNode& node, double dt);
    static StepResult stepResultForNode(runtime::Ref<AINode> node, bool needsPhysicalNode = true);
    // The same for a node some holder keeps (a waypoint's node): the result holds it too.
    static StepResult stepResultForNode(AINode* node, bool needsPhysicalNode = true) {
        return stepResultForNode(runtime::Ref<AINode>(node), needsPhysicalNode);
    }
    static StepResult stepResultForNodes(std::vector<runtime::Ref<AINode>> nodes, bool needsPhysicalNode = true);

    // --- Waypoint graph ---------------------------------------------------------------------
    void waypointNodeAdded(ecs::core::Node* node);
    void waypointNodeRemoved(ecs::core::Node* node);
    // Removes every graph node whose AINode is null, marked dead or of an entity no longer
    // alive.
    void gc();
    // Removes the plan steps (DecisionGraph::planSteps) that nothing but the graph holds.
    void releaseFinishedPlanSteps();
    WaypointNodeBase* findNearestWaypointNode(const geom::Vec2& position, double maxDistance = 5.0,
                                              const std::vector<const runtime::Class*>* excludedClasses = nullptr);
    WaypointNodeBase* findNearestWaypointNodeInList(const geom::Vec2& position,
                                                    const std::vector<WaypointNodeBase*>& list,
                                                    double maxDistance = 5.0,
                                                    const std::vector<const runtime::Class*>* excludedClasses = nullptr,
                                                    const std::function<bool(AINode&)>& filter = {});
    std::vector<WaypointNodeBase*>& findWaypointNodes(const geom::Vec2& position, double maxDistance,
                                                      const std::vector<const runtime::Class*>* excludedClasses,
                                                      std::vector<WaypointNodeBase*>& result);
    std::vector<WaypointNodeBase*> findAllWaypointNodesWithin(double minX, double minY, double maxX, double maxY);
    WaypointNodeBase* getWaypointNode(const AINode* aiNode) const;
    GraphNode* createGraphNode(AINode* aiNode);
    void buildNodeArcs(AINode* aiNode);
    bool connectNodes(AINode* from, AINode* to, double cost = 1, bool mutual = true);
    bool connectGraphNodes(GraphNode* a, GraphNode* b, double cost = 1, bool mutual = true);

    // --- State solving ----------------------------------------------------------------------
    // A new plan for the goal's "steps" from the start node, or null when it cannot be
    // planned now.
    runtime::Ref<Plan> solveState(const runtime::Record* goal, AINode* startNode, ecs::core::Entity* entity,
                                  ecs::core::Entity* triggering, bool ignoreDynamicCost = false);
    runtime::Ref<Plan> solveGraph(AINode* startNode, const StepResult& result, ecs::core::Entity* context,
                                  bool ignoreDynamicCost = false);

    // --- Events -----------------------------------------------------------------------------
    // Queues an event; it is delivered at the next update, the newest first.
    void trigger(std::string name, std::optional<EntityRefs> entities, ecs::core::Entity* triggering = nullptr,
                 runtime::Value payload = {});
    void handleTrigger(const std::string& name, const std::optional<EntityRefs>& entities,
                       ecs::core::Entity* triggering, const runtime::Value& payload);
    void triggerForEntity(const std::string& name, const TriggerHandler* handler, ecs::core::Entity* entity,
                          ecs::core::Entity* triggering, const runtime::Value& payload);

    // --- Flags ------------------------------------------------------------------------------
    void setFlag(ecs::core::Entity* entity, AIComponent& ai, const std::string& name, double timer = 0);
    void unsetFlag(ecs::core::Entity* entity, AIComponent& ai, const std::string& name, bool timed = false);
    void setGlobalFlag(const std::string& name, bool state = true);
    bool globalFlagSet(std::string_view name) const;

    // --- Conditions (the registered built-ins, callable directly) -----------------------------
    // A condition of two arguments is also the trigger condition of its name.
    bool randomCondition(const ChanceParams& params, ecs::core::Entity* entity);
    bool orCondition(const runtime::Value& params, ecs::core::Entity* entity);
    bool orTriggerCondition(const runtime::Value& params, ecs::core::Entity* entity, ecs::core::Entity* other);
    bool flagSetCondition(const FlagParams& params, ecs::core::Entity* entity);
    bool flagNotSetCondition(const FlagParams& params, ecs::core::Entity* entity);
    bool hasTargetCondition(const runtime::Value& params, ecs::core::Entity* entity);
    bool doesNotHaveTargetCondition(const runtime::Value& params, ecs::core::Entity* entity);
    bool otherIsTargetTriggerCondition(const runtime::Value& params, ecs::core::Entity* entity,
                                       ecs::core::Entity* other);
    bool otherIsNotTargetTriggerCondition(const runtime::Value& params, ecs::core::Entity* entity,
                                          ecs::core::Entity* other);
    bool distanceLessThan(const DistanceParams& params, ecs::core::Entity* entity, ecs::core::Entity* other);
    bool distanceMoreThan(const DistanceParams& params, ecs::core::Entity* entity, ecs::core::Entity* other);
    bool distanceToTargetLessThan(const DistanceParams& params, ecs::core::Entity* entity);
    bool distanceToTargetMoreThan(const DistanceParams& params, ecs::core::Entity* entity);
    bool otherHasComponents(const ComponentsParams& params, ecs::core::Entity* entity, ecs::core::Entity* other);
    bool otherDoesNotHaveComponents(const ComponentsParams& params, ecs::core::Entity* entity,
                                    ecs::core::Entity* other);
    // "flagChanged" and "globalFlagChanged": the payload's flagName and newState as the
    // params give them (a key missing on one side must be missing on the other).
    bool flagChangedHandler(const runtime::Value& params, ecs::core::Entity* entity, ecs::core::Entity* other,
                            const runtime::Value& payload);

    // --- AI files ---------------------------------------------------------------------------
    // The value of the script at the path, or null when it is missing, empty or broken
    // (a broken one is traced).
    runtime::Value loadAI(std::string_view path);
    runtime::Value _loadAIStates(std::string_view path);
    void loadAIStates(std::string_view path) { (void)_loadAIStates(path); }
    runtime::Value _loadAIReactions(std::string_view path);
    void loadAIReactions(std::string_view path) { (void)_loadAIReactions(path); }
    runtime::Value _loadAIBrains(std::string_view path);
    void loadAIBrains(std::string_view path) { (void)_loadAIBrains(path); }
    void swapAIBrain(AIComponent& ai, const std::string& brainName);

    // --- State ------------------------------------------------------------------------------
    std::unique_ptr<DecisionGraph> decisionGraph;
    std::unordered_map<const runtime::Class*, NodeActionGenerator> nodeActionGeneratorCallbacks;
    std::unordered_map<const runtime::Class*, NodeHandler> nodeCallbacks;
    runtime::StringTable<StepHandler> stepCallbacks;
    runtime::StringTable<ConditionHandler> conditionCallbacks;
    runtime::StringTable<TriggerHandler> triggerCallbacks;
    runtime::StringTable<TriggerConditionHandler> triggerConditionCallbacks;
    std::vector<PlanOptimizer> planOptimizerCallbacks;
    std::vector<std::shared_ptr<ecs::core::NodeList>> waypointLists;
    std::vector<WaypointNodeBase*> waypointList;  // every waypoint node, in order of arrival
    // waypointList by place: findNearestWaypointNodeInList's answers over waypointList.
    WaypointIndex waypointIndex;
    int maxReplansPerTurn = 3;
    int replansThisTurn = 0;
    std::vector<AIComponentNode*> needReplan;  // most recent first
    int needReplanThisTurn = 0;
    std::vector<AIEvent> triggerQueue;  // a stack: the back is the newest event
    std::unique_ptr<TriggerSignal> triggerSignal;
    std::deque<runtime::Ref<AINode>> buildNodeArcsQueue;
    std::uint64_t arcBuild_ = 0, arcBuilds_ = 0;  // arcBuild(), the builds so far
    std::unique_ptr<AStar> aStar;
    NamedValues<bool> flagStates;  // global flags
    Plan plannedSteps;             // the solver's working plan
    std::unique_ptr<runtime::StringTable<runtime::Ref<runtime::Record>>> allAIBrains;
    std::unique_ptr<runtime::StringTable<runtime::Ref<runtime::Record>>> allAIStates;
    std::unique_ptr<runtime::StringTable<runtime::Ref<runtime::Record>>> allAIReactions;

    static const std::vector<std::string>& skipRandomProbabilityConditions();
    // Events handled in one drain at most; the rest wait for the next update. A reaction whose
    // instant steps raise the event it answers would otherwise loop inside one drain.
    static constexpr int kMaxEventsPerDrain = 1000;

private:
    // Runs the head of a plan: the loop of the per-entity update (dt > 0) and of a reaction's
    // instant start (dt = 0, stopping at once when the entity waits for a new choice).
    void runPlan(AIComponentNode& node, double dt);
    // The per-update pruning: finished plan steps, then gc when something may have died.
    void pruneGraph();
    void entityLeft(ecs::core::Entity* entity);
    AIComponentNode* findNode(ecs::core::Entity* entity) const;
    void resumeInterrupted(AIComponent& ai, ecs::core::Entity* entity, const std::optional<std::string>& name,
                           const runtime::Ref<runtime::Record>& state, const runtime::Ref<Plan>& plan);
    bool passes(const runtime::Value& list, bool trigger, const runtime::Value& params, ecs::core::Entity* entity,
                ecs::core::Entity* other);

    // Core steps: (params, acting entity, triggering entity) -> the step's node; (the node,
    // the acting entity's planner node, frame time) -> finished.
    using Entity = ecs::core::Entity;
    using StepAnswer = std::optional<StepResult>;
    StepAnswer spawnEntityDefinitionAction(const SpawnEntityDefinitionStep& params, Entity* e, Entity* t);
    bool handleSpawnEntityDefinitionNode(SpawnEntityDefinitionAINode& step, AIComponentNode& node, double dt);
    StepAnswer attachEntityAction(const AttachEntityStep& params, Entity* e, Entity* t);
    bool handleAttachEntityNode(AttachEntityAINode& step, AIComponentNode& node, double dt);
    StepAnswer attachEntityDefinitionAction(const AttachEntityDefinitionStep& params, Entity* e, Entity* t);
    bool handleAttachEntityDefinitionNode(AttachEntityDefinitionAINode& step, AIComponentNode& node, double dt);
    StepAnswer spawnSpeakAction(const SpawnSpeakStep& params, Entity* e, Entity* t);
    bool handleSpawnSpeakNode(SpawnSpeakAINode& step, AIComponentNode& node, double dt);
    StepAnswer setAsTargetAction(const SetAsTargetStep& params, Entity* e, Entity* t);
    bool handleSetTargetNode(SetTargetAINode& step, AIComponentNode& node, double dt);
    StepAnswer removeEntityAction(const runtime::Value& params, Entity* e, Entity* t);
    StepAnswer removeChildEntitiesByTagAction(const runtime::Value& params, Entity* e, Entity* t);
    bool handleRemoveEntityNode(RemoveEntityAINode& step, AIComponentNode& node, double dt);
    bool handleRemoveChildEntitiesByTagNode(RemoveChildEntitiesByTagAINode& step, AIComponentNode& node, double dt);
    StepAnswer setFlagAction(const SetFlagStep& params, Entity* e, Entity* t);
    bool handleSetFlagNode(SetFlagAINode& step, AIComponentNode& node, double dt);
    StepAnswer unsetFlagAction(const UnsetFlagStep& params, Entity* e, Entity* t);
    bool handleUnsetFlagNode(UnsetFlagAINode& step, AIComponentNode& node, double dt);
    StepAnswer traceAction(const runtime::Value& params, Entity* e, Entity* t);
    bool handleTraceNode(TraceAINode& step, AIComponentNode& node, double dt);
    StepAnswer clearSavedPlanAction(const ClearSavedPlanStep& params, Entity* e, Entity* t);
    bool handleClearSavedPlanNode(ClearSavedPlanAINode& step, AIComponentNode& node, double dt);
    StepAnswer checkStateAction(const runtime::Value& params, Entity* e, Entity* t);
    StepAnswer modifyComponentAction(const ModifyComponentStep& params, Entity* e, Entity* t);
    bool handleModifyComponentNode(ModifyComponentAINode& step, AIComponentNode& node, double dt);
    StepAnswer maybeContinueAction(const MaybeContinueStep& params, Entity* e, Entity* t);
    bool handleMaybeContinueNode(MaybeContinueAINode& step, AIComponentNode& node, double dt);
    runtime::Value definitionNamed(const runtime::Value& name) const;
    runtime::Value pickDefinition(const runtime::Value& names) const;
    void markForRemoval(ecs::core::Entity* e);

    PlannerLink coreHandlers_;                          // the core vocabulary's handlers
    std::vector<runtime::Ref<AINode>> temporaryNodes_;  // of the current solveState call
    struct Departed {
        runtime::Ref<ecs::core::Entity> entity;
        runtime::Ref<AIComponent> ai;
    };
    std::vector<Departed> departed_;  // see nodeRemoved
    void releaseDeparted();
    std::vector<WaypointNodeBase*> nearScratch_;
    std::uint64_t deadMarksSeen_ = 0;  // DeadMark::marks() at the last gc
    bool entityLeft_ = true;           // since the last gc
};

}  // namespace tarnwick::engine::ai
