#pragma once
// Graph-variable extraction: every graph variable of a normalized program becomes a phase,
// chained in program order; the chain of a graph function is spliced in where an iteration
// iterates it.
#include <cstdint>
#include <string>

#include "ast/tree.h"
#include "normalize/graph_var_env.h"

namespace lumbra {

// The final extraction state of the stage-11 program, with the counter after stage 9. Its
// groundDefs are emptied; vars holds exactly the program's chain.
DEnvGV runExtractGV(const DProgramSpec& program, int64_t counter);

void extractGV(DEnvGV& env, const DProgramSpec& n);
void extractGV(DEnvGV& env, const DProg& n);
void extractGV(DEnvGV& env, const DGroundDef& n);
void extractGV(DEnvGV& env, const DDefGraphFun& n);
void extractGV(DEnvGV& env, const DDefGraphVar& n);

// Adds the phase of v to the current chain, after the newest phase.
void addVarP(DEnvGV& env, const DVar& v, const std::string& stay, VCTriple triple);
// Splices the saved chain of the graph function gf in before the iteration phase v, whose
// vertex type is given.
void addClosedChain(DEnvGV& env, const DVar& v, const DFun& gf, const DGraphExpr& e,
                    const DTypeTerm& vertexType);
// The entry with every data field of the parameter p renamed to that of v.
PhaseEntry replaceInputGraphName(const std::string& p, const std::string& v,
                                 const PhaseEntry& entry);
// The input graph's type: the argument of the main function's type.
DTypeTerm findInputGraphType(const DProgramSpec& program);

}  // namespace lumbra
