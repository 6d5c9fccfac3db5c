// The output line of a Pregel+ vertex: its id, two blanks and its result fields, written
// with snprintf into a buffer sized for the longest line those fields can make.
#include <algorithm>
#include <string>

#include "ast/error.h"
#include "codegen/lines.h"
#include "codegen/pregelplus_parts.h"

namespace lumbra {

namespace {

const IRTypeDecl* findDecl(const List<IRTypeDecl>& decls, const std::string& name) {
  for (const IRTypeDecl& d : decls) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

// The leaf members a vertex field stands for, named as the vertex struct names them:
// record members joined to the field's name by "_", nested records expanded again.
void appendLeaves(const List<IRTypeDecl>& decls, const IRTypedName& field,
                  std::vector<IRTypedName>& out) {
  const IRType& t = field.second;
  if (t.is<IRSimpleType>()) {
    out.push_back(field);
    return;
  }
  const IRUserType* u = t.tryAs<IRUserType>();
  if (u == nullptr) throw InternalError("vertex field " + field.first + " of no record type");
  if (const IRTypeDecl* d = findDecl(decls, u->name)) {
    for (const IRTypedName& member : d->fieldList) {
      appendLeaves(decls, {field.first + "_" + member.first, member.second}, out);
    }
    return;
  }
  if (u->name == "Pair" && u->args.size() == 2) {
    appendLeaves(decls, {field.first + "__fst", u->args[0]}, out);
    appendLeaves(decls, {field.first + "__snd", u->args[1]}, out);
    return;
  }
  throw InternalError("vertex field " + field.first + " of the undeclared type " + u->name);
}

std::string conversionOf(const IRType& t) {
  if (t == irIntType() || t == irBoolType()) return "%d";
  if (t == irDoubleType()) return "%f";
  return "%p";
}

// The most characters one conversion can write: an int's sign and ten digits; a double's
// sign, 309 integer digits, the point and six decimals; a pointer's "0x" and 16 digits.
int widthOf(const IRType& t) {
  if (t == irIntType() || t == irBoolType()) return 11;
  if (t == irDoubleType()) return 317;
  return 18;
}

}  // namespace

std::vector<IRTypedName> toLineFields(const List<IRTypeDecl>& decls, const IRVertexStruct& vs) {
  std::vector<IRTypedName> out;
  for (const IROwnedField& f : vs.doubledFields) {
    std::vector<IRTypedName> leaves;
    appendLeaves(decls, f.first, leaves);
    for (IRTypedName& leaf : leaves) out.push_back({sCurrName(leaf.first), leaf.second});
  }
  for (const IROwnedField& f : vs.singleFields) {
    if (f.second < 0) continue;
    appendLeaves(decls, f.first, out);
  }
  return out;
}

int toLineBufferSize(const std::vector<IRTypedName>& fields) {
  // The id, two blanks, the fields with one blank between two, the line break and the zero.
  int size = 11 + 2 + 1 + 1;
  for (size_t i = 0; i < fields.size(); ++i) size += widthOf(fields[i].second) + (i > 0 ? 1 : 0);
  return std::max(size, 1000);
}

CodeLines ppToLine(int d, const List<IRTypeDecl>& decls, const IRVertexStruct& vs) {
  const std::vector<IRTypedName> fields = toLineFields(decls, vs);
  std::string format = "%d  ";
  std::string args = ", id";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) format += " ";
    format += conversionOf(fields[i].second);
    args += ", value()." + fields[i].first;
  }
  const std::string call = "snprintf(buf, " + std::to_string(toLineBufferSize(fields)) +
                           ", \"" + format + "\\n\"" + args + ");";
  CodeLines out{putDepth(d, "public: void toline(char *buf)")};
  appendLines(out, ggPutCBracket(d, CodeLines{putDepth(d + 1, call)}));
  return out;
}

}  // namespace lumbra
