#pragma once
// The body of the generated compute method: load the vertex value, enter the start state in
// the first superstep, switch on the state, run its body and its first transition whose
// guard holds, and on request repeat the switch within the superstep.
#include <string>
#include <vector>

#include "codegen/generator.h"

namespace lumbra {

CodeLines ggVertCompBody(const PregelGenerator& gen, int depth, const GenContext& ctx,
                         bool lastPhaseVoteToHalt,
                         const std::vector<IRPhaseComputeProcess>& processes,
                         const IRState& start);
CodeLines ggVertCompProc(const PregelGenerator& gen, int depth, const std::string& phaseField,
                         const std::string& subphaseField, const GenContext& ctx,
                         const IRPhaseComputeProcess& process);
CodeLines ggVertCompStateTrans(const PregelGenerator& gen, int depth, const GenContext& ctx,
                               const std::string& phaseField, const std::string& subphaseField,
                               const std::vector<IRTransition>& transitions);
// The two assignments that put the vertex into the state (phase value, subphase value).
CodeLines ggSetPhaseStep(const PregelGenerator& gen, int depth, const GenContext& ctx,
                         const std::pair<std::string, int64_t>& phase,
                         const std::pair<std::string, int64_t>& subphase);
// The first-superstep block: the start state, cleared aggregation bits, the random seed.
CodeLines ggVertCompSS1(const PregelGenerator& gen, int depth, const GenContext& ctx,
                        const std::string& phaseField, const std::string& subphaseField,
                        bool seedRandom, const IRState& start);

}  // namespace lumbra
