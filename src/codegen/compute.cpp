/*
 * Prints the body of the vertex compute method, a state machine over the phase and subphase fields
 * of the vertex. The printed code fetches the vertex value, sets the start state in superstep 1,
 * switches on the current state and, where the target needs it, stores the value back. Each
 * process becomes one case whose transitions choose the next state. The add functions append to
 * the caller's list, and the gg functions return a list of their own.
 */
#include "codegen/compute.h"

#include "codegen/exprs.h"
#include "codegen/lines.h"
#include "codegen/lookups.h"
#include "codegen/statements.h"
#include "codegen/types.h"

namespace lumbra {

namespace {

// Each pair is a field name and its new number. Both are printed as ordinary assignments to vertex
// variables, the phase first, so they take the same form as the program's own statements.
void addSetPhaseStep(CodeLines& out, const PregelGenerator& gen, int depth, const GenContext& ctx,
                     const std::pair<std::string, int64_t>& phase,
                     const std::pair<std::string, int64_t>& subphase) {
  for (const auto& [field, value] : {phase, subphase})
    addIRStatementLocal(out, gen, depth, ctx, IRVarVertex{{field, irIntType()}, IRNone{}, {}},
                        IRCExp{irIntType(), IRCInt{value}});
}

// Every guarded block ends in a break, so the first guard that holds wins and the order of the
// transitions matters. If none holds, the state stays as it is and control reaches the break that
// closes the case.
void addStateTrans(CodeLines& out, const PregelGenerator& gen, int t, const GenContext& ctx,
                   const std::string& phaseField, const std::string& subphaseField,
                   const std::vector<IRTransition>& transitions) {
  for (const auto& [guard, target, action] : transitions) {
    out.push_back(putDepth(t, "if " + sPutParen(sIRExpr(gen, ctx, guard))));
    out.push_back(putDepth(t, "{"));
    // A halting vertex keeps its state, so a message that wakes it resumes where it stopped.
    if (target.first == -1)
      out.push_back(putDS(t + 1, gen.sVoteToHalt()));
    else
      addSetPhaseStep(out, gen, t + 1, ctx, {phaseField, target.first},
                      {subphaseField, target.second});
    // The action comes after the new state is set, so code in it that reads the phase fields sees
    // the target state. It is printed for a halting transition too.
    addIRBlock(out, gen, t + 1, ctx, action);
    // Leaves the switch but not a loop around it, so the loop condition and the final store are
    // still reached.
    out.push_back(putDS(t + 1, sBreak()));
    out.push_back(putDepth(t, "}"));
  }
}

void addVertCompProc(CodeLines& out, const PregelGenerator& gen, int sd,
                     const std::string& phaseField, const std::string& subphaseField,
                     const GenContext& ctx, const IRPhaseComputeProcess& p) {
  out.push_back(gCaseState(sd, p.state.first, p.state.second));
  // The braces give each case a scope of its own, so two processes may declare locals with the
  // same name.
  out.push_back(putDepth(sd + 1, "{"));
  for (const IRTypedName& l : p.locals) out.push_back(putDS(sd + 2, sIRNameAndType(gen, l)));
  addIRBlock(out, gen, sd + 2, ctx, p.body);
  addStateTrans(out, gen, sd + 2, ctx, phaseField, subphaseField, p.transitions);
  out.push_back(putDepth(sd + 1, "}"));
  // Reached when no transition fired; without it control would fall into the next case.
  out.push_back(putDS(sd + 1, sBreak()));
}

// Printed ahead of the switch, so in superstep 1 the vertex takes the start state and runs its
// case in the same call.
void addVertCompSS1(CodeLines& out, const PregelGenerator& gen, int e, const GenContext& ctx,
                    const std::string& phaseField, const std::string& subphaseField,
                    bool seedRandom, const IRState& start) {
  out.push_back(putDepth(e, "if " + sPutParen(sBinopExpr("==", gen.sSSNumber(), "1"))));
  out.push_back(putDepth(e, "{"));
  addSetPhaseStep(out, gen, e + 1, ctx, {phaseField, start.first}, {subphaseField, start.second});
  if (gen.fVertexHasAggr() && useAgg(ctx.aggStruct))
    out.push_back(putDS(e + 1, sClassMember(sVertex, sNeedAgg) + " = 0"));
  // The seed is printed only if some process makes a random choice and the target has text for it.
  if (seedRandom && !gen.sInitRand().empty()) out.push_back(putDepth(e + 1, gen.sInitRand()));
  out.push_back(putDepth(e, "}"));
}

}  // namespace

CodeLines ggVertCompBody(const PregelGenerator& gen, int d, const GenContext& ctx,
                         bool lastPhaseVoteToHalt,
                         const std::vector<IRPhaseComputeProcess>& processes,
                         const IRState& start) {
  const std::string& P = ctx.vertexStruct.phaseField;
  const std::string& S = ctx.vertexStruct.subphaseField;
  bool anyVoteToHalt = false;
  bool seedRandom = false;
  // Both facts concern the whole method, so all processes are scanned before any line is printed.
  for (const IRPhaseComputeProcess& p : processes) {
    anyVoteToHalt = anyVoteToHalt || p.voteToHalt;
    seedRandom = seedRandom || choiceUsed(p);
  }
  // The loop is needed only if the program asks for it and at least one process votes to halt;
  // otherwise the switch runs once per call.
  const bool rerun = lastPhaseVoteToHalt && anyVoteToHalt;
  // The loop adds one level around the switch: with d = 1 the switch stands at depth 3 inside the
  // loop and at depth 2 without it.
  const int sd = rerun ? d + 2 : d + 1;

  CodeLines out{putDepth(d, "{")};
  // With a reference, assignments to the fields reach the stored value directly; without one they
  // change what the local variable holds.
  const std::string ref = gen.fVertexTypeRef() ? "&" : "";
  const IRType vertData = simpleUserType(gen.sVertStructName());
  out.push_back(putDS(d + 1, sIRType(gen, TypeConv::NoTypeConv, vertData) + ref + " " + sVertex +
                                 " = " + gen.sVertexGetValue()));
  // Cleared at the start of each call, so bits set in an earlier superstep do not carry over.
  if (gen.fVertexHasAggr() && useAgg(ctx.aggStruct))
    out.push_back(putDS(d + 1, sClassMember(sVertex, sNeedAgg) + " = 0"));
  // Declared before the loop, because the condition of a do loop cannot see variables declared in
  // its body.
  if (rerun)
    out.push_back(putDS(d + 1, sIRNameAndType(gen, {sDoAgain, irBoolType()}) + " = false"));
  addVertCompSS1(out, gen, d + 1, ctx, P, S, seedRandom, start);

  // This expression and the labels from gCaseState must encode a state in the same way, or no case
  // would match.
  const std::string caseval =
      sStateToCaseval(gen, sClassMember(sVertex, P), sClassMember(sVertex, S));
  if (rerun) {
    out.push_back(putDepth(d + 1, "do {"));
    // Cleared on each pass, so the loop repeats only if that pass sets it again.
    out.push_back(putDS(sd, sDoAgain + " = false"));
  }
  out.push_back(putDepth(sd, "switch " + sPutParen(caseval)));
  out.push_back(putDepth(sd, "{"));
  for (const IRPhaseComputeProcess& p : processes) addVertCompProc(out, gen, sd, P, S, ctx, p);
  out.push_back(putDepth(sd, "}"));
  if (rerun) out.push_back(putDepth(d + 1, "} while (" + sDoAgain + ");"));

  // Stands after the switch and the loop, so it stores the state the last pass left. A target
  // without a separate store gives an empty text and gets no line.
  if (const std::string store = gen.sVertexSetValue(); !store.empty())
    out.push_back(putDS(d + 1, store));
  out.push_back(putDepth(d, "}"));
  return out;
}

CodeLines ggVertCompProc(const PregelGenerator& gen, int depth, const std::string& phaseField,
                         const std::string& subphaseField, const GenContext& ctx,
                         const IRPhaseComputeProcess& process) {
  CodeLines out;
  addVertCompProc(out, gen, depth, phaseField, subphaseField, ctx, process);
  return out;
}

// Only the guarded blocks, without the case label and the closing break that ggVertCompProc puts
// around them.
CodeLines ggVertCompStateTrans(const PregelGenerator& gen, int depth, const GenContext& ctx,
                               const std::string& phaseField, const std::string& subphaseField,
                               const std::vector<IRTransition>& transitions) {
  CodeLines out;
  addStateTrans(out, gen, depth, ctx, phaseField, subphaseField, transitions);
  return out;
}

CodeLines ggSetPhaseStep(const PregelGenerator& gen, int depth, const GenContext& ctx,
                         const std::pair<std::string, int64_t>& phase,
                         const std::pair<std::string, int64_t>& subphase) {
  CodeLines out;
  addSetPhaseStep(out, gen, depth, ctx, phase, subphase);
  return out;
}

// The caller decides about the seed here, while ggVertCompBody works it out from the processes.
CodeLines ggVertCompSS1(const PregelGenerator& gen, int depth, const GenContext& ctx,
                        const std::string& phaseField, const std::string& subphaseField,
                        bool seedRandom, const IRState& start) {
  CodeLines out;
  addVertCompSS1(out, gen, depth, ctx, phaseField, subphaseField, seedRandom, start);
  return out;
}

}  // namespace lumbra
