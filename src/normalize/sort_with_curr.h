#pragma once
// Orders the local definitions of a vertex computation so that a definition that reads a part
// of the phase's own current value (through curr) comes after the definition computing it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ast/tree.h"

namespace lumbra {

// Per record declaration: its constructor name and its field names in order.
using RecordFieldTable = std::vector<std::pair<std::string, std::vector<std::string>>>;
// The two fields through which a computation reads its own value: the phase's data field and
// "_snd" (init and step) or "_fst" (judge).
using OwnValuePath = std::pair<std::string, std::string>;
// Parts of a computation's result (a field path from the result) and the indices of the local
// definitions each part uses.
using RecordDeps = std::vector<std::pair<std::vector<std::string>, std::vector<int64_t>>>;

// The computation with its local definitions reordered; name, body and annotation unchanged.
DDefVertComp sortWithCurr(const RecordFieldTable& table, const OwnValuePath& path,
                          const DDefVertComp& computation);

// The result dependency list of a computation body whose local definitions bind `names`.
RecordDeps genRecordDepsP(const RecordFieldTable& table,
                          const std::vector<std::vector<std::string>>& names, const DExpr& body);

}  // namespace lumbra
