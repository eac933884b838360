#include "ecs/core/Entity.h"
#include "ecs/core/IFamily.h"
#include "ecs/core/Package.h"

#include <algorithm>

namespace ecs::core {

namespace {

using runtime::Hold;

// The children an entity makes room for at its first: three references fill the smallest
// block the allocator hands out.
constexpr std::size_t kFirstChildren = 3;

runtime::Value optionalText(const Entity::Name& s) { return s ? runtime::Value(*s) : runtime::Value(); }
Entity::Name textOrNothing(const runtime::Value& v) {
    if (v.isNull()) return std::nullopt;
    return runtime::toString(v);
}

}  // namespace

int Entity::idCount = 0;

Entity::Entity() : id(++idCount) {}

Entity::~Entity() {
    // Children that outlive this entity (held elsewhere: a pool, a system) must not point back
    // at it, and neither may their components (a sprite's parent sprite, a transform's parent
    // transform): they hear that the parent is gone while this entity's parts still stand. A
    // child held by this entity alone goes with it and is left alone. The collector may have
    // taken some already.
    for (const auto& child : _children)
        if (child && child->_parent == this) {
            child->_parent = nullptr;
            if (child->refCount() > 1) child->_parentChanged(nullptr, nullptr);
        }
}

void Entity::visitHeldValues(runtime::ValueVisitor visit, void* context) {
    for (runtime::Ref<Component>& c : components.valuesInPlace()) runtime::detail::visitHeld(c, visit, context);
    for (runtime::Ref<Entity>& child : _children) runtime::detail::visitHeld(child, visit, context);
}

// --- Components -----------------------------------------------------------------------

Entity& Entity::add(Component* component, const runtime::Class* cls) {
    Hold hold(this);
    runtime::Ref<Component> keep(component);  // re-adding the stored component must not free it
    const runtime::Class& key = cls ? *cls : *component->getClass();
    if (components.exists(&key)) remove(key);
    components.set(&key, keep);
    if (_parent) component->parentChanged(_parent, nullptr);
    componentAdded.dispatch(this, &key);
    checkIfPoolingNeedsToBeRemoved(key);
    return *this;
}

void Entity::unsafeAdd(Component* component, const runtime::Class& cls) {
    Hold hold(this);
    storeDirectly(cls, runtime::Ref<Component>(component));
}

void Entity::storeDirectly(const runtime::Class& cls, runtime::Ref<Component> component) {
    Component* c = component.get();
    components.set(&cls, std::move(component));
    if (_parent) c->parentChanged(_parent, nullptr);
    componentAdded.dispatch(this, &cls);
}

runtime::Ref<Entity::Component> Entity::remove(const runtime::Class& cls) {
    runtime::Ref<Component>* slot = components.find(&cls);
    if (!slot) return nullptr;
    Hold hold(this);
    runtime::Ref<Component> removed = std::move(*slot);
    components.remove(&cls);
    componentRemoved.dispatch(this, &cls);
    checkIfPoolingNeedsToBeRemoved(cls);
    return removed;
}

Entity::Component* Entity::get(const runtime::Class& cls) const {
    const runtime::Ref<Component>* slot = components.find(&cls);
    return slot ? slot->get() : nullptr;
}

std::vector<Entity::Component*> Entity::getAll() const {
    std::vector<Component*> all;
    all.reserve(components.size());
    for (const auto& c : components.values()) all.push_back(c.get());
    return all;
}

void Entity::enableComponent(const runtime::Class& cls) {
    if (Component* c = get(cls)) c->set_enabled(true);
    for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->enableComponent(cls);
}

void Entity::disableComponent(const runtime::Class& cls) {
    if (Component* c = get(cls)) c->set_enabled(false);
    for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->disableComponent(cls);
}

void Entity::enableAllComponents() {
    for (Component* c : getAll()) c->set_enabled(true);
    for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->enableAllComponents();
}

void Entity::disableAllComponents() {
    for (Component* c : getAll()) c->set_enabled(false);
    for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->disableAllComponents();
}

// --- Family nodes ---------------------------------------------------------------------

void Entity::addFamilyNode(IFamily* family, Node* node) {
    if (familyNodes_.capacity() == 0) familyNodes_.reserve(4);  // one pool block for the first four
    // Families mostly take an entity in their order (as it comes into the engine): from the end.
    auto at = familyNodes_.end();
    while (at != familyNodes_.begin() && std::prev(at)->family->serial > family->serial) --at;
    familyNodes_.insert(at, FamilyNode{family, node});
}

void Entity::removeFamilyNode(const IFamily* family) noexcept {
    for (auto it = familyNodes_.begin(); it != familyNodes_.end(); ++it)
        if (it->family == family) {
            familyNodes_.erase(it);
            return;
        }
}

// --- Parent and children --------------------------------------------------------------

Entity* Entity::set_parent(Entity* newParent) {
    if (newParent == _parent) return newParent;
    Hold hold(this);  // the old parent may hold the last reference
    Entity* oldParent = _parent;
    if (oldParent) oldParent->_removeChild(this);
    if (newParent) newParent->_addChild(this);
    _parent = newParent;
    _parentChanged(newParent, oldParent);
    return newParent;
}

Entity* Entity::getRootEntity() {
    Entity* e = this;
    while (e->_parent) e = e->_parent;
    return e;
}

bool Entity::_addChild(Entity* child) {
    // A child is listed only while its parent link names this entity (set_parent and
    // addChild keep the two together), so only then can it be listed already: adding the
    // children of a large family stays linear.
    auto same = [child](const auto& c) { return c.get() == child; };
    if (child->_parent == this && std::any_of(_children.begin(), _children.end(), same)) return false;
    // Room for a few at the first: a map cell takes its floor and wall tiles.
    if (_children.capacity() == 0) _children.reserve(kFirstChildren);
    _children.emplace_back(child);
    poolable = false;
    return true;
}

bool Entity::_removeChild(Entity* child) {
    poolable = false;
    // From the end: the children that go are mostly the latest (a text's characters).
    auto it = std::find_if(_children.rbegin(), _children.rend(), [child](const auto& c) { return c.get() == child; });
    if (it == _children.rend()) return false;
    _children.erase(std::next(it).base());
    return true;
}

bool Entity::addChild(Entity* child) {
    Hold hold(child);
    Entity* oldParent = child->_parent;
    if (oldParent) oldParent->_removeChild(child);
    _addChild(child);
    child->_parent = this;
    child->_parentChanged(this, oldParent);
    return true;
}

bool Entity::removeChild(Entity* child) {
    Hold hold(child);
    if (!_removeChild(child)) return false;
    child->_parent = nullptr;
    child->_parentChanged(nullptr, this);
    return true;
}

namespace {
void collectByTag(const Entity& e, const Entity::Name& tag, std::vector<Entity*>& out) {
    for (const auto& child : e.children()) {
        if (child->tag == tag) out.push_back(child.get());
        collectByTag(*child, tag, out);
    }
}
}  // namespace

std::vector<Entity*> Entity::getChildEntitiesByTag(const Name& tag) const {
    std::vector<Entity*> out;
    collectByTag(*this, tag, out);
    return out;
}

void Entity::_parentChanged(Entity* newParent, Entity* oldParent) {
    for (Component* c : getAll()) c->parentChanged(newParent, oldParent);
}

std::string Entity::toString() const {
    std::string map =
        components.toString([](const runtime::Ref<Component>& c) { return c ? c->toString() : "null"; });
    runtime::Value varName =
        _definition.isNull() ? runtime::Value() : runtime::getField(_definition, "definitionVarName");
    if (!varName.isNull()) return "Entity ( " + runtime::toString(varName) + " ): " + map;
    return "Entity: " + map;
}

// --- Registration ---------------------------------------------------------------------

namespace {
const runtime::Class* classArg(runtime::Args a, std::size_t i) {
    return i < a.size() ? runtime::fromValue<const runtime::Class*>(a[i]) : nullptr;
}
using runtime::argAt;
runtime::Ref<runtime::Array> entityArray(const std::vector<Entity*>& entities) {
    auto out = runtime::newArray();
    for (Entity* e : entities) out->push(runtime::Value(e));
    return out;
}
}  // namespace

QUENDREL_DEFINE_CLASS(Entity, nullptr, [](runtime::ClassBuilder<Entity>& b) {
    using runtime::Args;
    using runtime::Value;
    QUENDREL_FIELDS(b, alive, id);
    b.field(
        "name", [](Entity& e) { return optionalText(e.name); },
        [](Entity& e, const Value& v) { e.name = textOrNothing(v); });
    b.field(
        "tag", [](Entity& e) { return optionalText(e.tag); },
        [](Entity& e, const Value& v) { e.tag = textOrNothing(v); });
    b.field("previous", [](Entity& e) { return Value(e.previous); });
    b.field("next", [](Entity& e) { return Value(e.next); });
    QUENDREL_FIELD(b, poolable);
    b.field("_definition", [](Entity& e) { return e._definition; });
    b.field("_parent", [](Entity& e) { return Value(e._parent); });
    QUENDREL_METHODS(b, enableAllComponents, disableAllComponents);
    // Its components and children, so that a cycle through an entity (a witness and its
    // suspect listing each other) is found like any other.
    b.cls().addHeldValues([](runtime::Object& o, runtime::ValueVisitor visit, void* cx) {
        static_cast<Entity&>(o).visitHeldValues(visit, cx);
    });
    // An entity in an engine is held by the engine, a holder the collector can't see, so it and
    // all it reaches are held from outside whatever else holds them: what the collector frees
    // never runs through it, and it needs no walk, its signals' listeners included. (A part
    // that something else holds then counts one holder more than the collector sees, which
    // keeps it too.)
    b.cls().setHeldOutside([](const runtime::Object& o) { return static_cast<const Entity&>(o).alive; });
    b.methodRaw("enableComponent", [](Entity& e, Args a) {
        if (auto* c = classArg(a, 0)) e.enableComponent(*c);
        return Value();
    });
    b.methodRaw("disableComponent", [](Entity& e, Args a) {
        if (auto* c = classArg(a, 0)) e.disableComponent(*c);
        return Value();
    });
    b.methodRaw("get_definition", [](Entity& e, Args) { return e.definition(); });
    QUENDREL_METHOD(b, returnToPool);
    b.methodRaw("add", [](Entity& e, Args a) {
        auto* c = argAt(a, 0).as<Component>();
        if (!c) runtime::raise(Value(runtime::kNullObjectReference));
        e.add(c, classArg(a, 1));
        return Value(&e);
    });
    b.methodRaw("unsafeAdd", [](Entity& e, Args a) {
        auto* c = argAt(a, 0).as<Component>();
        const runtime::Class* cls = classArg(a, 1);
        if (!c || !cls) runtime::raise(Value(runtime::kNullObjectReference));
        e.unsafeAdd(c, *cls);
        return Value();
    });
    b.methodRaw("remove", [](Entity& e, Args a) {
        const runtime::Class* cls = classArg(a, 0);
        return cls ? Value(e.remove(*cls)) : Value();
    });
    b.methodRaw("get", [](Entity& e, Args a) {
        const runtime::Class* cls = classArg(a, 0);
        return cls ? Value(e.get(*cls)) : Value();
    });
    b.methodRaw("getAll", [](Entity& e, Args) {
        auto out = runtime::newArray();
        for (Component* c : e.getAll()) out->push(Value(c));
        return Value(out);
    });
    b.methodRaw("has", [](Entity& e, Args a) {
        const runtime::Class* cls = classArg(a, 0);
        return Value(cls && e.has(*cls));
    });
    b.methodRaw("addComponentsFromDefinition", [](Entity& e, Args a) {
        e.addComponentsFromDefinition(argAt(a, 0));
        return Value();
    });
    b.methodRaw("addComponentFromDefinition", [](Entity& e, Args a) {
        bool copy = a.size() > 2 ? runtime::fromValue<bool>(a[2]) : true;
        bool direct = a.size() > 3 ? runtime::fromValue<bool>(a[3]) : false;
        e.addComponentFromDefinition(classArg(a, 0), argAt(a, 1), copy, direct);
        return Value();
    });
    b.methodRaw("getAllComponentTypes", [](Entity& e, Args) {
        const auto& keys = e.getAllComponentTypes();
        auto types = std::make_shared<std::vector<const runtime::Class*>>(keys.begin(), keys.end());
        auto at = std::make_shared<std::size_t>(0);
        return Value(runtime::make<runtime::Iterator>(
            [types, at] { return *at < types->size(); },
            [types, at] { return *at < types->size() ? runtime::toValue((*types)[(*at)++]) : Value(); }));
    });
    b.methodRaw("set_parent", [](Entity& e, Args a) { return Value(e.set_parent(argAt(a, 0).as<Entity>())); });
    b.methodRaw("get_parent", [](Entity& e, Args) { return Value(e.parent()); });
    b.methodRaw("getRootEntity", [](Entity& e, Args) { return Value(e.getRootEntity()); });
    b.methodRaw("get_children", [](Entity& e, Args) {
        auto out = runtime::newArray();
        for (const auto& c : e.children()) out->push(Value(c));
        return Value(out);
    });
    QUENDREL_METHOD(b, hasChildren);
    b.methodRaw("addChild", [](Entity& e, Args a) {
        auto* child = argAt(a, 0).as<Entity>();
        return Value(child && e.addChild(child));
    });
    b.methodRaw("removeChild", [](Entity& e, Args a) {
        auto* child = argAt(a, 0).as<Entity>();
        return Value(child && e.removeChild(child));
    });
    b.methodRaw("getChildEntitiesByTag", [](Entity& e, Args a) {
        return Value(entityArray(e.getChildEntitiesByTag(textOrNothing(argAt(a, 0)))));
    });
    b.methodRaw("toString", [](Entity& e, Args) { return Value(e.toString()); });
    b.staticField(
        "idCount", [] { return Value(Entity::idCount); },
        [](const Value& v) { Entity::idCount = runtime::toInt(v); });
    b.staticFunction("create", [](Args a) {
        return Value(Entity::create(argAt(a, 0), argAt(a, 1).as<Entity>(), runtime::fromValue<bool>(argAt(a, 2)),
                                    textOrNothing(argAt(a, 3)), textOrNothing(argAt(a, 4))));
    });
    b.staticFunction("deepCopy", [](Args a) { return Entity::deepCopy(argAt(a, 0)); });
    b.staticFunction("merge", [](Args a) { return Entity::merge(argAt(a, 0), argAt(a, 1)); });
    b.constructor([](Args a) {
        return Entity::construct(argAt(a, 0), argAt(a, 1).as<Entity>(), runtime::fromValue<bool>(argAt(a, 2)),
                                 textOrNothing(argAt(a, 3)), textOrNothing(argAt(a, 4)));
    });
    b.emptyConstructor([] { return runtime::make<Entity>(); });
})

void registerEntityClass() { (void)Entity::staticClass(); }

}  // namespace ecs::core
