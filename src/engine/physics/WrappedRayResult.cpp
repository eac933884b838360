/*
 * Wraps one kit ray hit for callers that work in game units. The constructor converts the normal
 * and distance once and keeps the kit hit itself for later questions about the shape, until
 * dispose lets it go.
 */
#include "engine/physics/WrappedRayResult.h"

#include "engine/physics/Package.h"
#include "runtime/GeomValues.h"

namespace tarnwick::engine::physics {

using runtime::Value;

// Members are initialised in the order the header declares them, so `normal` and `distance` read
// `r` before `result` moves it away; keep `result` declared last. With meter 128, a kit distance
// of 256 becomes 2.
WrappedRayResult::WrappedRayResult(kit::RayResult r, double meter)
    : normal(r.normal * (1.0 / meter)), distance(r.distance / meter), result(std::move(r)) {}

bool WrappedRayResult::get_inner() {
    if (!result) runtime::raise(Value(runtime::kNullObjectReference));
    return result->inner;
}

kit::Shape* WrappedRayResult::get_shape() {
    if (!result) runtime::raise(Value(runtime::kNullObjectReference));
    return result->shape.get();
}

// A second call raises, because the first one emptied `result`.
void WrappedRayResult::dispose() {
    if (!result) runtime::raise(Value(runtime::kNullObjectReference));
    result->dispose();
    result.reset();
    normal.reset();
}

QUENDREL_DEFINE_CLASS(WrappedRayResult, nullptr,
                      [](runtime::ClassBuilder<WrappedRayResult>& b) {
                          using T = WrappedRayResult;
                          // After dispose this field and `result` read as an empty Value, whereas
                          // `inner` and `shape` raise.
                          b.field("normal", [](T& w) { return w.normal ? runtime::toValue(*w.normal) : Value(); });
                          QUENDREL_FIELD(b, distance);
                          // Builds a new record on each read, in kit units; setting its entries
                          // does not alter the hit.
                          b.field("result", [](T& w) {
                              if (!w.result) return Value();
                              auto r = runtime::newRecord();
                              r->set("normal", runtime::toValue(w.result->normal));
                              r->set("distance", Value(w.result->distance));
                              r->set("inner", Value(w.result->inner));
                              r->set("shape", Value(w.result->shape));
                              return Value(r);
                          });
                          b.field("inner", [](T& w) { return Value(w.get_inner()); });
                          b.field("shape", [](T& w) { return Value(w.get_shape()); });
                          QUENDREL_METHODS(b, get_inner, get_shape, dispose);
                      })

}  // namespace tarnwick::engine::physics
