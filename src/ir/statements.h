#pragma once
// Every superstep group of every phase as one state: its locals, its body and its ordered
// transitions, which carry the sends for the next group and the bookkeeping of the phase's
// value copies, step counters and the unchanged flag.
#include <optional>
#include <utility>
#include <vector>

#include "ast/tree.h"
#include "ir/ir.h"
#include "ir/phases.h"
#include "ir/sends.h"

namespace lumbra {

// One group with its place in its part and the group that runs after it, when one does.
struct GroupDescriptor {
  bool isFirst = false;
  bool isLast = false;
  int64_t id = 0;
  const Group* defs = nullptr;
  std::optional<std::pair<int64_t, const Group*>> successor;
};

// The vote-to-halt flag of the last phase and the states of all phases, in order; choices
// holds the decisions of each phase.
std::pair<bool, std::vector<IRPhaseComputeProcess>> makePhaseBody(
    const MakePhaseBodyEnv& env, const std::vector<NDPhase>& phases,
    const std::vector<PhaseChoices>& choices);
// The states of one phase, appended to out.
void makePhaseBodyP(const MakePhaseBodyEnv& env, bool vth, const NDPhase& phase, bool canEc,
                    std::vector<IRPhaseComputeProcess>& out);
// The state of one group.
IRPhaseComputeProcess makeStep2(const MakePhaseBodyEnv& env, const DExpr& body,
                                const NDPhase& phase, bool canEc, bool vth,
                                ConvStatementsLabel label, const GroupDescriptor& group);

// A field of a part's result record with the constructor argument that gives it.
struct ResultField {
  IRTypedName field;
  const DExpr* arg;
};
// The constructor and the fields of a part's result, a constructor application.
struct ResultRecord {
  std::string constructor;
  std::vector<ResultField> fields;
};
ResultRecord resultRecordOf(const MakePhaseBodyEnv& env, const DExpr& body);

// The statements that compute the group's definitions: message folds and aggregate reads
// first, then the others; each followed by the writes of the record fields it gives (when
// `result` is given) and of the single vertex field of its name.
std::vector<IRStatement> convStatements(const Group& defs, const MakePhaseBodyEnv& env,
                                        const IRPrevCurr& pc, bool vth,
                                        const ResultRecord* result);

}  // namespace lumbra
