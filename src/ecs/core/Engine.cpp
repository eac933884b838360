/*
 * Holds the entities, systems and families of one world and keeps them in step. An entity that
 * comes, goes or changes its components is passed on to the families concerned, which keep the
 * node lists the systems walk. Each update steps the systems in list order, then dispatches
 * updateComplete, then lets go of what was retired meanwhile. Listeners may add or remove things
 * in the middle of a walk, so the walks go by index, by list head or by family serial, and
 * familyChanges_ tells when remembered family pointers are stale.
 */
#include "ecs/core/Engine.h"

#include <cxxabi.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ecs/core/Package.h"
#include "runtime/Assert.h"

namespace ecs::core {

namespace {
// The counters are 32-bit integers that wrap instead of overflowing.
int wrappingAdd(int a, int b) {
    // Signed overflow is undefined in C++, so the sum is made unsigned: 2147483647 + 1 gives
    // -2147483648.
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Up to this many families, an entity coming or going is shown to them all (in order) rather
// than to those looked up by its components: a few are cheaper to ask than to find.
constexpr std::size_t kFamiliesAskedOneByOne = 16;

double mallocInUse() {
    // Large blocks that malloc maps directly are counted in hblkhd and not in uordblks, so the
    // bytes in use are the sum of both.
    struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}
}  // namespace

double (*Engine::totalMemory)() = &mallocInUse;

std::string Engine::readableTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler returns a buffer from malloc, hence the free deleter. When it fails, the
    // mangled name is returned instead.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

void Engine::missingSystem(const std::string& name, const System* requirer, const runtime::SourceLocation& where) {
    std::string message = "a required system is not in the engine: " + name;
    if (requirer) message += ", which " + requirer->getClass()->name() + " cannot work without";
    runtime::assertFailed("requireSystem", message.c_str(), where.file_name(), static_cast<int>(where.line()));
}

Engine::Engine() {
    // getNodeList makes its families through this member, so replacing it affects the node lists
    // first asked for afterwards.
    familyClass = [](const NodeClass& nodeClass, Engine& engine) -> std::unique_ptr<IFamily> {
        return std::make_unique<ComponentMatchingFamily>(nodeClass, engine);
    };
}

// Systems go first, while entities and node lists still exist for their removeFromEngine, then
// entities, then families. Families unsubscribe from updateComplete in their destructor, so the
// retired ones too are dropped here in the body, before the engine's members are destroyed.
Engine::~Engine() {
    removeAllSystems();
    removeAllEntities();
    familiesByClass_.clear();
    while (!familyList_.empty()) {
        // Taken off the list before cleanUp, so that a walk over familyList_ started by a listener
        // no longer meets it.
        std::unique_ptr<IFamily> family = std::move(familyList_.back());
        familyList_.pop_back();
        ++familyChanges_;
        family->cleanUp();
    }
    families_.clear();
    retiredSystems_.clear();
    retiredFamilies_.clear();
}

// --- Entities -------------------------------------------------------------------------

void Engine::addEntity(Entity* entity) {
    QUENDREL_ASSERT(entity, "addEntity needs an entity");
    // The test goes by id, so adding an entity again has no effect and connects no signal twice.
    if (entityIds_.contains(entity->id)) return;  // already in the engine
    entityList_.add(entity);
    entityIds_.emplace(entity->id, runtime::Ref<Entity>(entity));
    // The latest entity of a name takes the entry over. A tag instead keeps a list of all its
    // entities, in the order they were added.
    if (entity->name) entityNames_[*entity->name] = entity;
    if (entity->tag) entityTags_[*entity->tag].push_back(entity);
    entity->componentAdded.add<&Engine::componentAdded>(this);
    entity->componentRemoved.add<&Engine::componentRemoved>(this);
    // By now the entity can be looked up and its component signals are connected, so a listener
    // woken by a family can find it, and components it adds or removes reach the families.
    visitFamiliesOf(entity, [entity](IFamily* family) { family->newEntity(entity); });
    entityAdded.dispatch(entity);
    const auto& children = entity->children();
    // With children A, B and C, if A leaves its parent while being added, B moves to place 0; the
    // index then stays at 0 so that B is not skipped.
    for (std::size_t i = 0; i < children.size();) {
        Entity* child = children[i].get();
        if (!child->alive) {
            addEntity(child);
            // The children may have changed under the call: look at this place again then.
            if (i < children.size() && children[i].get() == child) ++i;
        } else {
            ++i;
        }
    }
    entity->alive = true;
    ++entitiesMadeAlive_;
}

void Engine::removeEntity(Entity* entity, bool removeFromParent) {
    auto it = entityIds_.find(entity->id);
    if (it == entityIds_.end() || it->second.get() != entity) return;  // not in this engine
    // Erasing the entity from entityIds_ may drop its last other reference, yet the lines after
    // that still use it.
    runtime::Ref<Entity> hold(entity);
    if (entity->poolable) entity->returnToPool();
    entity->alive = false;
    const auto& children = entity->children();
    for (std::size_t i = 0; i < children.size();) {
        Entity* child = children[i].get();
        // Children leave the engine but stay attached to their parent, so the subtree keeps its
        // shape and adding the parent again brings them back.
        removeEntity(child, false);
        if (i < children.size() && children[i].get() == child) ++i;
    }
    entity->componentAdded.remove<&Engine::componentAdded>(this);
    entity->componentRemoved.remove<&Engine::componentRemoved>(this);
    // The component signals are disconnected by now, so changes made by listeners no longer reach
    // the families, while the entity can still be found by id.
    visitFamiliesHolding(entity, [entity](IFamily* family) { family->removeEntity(entity); });
    entityIds_.erase(entity->id);
    if (entity->name) {
        // Only the entry of this entity: another live entity of the name may own it.
        auto named = entityNames_.find(*entity->name);
        if (named != entityNames_.end() && named->second == entity) entityNames_.erase(named);
    }
    if (entity->tag) {
        auto tagged = entityTags_.find(*entity->tag);
        if (tagged != entityTags_.end()) {
            auto& list = tagged->second;
            auto at = std::find(list.begin(), list.end(), entity);
            if (at != list.end()) list.erase(at);
        }
    }
    entityList_.remove(entity);
    entityRemoved.dispatch(entity);
    if (removeFromParent) entity->set_parent(nullptr);
}

// Starts from the head each time, because removing one entity also removes its children, and a
// remembered next element could be among them.
void Engine::removeAllEntities() {
    while (entityList_.head) removeEntity(entityList_.head);
}

Entity* Engine::getEntityById(int id) const {
    auto it = entityIds_.find(id);
    return it == entityIds_.end() ? nullptr : it->second.get();
}

Entity* Engine::getEntityByName(std::string_view name) const {
    auto it = entityNames_.find(name);
    return it == entityNames_.end() ? nullptr : it->second;
}

// The result is the live list, not a copy: adding or removing an entity of the tag changes it, so
// a caller that does so while walking must copy it first. An unknown tag gives a shared empty
// list.
const std::vector<Entity*>& Engine::getEntitiesByTag(std::string_view tag) const {
    static const std::vector<Entity*> none;
    auto it = entityTags_.find(tag);
    return it == entityTags_.end() ? none : it->second;
}

// The answer for a class is worked out on first request and kept. getNodeList appends new families
// to it and releaseNodeList erases old ones, so it stays in the order of familyList_.
std::vector<IFamily*>& Engine::familiesConcerned(const runtime::Class* componentClass) {
    auto [it, fresh] = familiesByClass_.try_emplace(componentClass);
    if (fresh)
        for (const auto& family : familyList_)
            if (family->concerns(componentClass)) it->second.push_back(family.get());
    return it->second;
}

// Shows the entity to the families in rising serial order. With many families the candidates come
// from the entity's set of component classes, and each family still decides for itself in
// newEntity.
template <class Call>
void Engine::visitFamiliesOf(Entity* entity, Call call) {
    if (familyScratchDepth_ == familyScratch_.size()) familyScratch_.emplace_back();
    // A call may add another entity and so come back here; each nesting depth has its own buffer,
    // whose capacity is kept for later visits.
    std::vector<FamilyRef>& found = familyScratch_[familyScratchDepth_++];
    struct Release {
        std::vector<FamilyRef>& found;
        std::size_t& depth;
        ~Release() {
            found.clear();
            --depth;
        }
    } release{found, familyScratchDepth_};
    if (familyList_.size() <= kFamiliesAskedOneByOne) {
        for (std::size_t i = 0; i < familyList_.size(); ++i) found.push_back({familyList_[i]->serial, familyList_[i].get()});
    } else {
        // Copied, because a nested visit may clear or grow the cache this reference points into.
        const std::vector<FamilyRef>& taking = familiesTaking(*entity);
        found.assign(taking.begin(), taking.end());
    }
    const std::uint64_t changes = familyChanges_;
    std::uint64_t last = 0;
    for (const FamilyRef& ref : found) {
        if (familyChanges_ != changes) break;
        call(ref.family);
        last = ref.serial;
    }
    // If families 1, 2 and 3 are due and the call for 2 releases 3 and makes 4, the loop above
    // stops with last at 2, without touching the stale pointer to 3, and the search below goes on
    // with 4. The search needs familyList_ sorted by serial.
    if (familyChanges_ == changes) return;
    // The families changed under a listener: the list itself from where the walk stood.
    for (;;) {
        auto next = std::upper_bound(familyList_.begin(), familyList_.end(), last,
                                     [](std::uint64_t serial, const auto& family) { return serial < family->serial; });
        if (next == familyList_.end()) return;
        last = (*next)->serial;
        call(next->get());
    }
}

// The families that hold a node of the entity are the only ones its going concerns (the others
// would find nothing to drop), and the entity lists them in order. Each step looks for the first
// after the last one called, so a family made (and filled with the entity) or released by a
// listener on the way is called, or not, as the list is then.
template <class Call>
void Engine::visitFamiliesHolding(Entity* entity, Call call) {
    std::uint64_t last = 0;  // the engine's families have serials from 1 on
    for (;;) {
        IFamily* next = nullptr;
        // Searched afresh each time, since the call before has usually dropped its own entry from
        // this list.
        for (const Entity::FamilyNode& f : entity->familyNodes())
            if (f.family->serial > last) {
                next = f.family;
                break;
            }
        if (!next) return;
        last = next->serial;
        call(next);
    }
}

const std::vector<Engine::FamilyRef>& Engine::familiesTaking(const Entity& entity) {
    // The remembered sets hold raw family pointers, so all of them are dropped once a family has
    // been made or released.
    if (familiesBySetChanges_ != familyChanges_) {
        familiesBySet_.clear();
        familiesBySetChanges_ = familyChanges_;
    }
    const auto& types = entity.getAllComponentTypes();
    std::vector<const runtime::Class*>& classes = setScratch_;
    classes.assign(types.begin(), types.end());
    // Sorting makes the key independent of the order in which components were added: A, B and B, A
    // are the same set.
    std::sort(classes.begin(), classes.end(), std::less<>());
    std::size_t hash = classes.size();
    for (const runtime::Class* c : classes)
        hash = (hash ^ reinterpret_cast<std::uintptr_t>(c)) * 0x100000001b3ull;  // FNV-1a by pointer
    // Different sets may share a hash, so each bucket is a list and the classes themselves are
    // compared.
    std::vector<FamiliesOfSet>& sets = familiesBySet_[hash];
    for (const FamiliesOfSet& set : sets)
        if (set.classes == classes) return set.families;
    FamiliesOfSet& set = sets.emplace_back();
    set.classes = classes;
    for (const auto& family : familyList_)
        if (family->mayTake(set.classes)) set.families.push_back({family->serial, family.get()});
    return set.families;
}

// By index: a listener may make or release a family meanwhile (the map's vectors stay put).
void Engine::componentAdded(Entity* entity, const runtime::Class* componentClass) {
    const std::vector<IFamily*>& families = familiesConcerned(componentClass);
    for (std::size_t i = 0; i < families.size(); ++i) families[i]->componentAddedToEntity(entity, componentClass);
}

void Engine::componentRemoved(Entity* entity, const runtime::Class* componentClass) {
    const std::vector<IFamily*>& families = familiesConcerned(componentClass);
    for (std::size_t i = 0; i < families.size(); ++i)
        families[i]->componentRemovedFromEntity(entity, componentClass);
}

// --- Node lists -----------------------------------------------------------------------

const std::shared_ptr<NodeList>& Engine::getNodeList(const NodeClass& nodeClass) {
    auto it = families_.find(&nodeClass);
    if (it != families_.end()) return it->second->nodeList();
    familyList_.push_back(familyClass(nodeClass, *this));
    IFamily* family = familyList_.back().get();
    // Serials only rise and new families go to the back, which keeps familyList_ sorted for the
    // search in visitFamiliesOf.
    family->serial = ++lastFamilySerial_;
    families_.emplace(&nodeClass, family);
    ++familyChanges_;
    for (auto& [componentClass, concerned] : familiesByClass_)
        if (family->concerns(componentClass)) concerned.push_back(family);
    // Fills the new list with the entities already here. One that is just being added may be shown
    // to the family a second time by its own visit; addIfMatch then finds its node and does
    // nothing.
    for (Entity* e = entityList_.head; e; e = e->next) family->newEntity(e);
    return family->nodeList();
}

void Engine::releaseNodeList(const NodeClass& nodeClass) {
    auto it = families_.find(&nodeClass);
    if (it == families_.end()) return;
    IFamily* family = it->second;
    families_.erase(it);
    for (auto& [componentClass, concerned] : familiesByClass_) std::erase(concerned, family);
    family->cleanUp();
    ++familyChanges_;
    // Looked up only now, because cleanUp may wake listeners that change familyList_.
    auto owned = std::find_if(familyList_.begin(), familyList_.end(),
                              [family](const auto& f) { return f.get() == family; });
    // Outside an update the family is destroyed on return. During one it is kept until the update
    // is over, as a running system may still be using its nodes.
    std::unique_ptr<IFamily> discarded = std::move(*owned);
    familyList_.erase(owned);
    if (updating) retiredFamilies_.push_back(std::move(discarded));
}

// --- Systems --------------------------------------------------------------------------

void Engine::addSystem(System* system, int priority, tarnwick::engine::GameServices* game,
                       platform::DisplayObjectContainer* container) {
    runtime::Ref<System> owned(system);
    if (std::find(systems_.begin(), systems_.end(), owned) != systems_.end()) return;  // added already
    systems_.push_back(std::move(owned));
    // Set before the system joins the list, which orders by it. The list comes after addToEngine,
    // so the system is not updated before it has been set up.
    system->priority = priority;
    system->addToEngine(*this, game, container);
    systemList_.add(system);
    systemsByType_.clear();  // after addToEngine, which may have asked for its partners
}

void Engine::removeSystem(System* system) {
    auto owned = std::find(systems_.begin(), systems_.end(), runtime::Ref<System>(system));
    if (owned == systems_.end()) return;  // not in this engine
    // Keeps the system alive through removeFromEngine, which runs when it has already left both
    // lists.
    runtime::Ref<System> hold = std::move(*owned);
    systems_.erase(owned);
    systemList_.remove(system);
    systemsByType_.clear();
    system->removeFromEngine(*this);
    // A walk over the systems may stand on it: keep it until the walk is over.
    if (updating) retiredSystems_.push_back(std::move(hold));
}

void Engine::removeAllSystems() {
    while (systemList_.head) removeSystem(systemList_.head);
}

// --- Frame ----------------------------------------------------------------------------

void Engine::update(double time) {
    {
        UpdatingScope scope(*this);
        // The fraction of a millisecond is dropped and not carried over: 0.0166 s counts as 16.
        // Systems get the unrounded time in seconds.
        timeSinceLastFrame = runtime::truncToInt(time * 1000.0);
        elapsedTimeInMs = wrappingAdd(elapsedTimeInMs, timeSinceLastFrame);
        sampleCounters();
        // The link is read after the system has run, so a system that removes itself is still
        // needed here; retiredSystems_ keeps it.
        for (System* system = systemList_.head; system; system = system->next) system->update(time);
    }
    // Comes before the retired families are destroyed, since a family retired in this update may
    // still be listening to release its cached nodes.
    updateComplete.dispatch();
    retiredSystems_.clear();
    retiredFamilies_.clear();
}

// Counts frames until more than 1000 ms have passed since the last sample. With steady 16 ms
// frames, fps starts at 1 on the sampling frame, 62 frames raise it to 63, and the next one, at
// 1008 ms, stores 63 in currentFps. The subtraction is done in 64 bits so that it cannot overflow.
void Engine::sampleCounters() {
    if (static_cast<std::int64_t>(elapsedTimeInMs) - 1000 > prevElapsedTimeInMs) {
        mem = totalMemory() * 9.54e-7;
        // Written as a negated test so that a memMax of NaN is replaced by the sample too; memMax
        // < mem would keep the NaN.
        if (!(memMax > mem)) memMax = mem;
        currentFps = fps;
        fps = 1;
        prevElapsedTimeInMs = elapsedTimeInMs;
    } else {
        fps = wrappingAdd(fps, 1);
    }
}

// --- Registration ---------------------------------------------------------------------

using runtime::argAt;

QUENDREL_DEFINE_CLASS(Engine, nullptr, [](runtime::ClassBuilder<Engine>& b) {
    using runtime::Args;
    using runtime::Value;
    QUENDREL_FIELDS(b, updating, elapsedTimeInMs, prevElapsedTimeInMs, currentFps, timeSinceLastFrame, fps,
                    mem, memMax);
    b.methodRaw("addEntity", [](Engine& e, Args a) {
        // A value that holds no entity raises a script error here, before it can reach the
        // assertion in addEntity.
        auto* entity = argAt(a, 0).as<Entity>();
        if (!entity) runtime::raise(Value(runtime::kNullObjectReference));
        e.addEntity(entity);
        return Value();
    });
    b.methodRaw("removeEntity", [](Engine& e, Args a) {
        auto* entity = argAt(a, 0).as<Entity>();
        if (!entity) runtime::raise(Value(runtime::kNullObjectReference));
        // Scripts may leave out the second argument; the entity is then detached from its parent
        // as well.
        e.removeEntity(entity, a.size() > 1 ? runtime::fromValue<bool>(a[1]) : true);
        return Value();
    });
    QUENDREL_METHOD(b, getEntityById);
    b.methodRaw("getEntityByName",
                [](Engine& e, Args a) { return Value(e.getEntityByName(runtime::toString(argAt(a, 0)))); });
    // Scripts get a copy of the tag's list.
    b.methodRaw("getEntitiesByTag", [](Engine& e, Args a) {
        auto out = runtime::newArray();
        for (Entity* entity : e.getEntitiesByTag(runtime::toString(argAt(a, 0)))) out->push(Value(entity));
        return Value(out);
    });
    QUENDREL_METHOD(b, removeAllEntities);
    b.methodRaw("getSystem", [](Engine& e, Args a) {
        const runtime::Class* cls = runtime::fromValue<const runtime::Class*>(argAt(a, 0));
        return cls ? Value(e.getSystem(*cls)) : Value();
    });
    b.methodRaw("removeSystem", [](Engine& e, Args a) {
        // Unlike removeEntity, a value that is no system is ignored without an error.
        if (auto* s = argAt(a, 0).as<System>()) e.removeSystem(s);
        return Value();
    });
    QUENDREL_METHOD(b, update);
    b.methodRaw("atTargetFps", [](Engine& e, Args) { return Value(e.atTargetFps()); });
    b.staticField("SYSTEM_UPDATE_TIME_VERY_HIGH", [] { return Value(SYSTEM_UPDATE_TIME_VERY_HIGH); });
    b.staticField("SYSTEM_UPDATE_TIME_HIGH", [] { return Value(SYSTEM_UPDATE_TIME_HIGH); });
    b.staticField("SYSTEM_UPDATE_TIME_MEDIUM", [] { return Value(SYSTEM_UPDATE_TIME_MEDIUM); });
    b.staticField("SYSTEM_UPDATE_TIME_LOW", [] { return Value(SYSTEM_UPDATE_TIME_LOW); });
    b.constructor([](Args) { return runtime::make<Engine>(); });
})

void registerEngineClass() { (void)Engine::staticClass(); }

}  // namespace ecs::core
