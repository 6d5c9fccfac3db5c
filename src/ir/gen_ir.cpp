/*
 * Translates a normalized program into an IRProg by running the passes in dependency order. Phases
 * are first classified, then the reloaded variables are collected from their groups, because the
 * vertex record must have those fields before the state bodies are generated against it. Message,
 * aggregator and edge records are derived next, and the send summaries are read off the finished
 * states.
 */
#include "ir/gen_ir.h"

#include "ir/checks.h"
#include "ir/classify.h"
#include "ir/expressions.h"
#include "ir/groups.h"
#include "ir/ir_types.h"
#include "ir/names.h"
#include "ir/phases.h"
#include "ir/sends.h"
#include "ir/statements.h"

namespace lumbra {

IRProg genIR(const GenIRFlags& flags, const std::vector<SolverResult>& results,
             const DNormalized& prog) {
  checkTranslatable(prog);
  // The start state at the end takes the front of initPhases, which needs at least one element.
  if (prog.initPhases.empty()) throw InternalError("a normalized program without start phase");

  auto [constants, methods] = convConstants(prog.globalDefs);

  std::vector<IRTypeDecl> typeDecls;
  typeDecls.reserve(prog.records.size());
  for (const DRecordSpec& r : prog.records) typeDecls.push_back(convTypeDecl(r));

  const ClassifyContext context = classifyContext(flags, prog.iterPhaseIds, results);
  std::vector<ClassifiedPhase> classified;
  classified.reserve(prog.phases.size());
  for (const NPhase& p : prog.phases) classified.push_back(classifyPhase(context, p));
  checkStateCounts(prog.progName, classified);

  std::vector<NDPhase> phases;
  std::vector<PhaseChoices> choices;
  phases.reserve(classified.size());
  choices.reserve(classified.size());
  bool anyEc = false;
  // Splits each classified phase into two vectors matched by index: phases[i] belongs with
  // choices[i], so neither may be reordered or filtered alone.
  for (ClassifiedPhase& c : classified) {
    phases.push_back(std::move(c.phase));
    choices.push_back({c.canEc, c.canVH});
    anyEc = anyEc || c.canEc;
  }
  classified.clear();

  std::vector<IRTypedName> interstep = findInterstepVars(constants, phases);

  std::vector<IRTypedName> extras;
  if (anyEc) extras.push_back(notChgNameAndType());
  const std::vector<IRTypedName> valueFields = findDVal(phases);
  // Only the first value field found is kept; without one, an int field "val" takes its place. The
  // flag field, if some phase has canEc, comes before it and the interstep variables after it.
  extras.push_back(valueFields.empty() ? IRTypedName{"val", irIntType()} : valueFields.front());
  extras.insert(extras.end(), interstep.begin(), interstep.end());

  IRVertexStruct vertex = convVertexStruct(prog.progName, phases, prog.mergedRecord, extras);
  PhaseGraph graph = processPhGraph(prog.transitions, prog.iterPhaseIds, phases);

  const MakePhaseBodyEnv env =
      makePhaseBodyEnv(prog.progName, prog.iterPhaseIds, std::move(graph), typeDecls, vertex,
                       constants, std::move(interstep));
  auto [vthLast, processes] = makePhaseBody(env, phases, choices);

  IRMsgStruct msg = convMsgStruct(extractMessageExprs(phases));
  IRAggStruct agg = convAggStruct(extractAggExprs(phases));
  IREdgeStruct edge{"EdgeData_" + prog.progName, {{"e", irIntType()}}};

  // Both summaries read the processes, so they must be computed before the states are moved into
  // the result.
  const bool reverse = isSendRUsed(processes);
  std::vector<std::string> multi = multipleSends(processes);
  return IRProg{prog.progName,
                std::move(typeDecls),
                std::move(vertex),
                std::move(edge),
                std::move(msg),
                std::move(agg),
                reverse,
                std::move(multi),
                {false, vthLast, flags.combineMsgs},
                std::move(constants),
                IRPhaseCompute{std::move(processes)},
                {prog.initPhases.front(), 0},
                std::move(methods)};
}

}  // namespace lumbra
