// The classes of the built-in objects and the members scripts reach on them by name.
#include <algorithm>

#include "runtime/Bind.h"

namespace runtime {
namespace {


// T has to be named at the call, as in method<S>(...). With T fixed, a plain lambda converts to
// the std::function parameter, so it must return Value on all paths, even when it has no result to
// give.
template <class T>
void method(Class& c, const char* name, std::function<Value(T&, Args)> fn) {
    ClassBuilder<T>(c).methodRaw(name, std::move(fn));
}

// Takes the items by value, so the iterator walks its own vector and later changes to an array,
// list or map do not reach it. A caller with a temporary can move it in to avoid the copy.
Ref<Iterator> iterate(std::vector<Value> items) {
    // Both closures hold the same shared state, a vector and the next position, so hasNext sees
    // what next has consumed. The vector lives as long as either closure does.
    auto state = std::make_shared<std::pair<std::vector<Value>, std::size_t>>(std::move(items), 0);
    // next checks the bound itself and gives a default Value once the items run out, so calling it
    // without hasNext does not read past the end.
    return make<Iterator>([state] { return state->second < state->first.size(); },
                          [state] { return state->second < state->first.size() ? state->first[state->second++] : Value(); });
}

// The class is built on the first call, inside the initialiser of a local static, so it is
// registered once and later calls return the same reference. The setup lambda must not call
// stringClass again, since re-entering a static's initialisation is undefined.
const Class& stringClass() {
    static Class& c = []() -> Class& {
        Class& c = Registry::instance().addClass("String");
        using S = StringObject;
        ClassBuilder<S>(c).field("length", [](S& s) { return Value(static_cast<int>(s.text.size())); });
        method<S>(c, "charAt", [](S& s, Args a) {
            int i = toInt(argAt(a, 0));
            return i >= 0 && i < static_cast<int>(s.text.size()) ? Value(std::string(1, s.text[i])) : Value("");
        });
        method<S>(c, "charCodeAt", [](S& s, Args a) {
            int i = toInt(argAt(a, 0));
            // The cast through unsigned char makes bytes above 127 come out as 128 to 255 rather
            // than as negative numbers where char is signed. An index outside the text gives a
            // default Value, not a number.
            return i >= 0 && i < static_cast<int>(s.text.size()) ? Value(static_cast<int>(static_cast<unsigned char>(s.text[i]))) : Value();
        });
        method<S>(c, "indexOf", [](S& s, Args a) {
            // A negative start is raised to 0 before the cast, which would otherwise turn it into
            // a huge offset. A start past the end is fine: find reports npos and the script gets
            // -1.
            std::size_t from = a.size() > 1 ? static_cast<std::size_t>(std::max(0, toInt(a[1]))) : 0;
            auto p = s.text.find(toString(argAt(a, 0)), from);
            return Value(p == std::string::npos ? -1 : static_cast<int>(p));
        });
        method<S>(c, "lastIndexOf", [](S& s, Args a) {
            auto p = s.text.rfind(toString(argAt(a, 0)));
            return Value(p == std::string::npos ? -1 : static_cast<int>(p));
        });
        method<S>(c, "split", [](S& s, Args a) {
            std::string sep = toString(argAt(a, 0));
            auto out = newArray();
            // An empty separator needs its own branch: find would match at start each time and
            // start would never advance, so the loop below would not end. Here the text is cut
            // into single bytes.
            if (sep.empty()) {
                for (char ch : s.text) out->push(std::string(1, ch));
                return Value(out);
            }
            std::size_t start = 0, p;
            while ((p = s.text.find(sep, start)) != std::string::npos) {
                out->push(s.text.substr(start, p - start));
                start = p + sep.size();
            }
            // The tail after the last separator is added even when empty, so "a,b," split on ","
            // gives three parts, the last one empty, and text without the separator gives itself
            // as the single part.
            out->push(s.text.substr(start));
            return Value(out);
        });
        method<S>(c, "substr", [](S& s, Args a) {
            int n = static_cast<int>(s.text.size());
            int pos = toInt(argAt(a, 0));
            // A negative position counts from the end and stops at 0. For "hello" with position -3
            // and length -1, pos becomes 2, len becomes 5 - 2 - 1 = 2, and the result is "ll".
            if (pos < 0) pos = std::max(0, n + pos);
            // This must come before the final cut, because std::string::substr throws when the
            // position is beyond the size.
            if (pos >= n) return Value("");
            int len = a.size() > 1 && !a[1].isNull() ? toInt(a[1]) : n - pos;
            // A negative length leaves that many characters off the end. A length that is too
            // large needs no clamp, as std::string::substr stops at the end of the text.
            if (len < 0) len = std::max(0, n - pos + len);
            return Value(s.text.substr(pos, static_cast<std::size_t>(len)));
        });
        method<S>(c, "substring", [](S& s, Args a) {
            int n = static_cast<int>(s.text.size());
            // Unlike substr, both arguments are positions, negative ones become 0, and reversed
            // bounds are swapped. For "hello", 4 and 1 become 1 and 4, giving "ell".
            int lo = std::clamp(toInt(argAt(a, 0)), 0, n);
            int hi = a.size() > 1 && !a[1].isNull() ? std::clamp(toInt(a[1]), 0, n) : n;
            if (lo > hi) std::swap(lo, hi);
            return Value(s.text.substr(lo, hi - lo));
        });
        method<S>(c, "toLowerCase", [](S& s, Args) {
            std::string t = s.text;
            // Works byte by byte on a copy, so the original string is unchanged. The lambda takes
            // unsigned char because std::tolower is undefined for negative values other than EOF.
            std::transform(t.begin(), t.end(), t.begin(), [](unsigned char ch) { return std::tolower(ch); });
            return Value(std::move(t));
        });
        method<S>(c, "toUpperCase", [](S& s, Args) {
            std::string t = s.text;
            std::transform(t.begin(), t.end(), t.begin(), [](unsigned char ch) { return std::toupper(ch); });
            return Value(std::move(t));
        });
        method<S>(c, "toString", [](S& s, Args) { return Value(s.text); });
        return c;
    }();
    return c;
}

// Finds the first element equal under Value's ==, or gives -1. The array's remove, contains and
// indexOf all rest on it, so they agree on what counts as equal.
int indexOf(const std::vector<Value>& items, const Value& v) {
    auto it = std::find(items.begin(), items.end(), v);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// A stable merge sort whose bounds never depend on the comparator: a script comparator
// may be inconsistent (the library sorts may then run off the ends) or may throw (they may
// then leave moved-from holes). Callers sort a copy and keep it only when the sort ends.
template <class Less>
void stableSort(std::vector<Value>& items, Less less) {
    const std::size_t n = items.size();
    std::vector<Value> buffer(n);
    // Runs of length width are already sorted at the start of a pass, and each pass merges
    // neighbours into runs twice as long. Five items take three passes, with widths 1, 2 and 4.
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            // Both bounds are capped at n, so a short or missing right run is handled by the same
            // loops. With n = 5, width = 2 and lo = 4, mid and hi are both 5 and the last item is
            // simply carried over.
            const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            // The right item goes first only when it is strictly less than the left one, so equal
            // items keep their order. The comparison finishes before either item is moved.
            std::size_t i = lo, j = mid, out = lo;
            while (i < mid && j < hi) buffer[out++] = std::move(less(items[j], items[i]) ? items[j++] : items[i++]);
            while (i < mid) buffer[out++] = std::move(items[i++]);
            while (j < hi) buffer[out++] = std::move(items[j++]);
        }
        // After the swap items holds the merged runs, and buffer holds moved-from values that the
        // next pass overwrites.
        items.swap(buffer);
    }
}

const Class& arrayClass() {
    static Class& c = []() -> Class& {
        Class& c = Registry::instance().addClass("Array");
        using A = Array;
        ClassBuilder<A>(c).field("length", [](A& a) { return Value(a.length()); });
        method<A>(c, "push", [](A& self, Args a) {
            self.push(argAt(a, 0));
            return Value(self.length());
        });
        method<A>(c, "pop", [](A& self, Args) {
            if (self.items.empty()) return Value();
            // The value is moved out before pop_back destroys its slot.
            Value v = std::move(self.items.back());
            self.items.pop_back();
            return v;
        });
        method<A>(c, "shift", [](A& self, Args) {
            if (self.items.empty()) return Value();
            Value v = std::move(self.items.front());
            // Erasing at the front moves the remaining elements down by one, so the cost grows
            // with the length of the array.
            self.items.erase(self.items.begin());
            return v;
        });
        method<A>(c, "unshift", [](A& self, Args a) {
            // The length is checked before the insert, so if the check throws the array is still
            // as it was.
            checkArrayLength(self.items.size() + 1);
            self.items.insert(self.items.begin(), argAt(a, 0));
            return Value();
        });
        method<A>(c, "insert", [](A& self, Args a) {
            int n = self.length();
            int pos = toInt(argAt(a, 0));
            // Negative positions count from the end: with three elements, -1 becomes 2 and the
            // value lands before the last one. Anything below -3 becomes 0, and the min below
            // turns a position past the end into an append.
            if (pos < 0) pos = std::max(0, n + pos);
            checkArrayLength(self.items.size() + 1);
            self.items.insert(self.items.begin() + std::min(pos, n), argAt(a, 1));
            return Value();
        });
        method<A>(c, "remove", [](A& self, Args a) {
            int i = indexOf(self.items, argAt(a, 0));
            if (i < 0) return Value(false);
            self.items.erase(self.items.begin() + i);
            return Value(true);
        });
        method<A>(c, "contains", [](A& self, Args a) { return Value(indexOf(self.items, argAt(a, 0)) >= 0); });
        method<A>(c, "indexOf", [](A& self, Args a) { return Value(indexOf(self.items, argAt(a, 0))); });
        method<A>(c, "lastIndexOf", [](A& self, Args a) {
            for (int i = self.length() - 1; i >= 0; --i)
                if (self.items[i] == argAt(a, 0)) return Value(i);
            return Value(-1);
        });
        method<A>(c, "concat", [](A& self, Args a) {
            // An argument that is not an Array adds nothing, so the result then holds just this
            // array's elements.
            auto* other = argAt(a, 0).as<Array>();
            if (other) checkArrayLength(self.items.size() + other->items.size());
            auto out = newArray(self.items);
            if (other) out->items.insert(out->items.end(), other->items.begin(), other->items.end());
            return Value(out);
        });
        method<A>(c, "copy", [](A& self, Args) { return Value(newArray(self.items)); });
        method<A>(c, "join", [](A& self, Args a) {
            std::string sep = toString(argAt(a, 0)), out;
            for (std::size_t i = 0; i < self.items.size(); ++i) {
                if (i) out += sep;
                out += toString(self.items[i]);
                // Checked after each element, so an oversized join stops at the element that
                // passes the limit instead of building the whole text first.
                checkStringSize(out.size());
            }
            return Value(std::move(out));
        });
        method<A>(c, "slice", [](A& self, Args a) {
            int n = self.length();
            // Maps an index into 0 to n, with negatives counted from the end. With n = 5,
            // slice(-2) gives lo = 3 and hi = 5, the last two elements.
            auto norm = [n](int i) { return i < 0 ? std::max(0, n + i) : std::min(i, n); };
            int lo = norm(toInt(argAt(a, 0)));
            int hi = a.size() > 1 && !a[1].isNull() ? norm(toInt(a[1])) : n;
            // The lo < hi test is needed because building a vector from a reversed iterator range
            // is undefined. Such bounds give an empty array.
            return Value(newArray(lo < hi ? std::vector<Value>(self.items.begin() + lo, self.items.begin() + hi) : std::vector<Value>{}));
        });
        method<A>(c, "splice", [](A& self, Args a) {
            int n = self.length();
            int pos = toInt(argAt(a, 0));
            if (pos < 0) pos = std::max(0, n + pos);
            pos = std::min(pos, n);
            // Limits the count to what is left after pos, and a negative count to 0. With n = 5,
            // position -2 and length 4, pos is 3 and len becomes 2.
            int len = std::clamp(toInt(argAt(a, 1)), 0, n - pos);
            // The removed elements are copied out first, as the erase below destroys them in this
            // array.
            auto out = newArray(std::vector<Value>(self.items.begin() + pos, self.items.begin() + pos + len));
            self.items.erase(self.items.begin() + pos, self.items.begin() + pos + len);
            return Value(out);
        });
        method<A>(c, "reverse", [](A& self, Args) {
            std::reverse(self.items.begin(), self.items.end());
            return Value();
        });
        method<A>(c, "iterator", [](A& self, Args) { return Value(iterate(self.items)); });
        method<A>(c, "map", [](A& self, Args a) {
            auto out = newArray();
            for (const Value& v : self.items) out->push(callFunction(Value(), argAt(a, 0), std::span(&v, 1)));
            return Value(out);
        });
        method<A>(c, "filter", [](A& self, Args a) {
            auto out = newArray();
            for (const Value& v : self.items)
                if (Convert<bool>::from(callFunction(Value(), argAt(a, 0), std::span(&v, 1)))) out->push(v);
            return Value(out);
        });
        method<A>(c, "sort", [](A& self, Args a) {
            Value f = argAt(a, 0);
            std::vector<Value> sorted = self.items;
            stableSort(sorted, [&f](const Value& x, const Value& y) {
                // callFunction takes its arguments as one contiguous run, so the pair is copied
                // into a local array. Only a negative result means less; zero and positive are
                // treated alike, which keeps equal elements in order.
                Value xy[2] = {x, y};
                return toInt(callFunction(Value(), f, xy)) < 0;
            });
            // Reached only when no comparison threw, so a failed sort leaves the array in its
            // earlier order.
            self.items.swap(sorted);
            return Value();
        });
        method<A>(c, "toString", [](A& self, Args) { return Value(self.toString()); });
        return c;
    }();
    return c;
}

// get, set, exists, remove, keys, iterator, toString over an OrderedMap keyed by K.
template <class M, class KeyOf, class KeyValue>
Class& mapClass(const char* name, KeyOf keyOf, KeyValue keyValue) {
    Class& c = Registry::instance().addClass(name);
    method<M>(c, "get", [keyOf](M& m, Args a) {
        const Value* v = m.map.find(keyOf(argAt(a, 0)));
        // A missing key gives a default Value, which looks the same as a stored one, so scripts
        // need exists to tell the two apart.
        return v ? *v : Value();
    });
    method<M>(c, "set", [keyOf](M& m, Args a) {
        m.map.set(keyOf(argAt(a, 0)), argAt(a, 1));
        return Value();
    });
    method<M>(c, "exists", [keyOf](M& m, Args a) { return Value(m.map.contains(keyOf(argAt(a, 0)))); });
    method<M>(c, "remove", [keyOf](M& m, Args a) { return Value(m.map.remove(keyOf(argAt(a, 0)))); });
    method<M>(c, "keys", [keyValue](M& m, Args) {
        // The keys are gathered up front, so a script may set or remove entries while it loops
        // over them.
        std::vector<Value> keys;
        for (const auto& e : m.map.entries()) keys.push_back(keyValue(e.first));
        return Value(iterate(std::move(keys)));
    });
    // Walks the values, not the keys, again from a copy taken at the call.
    method<M>(c, "iterator", [](M& m, Args) {
        std::vector<Value> values;
        for (const auto& e : m.map.entries()) values.push_back(e.second);
        return Value(iterate(std::move(values)));
    });
    method<M>(c, "toString", [](M& m, Args) { return Value(m.toString()); });
    return c;
}

}  // namespace

const Class* StringObject::getClass() const noexcept { return &stringClass(); }
const Class* Array::getClass() const noexcept { return &arrayClass(); }

const Class* StringMap::getClass() const noexcept {
    // The runtime:: prefix is needed because StringMap has its own toString member, which would
    // hide the free function here. Keys that convert to the same text share one entry.
    static Class& c = mapClass<StringMap>("StringMap", [](const Value& k) { return runtime::toString(k); },
                                          [](const std::string& k) { return Value(k); });
    return &c;
}
const Class* IntMap::getClass() const noexcept {
    static Class& c = mapClass<IntMap>("IntMap", [](const Value& k) { return runtime::toInt(k); }, [](int k) { return Value(k); });
    return &c;
}
const Class* ObjectMap::getClass() const noexcept {
    // Keys stay object references in both directions, with no conversion to text or number, so
    // keys hands scripts the stored references.
    static Class& c = mapClass<ObjectMap>("ObjectMap", [](const Value& k) { return Ref<Object>(k.asObject()); },
                                          [](const Ref<Object>& k) { return Value(k); });
    return &c;
}

const Class* List::getClass() const noexcept {
    static Class& c = []() -> Class& {
        Class& c = Registry::instance().addClass("List");
        ClassBuilder<List>(c).field("length", [](List& l) { return Value(static_cast<int>(l.items.size())); });
        // add appends at the back while push inserts at the front. Since pop takes from the front,
        // push with pop works as a stack and add with pop as a queue: add 1, add 2, push 0, then
        // pop returns 0.
        method<List>(c, "add", [](List& l, Args a) { l.items.push_back(argAt(a, 0)); return Value(); });
        method<List>(c, "push", [](List& l, Args a) { l.items.push_front(argAt(a, 0)); return Value(); });
        method<List>(c, "pop", [](List& l, Args) {
            if (l.items.empty()) return Value();
            // The value is copied out before pop_front destroys the front element.
            Value v = l.items.front();
            l.items.pop_front();
            return v;
        });
        method<List>(c, "first", [](List& l, Args) { return l.items.empty() ? Value() : l.items.front(); });
        method<List>(c, "last", [](List& l, Args) { return l.items.empty() ? Value() : l.items.back(); });
        method<List>(c, "isEmpty", [](List& l, Args) { return Value(l.items.empty()); });
        method<List>(c, "clear", [](List& l, Args) { l.items.clear(); return Value(); });
        method<List>(c, "remove", [](List& l, Args a) {
            // Removes just the first match; later equal elements stay, and the result tells
            // whether one was found.
            auto it = std::find(l.items.begin(), l.items.end(), argAt(a, 0));
            if (it == l.items.end()) return Value(false);
            l.items.erase(it);
            return Value(true);
        });
        // iterate works by position in a vector, so the elements are copied into one. Changes to
        // the list during a loop do not affect that loop.
        method<List>(c, "iterator", [](List& l, Args) { return Value(iterate({l.items.begin(), l.items.end()})); });
        method<List>(c, "toString", [](List& l, Args) { return Value(l.toString()); });
        return c;
    }();
    return &c;
}

const Class* ClassValue::getClass() const noexcept {
    // Registered with a name only; no fields or methods are added here, and the same holds for the
    // enum and function classes below.
    static Class& c = Registry::instance().addClass("Class");
    return &c;
}
const Class* EnumTypeValue::getClass() const noexcept {
    static Class& c = Registry::instance().addClass("Enum");
    return &c;
}
const Class* EnumValue::getClass() const noexcept {
    static Class& c = Registry::instance().addClass("EnumValue");
    return &c;
}
const Class* Function::getClass() const noexcept {
    static Class& c = Registry::instance().addClass("Function");
    return &c;
}

// An integer range is its own iterator: next hands out min and moves it on.
const Class* Range::getClass() const noexcept {
    static Class& c = []() -> Class& {
        Class& c = Registry::instance().addClass("IntIterator");
        ClassBuilder<Range> b(c);
        QUENDREL_FIELDS(b, min, max);
        // max is exclusive: a range with min 0 and max 3 hands out 0, 1 and 2.
        method<Range>(c, "hasNext", [](Range& r, Args) { return Value(r.min < r.max); });
        method<Range>(c, "next", [](Range& r, Args) { return Value(r.min++); });
        // Returns this same object, not a fresh one, so looping uses the range up and a second
        // loop continues from the current min.
        method<Range>(c, "iterator", [](Range& r, Args) { return Value(&r); });
        return c;
    }();
    return &c;
}

const Class* Iterator::getClass() const noexcept {
    static Class& c = []() -> Class& {
        Class& c = Registry::instance().addClass("Iterator");
        method<Iterator>(c, "hasNext", [](Iterator& it, Args) { return Value(it.hasNext()); });
        // The result is already a Value, so it is passed on without wrapping.
        method<Iterator>(c, "next", [](Iterator& it, Args) { return it.next(); });
        // An iterator can stand where a collection is expected, but it shares its position:
        // elements already taken are not seen again.
        method<Iterator>(c, "iterator", [](Iterator& it, Args) { return Value(&it); });
        return c;
    }();
    return &c;
}

}  // namespace runtime
