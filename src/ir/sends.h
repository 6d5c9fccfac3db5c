#pragma once
// The sends and aggregator contributions that feed a superstep group, computed by the state
// before it; the definitions whose values travel in messages or through the aggregator;
// and two summaries of the finished states.
#include <string>
#include <vector>

#include "ast/tree.h"
#include "ir/ir.h"
#include "ir/phases.h"

namespace lumbra {

// Which part of its phase a group belongs to.
enum class ConvStatementsLabel { CSL_INIT, CSL_JUDGE, CSL_STEP };

// The statement (none or one) that the state before the group runs so that the group's
// definition receives its messages or its aggregate.
std::vector<IRStatement> extractsSendsP(const MakePhaseBodyEnv& env, bool canEc, bool vth,
                                        ConvStatementsLabel label, const DSmplDef& def);

// The definitions aggregated over neighbours, phase by phase, repeats kept.
std::vector<DSmplDef> extractMessageExprs(const std::vector<NDPhase>& phases);
// The definitions aggregated over all vertices.
std::vector<DSmplDef> extractAggExprs(const std::vector<NDPhase>& phases);

// The send names of every transition action that sends two or more messages, in order.
std::vector<std::string> multipleSends(const std::vector<IRPhaseComputeProcess>& processes);
// Whether some transition action sends along reverse edges.
bool isSendRUsed(const std::vector<IRPhaseComputeProcess>& processes);

// The renaming that makes a receiver-side aggregation the sender's: u becomes v, v becomes v'.
const std::vector<std::pair<std::string, std::string>>& senderRenaming();

}  // namespace lumbra
