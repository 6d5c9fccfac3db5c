#pragma once
// Rewrites the vertex-table reads of a phase's computations so that they read the merged
// vertex record: the table of the graph being defined, or of the graph a loop or map reads,
// becomes an access through that graph's field "data_"<name> and its value "_snd".
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ast/tree.h"
#include "normalize/merged_record.h"

namespace lumbra {

using Rewrite = std::function<DExpr(const DExpr&)>;
using AccessRewrite = std::function<DExpr(const DFieldAcc&)>;

// The rewrite of a loop or a map over the graph variable g, for the phase n. It reads types,
// which must outlive it.
Rewrite sigma(const std::string& prog, const std::string& n, const std::string& g,
              const VertexTypes& types, const DTypeTerm& vt, const DTypeTerm& et);
Rewrite sigma(const std::string& prog, const std::string& n, const std::string& g,
              VertexTypes&& types, const DTypeTerm& vt, const DTypeTerm& et) = delete;
// The rewrite of an "Until" condition of the phase n: val becomes curr through data_n.
DExpr sigmaP(const std::string& prog, const std::string& n, const VertexTypes& types,
             const DTypeTerm& vt, const DTypeTerm& et, const DExpr& e);
// The rewrite of a map over the zip z, for the phase n.
DExpr sigmaZ(const DGraphExpr& z, const std::string& prog, const std::string& n,
             const VertexTypes& types, const DTypeTerm& vt, const DTypeTerm& et, const DExpr& e);
// The rewrite applied to the body of a local definition without local definitions.
DSmplDef applySigmaD(const Rewrite& rewrite, const DSmplDef& def);

// f applied to every field access of e that is not inside another one.
DExpr recToFieldAcc(const AccessRewrite& f, const DExpr& e);

// (table annotation, fields) of an access rewritten to read graph variable x.
std::pair<Ann, std::vector<DField>> addField(const std::string& x,
                                             const std::vector<DField>& fields,
                                             const Ann& accessAnn, const Ann& tableAnn,
                                             const VertexTypes& types, const std::string& prog);
// A val access under the zip z that reaches a graph variable, read from the previous step.
DExpr addFieldZ(const DGraphExpr& z, const std::vector<DField>& fields, const Ann& accessAnn,
                const Ann& tableAnn, const VertexTypes& types, const std::string& prog,
                const DVar& vertex);
// The fields left after walking down z to a graph variable, and that variable's name.
std::pair<std::vector<DField>, std::string> downToGVar(const std::vector<DField>& fields,
                                                       const DGraphExpr& z);
// The part of z the fields select, when it is itself a zip.
std::optional<DGraphExpr> isIncompleteAccess(const std::vector<DField>& fields,
                                             const DGraphExpr& z);
// The "Pair" value of a zip part, built from the values of its graph variables.
DExpr buildPairExpression(const DVar& vertex, const DGraphExpr& part, const VertexTypes& types,
                          const std::string& prog);

// Helpers on records and dependency lists for ordering a computation's definitions.
using DefIndices = std::vector<int>;
using FieldDeps = std::vector<std::pair<std::vector<std::string>, DefIndices>>;

// (constructor name, field names in declaration order).
std::pair<std::string, std::vector<std::string>> extractFields(const DRecordSpec& record);
// Right fold of list union, starting from the empty list.
DefIndices unions(const std::vector<DefIndices>& lists);
// One entry: the empty path with the union of all indices of all groups.
FieldDeps flatDeps(const std::vector<FieldDeps>& groups);

}  // namespace lumbra
