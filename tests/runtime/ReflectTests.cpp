/*
 * Publishes a base class, a subclass and an interface to the registry, then uses them by name as
 * content would: lookup, construction, type tests, raw and property access, and calls. The
 * registry is shared by the whole process and a taken name stops the program, so the names
 * registered here start with "test.reflect." and must differ from one another. Shape counts its
 * setter calls and Circle doubles what it is given, which shows the path a write has taken. The
 * last tests put type values, wrapped functions and built-in values through the same getField and
 * callFunction.
 */
#include <gtest/gtest.h>

#include "runtime/Bind.h"
#include "runtime/Trace.h"

using namespace runtime;

namespace {

// A small class hierarchy published to the registry: a base with a property over
// storage of its own, and a subclass that overrides the setter.
class Shape : public Object {
    QUENDREL_CLASS(Shape)
public:
    // Storage behind the property "size". The property has none under its own name, so a raw read
    // of "size" gives null.
    double _size = 1;
    std::string label = "shape";
    // Tells a raw write from a property write. It is left out of the registration below, so it
    // does not appear among the members.
    int setterCalls = 0;
    virtual double get_size() { return _size; }
    virtual double set_size(double v) {
        ++setterCalls;
        _size = v;
        return v;
    }
    int area(int w, int h) { return w * h; }
};

class Circle : public Shape {
    QUENDREL_CLASS(Circle)
public:
    // Doubles the value so that the result shows which setter ran, then goes through Shape so that
    // the call is counted there.
    double set_size(double v) override { return Shape::set_size(v * 2); }
};

const Class& drawable() {
    // The static runs addClass on the first call only; a second registration under this name would
    // stop the program.
    static Class& c = []() -> Class& {
        Class& c = Registry::instance().addClass("test.reflect.Drawable");
        c.markInterface();
        return c;
    }();
    return c;
}

}  // namespace

QUENDREL_DEFINE_CLASS(Shape, "test.reflect.Shape", nullptr, [](ClassBuilder<Shape>& b) {
    // The order of registration is the order in which members() and fieldNames list these names.
    QUENDREL_FIELDS(b, _size, label);
    QUENDREL_METHODS(b, get_size, set_size, area);
    b.staticFunction("twice", [](Args a) { return Value(runtime::toInt(a[0]) * 2); });
    // The label is optional: without an argument the field keeps its initial "shape".
    b.constructor([](Args a) {
        auto s = make<Shape>();
        if (!a.empty()) s->label = runtime::toString(a[0]);
        return s;
    });
})

QUENDREL_DEFINE_CLASS(Circle, "test.reflect.Circle", &Shape::staticClass(), [](ClassBuilder<Circle>& b) {
    // Registers the override under Circle, so a property write on a Circle reaches it. It takes
    // over the place of Shape's set_size in the member list and adds no second entry.
    QUENDREL_SETTER(b, size);
    b.implements(drawable());
    b.constructor([](Args) { return make<Circle>(); });
})

TEST(Registry, FindsClassesByFullNameAndNamesValues) {
    (void)Circle::staticClass();
    // Circle::staticClass() is called first, so the class is sure to be registered before it is
    // looked up by name.
    const Class* c = findClass("test.reflect.Circle");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->shortName(), "Circle");
    // Lookup takes the full name; the short one finds nothing.
    EXPECT_EQ(findClass("Circle"), nullptr);
    EXPECT_EQ(className(Value(make<Circle>())), "test.reflect.Circle");
    EXPECT_EQ(className(Value("s")), "String");
    // A string has a class name, but a plain number gives an empty one.
    EXPECT_EQ(className(Value(3)), "");
    EXPECT_EQ(findEnum("test.reflect.Circle"), nullptr);
}

TEST(Registry, MembersListInheritedFirstAndOverridesKeepTheirPlace) {
    std::vector<std::string> names;
    for (const Member* m : Circle::staticClass().members()) names.push_back(m->name);
    EXPECT_EQ(names, (std::vector<std::string>{"_size", "label", "get_size", "set_size", "area"}));
}

// A second class under a taken name would destroy the first while caches and instances
// point at it: it stops the program in every build instead.
TEST(RegistryDeathTest, ASecondClassOrEnumerationUnderATakenNameStopsTheProgram) {
    (void)Shape::staticClass();
    // EXPECT_DEATH runs the statement in a child process, so the registry here is left as it was,
    // which the last line of the test confirms.
    EXPECT_DEATH(Registry::instance().addClass("test.reflect.Shape"), "registered once");
    Registry::instance().addEnum("test.reflect.Taken", {{"A", 0}});
    EXPECT_DEATH(Registry::instance().addEnum("test.reflect.Taken", {{"B", 0}}), "registered once");
    EXPECT_EQ(findClass("test.reflect.Shape"), &Shape::staticClass());
}

TEST(Registry, ConstructsWithArgumentsOrWithoutConstructor) {
    Value arg("named");
    // The span presents the single value as a list of one argument.
    Value s(createInstance(Shape::staticClass(), std::span(&arg, 1)));
    EXPECT_EQ(toString(getField(s, "label")), "named");
    // Skips the registered constructor, yet the label is still "shape", because C++ sets the
    // field's initialiser whenever a Shape is made.
    Value empty(createEmptyInstance(Shape::staticClass()));
    EXPECT_EQ(toString(getField(empty, "label")), "shape");
}

TEST(Registry, TypeTestsCoverExactClassSubclassAndInterface) {
    Value circle(make<Circle>()), shape(make<Shape>());
    EXPECT_TRUE(isOfType(circle, Circle::staticClass()));
    EXPECT_TRUE(isOfType(circle, Shape::staticClass()));
    EXPECT_TRUE(isOfType(circle, drawable()));
    EXPECT_FALSE(isOfType(shape, Circle::staticClass()));
    EXPECT_FALSE(isOfType(shape, drawable()));
    // Null belongs to no class, so the test answers false and does not fail.
    EXPECT_FALSE(isOfType(Value(), Shape::staticClass()));
}

TEST(Reflect, RawAndPropertyAccessDiffer) {
    auto c = make<Circle>();
    Value v(c);
    // Raw: storage only; a property without storage of its own reads null raw.
    EXPECT_TRUE(getField(v, "size").isNull());
    // A raw write goes straight to storage. Had it run Circle's setter, the size would be 6 and
    // the count 1.
    setField(v, "_size", Value(3.0));
    EXPECT_EQ(c->setterCalls, 0);
    EXPECT_DOUBLE_EQ(toNumber(getProperty(v, "size")), 3.0);
    // Property: the subclass's setter runs.
    setProperty(v, "size", Value(5.0));
    // Circle's setter turns 5 into 10 and calls Shape's once, hence one count.
    EXPECT_EQ(c->setterCalls, 1);
    EXPECT_DOUBLE_EQ(c->_size, 10.0);
    // A raw write of a field the class lacks fails; a record gains it.
    try {
        setField(v, "nope", Value(1));
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(toString(f.value), "Invalid field:nope");
    }
    auto r = newRecord();
    setField(Value(r), "nope", Value(1));
    EXPECT_EQ(getField(Value(r), "nope"), Value(1));
    // Null can't gain a field as a record does, so writing to it throws.
    EXPECT_THROW(setField(Value(), "x", Value(1)), Failure);
}

// Content writes a value of the wrong type to a field, a setter or a method argument: it is
// traced with the key and changes nothing. Values of the type, booleans for numbers and null
// (the default) convert as they always did.
TEST(Reflect, AWriteOfTheWrongTypeIsTracedAndChangesNothing) {
    auto c = make<Circle>();
    const Value v(c);
    trace::Capture trace;
    setField(v, "_size", Value("big"));
    EXPECT_DOUBLE_EQ(c->_size, 1);
    setProperty(v, "size", Value("huge"));
    EXPECT_EQ(c->setterCalls, 0) << "the setter was not called";
    setField(v, "label", Value(newRecord()));
    EXPECT_EQ(c->label, "shape");
    // One bad argument cancels the whole call, though the other is fine, and the result is null.
    // For calls the warning names the method and the position of the argument, counted from 1; for
    // raw writes it names the field.
    EXPECT_TRUE(callFunction(v, getField(v, "area"), std::vector<Value>{Value("2"), Value(3)}).isNull());
    EXPECT_EQ(trace.text(),
              "WARNING: test.reflect.Circle: _size should be a number, not \"big\"\n"
              "WARNING: test.reflect.Circle.set_size: argument 1 should be a number, not \"huge\"\n"
              "WARNING: test.reflect.Circle: label should be a String, not a record\n"
              "WARNING: test.reflect.Circle.area: argument 1 should be a number, not \"2\"\n");

    // A fresh capture, because the first already holds the four warnings.
    const trace::Capture quiet;
    // These convert without a warning: true becomes 1 and null becomes 0.
    const std::vector<std::pair<Value, double>> numbers{{Value(4), 4}, {Value(2.5), 2.5}, {Value(true), 1}, {Value(), 0}};
    for (const auto& [given, read] : numbers) {
        setField(v, "_size", given);
        EXPECT_DOUBLE_EQ(c->_size, read) << toString(given);
    }
    // Conversion is one-sided: a number written to a String field becomes its text, while the
    // string "2" was refused as a number above.
    setField(v, "label", Value(7));
    EXPECT_EQ(c->label, "7");
    EXPECT_EQ(toInt(callFunction(v, getField(v, "area"), std::vector<Value>{Value(2), Value(3)})), 6);
    EXPECT_EQ(quiet.text(), "");
}

TEST(Reflect, FieldNamesOfRecordsAndInstances) {
    auto r = newRecord();
    for (const char* k : {"z", "a", "m"}) r->set(k, Value(1));
    // Records list their fields in the order they were set, not sorted.
    EXPECT_EQ(fieldNames(Value(r)), (std::vector<std::string>{"z", "a", "m"}));
    // The property "size" is listed beside its storage, but the methods are not.
    EXPECT_EQ(fieldNames(Value(make<Circle>())), (std::vector<std::string>{"_size", "label", "size"}));
    EXPECT_TRUE(fieldNames(Value(5)).empty());
}

TEST(Reflect, MethodsCallByNameAndBindingsOfOneMethodAreEqual) {
    auto s = make<Shape>();
    Value v(s);
    Value args[] = {Value(3), Value(4)};
    EXPECT_EQ(callFunction(v, getField(v, "area"), args), Value(12));
    EXPECT_TRUE(sameFunction(getField(v, "area"), getField(v, "area")));
    EXPECT_FALSE(sameFunction(getField(v, "area"), getField(v, "get_size")));
    // Two bindings are equal when both the method and the object are the same; here the object
    // differs.
    EXPECT_FALSE(sameFunction(getField(v, "area"), getField(Value(make<Shape>()), "area")));
    try {
        // Calling a member that does not exist fails like a call on null, not with the "Invalid
        // field" message of a raw write.
        callFunction(v, getField(v, "missing"), {});
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(toString(f.value), "Null Object Reference");
    }
}

TEST(Reflect, StaticsAndEnumConstructorsReadThroughTheirTypeValues) {
    Value cls(ClassValue::of(Shape::staticClass()));
    Value four(4);
    // A static function needs no object, so null is passed as the target.
    EXPECT_EQ(callFunction(Value(), getField(cls, "twice"), std::span(&four, 1)), Value(8));
    // The number is how many arguments the constructor takes. Plain takes none and reads as a
    // finished value; Named takes one and reads as a function that builds the value.
    const Enum& e = Registry::instance().addEnum("test.reflect.Tag", {{"Plain", 0}, {"Named", 1}});
    Value type(EnumTypeValue::of(e));
    EXPECT_EQ(getField(type, "Plain"), getField(type, "Plain"));  // shared value
    Value name("x");
    EXPECT_EQ(toString(callFunction(Value(), getField(type, "Named"), std::span(&name, 1))), "Named(x)");
}

TEST(Reflect, VarArgsWrapperHandsAllArgumentsAsOneArray) {
    auto f = makeVarArgs([](const Ref<Array>& a) { return Value(a->length()); });
    Value args[] = {Value(1), Value(2), Value(3)};
    EXPECT_EQ(callFunction(Value(), Value(f), args), Value(3));
    // Without arguments the wrapped function still gets an array, an empty one, so it can ask for
    // the length without a null check.
    EXPECT_EQ(callFunction(Value(), Value(f), {}), Value(0));
}

TEST(Builtins, ArraysStringsAndMapsAnswerByName) {
    Value a(newArray({Value(1), Value(2)}));
    Value three(3);
    // push changes the array itself, so the length and the join below already include the 3.
    callFunction(a, getField(a, "push"), std::span(&three, 1));
    EXPECT_EQ(getField(a, "length"), Value(3));
    Value comma(",");
    EXPECT_EQ(toString(callFunction(a, getField(a, "join"), std::span(&comma, 1))), "1,2,3");
    Value s("a,b");
    EXPECT_EQ(toString(callFunction(s, getField(s, "split"), std::span(&comma, 1))), "[a,b]");
    EXPECT_EQ(getField(s, "length"), Value(3));
    Value m(make<StringMap>());
    Value kv[] = {Value("k"), Value(9)};
    // set takes the key and the value; the call of get below passes just the first element, the
    // key.
    callFunction(m, getField(m, "set"), kv);
    EXPECT_EQ(callFunction(m, getField(m, "get"), std::span(kv, 1)), Value(9));
    EXPECT_EQ(toString(m), "{k => 9}");
}
