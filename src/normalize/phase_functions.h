#pragma once
// The three computations of one phase (init, step, judge), built from the graph expression
// that defines its graph variable, over the merged vertex record.
#include <string>
#include <vector>

#include "ast/tree.h"
#include "check/type_state.h"
#include "normalize/graph_var_env.h"

namespace lumbra {

// The triple for the graph variable v defined by e; types holds the vertex types known so
// far with v's own appended. Draws fresh names and type variables from env.uniqId.
VCTriple buildFunctions(DEnvGV& env, const std::string& prog, const DGraphExpr& e, const DVar& v,
                        const VertexTypes& types, const GroundDefs& defs);

// The bindings generated expressions are typed in: a vertex computation over the merged
// record, the given data fields (graph variable, vertex type) and step fields, "g" and the
// built-ins.
TypeBindList buildJudgeVCEnv(const DTypeTerm& vt, const DTypeTerm& et, const std::string& prog,
                             const TypeList& dataFields,
                             const std::vector<std::string>& stepFields);

// Types one generated expression in the bindings, threading env.uniqId.
DExpr typing2PP(DEnvGV& env, const TypeBindList& bindings, const DExpr& e,
                const DTypeTerm& expected);

// One computation to build: the name suffix, its result type, its locals and body.
struct VCPart {
  std::string suffix;
  DTypeTerm resultType;
  std::vector<DSmplDef> defs;
  DExpr body;
};

// One computation n<suffix> per part, typed as a vertex computation over vt, et returning
// the part's result type.
std::vector<DDefVertComp> buildDefVCtyped(const DTypeTerm& vt, const DTypeTerm& et,
                                          const DTypeTerm& t, const std::string& n,
                                          const std::vector<VCPart>& parts);

// Record output of one computation with the program's records, threading env.uniqId.
DDefVertComp normalizeVertCompRecordOutputExpPP(DEnvGV& env, const DDefVertComp& vc);

}  // namespace lumbra
