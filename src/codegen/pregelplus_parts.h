#pragma once
// The larger pieces of the Pregel+ target as free functions over the IR: the generator's
// operations print through them, and the checks that must run before any text is built
// share their decisions (which output fields there are, whether the combiner applies).
#include <string>
#include <vector>

#include "codegen/code_lines.h"
#include "ir/ir.h"

namespace lumbra {

// ---- Checks, run before any text is built ----

// Ends generation with a user error for what the Pregel+ target cannot express: a random
// choice over all vertices (Pregel+ has no such fold) and more global aggregations than
// the int bit set "needAgg" has bits for.
void checkPregelPlusProg(const IRProg& prog);

// Why the message combiner of -omc cannot be used for this program, or the empty text
// when it can. A combiner merges two messages field by field and never looks at the tag,
// so sends that share a transition block would be mixed; a random or tupled fold has no
// field-wise merge.
std::string combinerRefusal(const IRMsgStruct& msg, const List<std::string>& multiSendNames,
                            const IRPhaseCompute& states);

// The operator the receiving vertex folds message field f with: that of the first top-level
// receive statement, in process order, whose folded value is the field; null when none is.
const IRAggOp* messageFoldOperator(const std::string& f, const IRPhaseCompute& states);

// The warning written once to standard error when -omc is given but refused.
std::string combinerWarning(const std::string& progName, const std::string& reason);

// ---- Output line ----

// The fields the output line writes, as vertex value members with their types: the current
// copies of the two-copy fields, then the single-copy leaves that a phase owns (the results
// of map and zip phases), each flattened into its leaf members.
std::vector<IRTypedName> toLineFields(const List<IRTypeDecl>& decls, const IRVertexStruct& vs);

// The size of the output buffer: the longest line the fields can make, its line break and
// terminating zero included, and never less than 1000.
int toLineBufferSize(const std::vector<IRTypedName>& fields);

// ---- Printed pieces ----

// The aggregator class of the global aggregations.
CodeLines ppAggClass(int depth, const std::string& aggClass, const std::string& vertClass,
                     const IRAggStruct& agg);

// The message combiner class "Combiner_" + program name.
CodeLines ppMsgCombiner(const std::string& progName, const IRMsgStruct& msg,
                        const IRPhaseCompute& states);

// The vertex class's member "toline".
CodeLines ppToLine(int depth, const List<IRTypeDecl>& decls, const IRVertexStruct& vs);

// The worker class with its checked reader and its writer, the run function and main.
struct EpilogueInput {
  std::string progName;
  std::string vertClass;
  std::string aggClass;  // empty without global aggregation
  IRType valType = irIntType();  // the type of the vertex value "val"
  bool reverseEdges = false;
  bool combine = false;  // -omc, and the combiner applies
  int bufferSize = 1000;
};
CodeLines ppEpilogue(const EpilogueInput& in);

}  // namespace lumbra
