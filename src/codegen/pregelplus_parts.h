#pragma once
// What the Pregel+ target decides about a whole program, shared by its generator
// operations and by the checks that run before any text is built: which programs it
// refuses, whether the message combiner applies, and which fields the output line writes.
#include <ostream>
#include <string>
#include <vector>

#include "ast/options.h"
#include "codegen/code_lines.h"
#include "ir/ir.h"

namespace lumbra {

// ---- Before any text is built ----

// Why the message combiner of -omc cannot be used for this program, or the empty text
// when it can. A combiner merges two messages field by field and never looks at the tag,
// so sends that share a transition block would be mixed; a random or tupled fold has no
// field-wise merge.
std::string combinerRefusal(const IRMsgStruct& msg, const List<std::string>& multiSendNames,
                            const IRPhaseCompute& states);

// The operator the receiving vertex folds message field f with: that of the first top-level
// receive statement, in process order, whose folded value is the field; null when none is.
const IRAggOp* messageFoldOperator(const std::string& f, const IRPhaseCompute& states);

// Runs the checks of a program about to be printed for Pregel+ (checkGenerable, then the
// combiner's) and returns the options to print it with: when -omc is given but the combiner cannot
// apply, one warning goes to `warnings` and the options come back without -omc, so that neither the
// combiner class nor the run function's combiner lines are printed.
Option prepareForPregelPlus(const IRProg& prog, const Option& options, std::ostream& warnings);

// ---- Output line ----

// The fields the output line writes, as vertex value members with their types: the current
// copies of the two-copy fields, then the single-copy leaves that a phase owns (the results
// of map and zip phases), each flattened into its leaf members.
std::vector<IRTypedName> toLineFields(const std::vector<IRTypeDecl>& decls,
                                      const IRVertexStruct& vs);

// The size of the output buffer: the longest line the fields can make, its line break and
// terminating zero included, and never less than 1000.
int toLineBufferSize(const std::vector<IRTypedName>& fields);

}  // namespace lumbra
