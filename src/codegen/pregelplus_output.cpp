// The output line of a Pregel+ vertex: its id, two blanks and its result fields, written
// with snprintf into a buffer sized for the longest line those fields can make.
#include <algorithm>
#include <string>

#include "codegen/lines.h"
#include "codegen/pregelplus_generator.h"
#include "codegen/pregelplus_parts.h"
#include "codegen/vertex_record.h"

namespace lumbra {

namespace {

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

std::vector<IRTypedName> toLineFields(const std::vector<IRTypeDecl>& decls,
                                      const IRVertexStruct& vs) {
  std::vector<IRTypedName> out;
  for (const IROwnedField& f : vs.doubledFields) {
    for (IRTypedName& leaf : inlineStruct(true, decls, f.first)) {
      out.push_back({sCurrName(leaf.first), leaf.second});
    }
  }
  for (const IROwnedField& f : vs.singleFields) {
    if (f.second < 0) continue;
    for (IRTypedName& leaf : inlineStruct(true, decls, f.first)) out.push_back(std::move(leaf));
  }
  return out;
}

int toLineBufferSize(const std::vector<IRTypedName>& fields) {
  // The id, two blanks, the fields with one blank between two, the line break and the zero.
  int size = 11 + 2 + 1 + 1;
  for (size_t i = 0; i < fields.size(); ++i) size += widthOf(fields[i].second) + (i > 0 ? 1 : 0);
  return std::max(size, 1000);
}

CodeLines PregelPlusGenerator::ggToLine(int d, const GenContext& ctx) const {
  const std::vector<IRTypedName> fields = toLineFields(ctx.typeDecls, ctx.vertexStruct);
  std::string format = "%d  ";
  std::string args = ", id";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) format += " ";
    format += conversionOf(fields[i].second);
    args += ", value()." + fields[i].first;
  }
  const std::string call = "snprintf(buf, " + std::to_string(toLineBufferSize(fields)) + ", \"" +
                           format + "\\n\"" + args + ");";
  CodeLines out{putDepth(d, "public: void toline(char *buf)")};
  appendLines(out, ggPutCBracket(d, CodeLines{putDepth(d + 1, call)}));
  return out;
}

}  // namespace lumbra
