/*
 * Moves aggregations out of expressions into local variable definitions and leaves a reference to
 * the new variable in each one's place. The walk over the tree is inherited from DependencyWalk;
 * the overrides here queue a definition for each lifted aggregation and hand the queue over when
 * asked. The name counter enters with each call and is returned with the result, so a caller must
 * pass it on to the next call to keep names distinct. Aggregations in termination conditions are
 * annotated but not moved.
 */
#include "passes/aggregator_extraction.h"
#include "ast/stack_guard.h"

#include <string>
#include <utility>

#include "ast/error.h"
#include "passes/dependency.h"
#include "passes/dependency_walk.h"

namespace lumbra {

namespace {
template <class T>
std::pair<T, int64_t> extractFrom(const T& node, int64_t counter);
std::tuple<DExpr, std::vector<DSmplDef>, int64_t> extractFromExpr(const DExpr& e, int64_t counter);
}  // namespace

template <class T>
std::pair<T, int64_t> aggExtraction(const T& node, int64_t counter) {
  return extractFrom(node, counter);
}

// A lone expression has no definition list to hold what was lifted, so the lifted definitions are
// returned beside it, the most recent first.
std::tuple<DExpr, std::vector<DSmplDef>, int64_t> aggExtractionE(const DExpr& e, int64_t counter) {
  return extractFromExpr(e, counter);
}

namespace {

// The lifting state: the name counter, the lifted definitions not yet placed (most recent
// first), whether the parts of an aggregation are being walked, and the stack of lift flags
// (top at the back) that says whether an aggregation met now is lifted.
struct LiftState {
  int64_t counter;
  std::vector<DSmplDef> pending;
  bool inAgg = false;
  // The bottom entry makes lifting the normal case; a termination condition puts false on top of
  // it for a while.
  std::vector<bool> liftFlags{true};
};

class AggExtractor : public DependencyWalk {
 public:
  explicit AggExtractor(int64_t counter) : state_{counter, {}, false, {true}} {}

  int64_t counter() const { return state_.counter; }

  // The exchange leaves the queue empty, so no definition is handed out twice.
  std::vector<DSmplDef> popAggDefs() { return std::exchange(state_.pending, {}); }

 protected:
  DExpr annotateAggr(const DAggr& n) override;
  DExpr terminationCondition(const DExpr& e) override;
  std::vector<DSmplDef> popLifted() override { return popAggDefs(); }
  DepList graphFunDeps(const DDefGraphFun& annotated) override;

 private:
  // Storing the next counter value right away keeps two names drawn in the same walk from being
  // equal.
  std::string getNewName(const std::string& base) {
    auto [name, next] = genNewName(state_.counter, base);
    state_.counter = next;
    return name;
  }
  // Inserting at the front means that aggregations completed as A, then B, are queued as B, A.
  void addAggDef(DSmplDef d) { state_.pending.insert(state_.pending.begin(), std::move(d)); }
  // A single flag suffices because nesting is refused: a second aggregation met before unsetInAgg
  // is a user error. Each normal way out of annotateAggr must therefore clear it.
  void setInAgg() {
    if (state_.inAgg) throw UserError("nested aggregation is not allowed.");
    state_.inAgg = true;
  }
  void unsetInAgg() { state_.inAgg = false; }
  bool needsAggMove() const {
    if (state_.liftFlags.empty()) throw InternalError("read of an empty stack of lift flags");
    return state_.liftFlags.back();
  }
  // Pushing instead of overwriting lets the restore bring back whatever flag was in force before.
  void unsetNeedsAggMove() { state_.liftFlags.push_back(false); }
  void restoreNeedsAggMove() {
    if (state_.liftFlags.empty()) throw InternalError("pop of an empty stack of lift flags");
    state_.liftFlags.pop_back();
  }

  LiftState state_;
};

template <class T>
std::pair<T, int64_t> extractFrom(const T& node, int64_t counter) {
  AggExtractor walk(counter);
  // The counter is read only after the walk, when all names have been drawn.
  T out = walk.depAnnotate(node);
  return {std::move(out), walk.counter()};
}

std::tuple<DExpr, std::vector<DSmplDef>, int64_t> extractFromExpr(const DExpr& e, int64_t counter) {
  checkStackDepth();
  AggExtractor walk(counter);
  DExpr out = walk.depAnnotate(e);
  std::vector<DSmplDef> lifted = walk.popAggDefs();
  return {std::move(out), std::move(lifted), walk.counter()};
}

// The aggregation becomes the body of agg_X<n> = aggregation, pending placement, and a
// reference to that variable stands in its place. Names are drawn as aggregations complete.
DExpr AggExtractor::annotateAggr(const DAggr& n) {
  // The flag must be set before the parts are walked, as that is where a nested aggregation would
  // be met.
  setInAgg();
  const DAggr annotated = annotateAggrParts(n);
  // An aggregation that stays draws no name, so the counter does not move.
  if (!needsAggMove()) {
    unsetInAgg();
    return annotated;
  }
  const std::string name = getNewName("agg");
  // The reference has the aggregation's type but depends only on the new variable. What the
  // aggregation itself depends on stays in the annotation of the queued definition.
  const Ann ref = DASTData{getType(annotated), {name}};
  addAggDef(DDefVar{DVar{name, ref}, {}, annotated, annotated.ann});
  unsetInAgg();
  return DVExp{DVar{name, ref}, ref};
}

// Aggregations in an "Iter" count or an "Until" predicate stay where they are.
DExpr AggExtractor::terminationCondition(const DExpr& e) {
  // The flag has to cover the whole walk of the condition, since annotateAggr reads it for each
  // aggregation met there.
  unsetNeedsAggMove();
  DExpr out = depAnnotate(e);
  restoreNeedsAggMove();
  return out;
}

// Here a graph function's list is that of its result alone.
DepList AggExtractor::graphFunDeps(const DDefGraphFun& annotated) {
  // The result must already be annotated when this is called, since its stored list is returned as
  // it is.
  const Ann& ann = getData(annotated.result);
  if (const auto* d = std::get_if<DASTData>(&ann.v)) return d->depOf;
  throw InternalError("graph function result without DASTData");
}

}  // namespace

// The template's body is visible only here, so a node type that callers elsewhere use needs its
// own instantiation in this list, or linking fails.
template std::pair<DConst, int64_t> aggExtraction(const DConst&, int64_t);
template std::pair<DConstructor, int64_t> aggExtraction(const DConstructor&, int64_t);
template std::pair<DVar, int64_t> aggExtraction(const DVar&, int64_t);
template std::pair<DFun, int64_t> aggExtraction(const DFun&, int64_t);
template std::pair<DField, int64_t> aggExtraction(const DField&, int64_t);
template std::pair<DTableExpr, int64_t> aggExtraction(const DTableExpr&, int64_t);
template std::pair<DEdge, int64_t> aggExtraction(const DEdge&, int64_t);
template std::pair<DGen, int64_t> aggExtraction(const DGen&, int64_t);
template std::pair<DAgg, int64_t> aggExtraction(const DAgg&, int64_t);
template std::pair<DExpr, int64_t> aggExtraction(const DExpr&, int64_t);
template std::pair<DTermination, int64_t> aggExtraction(const DTermination&, int64_t);
template std::pair<DSmplDef, int64_t> aggExtraction(const DSmplDef&, int64_t);
template std::pair<DDefVertInit, int64_t> aggExtraction(const DDefVertInit&, int64_t);
template std::pair<DDefVertComp, int64_t> aggExtraction(const DDefVertComp&, int64_t);
template std::pair<DGraphExpr, int64_t> aggExtraction(const DGraphExpr&, int64_t);
template std::pair<DDefGraphVar, int64_t> aggExtraction(const DDefGraphVar&, int64_t);
template std::pair<DDefGraphFun, int64_t> aggExtraction(const DDefGraphFun&, int64_t);
template std::pair<DGroundDef, int64_t> aggExtraction(const DGroundDef&, int64_t);
template std::pair<DProg, int64_t> aggExtraction(const DProg&, int64_t);
template std::pair<DProgramSpec, int64_t> aggExtraction(const DProgramSpec&, int64_t);

}  // namespace lumbra
