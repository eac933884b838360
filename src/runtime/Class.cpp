/*
 * Merges each class's own members with its bases' for look-up by name, and keeps the process-wide
 * registry of classes and enumerations. A class is filled with members first; the first query that
 * needs the inherited ones builds the merged tables, and later queries reuse them. Those tables
 * hold plain pointers to members owned by the class that declared them, so a base has to outlive
 * its subclasses. They are filled inside const methods, so even a look-up can write to the class.
 */
#include "runtime/Class.h"

#include <algorithm>

#include "runtime/Assert.h"
#include "runtime/Objects.h"

namespace runtime {

Class::Class(std::string fullName, const Class* base) : name_(std::move(fullName)), base_(base) {}

std::string_view Class::shortName() const noexcept {
    std::string_view n = name_;
    auto dot = n.rfind('.');
    return dot == std::string_view::npos ? n : n.substr(dot + 1);
}

Member& Class::addMember(Member m) {
    // The tables are built once, so a member added after that would never show up in them.
    QUENDREL_ASSERT(!resolved_, "members are added before the class is first used");
    // Each member has its own allocation, so the returned reference and the pointers in the tables
    // survive growth of own_.
    own_.push_back(std::make_unique<Member>(std::move(m)));
    return *own_.back();
}

void Class::addStatic(StaticMember m) { statics_.push_back(std::move(m)); }

void Class::resolve() const {
    if (resolved_) return;
    if (base_) {
        // Asking the base for its members resolves it first, so the chain resolves from the root
        // down and every base is closed to new members too.
        all_ = base_->members();
        for (const Member* m : all_) byName_.emplace(m->name, m);
    }
    for (const auto& m : own_) {
        auto it = byName_.find(m->name);
        // With inherited members a, b and own members b, c the list becomes a, own b, c. A name
        // repeated within own_ is replaced the same way, so the last one wins.
        if (it != byName_.end()) {
            // An override keeps the place of the member it overrides.
            for (auto& slot : all_)
                if (slot == it->second) slot = m.get();
            // Changed only after the loop, which needs the old pointer to find the slot.
            it->second = m.get();
        } else {
            byName_.emplace(m->name, m.get());
            all_.push_back(m.get());
        }
    }
    // Taken from the finished list, so a replaced member is not visited beside its override.
    for (const Member* m : all_)
        if (m->hold) holding_.push_back(m);
    resolved_ = true;
}

const std::vector<const Member*>& Class::members() const {
    resolve();
    return all_;
}

const Member* Class::findMember(std::string_view name) const {
    resolve();
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const StaticMember* Class::findStatic(std::string_view name) const {
    // Statics are not merged: the walk starts at this class, so the nearest declaration wins. The
    // result points into a vector, and a later addStatic() on that class can invalidate it.
    for (const Class* c = this; c; c = c->base_)
        for (const auto& s : c->statics_)
            if (s.name == name) return &s;
    return nullptr;
}

const Class::PropertySlot& Class::property(std::string_view name) const {
    auto it = slots_.find(name);
    if (it != slots_.end()) return it->second;
    PropertySlot slot;
    std::string key(name);
    auto method = [&](const char* prefix) -> const Member* {
        const Member* m = findMember(prefix + key);
        return m && m->kind == Member::Kind::Method ? m : nullptr;
    };
    slot.getter = method("get_");
    slot.setter = method("set_");
    const Member* f = findMember(key);
    slot.field = f && f->kind == Member::Kind::Field ? f : nullptr;
    // A name with nothing behind it is cached as well, as three nulls. Rehashing keeps references
    // to unordered_map elements valid, so the returned slot survives later insertions.
    return slots_.emplace(std::move(key), slot).first->second;
}

bool Class::isSubclassOf(const Class& other) const noexcept {
    for (const Class* c = this; c; c = c->base_)
        if (c == &other) return true;
    return false;
}

bool Class::implements(const Class& iface) const noexcept {
    // Interfaces listed by another interface count too; the class itself does not, unlike in
    // isSubclassOf().
    for (const Class* c = this; c; c = c->base_)
        for (const Class* i : c->interfaces_)
            if (i == &iface || i->implements(iface)) return true;
    return false;
}

bool Class::declaresHeldValues() const {
    resolve();
    if (!holding_.empty()) return true;
    // holding_ already includes inherited fields, but held_ is kept per class, hence the walk.
    for (const Class* c = this; c; c = c->base_)
        if (!c->held_.empty()) return true;
    return false;
}

void Class::visitHeldValues(Object& instance, ValueVisitor visit, void* context) const {
    resolve();
    for (const Member* m : holding_) m->hold(instance, visit, context);
    for (const Class* c = this; c; c = c->base_)
        for (HeldValues h : c->held_) h(instance, visit, context);
}

Ref<Object> Class::construct(Args args) const { return ctor_ ? ctor_(args) : nullptr; }

Ref<Object> Class::createEmpty() const {
    if (empty_) return empty_();
    return ctor_ ? ctor_({}) : nullptr;
}

Enum::Enum(std::string fullName, std::vector<Ctor> ctors) : name_(std::move(fullName)), ctors_(std::move(ctors)) {
    // Parallel to ctors_; entries for constructors that take arguments stay null.
    shared_.resize(ctors_.size());
    for (std::size_t i = 0; i < ctors_.size(); ++i)
        if (ctors_[i].arity == 0) shared_[i] = make<EnumValue>(*this, static_cast<int>(i), std::vector<Value>{});
}

int Enum::indexOf(std::string_view ctorName) const noexcept {
    for (std::size_t i = 0; i < ctors_.size(); ++i)
        if (ctors_[i].name == ctorName) return static_cast<int>(i);
    return -1;
}

Ref<EnumValue> Enum::create(int index, std::vector<Value> args) const {
    QUENDREL_ASSERT(index >= 0 && index < static_cast<int>(ctors_.size()), "enum constructor index out of range");
    if (ctors_[index].arity == 0) return shared_[index];
    return make<EnumValue>(*this, index, std::move(args));
}

std::string detail::packagedName(std::string_view package, std::string_view cppName) {
    auto colons = cppName.rfind("::");
    // The match is at the first of the two colons, so "a::b::Hero" in package "game" gives
    // "game.Hero".
    if (colons != std::string_view::npos) cppName.remove_prefix(colons + 2);
    std::string out(package);
    out += '.';
    out += cppName;
    return out;
}

Registry& Registry::instance() {
    static Registry r;
    return r;
}

Class& Registry::addClass(std::string fullName, const Class* base) {
    // Indexing inserts a null slot for a new name, so a filled slot means the name is taken. The
    // key is a copy, which leaves fullName free to be moved below.
    auto& slot = classes_[fullName];
    QUENDREL_ASSERT(!slot, "a class name is registered once");
    slot = std::make_unique<Class>(std::move(fullName), base);
    return *slot;
}

Enum& Registry::addEnum(std::string fullName, std::vector<Enum::Ctor> ctors) {
    auto& slot = enums_[fullName];
    QUENDREL_ASSERT(!slot, "an enumeration name is registered once");
    slot = std::make_unique<Enum>(std::move(fullName), std::move(ctors));
    return *slot;
}

const Class* Registry::findClass(std::string_view fullName) const {
    auto it = classes_.find(fullName);
    return it == classes_.end() ? nullptr : it->second.get();
}

const Enum* Registry::findEnum(std::string_view fullName) const {
    auto it = enums_.find(fullName);
    return it == enums_.end() ? nullptr : it->second.get();
}

std::vector<const Class*> Registry::allClasses() const {
    std::vector<const Class*> out;
    out.reserve(classes_.size());
    for (const auto& [name, c] : classes_) out.push_back(c.get());
    // Hash table order is unspecified; sorting makes the result independent of it.
    std::sort(out.begin(), out.end(), [](const Class* a, const Class* b) { return a->name() < b->name(); });
    return out;
}

std::vector<const Enum*> Registry::allEnums() const {
    std::vector<const Enum*> out;
    out.reserve(enums_.size());
    for (const auto& [name, e] : enums_) out.push_back(e.get());
    std::sort(out.begin(), out.end(), [](const Enum* a, const Enum* b) { return a->name() < b->name(); });
    return out;
}

}  // namespace runtime
