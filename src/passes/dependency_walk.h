#pragma once
// The bottom-up traversal behind dependency annotation. Aggregator extraction walks the tree
// the same way and overrides only the hooks below, so both passes share one set of rules.
#include <cstdint>
#include <string>
#include <vector>

#include "ast/tree.h"
#include "passes/dependency.h"

namespace lumbra {

class DependencyWalk {
 public:
  virtual ~DependencyWalk() = default;

  DVar depAnnotate(const DVar& n);
  DFun depAnnotate(const DFun& n);
  DConstructor depAnnotate(const DConstructor& n);
  DField depAnnotate(const DField& n);
  DEdge depAnnotate(const DEdge& n);
  DTableExpr depAnnotate(const DTableExpr& n);
  DConst depAnnotate(const DConst& n);
  DGen depAnnotate(const DGen& n);
  DAgg depAnnotate(const DAgg& n);
  DExpr depAnnotate(const DExpr& n);
  DTermination depAnnotate(const DTermination& n);
  DGraphExpr depAnnotate(const DGraphExpr& n);
  DSmplDef depAnnotate(const DSmplDef& n);
  DDefVertInit depAnnotate(const DDefVertInit& n);
  DDefVertComp depAnnotate(const DDefVertComp& n);
  DDefGraphVar depAnnotate(const DDefGraphVar& n);
  DDefGraphFun depAnnotate(const DDefGraphFun& n);
  DGroundDef depAnnotate(const DGroundDef& n);
  DProg depAnnotate(const DProg& n);
  DProgramSpec depAnnotate(const DProgramSpec& n);

 protected:
  // An aggregation; by default it is annotated where it stands.
  virtual DExpr annotateAggr(const DAggr& n);
  // The count of an "Iter" or the predicate of an "Until".
  virtual DExpr terminationCondition(const DExpr& e) { return depAnnotate(e); }
  // Definitions lifted out of the subtree just annotated, most recent first, to be placed
  // before it. Nothing is ever lifted here.
  virtual std::vector<DSmplDef> popLifted() { return {}; }
  // The list of a graph function from its annotated graph variables and result.
  virtual DepList graphFunDeps(const DDefGraphFun& annotated);

  // An aggregation with its aggregator, generator, body and conditions annotated, in this
  // order, and its own list computed; subclasses call it before deciding where it goes.
  DAggr annotateAggrParts(const DAggr& n);

  struct LetResult {
    std::vector<DSmplDef> defs;
    DExpr body;
    DepList deps;
  };
  // The let rule: local definitions (with lifted definitions placed before each when place
  // is set), then the body; the union of their lists minus the names bound by the new local
  // list and by bound. The caller gives the result to its name nodes and annotation.
  LetResult depAnnotateLet(const std::vector<DSmplDef>& defs, const DExpr& body,
                           const DepList& bound, bool place);
};

}  // namespace lumbra
