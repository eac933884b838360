/*
 * Gives systems their default behaviour and keeps the engine's update order. Attaching a system
 * stores the engine, services and container it works with; the update, init and removal hooks do
 * nothing unless a subclass overrides them. The list sorts on insertion by the stored `priority`
 * and does not ask the system, so that field must be set before a system is added.
 */
#include "ecs/core/System.h"

#include "ecs/IntrusiveList.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Package.h"
#include "ecs/core/SystemList.h"
#include "runtime/Assert.h"

namespace ecs::core {

QUENDREL_DEFINE_CLASS(System, nullptr, [](runtime::ClassBuilder<System>& b) {
    QUENDREL_FIELDS(b, previous, next, priority, engine);
    // Reads only the cache, so it yields null until `getShortName` has filled it.
    b.field("shortName",
            [](System& s) { return s.shortName ? runtime::Value(*s.shortName) : runtime::Value(); });
    QUENDREL_METHODS(b, update, init, getSystemPriority, getShortName);
    b.constructor([](runtime::Args) { return runtime::make<System>(); });
})

void System::addToEngine(Engine& e, tarnwick::engine::GameServices* g, platform::DisplayObjectContainer* c) {
    if (!g && needsGame()) {
        const std::string message = getClass()->name() + " needs the game's services";
        runtime::assertFailed("game != nullptr", message.c_str(), __FILE__, __LINE__);
    }
    engine = &e;
    game = g;
    container = c;
}

void System::removeFromEngine(Engine&) {}
void System::update(double) {}
void System::init() {}
int System::getSystemPriority() { return 6; }

const std::string& System::getShortName() {
    if (!shortName) {
        std::string name(getClass()->shortName());
        // Cuts at the first occurrence: "MotionSystem" gives "Motion", and a name without the word
        // stays whole. Plain "System" gives an empty string, which still counts as cached.
        auto cut = name.find("System");
        shortName = cut == std::string::npos ? name : name.substr(0, cut);
    }
    return *shortName;
}

void SystemList::add(System* system) {
    // Stepping back only over greater priorities places a system after its equals: adding 3 to 1,
    // 3, 5 puts it between the old 3 and the 5.
    System* node = tail;
    while (node && node->priority > system->priority) node = node->previous;
    // This test must come first: in an empty list both are null, and the next branch dereferences
    // `head`.
    if (node == tail) {
        linkBack(head, tail, system);
    } else if (!node) {
        system->next = head;
        system->previous = nullptr;
        head->previous = system;
        head = system;
    } else {
        system->next = node->next;
        system->previous = node;
        node->next->previous = system;
        node->next = system;
    }
}

void SystemList::remove(System* system) { unlink(head, tail, system); }

void SystemList::removeAll() {
    unlinkAll(head, tail, [](System*) {});
}

System* SystemList::get(const runtime::Class& type) const {
    for (System* s = head; s; s = s->next)
        if (s->getClass()->isSubclassOf(type)) return s;
    return nullptr;
}

}  // namespace ecs::core
