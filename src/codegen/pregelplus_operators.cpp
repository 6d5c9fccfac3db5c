// The free operators that follow every struct of a Pregel+ program: stream out to an
// ibinstream and in from an obinstream, member by member in one order so that both sides
// agree, and equality for the records compared by value.
#include "codegen/lines.h"
#include "codegen/pregelplus_generator.h"

namespace lumbra {

namespace {

CodeLines streamOperator(int d, bool out, const std::string& name,
                         const std::vector<IRTypedName>& fields) {
  const std::string stream = out ? "ibinstream" : "obinstream";
  const std::string symbol = out ? "<<" : ">>";
  CodeLines body;
  for (const IRTypedName& f : fields) body.push_back(putDS(d + 1, "m " + symbol + " v." + f.first));
  body.push_back(gReturnStmt(d + 1, "m"));
  CodeLines lines{putDepth(d, stream + "& operator" + symbol + "(" + stream + "& m, " +
                                  (out ? "const " : "") + name + "& v)")};
  appendLines(lines, ggPutCBracket(d, body));
  return lines;
}

CodeLines equalityOperator(int d, const std::string& name, const std::vector<IRTypedName>& fields) {
  std::vector<std::string> comparisons;
  for (const IRTypedName& f : fields) comparisons.push_back("t1." + f.first + " == t2." + f.first);
  const std::string cond = comparisons.empty() ? "true" : joinTexts(comparisons, "&&");
  CodeLines lines{
      putDepth(d, "inline bool operator==(const " + name + "& t1, const " + name + "& t2)")};
  appendLines(lines, ggPutCBracket(d, CodeLines{gReturnStmt(d + 1, cond)}));
  return lines;
}

}  // namespace

CodeLines PregelPlusGenerator::ggOperators(int depth, const std::vector<OOperator>& ops,
                                           const std::string& name,
                                           const std::vector<IRTypedName>& fields) const {
  CodeLines out;
  for (OOperator op : ops) {
    switch (op) {
      case OOperator::LtLt:
        appendLines(out, streamOperator(depth, true, name, fields));
        break;
      case OOperator::GtGt:
        appendLines(out, streamOperator(depth, false, name, fields));
        break;
      case OOperator::EqEq:
        appendLines(out, equalityOperator(depth, name, fields));
        break;
    }
  }
  return out;
}

}  // namespace lumbra
