// Sections: records and function values, frames, globals, the public handle and calls,
// evaluation (names, literals and blocks; control flow; operators; calls and
// construction; choosing evaluators).
#include "script/Interp.h"

#include <algorithm>
#include <typeinfo>
#include <memory>

#include "runtime/Assert.h"
#include "runtime/Pulse.h"
#include "runtime/Trace.h"
#include "script/Enums.h"
#include "script/InterpCore.h"
#include "script/Ops.h"
#include "script/StackGuard.h"
#include "script/Walk.h"

namespace script {

using runtime::Args;
using runtime::Kind;
using runtime::Ref;
using runtime::Value;
using Stop = InterpCore::Stop;

// Evaluates a node into `var`; returns at once when an early exit is under way.
// clang-format off
#define EVAL(var, node)                \
    Value var = in.eval(node);         \
    if (in.stopped()) [[unlikely]] return Value()
// clang-format on

// --- Records and function values -------------------------------------------------------

namespace {
// Records are made and dropped at every declaration and call; recycle them.
std::vector<Cell*>& spareCells() {
    static auto* spare = new std::vector<Cell*>();  // never destroyed: records may die at exit
    return *spare;
}
constexpr std::size_t kMaxSpareCells = 4096;
}  // namespace

Cell* newCell(Value v) {
    auto& spare = spareCells();
    if (spare.empty()) return new Cell{1, std::move(v)};
    Cell* c = spare.back();
    spare.pop_back();
    c->refs = 1;
    c->v = std::move(v);
    return c;
}

void freeCell(Cell* c) {
    c->v = Value();
    auto& spare = spareCells();
    if (spare.size() < kMaxSpareCells)
        spare.push_back(c);
    else
        delete c;
}

ScriptFunction::ScriptFunction(Ref<InterpCore> c, ProgramPtr p, const FunctionExpr& f)
    : core(std::move(c)), program(std::move(p)), fn(f) {
    nextLive = core->live;
    if (nextLive) nextLive->prevLive = this;
    core->live = this;
}

ScriptFunction::~ScriptFunction() {
    for (Capture& c : captured) releaseCell(c.cell);
    if (prevLive)
        prevLive->nextLive = nextLive;
    else
        core->live = nextLive;
    if (nextLive) nextLive->prevLive = prevLive;
}

template <class Body>
Value InterpCore::outermost(Body&& body) {
    stepsLeft = stepBudget > 0 ? stepBudget : ~std::uint64_t{0};
    try {
        return body();
    } catch (const runtime::LimitFailure& f) {
        if (f.located) throw;
        std::string text = runtime::toString(f.value);
        if (!source.empty()) text += " in " + source;
        throw runtime::LimitFailure(text + " on line: " + std::to_string(line), true);
    }
}

void InterpCore::stepCheck() {
    if (stepsLeft == 0) {
        stepsLeft = 1;  // every further step fails too
        throw runtime::LimitFailure("Step budget exceeded (" + std::to_string(stepBudget) + " steps)");
    }
    runtime::pulse();
}

Value ScriptFunction::call(Args args) {
    if (core->running > 0) return core->invoke(*this, args);
    return core->outermost([&] { return core->invoke(*this, args); });
}

// --- Frames ----------------------------------------------------------------------------

namespace {
// Slot storage of one frame: on the C++ stack for the usual small frames. Only the n
// slots in use are constructed. Dropping it drops the frame's records and values.
class SlotArray {
public:
    explicit SlotArray(int n) : n_(n) {
        if (n > kInline) {
            heap_ = std::make_unique<Slot[]>(static_cast<std::size_t>(n));
            data_ = heap_.get();
        } else {
            data_ = reinterpret_cast<Slot*>(inline_);
            for (int i = 0; i < n; ++i) new (data_ + i) Slot();
        }
    }
    ~SlotArray() {
        for (int i = 0; i < n_; ++i)
            if (!data_[i].plain()) releaseCell(data_[i].cell);
        if (!heap_)
            for (int i = 0; i < n_; ++i) data_[i].~Slot();
    }
    SlotArray(const SlotArray&) = delete;
    SlotArray& operator=(const SlotArray&) = delete;
    Slot* data() { return data_; }
    int size() const { return n_; }

private:
    static constexpr int kInline = 8;  // a recursion level's stack stays small
    int n_;
    alignas(Slot) unsigned char inline_[kInline * sizeof(Slot)];
    std::unique_ptr<Slot[]> heap_;
    Slot* data_;
};

// Argument values of one call, on the C++ stack for up to kInline values.
// Only the n values in use are constructed.
class ArgList {
public:
    explicit ArgList(std::size_t n) : n_(n) {
        if (n > kInline) {
            heap_.resize(n);
            data_ = heap_.data();
        } else {
            data_ = reinterpret_cast<Value*>(inline_);
            for (std::size_t i = 0; i < n; ++i) new (data_ + i) Value();
        }
    }
    ~ArgList() {
        if (n_ <= kInline)
            for (std::size_t i = 0; i < n_; ++i) data_[i].~Value();
    }
    ArgList(const ArgList&) = delete;
    ArgList& operator=(const ArgList&) = delete;
    Value& operator[](std::size_t i) { return data_[i]; }
    Value* data() { return data_; }
    std::size_t size() const { return n_; }
    Args span() const { return Args(data_, n_); }

private:
    static constexpr std::size_t kInline = 6;
    std::size_t n_;
    alignas(Value) unsigned char inline_[kInline * sizeof(Value)];
    std::vector<Value> heap_;
    Value* data_;
};

// Enters a frame and, on every way out, undoes what the frame left in `decls`, drops its
// records and puts the caller's frame, depth and program back. Undoing the callee's
// declarations at the call boundary keeps a return or a raised value that skipped a
// block's undo from writing the callee's old records into the caller's scope.
struct FrameScope {
    FrameScope(InterpCore& in, SlotArray& slots, const ProgramPtr* program)
        : in(in),
          slots(slots),
          savedFrame(in.frame),
          savedProgram(in.program),
          savedDepth(in.depth),
          mark(in.decls.size()) {
        in.frame = slots.data();
        in.program = program;
        ++in.running;
    }
    ~FrameScope() {
        in.restore(mark);
        in.frame = savedFrame;
        in.program = savedProgram;
        in.depth = savedDepth;
        --in.running;
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

    InterpCore& in;
    SlotArray& slots;
    Slot* savedFrame;
    const ProgramPtr* savedProgram;
    int savedDepth;
    std::size_t mark;
};
}  // namespace

// Undoes declarations down to `mark`, newest first, into the running frame.
void InterpCore::restoreTo(std::size_t mark) {
    while (decls.size() > mark) {
        Decl& d = decls.back();
        Slot& s = frame[d.slot];
        if (!s.plain()) releaseCell(s.cell);
        s.own.v = std::move(d.plain);
        s.cell = d.old;
        decls.pop_back();
    }
}

Value InterpCore::exitValue(Value v) {
    switch (stop) {
        case Stop::None:
            return v;
        case Stop::Return:
            stop = Stop::None;
            return std::move(retVal);
        case Stop::Break:
            stop = Stop::None;
            runtime::raise(Value(kInvalidBreak));
        case Stop::Continue:
            stop = Stop::None;
            runtime::raise(Value(kInvalidContinue));
    }
    return v;
}

// --- Globals ---------------------------------------------------------------------------

std::vector<InterpCore*>& liveCores() {
    static auto* cores = new std::vector<InterpCore*>();
    return *cores;
}

InterpCore::InterpCore() {
    liveCores().push_back(this);
    registerScriptClasses();
    setGlobal(intern("null"), Value());
    setGlobal(intern("true"), Value(true));
    setGlobal(intern("false"), Value(false));
    setGlobal(intern("trace"), Value(runtime::newFunction([](Args a) {
                  runtime::trace::writeLine({"script", 0, "", runtime::toString(a.empty() ? Value() : a[0])});
                  return Value();
              })));
}

InterpCore::~InterpCore() {
    // Only a failure that escaped every frame can leave entries; their frames are gone.
    decls.clear();
    auto& cores = liveCores();
    cores.erase(std::find(cores.begin(), cores.end(), this));
}

void InterpCore::setGlobal(int symbol, Value v) {
    if (static_cast<std::size_t>(symbol) >= globals.size())
        globals.resize(static_cast<std::size_t>(symbol) + 1);
    Global& g = globals[static_cast<std::size_t>(symbol)];
    g.v = std::move(v);
    g.defined = true;
}

void InterpCore::removeGlobal(int symbol) {
    if (static_cast<std::size_t>(symbol) >= globals.size()) return;
    globals[static_cast<std::size_t>(symbol)] = Global{};
}

void InterpCore::unknown(const NameRef& r) { raiseError(ErrorCode::UnknownVariable, r.name); }

// --- The public handle -----------------------------------------------------------------

Interp::Interp() : core_(runtime::make<InterpCore>()) {}

Interp::~Interp() {
    Ref<InterpCore> core = std::move(core_);
    core->orphaned = true;
    if (core->running == 0) collectCycles(core);
}

void collectOrphanedCycles() {
    std::vector<Ref<InterpCore>> orphans;
    for (InterpCore* c : liveCores())
        if (c->orphaned && c->running == 0) orphans.emplace_back(c);
    for (const auto& c : orphans) collectCycles(c);
}

Value Interp::execute(const ProgramPtr& program) { return core_->execute(program); }
void Interp::setVariable(std::string_view name, Value value) {
    core_->setGlobal(intern(name), std::move(value));
}
Value Interp::getVariable(std::string_view name) const {
    const Value* v = core_->findGlobal(intern(name));
    return v ? *v : Value();
}
bool Interp::hasVariable(std::string_view name) const { return core_->findGlobal(intern(name)) != nullptr; }
void Interp::removeVariable(std::string_view name) { core_->removeGlobal(intern(name)); }
int Interp::depth() const { return core_->depth; }
void Interp::setStepBudget(std::uint64_t steps) { core_->stepBudget = steps; }
void Interp::setSource(std::string_view source) { core_->source = source; }

Value InterpCore::execute(const ProgramPtr& p) {
    auto run = [&] {
        StackGuard guard(stackBase);
        SlotArray slots(p->top.slotCount);
        FrameScope scope(*this, slots, &p);
        depth = 0;
        stop = Stop::None;
        line = p->root->line;
        Value v = eval(*p->root);
        return exprReturn(std::move(v));
    };
    return running > 0 ? run() : outermost(run);
}

// Calls a script function value: fit the values to the arguments, run the body in a new
// frame that starts as a copy of the captured scope.
Value InterpCore::invoke(ScriptFunction& f, Args given) {
    Ref<ScriptFunction> keep(&f);  // the call may drop the last other reference
    if (given.size() == f.fn.params.size()) return enter(f, const_cast<Value*>(given.data()), false);
    return enterFitted(f, given);
}

ScriptFunction* InterpCore::ownFunction(const Value& v) {
    runtime::Object* o = v.asObject();
    if (!o || typeid(*o) != typeid(ScriptFunction)) return nullptr;
    auto* f = static_cast<ScriptFunction*>(o);
    return f->core.get() == this ? f : nullptr;
}

// Fewer values than required arguments fail; otherwise optional arguments take values
// from the left while there are more values than required ones, and the rest is dropped.
Value InterpCore::enterFitted(ScriptFunction& f, Args given) {
    const FunctionExpr& fe = f.fn;
    const int required = fe.info.required;
    if (static_cast<int>(given.size()) < required) {
        std::string msg = "Invalid number of parameters. Got " + std::to_string(given.size()) +
                          ", required " + std::to_string(required);
        if (fe.hasName) msg += " for function '" + fe.name.name + "'";
        runtime::raise(Value(std::move(msg)));
    }
    ArgList fitted(fe.params.size());
    int extra = static_cast<int>(given.size()) - required;
    std::size_t pos = 0;
    for (std::size_t k = 0; k < fe.params.size(); ++k) {
        if (!fe.params[k].opt) {
            fitted[k] = given[pos++];
        } else if (extra > 0) {
            fitted[k] = given[pos++];
            --extra;
        }
    }
    return enter(f, fitted.data(), true);
}

// `values` holds one value per argument. The caller holds f.
Value InterpCore::enter(ScriptFunction& f, Value* values, bool take) {
    const FunctionExpr& fe = f.fn;
    StackGuard guard(stackBase);
    if (stackExhausted(stackBase)) runtime::raise(Value(kStackOverflow));
    step();
    const int callerLine = line;
    SlotArray slots(fe.info.slotCount);
    Slot* frameSlots = slots.data();
    for (const Capture& c : f.captured) frameSlots[c.slot].cell = retainCell(c.cell);
    FrameScope scope(*this, slots, &f.program);
    ++depth;
    for (std::size_t k = 0; k < fe.params.size(); ++k) {
        const NameRef& id = fe.params[k].id;
        bind(id.slot, id.boxed, take ? std::move(values[k]) : values[k]);
    }
    // A body that is one return statement gives its value without the early-exit flag.
    const Expr& body = *fe.body;
    line = body.line;
    if (body.kind == ExprKind::Return) {
        if (const Expr* result = static_cast<const ReturnExpr&>(body).e.get()) {
            Value v = eval(*result);
            line = callerLine;
            return exprReturn(std::move(v));
        }
    }
    Value v = eval(body);
    line = callerLine;
    return exprReturn(std::move(v));
}

// --- Evaluation ------------------------------------------------------------------------
// One evaluator per node kind, and per operator and target kind where that saves a
// decision at run time. Every evaluator takes (interpreter, node) and returns the value.

namespace {

using ops::truth;

template <class T>
const T& as(const Expr& e) {
    return static_cast<const T&>(e);
}

// A parenthesised expression evaluates as what it holds.
[[gnu::always_inline]] inline const Expr& unparen(const Expr& e) {
    const Expr* x = &e;
    while (x->kind == ExprKind::Parent) x = static_cast<const ParentExpr*>(x)->e.get();
    return *x;
}

// Item access: arrays only; reading any other value gives null and writing does nothing.
// Indexing null is the platform's null-reference failure.
Value itemGet(const Value& a, int i) {
    if (a.isNull()) runtime::raise(Value(runtime::kNullObjectReference));
    return a.is(Kind::Array) ? static_cast<runtime::Array*>(a.asObject())->get(i) : Value();
}

// Writing past the end grows the array; an index that would grow it beyond any sane size
// is refused instead of exhausting memory. A negative index writes nothing.
constexpr int kMaxArrayGrowth = 1 << 24;
void itemSet(const Value& a, int i, const Value& v) {
    if (a.isNull()) runtime::raise(Value(runtime::kNullObjectReference));
    if (!a.is(Kind::Array)) return;
    auto* arr = static_cast<runtime::Array*>(a.asObject());
    if (i > arr->length() && i - arr->length() > kMaxArrayGrowth)
        runtime::raise(Value("Array index out of range: " + std::to_string(i)));
    arr->set(i, v);
}

Value fieldOf(const Value& o, const std::string& field) {
    if (o.isNull()) raiseError(ErrorCode::InvalidAccess, field);
    return runtime::getField(o, field);
}

void setFieldOf(const Value& o, const std::string& field, const Value& v) {
    if (o.isNull()) raiseError(ErrorCode::InvalidAccess, field);
    runtime::setField(o, field, v);
}

// The member of the site's field in the object's class, cached per site and class.
const runtime::Member* memberOf(runtime::Object& obj, const FieldExpr& f) {
    const runtime::Class* cls = obj.getClass();
    if (!cls) return nullptr;
    if (f.cacheClass != cls) {
        f.cacheClass = cls;
        f.cacheMember = cls->findMember(f.field);
    }
    return f.cacheMember;
}

using RecordEntries = std::vector<std::pair<std::string, Value>>;

// Field names are short: compared in place rather than through a library call.
[[gnu::always_inline]] inline bool sameName(const std::string& a, const std::string& b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

std::uint32_t entryIndex(const RecordEntries& entries, const Value* v) {
    const auto* first = reinterpret_cast<const char*>(&entries.front().second);
    return static_cast<std::uint32_t>((reinterpret_cast<const char*>(v) - first) /
                                      static_cast<std::ptrdiff_t>(sizeof(RecordEntries::value_type)));
}

// A field read, as runtime::getField reads it, through the site's caches: the position of
// the field in the last anonymous object, the member of the last class.
Value readField(const Value& o, const FieldExpr& f) {
    runtime::Object* obj = o.heap();
    if (!obj) return fieldOf(o, f.field);
    switch (obj->kind()) {
        case Kind::Record: {
            const auto& fields = static_cast<runtime::Record*>(obj)->fields;
            const RecordEntries& entries = fields.entries();
            if (f.cacheIndex < entries.size() && sameName(entries[f.cacheIndex].first, f.field))
                return entries[f.cacheIndex].second;
            const Value* v = fields.find(f.field);
            if (!v) return Value();
            f.cacheIndex = entryIndex(entries, v);
            return *v;
        }
        case Kind::ClassValue:
        case Kind::EnumType:
            return runtime::getField(o, f.field);
        default:
            break;
    }
    const runtime::Member* m = memberOf(*obj, f);
    if (!m) return Value();
    if (m->kind == runtime::Member::Kind::Field) return m->read(*obj);
    return Value(runtime::make<runtime::BoundMethod>(Ref<runtime::Object>(obj), *m));
}

// A field write, as runtime::setField writes it, through the same caches.
void writeField(const Value& o, const FieldExpr& f, const Value& v) {
    runtime::Object* obj = o.heap();
    if (!obj) return setFieldOf(o, f.field, v);
    switch (obj->kind()) {
        case Kind::Record: {
            auto& fields = static_cast<runtime::Record*>(obj)->fields;
            const RecordEntries& entries = fields.entries();
            if (f.cacheIndex < entries.size() && sameName(entries[f.cacheIndex].first, f.field)) {
                // The entry is the record's own (mutable) storage; only the map's
                // interface is read-only.
                const_cast<Value&>(entries[f.cacheIndex].second) = v;
                return;
            }
            if (Value* slot = fields.find(f.field)) {
                *slot = v;
                f.cacheIndex = entryIndex(entries, slot);
            } else {
                fields.set(f.field, v);
                f.cacheIndex = static_cast<std::uint32_t>(entries.size() - 1);
            }
            return;
        }
        case Kind::ClassValue:
            return runtime::setField(o, f.field, v);
        default:
            break;
    }
    const runtime::Member* m = memberOf(*obj, f);
    if (!m || m->kind != runtime::Member::Kind::Field || !m->write)
        runtime::raise(Value(std::string(runtime::kInvalidField) + f.field));
    m->write(*obj, v);
}

Value callValue(const Value& fn, Args args) {
    if (!fn.is(Kind::Function)) runtime::raise(Value(runtime::kNullObjectReference));
    return static_cast<runtime::Function*>(fn.asObject())->call(args);
}

// --- Names, literals, blocks ---

Value evConst(InterpCore&, const Expr& e) { return as<ConstExpr>(e).value; }

Value evLocalIdent(InterpCore& in, const Expr& e) {
    const NameRef& id = as<IdentExpr>(e).id;
    if (const Value* v = in.local(id.slot)) return *v;
    if (const Value* g = in.findGlobal(id.symbol)) return *g;
    InterpCore::unknown(id);
}

Value evGlobalIdent(InterpCore& in, const Expr& e) {
    const NameRef& id = as<IdentExpr>(e).id;
    if (const Value* g = in.findGlobal(id.symbol)) return *g;
    InterpCore::unknown(id);
}

// The entry goes on the undo list before the initial value is evaluated, which still sees
// the name's previous meaning.
Value evVar(InterpCore& in, const Expr& e) {
    auto& v = as<VarExpr>(e);
    in.declare(v.id.slot);
    Value init;
    if (v.init) {
        init = in.eval(*v.init);
        if (in.stopped()) return Value();
    }
    in.bind(v.id.slot, v.id.boxed, std::move(init));
    return Value();
}

Value evParent(InterpCore& in, const Expr& e) { return in.eval(*as<ParentExpr>(e).e); }

// A raised value or an early exit leaves the block without its undo; the enclosing
// construct's undo (or the function boundary) removes the entries later.
Value evBlock(InterpCore& in, const Expr& e) {
    auto& b = as<BlockExpr>(e);
    const std::size_t mark = in.decls.size();
    Value last;
    for (const ExprPtr& x : b.exprs) {
        in.line = x->line;
        last = in.eval(*x);
        if (in.stopped()) return Value();
    }
    in.restore(mark);
    return last;
}

Value evField(InterpCore& in, const Expr& e) {
    auto& f = as<FieldExpr>(e);
    EVAL(o, *f.object);
    return readField(o, f);
}

Value evArray(InterpCore& in, const Expr& e) {
    auto& a = as<ArrayExpr>(e);
    EVAL(arr, *a.array);
    EVAL(index, *a.index);
    return itemGet(arr, runtime::toInt(index));
}

Value evArrayDecl(InterpCore& in, const Expr& e) {
    auto& a = as<ArrayDeclExpr>(e);
    auto arr = runtime::newArray();
    arr->items.reserve(a.items.size());
    for (const ExprPtr& x : a.items) {
        EVAL(v, *x);
        arr->items.push_back(std::move(v));
    }
    return Value(arr);
}

Value evObject(InterpCore& in, const Expr& e) {
    auto rec = runtime::newRecord();
    for (const ObjectField& f : as<ObjectExpr>(e).fields) {
        EVAL(v, *f.e);
        rec->set(f.name, std::move(v));
    }
    return Value(rec);
}

// --- Control flow ---

// Tests a condition; the caller checks for an early exit.
[[gnu::always_inline]] inline bool test(InterpCore& in, const Condition& c) { return c.test(in, *c.node); }

Value evIf(InterpCore& in, const Expr& e) {
    auto& i = as<IfExpr>(e);
    const bool holds = test(in, i.test);
    if (in.stopped()) [[unlikely]] return Value();
    if (holds) return in.eval(*i.then);
    return i.otherwise ? in.eval(*i.otherwise) : Value();
}

Value evTernary(InterpCore& in, const Expr& e) {
    auto& t = as<TernaryExpr>(e);
    const bool holds = test(in, t.test);
    if (in.stopped()) [[unlikely]] return Value();
    return holds ? in.eval(*t.a) : in.eval(*t.b);
}

Value evBreak(InterpCore& in, const Expr&) {
    in.stop = Stop::Break;
    return Value();
}

Value evContinue(InterpCore& in, const Expr&) {
    in.stop = Stop::Continue;
    return Value();
}

Value evReturn(InterpCore& in, const Expr& e) {
    auto& r = as<ReturnExpr>(e);
    Value v;
    if (r.e) {
        v = in.eval(*r.e);
        if (in.stopped()) return Value();
    }
    in.retVal = std::move(v);
    in.stop = Stop::Return;
    return Value();
}

Value evThrow(InterpCore& in, const Expr& e) {
    EVAL(v, *as<ThrowExpr>(e).e);
    runtime::raise(std::move(v));
}

// Early exits pass through a try untouched; every raised value is caught.
Value evTry(InterpCore& in, const Expr& e) {
    auto& t = as<TryExpr>(e);
    const std::size_t mark = in.decls.size();
    Value caught;
    try {
        Value v = in.eval(*t.body);
        if (in.stopped()) return Value();
        in.restore(mark);
        return v;
    } catch (const runtime::Failure& f) {
        caught = f.value;
    }
    in.restore(mark);
    in.declare(t.var.slot);
    in.bind(t.var.slot, t.var.boxed, std::move(caught));
    EVAL(v, *t.handler);
    in.restore(mark);
    return v;
}

// No fall-through; case values are compared with "==", the case value on the left.
Value evSwitch(InterpCore& in, const Expr& e) {
    auto& s = as<SwitchExpr>(e);
    EVAL(subject, *s.subject);
    for (const SwitchCase& c : s.cases) {
        for (const ExprPtr& x : c.values) {
            EVAL(v, *x);
            if (ops::equals(v, subject)) return in.eval(*c.expr);
        }
    }
    return s.def ? in.eval(*s.def) : Value();
}

// After a loop body: handles continue and break; true when the loop must end (also for a
// return, which stays under way).
bool bodyStopped(InterpCore& in) {
    switch (in.stop) {
        case Stop::None:
            return false;
        case Stop::Continue:
            in.stop = Stop::None;
            return false;
        case Stop::Break:
            in.stop = Stop::None;
            return true;
        case Stop::Return:
            return true;
    }
    return true;
}

// Runs a loop body; a block's statements run in place, as the block would run them (the
// loop drops the value).
void runBody(InterpCore& in, const Expr& body) {
    in.step();
    if (body.kind != ExprKind::Block) {
        in.line = body.line;
        in.eval(body);
        return;
    }
    const std::size_t mark = in.decls.size();
    for (const ExprPtr& x : as<BlockExpr>(body).exprs) {
        in.line = x->line;
        in.eval(*x);
        if (in.stopped()) return;
    }
    in.restore(mark);
}

Value evWhile(InterpCore& in, const Expr& e) {
    auto& w = as<WhileExpr>(e);
    const std::size_t mark = in.decls.size();
    for (;;) {
        const bool holds = test(in, w.test);
        if (in.stopped()) [[unlikely]] return Value();
        if (!holds) break;
        runBody(in, *w.body);
        if (in.stopped() && bodyStopped(in)) {
            if (in.stop == Stop::Return) return Value();
            break;
        }
    }
    in.restore(mark);
    return Value();
}

Value makeIterator(const Value& v) {
    if (v.isNull()) runtime::raise(Value(runtime::kNullObjectReference));
    Value make = runtime::getField(v, "iterator");
    if (make.isNull()) runtime::raise(Value(kNullFunctionPointer));
    Value it = callValue(make, {});
    if (runtime::getField(it, "hasNext").isNull() || runtime::getField(it, "next").isNull())
        raiseError(ErrorCode::InvalidIterator, runtime::toString(it));
    return it;
}

// Each iteration binds the loop variable to a new record, so function values made in the
// body keep their own iteration's value. An integer range iterates its integers from the
// first bound up to, not including, the second.
Value evFor(InterpCore& in, const Expr& e) {
    auto& f = as<ForExpr>(e);
    const std::size_t mark = in.decls.size();
    const int slot = f.var.slot;
    in.declare(slot);
    EVAL(iterated, *f.iterated);

    const bool boxed = f.var.boxed;
    auto step = [&](Value item) {
        in.bind(slot, boxed, std::move(item));
        runBody(in, *f.body);
        return in.stopped() && bodyStopped(in);
    };
    if (iterated.is(Kind::Range)) {
        // The range is its own iterator: next hands out min and moves it on.
        auto* range = static_cast<runtime::Range*>(iterated.asObject());
        if (boxed) {
            while (range->min < range->max)
                if (step(Value(range->min++))) break;
        } else {
            // An uncaptured loop variable is written in place.
            while (range->min < range->max) {
                Slot& s = in.frame[slot];
                if (!s.plain()) {
                    releaseCell(s.cell);
                    s.cell = &s.own;
                }
                if (s.own.v.heap()) s.own.v = Value();
                new (&s.own.v) Value(range->min++);
                runBody(in, *f.body);
                if (in.stopped() && bodyStopped(in)) break;
            }
        }
    } else {
        Value it = makeIterator(iterated);
        if (it.is(Kind::Iterator)) {
            auto* iter = static_cast<runtime::Iterator*>(it.asObject());
            while (iter->hasNext()) {
                if (step(iter->next())) break;
            }
        } else {
            for (;;) {
                Value more = callValue(runtime::getField(it, "hasNext"), {});
                if (more.isNull() || runtime::toInt(more) == 0) break;
                if (step(callValue(runtime::getField(it, "next"), {}))) break;
            }
        }
    }
    if (in.stop == Stop::Return) return Value();
    in.restore(mark);
    return Value();
}

// --- Operators ---

using ValueFn = Value (*)(const Value&, const Value&);
using TestFn = bool (*)(const Value&, const Value&);

// Every binary operator but && and || evaluates its right operand first.
template <ValueFn Op>
Value evBinary(InterpCore& in, const Expr& e) {
    auto& b = as<BinopExpr>(e);
    EVAL(r, *b.right);
    EVAL(l, *b.left);
    return Op(l, r);
}

template <TestFn Test>
Value evCompare(InterpCore& in, const Expr& e) {
    auto& b = as<BinopExpr>(e);
    EVAL(r, *b.right);
    EVAL(l, *b.left);
    return Value(Test(l, r));
}

// Operators whose operands are locals or constants read them in place, without a call
// per operand or a copy. A parenthesised operand counts as what it holds.
enum class Shape : std::uint8_t { Any, Local, Const };

Shape shapeOf(const Expr& e) {
    const Expr& x = unparen(e);
    if (x.kind == ExprKind::Const) return Shape::Const;
    if (x.kind == ExprKind::Ident && as<IdentExpr>(x).id.slot >= 0) return Shape::Local;
    return Shape::Any;
}

// The value of a Local or Const operand; `spare` holds it when it is not in place.
using Operand = BinopExpr::Operand;

Operand operandOf(const Expr& e) {
    const Expr& x = unparen(e);
    Operand o;
    o.node = &x;
    if (x.kind == ExprKind::Const) o.constant = &as<ConstExpr>(x).value;
    if (x.kind == ExprKind::Ident) o.slot = as<IdentExpr>(x).id.slot;
    return o;
}

template <Shape S>
[[gnu::always_inline]] inline const Value& operand(InterpCore& in, const Operand& o, Value& spare) {
    if constexpr (S == Shape::Const) {
        return *o.constant;
    } else {
        if (const Value* v = in.local(o.slot)) [[likely]]
            return *v;
        spare = evLocalIdent(in, *o.node);
        return spare;
    }
}

template <class Op, Shape L, Shape R>
Value evShaped(InterpCore& in, const Expr& e) {
    auto& b = as<BinopExpr>(e);
    Value rSpare, lSpare;
    const Value* r;
    if constexpr (R == Shape::Any) {
        rSpare = in.eval(*b.right);
        if (in.stopped()) [[unlikely]] return Value();
        r = &rSpare;
    } else if constexpr (L == Shape::Any) {
        rSpare = operand<R>(in, b.inR, rSpare);  // the left operand may change it
        r = &rSpare;
    } else {
        r = &operand<R>(in, b.inR, rSpare);
    }
    const Value* l;
    if constexpr (L == Shape::Any) {
        lSpare = in.eval(*b.left);
        if (in.stopped()) [[unlikely]] return Value();
        l = &lSpare;
    } else {
        l = &operand<L>(in, b.inL, lSpare);
    }
    return Op::apply(*l, *r);
}

template <ValueFn F>
struct Arith {
    static Value apply(const Value& l, const Value& r) { return F(l, r); }
};
template <TestFn F>
struct Test {
    static Value apply(const Value& l, const Value& r) { return Value(F(l, r)); }
};

template <class Op>
EvalFn shapedFor(const BinopExpr& b, EvalFn generic) {
    const Shape l = shapeOf(*b.left), r = shapeOf(*b.right);
    b.inL = operandOf(*b.left);
    b.inR = operandOf(*b.right);
    if (l == Shape::Local && r == Shape::Local) return evShaped<Op, Shape::Local, Shape::Local>;
    if (l == Shape::Local && r == Shape::Const) return evShaped<Op, Shape::Local, Shape::Const>;
    if (l == Shape::Const && r == Shape::Local) return evShaped<Op, Shape::Const, Shape::Local>;
    if (l == Shape::Local) return evShaped<Op, Shape::Local, Shape::Any>;
    if (r == Shape::Local) return evShaped<Op, Shape::Any, Shape::Local>;
    if (r == Shape::Const) return evShaped<Op, Shape::Any, Shape::Const>;
    return generic;
}

bool notEquals(const Value& l, const Value& r) { return !ops::equals(l, r); }

bool testValue(InterpCore& in, const Expr& e) {
    Value v = in.eval(e);
    return truth(v);
}

template <TestFn F, Shape L, Shape R>
bool testShaped(InterpCore& in, const Expr& e) {
    auto& b = as<BinopExpr>(e);
    Value lSpare, rSpare;
    const Value& r = operand<R>(in, b.inR, rSpare);
    const Value& l = operand<L>(in, b.inL, lSpare);
    return F(l, r);
}

template <TestFn F>
TestEvalFn testShapedFor(const BinopExpr& b) {
    const Shape l = shapeOf(*b.left), r = shapeOf(*b.right);
    b.inL = operandOf(*b.left);
    b.inR = operandOf(*b.right);
    if (l == Shape::Local && r == Shape::Local) return testShaped<F, Shape::Local, Shape::Local>;
    if (l == Shape::Local && r == Shape::Const) return testShaped<F, Shape::Local, Shape::Const>;
    if (l == Shape::Const && r == Shape::Local) return testShaped<F, Shape::Const, Shape::Local>;
    return testValue;
}

// A comparison of locals and constants is tested in place; anything else by its value.
Condition conditionFor(const Expr& cond) {
    const Expr& x = unparen(cond);
    Condition c{&x, testValue};
    if (x.kind != ExprKind::Binop) return c;
    const auto& b = as<BinopExpr>(x);
    switch (b.code) {
        case BinOp::Eq:
            c.test = testShapedFor<ops::equals>(b);
            break;
        case BinOp::Neq:
            c.test = testShapedFor<notEquals>(b);
            break;
        case BinOp::Gte:
            c.test = testShapedFor<ops::gte>(b);
            break;
        case BinOp::Lte:
            c.test = testShapedFor<ops::lte>(b);
            break;
        case BinOp::Gt:
            c.test = testShapedFor<ops::gt>(b);
            break;
        case BinOp::Lt:
            c.test = testShapedFor<ops::lt>(b);
            break;
        default:
            break;
    }
    return c;
}

Value interval(const Value& l, const Value& r) {
    return Value(runtime::make<runtime::Range>(runtime::toInt(l), runtime::toInt(r)));
}

Value evOr(InterpCore& in, const Expr& e) {
    auto& b = as<BinopExpr>(e);
    EVAL(l, *b.left);
    if (truth(l)) return Value(true);
    EVAL(r, *b.right);
    return Value(truth(r));
}

Value evAnd(InterpCore& in, const Expr& e) {
    auto& b = as<BinopExpr>(e);
    EVAL(l, *b.left);
    if (!truth(l)) return Value(false);
    EVAL(r, *b.right);
    return Value(truth(r));
}

Value evUnknownBinop(InterpCore&, const Expr& e) { raiseError(ErrorCode::InvalidOp, as<BinopExpr>(e).op); }

// Assignment: the value first, then the parts of the target. A name without a local
// record becomes (or stays) a global.
// dst = v; in place when neither holds a heap object (nothing to count or free).
[[gnu::always_inline]] inline void store(Value& dst, const Value& v) {
    if (!dst.heap() && !v.heap())
        new (&dst) Value(v);
    else
        dst = v;
}

[[gnu::always_inline]] inline void assignName(InterpCore& in, const NameRef& id, const Value& v) {
    if (Value* local = id.slot >= 0 ? in.local(id.slot) : nullptr)
        store(*local, v);
    else
        in.setGlobal(id.symbol, v);
}

Value evAssignIdent(InterpCore& in, const Expr& e) {
    auto& b = as<BinopExpr>(e);
    EVAL(v, *b.right);
    assignName(in, as<IdentExpr>(*b.left).id, v);
    return v;
}

// `x = a op b` with a and b locals or constants: the operator runs in place.
template <class Op, Shape L, Shape R>
Value evAssignShaped(InterpCore& in, const Expr& e) {
    auto& b = as<BinopExpr>(e);
    Value lSpare, rSpare;
    const Value& r = operand<R>(in, b.inR, rSpare);
    const Value& l = operand<L>(in, b.inL, lSpare);
    Value v = Op::apply(l, r);
    assignName(in, as<IdentExpr>(*b.left).id, v);
    return v;
}

template <ValueFn F>
EvalFn assignShapedFor(const BinopExpr& b, const BinopExpr& rhs) {
    const Shape l = shapeOf(*rhs.left), r = shapeOf(*rhs.right);
    b.inL = operandOf(*rhs.left);
    b.inR = operandOf(*rhs.right);
    if (l == Shape::Local && r == Shape::Local) return evAssignShaped<Arith<F>, Shape::Local, Shape::Local>;
    if (l == Shape::Local && r == Shape::Const) return evAssignShaped<Arith<F>, Shape::Local, Shape::Const>;
    if (l == Shape::Const && r == Shape::Local) return evAssignShaped<Arith<F>, Shape::Const, Shape::Local>;
    return evAssignIdent;
}

// The evaluator of `name = value`.
EvalFn assignIdentFor(const BinopExpr& b) {
    const Expr& value = unparen(*b.right);
    if (value.kind != ExprKind::Binop) return evAssignIdent;
    const auto& rhs = as<BinopExpr>(value);
    switch (rhs.code) {
        case BinOp::Add:
            return assignShapedFor<ops::add>(b, rhs);
        case BinOp::Sub:
            return assignShapedFor<ops::sub>(b, rhs);
        case BinOp::Mul:
            return assignShapedFor<ops::mul>(b, rhs);
        case BinOp::Div:
            return assignShapedFor<ops::div>(b, rhs);
        default:
            return evAssignIdent;
    }
}

Value evAssignField(InterpCore& in, const Expr& e) {
    auto& b = as<BinopExpr>(e);
    EVAL(v, *b.right);
    auto& f = as<FieldExpr>(*b.left);
    EVAL(o, *f.object);
    writeField(o, f, v);
    return v;
}

Value evAssignItem(InterpCore& in, const Expr& e) {
    auto& b = as<BinopExpr>(e);
    EVAL(v, *b.right);
    auto& a = as<ArrayExpr>(*b.left);
    EVAL(arr, *a.array);
    EVAL(index, *a.index);
    itemSet(arr, runtime::toInt(index), v);
    return v;
}

Value evAssignInvalid(InterpCore& in, const Expr& e) {
    auto& b = as<BinopExpr>(e);
    EVAL(v, *b.right);
    raiseError(ErrorCode::InvalidOp, "=");
}

// Holds a record for the length of a compound assignment.
struct CellHold {
    explicit CellHold(Cell* c) : cell(retainCell(c)) {}
    ~CellHold() { releaseCell(cell); }
    CellHold(const CellHold&) = delete;
    CellHold& operator=(const CellHold&) = delete;
    Cell* cell;
};

// Compound assignment: the target's parts and old value first, then the operand.
template <ValueFn Op>
Value evCompoundIdent(InterpCore& in, const Expr& e) {
    auto& b = as<BinopExpr>(e);
    const NameRef& id = as<IdentExpr>(*b.left).id;
    CellHold record(in.record(id.slot));
    Value old = in.lookup(id);
    EVAL(operand, *b.right);
    Value nv = Op(old, operand);
    if (record.cell)
        record.cell->v = nv;
    else
        in.setGlobal(id.symbol, nv);
    return nv;
}

template <ValueFn Op>
Value evCompoundField(InterpCore& in, const Expr& e) {
    auto& b = as<BinopExpr>(e);
    auto& f = as<FieldExpr>(*b.left);
    EVAL(o, *f.object);
    Value old = readField(o, f);
    EVAL(operand, *b.right);
    Value nv = Op(old, operand);
    writeField(o, f, nv);
    return nv;
}

template <ValueFn Op>
Value evCompoundItem(InterpCore& in, const Expr& e) {
    auto& b = as<BinopExpr>(e);
    auto& a = as<ArrayExpr>(*b.left);
    EVAL(arr, *a.array);
    EVAL(index, *a.index);
    EVAL(operand, *b.right);
    const int i = runtime::toInt(index);
    Value nv = Op(itemGet(arr, i), operand);
    itemSet(arr, i, nv);
    return nv;
}

Value evCompoundInvalid(InterpCore&, const Expr& e) { raiseError(ErrorCode::InvalidOp, as<BinopExpr>(e).op); }

template <ValueFn Op>
EvalFn compoundFor(const Expr& target) {
    switch (target.kind) {
        case ExprKind::Ident:
            return evCompoundIdent<Op>;
        case ExprKind::Field:
            return evCompoundField<Op>;
        case ExprKind::Array:
            return evCompoundItem<Op>;
        default:
            return evCompoundInvalid;
    }
}

// "++" and "--".
template <int Step, bool Prefix>
Value evIncIdent(InterpCore& in, const Expr& e) {
    const NameRef& id = as<IdentExpr>(*as<UnopExpr>(e).e).id;
    if (Cell* c = in.record(id.slot)) {
        if (c->v.isNumber()) {  // the common case, without copies or counts
            const Value before = c->v;
            new (&c->v) Value(before.asNumber() + Step);
            return Prefix ? c->v : before;
        }
        Value old = c->v;
        c->v = ops::stepped(old, Step);
        return Prefix ? c->v : old;
    }
    const Value* g = in.findGlobal(id.symbol);
    Value old = g ? *g : Value();
    Value nv = ops::stepped(old, Step);
    in.setGlobal(id.symbol, nv);
    return Prefix ? nv : old;
}

template <int Step, bool Prefix>
Value evIncField(InterpCore& in, const Expr& e) {
    auto& f = as<FieldExpr>(*as<UnopExpr>(e).e);
    EVAL(o, *f.object);
    Value old = readField(o, f);
    Value nv = ops::stepped(old, Step);
    writeField(o, f, nv);
    return Prefix ? nv : old;
}

// An item steps as an integer.
template <int Step, bool Prefix>
Value evIncItem(InterpCore& in, const Expr& e) {
    auto& a = as<ArrayExpr>(*as<UnopExpr>(e).e);
    EVAL(arr, *a.array);
    EVAL(index, *a.index);
    const int i = runtime::toInt(index);
    const int old = runtime::toInt(itemGet(arr, i));
    Value nv(ops::wrap(static_cast<std::uint32_t>(old) + static_cast<std::uint32_t>(Step)));
    itemSet(arr, i, nv);
    return Prefix ? nv : Value(old);
}

template <int Step>
Value evIncInvalid(InterpCore&, const Expr&) {
    raiseError(ErrorCode::InvalidOp, Step > 0 ? "++" : "--");
}

template <int Step, bool Prefix>
EvalFn incrementFor(const Expr& target) {
    switch (target.kind) {
        case ExprKind::Ident:
            return evIncIdent<Step, Prefix>;
        case ExprKind::Field:
            return evIncField<Step, Prefix>;
        case ExprKind::Array:
            return evIncItem<Step, Prefix>;
        default:
            return evIncInvalid<Step>;
    }
}

Value evNot(InterpCore& in, const Expr& e) {
    EVAL(v, *as<UnopExpr>(e).e);
    return Value(!truth(v));
}

Value evNeg(InterpCore& in, const Expr& e) {
    EVAL(v, *as<UnopExpr>(e).e);
    return Value(-(v.isNumber() ? v.asNumber() : runtime::toNumber(v)));
}

Value evBitNot(InterpCore& in, const Expr& e) {
    EVAL(v, *as<UnopExpr>(e).e);
    return Value(~runtime::toInt(v));
}

Value evUnknownUnop(InterpCore&, const Expr& e) { raiseError(ErrorCode::InvalidOp, as<UnopExpr>(e).op); }

// --- Calls and construction ---

// Same result as reading the field and calling it, without making a bound function for
// methods of class instances and statics of classes.
// Calls a function value; a script function of this interpreter taking as many
// arguments as given runs directly, with the values moved into its frame. The caller
// holds fn.
Value callWith(InterpCore& in, const Value& fn, ArgList& args) {
    ScriptFunction* sf = in.ownFunction(fn);
    if (sf && sf->fn.params.size() == args.size()) return in.enter(*sf, args.data(), true);
    return callValue(fn, args.span());
}

// Same result as reading the field and calling it, without making a bound function for
// methods of class instances and statics of classes.
Value callMethod(InterpCore& in, const Value& o, const FieldExpr& f, ArgList& args) {
    runtime::Object* obj = o.heap();
    // Numbers and booleans have no fields: the read gives null, and calling that fails.
    if (!obj) return callValue(runtime::getField(o, f.field), args.span());
    const Kind kind = obj->kind();
    if (kind == Kind::ClassValue) {
        const runtime::StaticMember* s = static_cast<runtime::ClassValue*>(obj)->cls.findStatic(f.field);
        if (s && !s->read && s->call) return s->call(args.span());
    } else if (kind != Kind::Record && kind != Kind::EnumType) {
        const runtime::Member* m = memberOf(*obj, f);
        if (m && m->kind == runtime::Member::Kind::Method) return m->call(*obj, args.span());
    }
    Value fn = readField(o, f);
    return callWith(in, fn, args);
}

// The arguments are evaluated before the callee.
template <bool Method>
Value evCall(InterpCore& in, const Expr& e) {
    auto& c = as<CallExpr>(e);
    ArgList args(c.args.size());
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        args[i] = in.eval(*c.args[i]);
        if (in.stopped()) return Value();
    }
    if constexpr (Method) {
        // A call on a field runs the method with its object as receiver.
        auto& f = as<FieldExpr>(*c.callee);
        EVAL(o, *f.object);
        if (o.isNull()) raiseError(ErrorCode::InvalidAccess, f.field);
        return callMethod(in, o, f, args);
    } else {
        EVAL(fn, *c.callee);
        return callWith(in, fn, args);
    }
}

// A registered class by full name first, then a variable holding a class (imports bind
// short names so); anything else constructs nothing.
Value evNew(InterpCore& in, const Expr& e) {
    auto& n = as<NewExpr>(e);
    ArgList args(n.args.size());
    for (std::size_t i = 0; i < n.args.size(); ++i) {
        args[i] = in.eval(*n.args[i]);
        if (in.stopped()) return Value();
    }
    const runtime::Class* cls = n.found;
    if (!cls) {
        cls = n.found = runtime::findClass(n.cls.name);
        if (!cls) {
            Value v = in.lookup(n.cls);
            if (v.is(Kind::ClassValue)) cls = &static_cast<runtime::ClassValue*>(v.asObject())->cls;
        }
    }
    if (!cls) return Value();
    return Value(runtime::createInstance(*cls, args.span()));
}

// The captured scope is a copy of the running frame's records for the function's slots.
// A named function is a global at the top level and a local (that can call itself) inside
// a function body.
Value evFunction(InterpCore& in, const Expr& e) {
    auto& fe = as<FunctionExpr>(e);
    auto fn = runtime::make<ScriptFunction>(Ref<InterpCore>(&in), *in.program, fe);
    const FunctionInfo& info = fe.info;
    for (int i = 0; i < info.slotCount; ++i) {
        const int from = info.captureFrom[static_cast<std::size_t>(i)];
        if (from < 0) continue;
        Cell* c = in.frame[from].cell;
        if (!c) continue;
        QUENDREL_ASSERT(!in.frame[from].plain(), "a captured slot holds a shared record");
        fn->captured.push_back({i, retainCell(c)});
    }
    Value result(fn);
    if (fe.hasName) {
        if (in.depth == 0 || info.definerSlot < 0) {
            in.setGlobal(fe.name.symbol, result);
        } else {
            const int slot = info.definerSlot;
            in.declare(slot);
            if (info.selfSlot < 0) {
                in.bind(slot, fe.name.boxed, result);
            } else {
                Cell* record = newCell(result);
                in.bindRecord(slot, record);
                auto own = std::find_if(fn->captured.begin(), fn->captured.end(),
                                        [&](const Capture& c) { return c.slot == info.selfSlot; });
                if (own != fn->captured.end()) {
                    releaseCell(own->cell);
                    own->cell = retainCell(record);
                } else {
                    fn->captured.push_back({info.selfSlot, retainCell(record)});
                }
            }
        }
    }
    return result;
}

// --- Choosing evaluators ---

EvalFn binopFor(const BinopExpr& b) {
    const Expr& target = *b.left;
    switch (b.code) {
        case BinOp::Unknown:
            return evUnknownBinop;
        case BinOp::Add:
            return shapedFor<Arith<ops::add>>(b, evBinary<ops::add>);
        case BinOp::Sub:
            return shapedFor<Arith<ops::sub>>(b, evBinary<ops::sub>);
        case BinOp::Mul:
            return shapedFor<Arith<ops::mul>>(b, evBinary<ops::mul>);
        case BinOp::Div:
            return shapedFor<Arith<ops::div>>(b, evBinary<ops::div>);
        case BinOp::Mod:
            return shapedFor<Arith<ops::mod>>(b, evBinary<ops::mod>);
        case BinOp::And:
            return evBinary<ops::bitAnd>;
        case BinOp::Or:
            return evBinary<ops::bitOr>;
        case BinOp::Xor:
            return evBinary<ops::bitXor>;
        case BinOp::Shl:
            return evBinary<ops::shl>;
        case BinOp::Shr:
            return evBinary<ops::shr>;
        case BinOp::UShr:
            return evBinary<ops::ushr>;
        case BinOp::Eq:
            return shapedFor<Test<ops::equals>>(b, evCompare<ops::equals>);
        case BinOp::Neq:
            return shapedFor<Test<notEquals>>(b, evCompare<notEquals>);
        case BinOp::Gte:
            return shapedFor<Test<ops::gte>>(b, evCompare<ops::gte>);
        case BinOp::Lte:
            return shapedFor<Test<ops::lte>>(b, evCompare<ops::lte>);
        case BinOp::Gt:
            return shapedFor<Test<ops::gt>>(b, evCompare<ops::gt>);
        case BinOp::Lt:
            return shapedFor<Test<ops::lt>>(b, evCompare<ops::lt>);
        case BinOp::BoolOr:
            return evOr;
        case BinOp::BoolAnd:
            return evAnd;
        case BinOp::Interval:
            return evBinary<interval>;
        case BinOp::Assign:
            switch (target.kind) {
                case ExprKind::Ident:
                    return assignIdentFor(b);
                case ExprKind::Field:
                    return evAssignField;
                case ExprKind::Array:
                    return evAssignItem;
                default:
                    return evAssignInvalid;
            }
        case BinOp::AddAssign:
            return compoundFor<ops::add>(target);
        case BinOp::SubAssign:
            return compoundFor<ops::subF>(target);
        case BinOp::MulAssign:
            return compoundFor<ops::mulF>(target);
        case BinOp::DivAssign:
            return compoundFor<ops::div>(target);
        case BinOp::ModAssign:
            return compoundFor<ops::mod>(target);
        case BinOp::AndAssign:
            return compoundFor<ops::bitAnd>(target);
        case BinOp::OrAssign:
            return compoundFor<ops::bitOr>(target);
        case BinOp::XorAssign:
            return compoundFor<ops::bitXor>(target);
        case BinOp::ShlAssign:
            return compoundFor<ops::shl>(target);
        case BinOp::ShrAssign:
            return compoundFor<ops::shr>(target);
        case BinOp::UShrAssign:
            return compoundFor<ops::ushr>(target);
    }
    return evUnknownBinop;
}

EvalFn unopFor(const UnopExpr& u) {
    switch (u.code) {
        case UnOp::Not:
            return evNot;
        case UnOp::Neg:
            return evNeg;
        case UnOp::BitNot:
            return evBitNot;
        case UnOp::Inc:
            return u.prefix ? incrementFor<1, true>(*u.e) : incrementFor<1, false>(*u.e);
        case UnOp::Dec:
            return u.prefix ? incrementFor<-1, true>(*u.e) : incrementFor<-1, false>(*u.e);
        case UnOp::Unknown:
            break;
    }
    return evUnknownUnop;
}

EvalFn evaluatorFor(const Expr& e) {
    switch (e.kind) {
        case ExprKind::Const:
            return evConst;
        case ExprKind::Ident:
            return as<IdentExpr>(e).id.slot >= 0 ? evLocalIdent : evGlobalIdent;
        case ExprKind::Var:
            return evVar;
        case ExprKind::Parent:
            return evParent;
        case ExprKind::Block:
            return evBlock;
        case ExprKind::Field:
            return evField;
        case ExprKind::Binop:
            return binopFor(as<BinopExpr>(e));
        case ExprKind::Unop:
            return unopFor(as<UnopExpr>(e));
        case ExprKind::Call:
            return as<CallExpr>(e).callee->kind == ExprKind::Field ? evCall<true> : evCall<false>;
        case ExprKind::If:
            as<IfExpr>(e).test = conditionFor(*as<IfExpr>(e).cond);
            return evIf;
        case ExprKind::While:
            as<WhileExpr>(e).test = conditionFor(*as<WhileExpr>(e).cond);
            return evWhile;
        case ExprKind::For:
            return evFor;
        case ExprKind::Break:
            return evBreak;
        case ExprKind::Continue:
            return evContinue;
        case ExprKind::Function:
            return evFunction;
        case ExprKind::Return:
            return evReturn;
        case ExprKind::Array:
            return evArray;
        case ExprKind::ArrayDecl:
            return evArrayDecl;
        case ExprKind::New:
            return evNew;
        case ExprKind::Throw:
            return evThrow;
        case ExprKind::Try:
            return evTry;
        case ExprKind::Object:
            return evObject;
        case ExprKind::Ternary:
            as<TernaryExpr>(e).test = conditionFor(*as<TernaryExpr>(e).cond);
            return evTernary;
        case ExprKind::Switch:
            return evSwitch;
    }
    return evConst;
}

}  // namespace

void linkEvaluators(Expr& root) {
    std::vector<Expr*> stack{&root};
    while (!stack.empty()) {
        Expr* e = stack.back();
        stack.pop_back();
        e->eval = evaluatorFor(*e);
        forEachChild(*e, [&](Expr& c) { stack.push_back(&c); });
    }
}

}  // namespace script
