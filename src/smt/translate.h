#pragma once
// The program's pieces as SMT-LIB text: the prelude that models every number as an extended
// real (sort _RP), a record as a datatype, the top-level simple definitions as solver
// functions and constants, and expressions as terms.
//
// Expressions are translated with a list of names for the aggregations met on the way: each
// aggregation takes the next name, in the order in which the names then stand in the text.
// Something the scripts cannot express throws ScriptUnsupported.
#include <string>
#include <vector>

#include "ast/tree.h"

namespace lumbra {

// The fixed prelude: 24 lines and an empty one.
const std::string& smtPrelude();

// The datatype block of the record, then one block per top-level simple definition.
std::vector<std::string> genDecls(const DRecordSpec& record, const List<DGroundDef>& defs);
std::string genRecord(const DRecordSpec& record);
std::string genSmplDef(const DSmplDef& def);

struct Translated {
  std::vector<std::string> namesLeft;  // the aggregation names not taken
  std::string text;
};

// The expression inside a let per local definition, in dependency order.
Translated genBody(const std::vector<std::string>& names, const List<DSmplDef>& defs,
                   const DExpr& e);
Translated genExpr(const std::vector<std::string>& names, const DExpr& e);

// The local definitions in an order in which each follows those it uses; among those ready,
// the first in source order comes first.
std::vector<DSmplDef> sortLocalDefs(const std::vector<DSmplDef>& defs);

// The head of an application of `name`; `paramType` is read for "==" only.
std::string genOp(const std::string& name, const std::string& paramType);
// The head of "!=" over values of the type named `paramType`.
std::string genEqOp(const std::string& paramType);
std::string genConst(const DConst& c);
// The name of a function type's parameter type.
std::string paramTypeName(const DTypeTerm& t);
// The first character in lower case: a record's constructor in the solver.
std::string toHL(const std::string& name);

}  // namespace lumbra
