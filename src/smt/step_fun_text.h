#pragma once
// A step function as one SMT-LIB function of the vertex value |vx| and one argument per
// aggregation (|m1|, |m2|, ...): each aggregation becomes a free value, so the scripts can
// say what the aggregations deliver and ask about the step's result.
#include <string>
#include <vector>

#include "ast/tree.h"

namespace lumbra {

struct StepFunText {
  std::string stepName;
  std::vector<DAggr> aggrs;            // in the order their arguments stand in the text
  std::vector<std::string> aggrSorts;  // "_RP" or "Bool", one per aggregation
  std::string defineFunText;           // ends with a line feed
  std::vector<std::string> argNames;   // |m1|, |m2|, ...
};

// `recordName` names the step's result record, the datatype of the value and the result.
StepFunText genStepFun(const std::string& recordName, const std::string& stepName,
                       const List<DSmplDef>& defs, const DExpr& body);

// The aggregations of an expression, left to right, none searched inside.
void collectDAggr(const DExpr& e, std::vector<DAggr>& out);

// The sort of an aggregation's value; random and tupled aggregations have none.
std::string aggrSort(const DAgg& agg);

}  // namespace lumbra
