// The centre of the framework: every live entity with indexes by id, name and tag, the
// systems in update order, and one family per node class some caller asked for.
//
// Ownership: the engine owns its entities and its systems. A system removed (or a node list
// released) while the systems are running stays alive until the walk is over, so the walk
// can step on from it.
//
// One frame (`update`): every system's `update` in list order, then `updateComplete`. A
// system added during the update runs in this update when it lands after the running one;
// a removed system does not break the walk. Nodes of entities removed during the update are
// held until `updateComplete` (see ComponentMatchingFamily).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "ecs/core/ComponentMatchingFamily.h"
#include "ecs/core/Entity.h"
#include "ecs/core/EntityList.h"
#include "ecs/core/SystemList.h"
#include "ecs/signals/Signal.h"
#include "runtime/Trace.h"

namespace ecs::core {

class Engine : public runtime::Object {
    QUENDREL_CLASS(Engine)
public:
    // Frequencies for ListIteratingSystem::setUpdateFrequency.
    static constexpr int SYSTEM_UPDATE_TIME_VERY_HIGH = 6;
    static constexpr int SYSTEM_UPDATE_TIME_HIGH = 3;
    static constexpr int SYSTEM_UPDATE_TIME_MEDIUM = 2;
    static constexpr int SYSTEM_UPDATE_TIME_LOW = 1;

    using FamilyFactory = std::function<std::unique_ptr<IFamily>(const NodeClass&, Engine&)>;

    Engine();
    // Removes every system and entity and discards every family.
    ~Engine() override;

    // --- Entities ---------------------------------------------------------------------
    // Registers an entity that is not in the engine, and its children that are not.
    void addEntity(Entity* entity);
    // Removes the entity and all its descendants (which stay attached to it); a poolable
    // entity goes back to its definition's pool first. With `removeFromParent` the entity
    // also leaves its parent. An entity that is not in the engine is left alone.
    void removeEntity(Entity* entity, bool removeFromParent = true);
    void removeAllEntities();
    Entity* getEntityById(int id) const;
    // The entity added last under the name, while it is in the engine.
    Entity* getEntityByName(std::string_view name) const;
    // The live list of the tag's entities in order of addition (empty for an unknown tag).
    const std::vector<Entity*>& getEntitiesByTag(std::string_view tag) const;
    const EntityList& entities() const noexcept { return entityList_; }
    std::size_t entityCount() const noexcept { return entityIds_.size(); }
    // How many times an entity has come alive in this engine so far: an entity whose `alive`
    // a listener found false stays so while this count is unchanged.
    std::uint64_t entitiesMadeAlive() const noexcept { return entitiesMadeAlive_; }

    // Listeners of every entity's component signals.
    void componentAdded(Entity* entity, const runtime::Class* componentClass);
    void componentRemoved(Entity* entity, const runtime::Class* componentClass);

    // --- Node lists -------------------------------------------------------------------
    // The node list of the class, made (and filled in entity order) on first request. The
    // references stay valid until the class's list is released; a holder that must outlive
    // that copies the shared pointer (the list is then empty and no longer kept up).
    const std::shared_ptr<NodeList>& getNodeList(const NodeClass& nodeClass);
    template <class N>
    NodeList& getNodeList() {
        return *getNodeList(N::nodeClass());
    }
    // Empties the class's list (with `nodeRemoved` per node) and forgets its family.
    void releaseNodeList(const NodeClass& nodeClass);

    // --- Systems ----------------------------------------------------------------------
    // Stores the priority, calls addToEngine, then links the system in; the engine holds it.
    // A system already in the engine is left alone.
    void addSystem(System* system, int priority, tarnwick::engine::GameServices* game = nullptr,
                   platform::DisplayObjectContainer* container = nullptr);
    // The first system in update order of the class or a subclass.
    System* getSystem(const runtime::Class& type) const { return systemList_.get(type); }
    // The same by C++ type. Systems look their partners up every frame, so the answer (a
    // missing system too) is kept per type until a system is added or removed.
    template <class T>
    T* getSystem() const {
        auto [entry, fresh] = systemsByType_.try_emplace(std::type_index(typeid(T)), nullptr);
        if (fresh)
            for (System* s = systemList_.head; s && !entry->second; s = s->next)
                entry->second = dynamic_cast<T*>(s);  // held as void*: T may be an interface
        return static_cast<T*>(entry->second);
    }
    // The same for a partner the caller cannot work without. A missing T means the scene (or
    // test) left out a system the caller needs, a programmer error: the program stops with T's
    // name and the caller's place (and, from System::requireSystem, the requiring system's
    // name). Use getSystem<T> where T may be absent.
    template <class T>
    T& requireSystem(const runtime::SourceLocation& where = runtime::SourceLocation::current()) const {
        return requireSystemFor<T>(nullptr, where);
    }
    template <class T>
    T& requireSystemFor(const System* requirer,
                        const runtime::SourceLocation& where = runtime::SourceLocation::current()) const {
        T* system = getSystem<T>();
        if (!system) missingSystem(systemTypeName<T>(), requirer, where);
        return *system;
    }
    const SystemList& systems() const noexcept { return systemList_; }
    void removeSystem(System* system);
    void removeAllSystems();

    // --- Frame ------------------------------------------------------------------------
    // Runs one frame; `time` is the frame time in seconds.
    void update(double time);
    bool atTargetFps() const noexcept { return true; }

    bool updating = false;  // true while the systems run (the shell sets it too)
    // Sets `updating` for its lifetime and clears it on every way out, a failure thrown out
    // of a system included, so the engine never stays in the updating state for good.
    class UpdatingScope {
    public:
        explicit UpdatingScope(Engine& engine) noexcept : engine_(engine) { engine_.updating = true; }
        ~UpdatingScope() { engine_.updating = false; }
        UpdatingScope(const UpdatingScope&) = delete;
        UpdatingScope& operator=(const UpdatingScope&) = delete;

    private:
        Engine& engine_;
    };
    signals::Signal1<Entity*> entityAdded;
    signals::Signal1<Entity*> entityRemoved;
    signals::Signal0 updateComplete;
    FamilyFactory familyClass;  // makes a family for (node class, engine)

    // Frame counters, over the frame times passed in (not wall-clock time).
    int elapsedTimeInMs = 0;
    int prevElapsedTimeInMs = 0;
    int currentFps = 0;
    int timeSinceLastFrame = 0;
    int fps = 0;
    double mem = 0;     // memory in use at the last sample, in about-megabytes
    double memMax = 0;  // the largest sample so far
    // Bytes of memory in use; replaceable (tests, platforms).
    static double (*totalMemory)();

private:
    template <class T>
    static std::string systemTypeName() {
        if constexpr (requires { T::staticClass(); })
            return T::staticClass().name();
        else
            return readableTypeName(typeid(T));
    }
    static std::string readableTypeName(const std::type_info& type);
    [[noreturn]] static void missingSystem(const std::string& name, const System* requirer,
                                           const runtime::SourceLocation& where);
    void sampleCounters();
    std::vector<IFamily*>& familiesConcerned(const runtime::Class* componentClass);

    // A family with its place in the order of creation (serials grow from 1).
    struct FamilyRef {
        std::uint64_t serial;
        IFamily* family;
    };
    // Calls `call(family)` for every family that may take the entity coming in, in
    // `familyList_` order: those that may take an entity of its component classes
    // (IFamily::mayTake). A family made or released on the way (by a listener) sends the rest
    // of the walk down `familyList_` itself, from the last family visited on.
    template <class Call>
    void visitFamiliesOf(Entity* entity, Call call);
    // The families that may take an entity of the entity's component classes, in order of
    // creation. Valid until the next call.
    const std::vector<FamilyRef>& familiesTaking(const Entity& entity);
    // Calls `call(family)` for every family that holds a node of the entity, in the order of
    // creation, as the families are at each step.
    template <class Call>
    void visitFamiliesHolding(Entity* entity, Call call);

    // Declared before the families and entities: they unsubscribe from these signals as
    // they go.
    std::unordered_map<int, runtime::Ref<Entity>, std::hash<int>, std::equal_to<int>,
                       PoolAllocator<std::pair<const int, runtime::Ref<Entity>>>>
        entityIds_;  // owns the entities
    runtime::StringTable<Entity*> entityNames_;
    runtime::StringTable<std::vector<Entity*>> entityTags_;
    EntityList entityList_;
    std::uint64_t entitiesMadeAlive_ = 0;
    SystemList systemList_;
    std::vector<runtime::Ref<System>> systems_;         // owns the systems in the list
    // getSystem<T>'s answers by type; emptied whenever the system list changes.
    mutable std::unordered_map<std::type_index, void*> systemsByType_;
    std::vector<runtime::Ref<System>> retiredSystems_;  // removed during an update
    std::unordered_map<const NodeClass*, IFamily*> families_;
    std::vector<std::unique_ptr<IFamily>> familyList_;  // in order of creation
    // Per component class, the families it concerns, in order of creation; made at the
    // class's first change and kept in step as families come and go.
    std::unordered_map<const runtime::Class*, std::vector<IFamily*>> familiesByClass_;
    std::uint64_t lastFamilySerial_ = 0;
    std::uint64_t familyChanges_ = 0;  // counts families made and released
    // The families that may take an entity of a set of component classes (sorted by address),
    // by a hash of the set, for the sets of the entities come in since the families last
    // changed (a level's thousands of entities have a few dozen sets).
    struct FamiliesOfSet {
        std::vector<const runtime::Class*> classes;
        std::vector<FamilyRef> families;
    };
    std::unordered_map<std::size_t, std::vector<FamiliesOfSet>> familiesBySet_;
    std::uint64_t familiesBySetChanges_ = 0;  // familyChanges_ when familiesBySet_ was filled
    std::vector<const runtime::Class*> setScratch_;
    // visitFamiliesOf's lists, one per depth of nested calls (a deque: deeper calls add
    // lists without moving the ones in use).
    std::deque<std::vector<FamilyRef>> familyScratch_;
    std::size_t familyScratchDepth_ = 0;
    // Families released during an update: their nodes stay readable until the walk is over.
    std::vector<std::unique_ptr<IFamily>> retiredFamilies_;
};

template <class T>
T& System::requireSystem(const runtime::SourceLocation& where) const {
    return engine->requireSystemFor<T>(this, where);
}

void registerEngineClass();

}  // namespace ecs::core
