#pragma once
// The step functions of a program: the vertex computations that a lumbra combinator applies
// in every step, with what the solver scripts need of each.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ast/tree.h"

namespace lumbra {

// Where a step function's result record is kept once it is determined; shared by the
// copies of one step function so that it is searched (and reported) at most once.
struct ResultRecordSlot {
  List<DRecordSpec> records;  // every record declaration of the file
  bool determined = false;
  std::optional<DRecordSpec> record;  // when determined: the record, or
  std::string failure;                // why there is none
};

struct StepFunction {
  std::string name;
  List<DSmplDef> defs;
  DExpr body;
  DTermination term;
  std::shared_ptr<ResultRecordSlot> recordSlot;
};

// The step functions of a type-checked program, in the order of its ground definitions.
std::vector<StepFunction> collectVCStepfns(const DProgramSpec& program);

// The record declaration of the value the step function returns, found the first time it is
// asked for. Several candidate constructors write "\"DConstructor is not uniq\"" as a line
// on standard output (once) and take the first. Throws ScriptUnsupported when the body
// builds no record the file declares.
const DRecordSpec& resultRecord(const StepFunction& step);

using CombinatorPair = std::pair<DFun, DTermination>;

// The (step function, termination) pairs of every lumbra combinator, graph variables and
// graph functions before the main graph expression.
std::vector<CombinatorPair> collectDPregel(const DProgramSpec& program);

// The termination of the first pair whose step is the named function `name`.
std::optional<DTermination> dPregelStepArg(const std::string& name,
                                           const std::vector<CombinatorPair>& pairs);

// The constructors an expression returns: both branches of an if, or the applied one.
std::vector<DConstructor> collectDConstr(const DExpr& e);

// The names a simple definition uses and does not bind, once each, in order of first use.
std::vector<std::string> collectDependDSmplDef(const DSmplDef& def);

}  // namespace lumbra
