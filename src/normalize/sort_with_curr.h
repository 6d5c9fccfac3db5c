#pragma once
// Orders the local definitions of a vertex computation so that a definition that reads a part
// of the phase's own current value (through curr) comes after the definition computing it.
#include <string>
#include <utility>
#include <vector>

#include "ast/tree.h"
#include "normalize/graph_access.h"

namespace lumbra {

// Per record declaration: its constructor name and its field names in order.
using RecordFieldTable = std::vector<std::pair<std::string, std::vector<std::string>>>;
// The two fields through which a computation reads its own value: the phase's data field and
// "_snd" (init and step) or "_fst" (judge).
using OwnValuePath = std::pair<std::string, std::string>;

// The computation with its local definitions reordered; name, body and annotation unchanged.
DDefVertComp sortWithCurr(const RecordFieldTable& table, const OwnValuePath& path,
                          const DDefVertComp& computation);

// The result dependency list of a computation body whose local definitions bind `names`:
// per part of the result (a field path from it), the indices of the local definitions it uses.
FieldDeps genRecordDepsP(const RecordFieldTable& table,
                         const std::vector<std::vector<std::string>>& names, const DExpr& body);

}  // namespace lumbra
