/*
 * Builds the file name and the text of a program at a normalization level, either as plain source
 * or with types and dependencies. The typed printer is a set of ppt overloads that call one
 * another down the tree and return lists of lines, so an outer construct can put a header,
 * indentation or parentheses around what an inner one gave. Types and dependencies are read from
 * DASTData annotations, so the tree must carry them before typed printing starts. Conditionals,
 * tuples and definition bodies may span several lines, while arguments, aggregations and graph
 * expressions are joined into one.
 */
#include "normalize/program_text.h"

#include <vector>

#include "ast/access.h"
#include "ast/error.h"
#include "ast/types.h"

namespace lumbra {

namespace {

// The last line gets its newline too, and a program without lines gives an empty text.
std::string fileText(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A program function named p at level 4 with ".lmb" gives "p__N4.lmb", so the levels of one
// program do not overwrite one another.
std::string fileName(const DProgramSpec& program, int64_t level, const char* extension) {
  return getPName(program) + "__N" + std::to_string(level) + extension;
}

}  // namespace

std::pair<std::string, std::string> ppprintStrP(int64_t level, const DProgramSpec& program) {
  return {fileName(program, level, ".lmb"), fileText(ppProgramSpec(program))};
}

std::pair<std::string, std::string> pptprintStrP(int64_t level, const DProgramSpec& program) {
  return {fileName(program, level, ".tlmb"), fileText(ppt(program))};
}

std::string getPName(const DProgramSpec& program) { return getName(program.prog.name); }

namespace {

// Another kind of annotation ends the printing with an error that shows it, instead of leaving a
// type out. The returned reference points into ann and is valid only as long as ann is.
const DASTData& astData(const Ann& ann) {
  if (const auto* d = std::get_if<DASTData>(&ann.v)) return *d;
  throw InternalError("the typed printer needs DASTData annotations, found " + show(ann));
}

// T(x): the type of the node's own annotation.
template <class T>
std::string typeText(const T& node) {
  return prettyShow(astData(getData(node)).typeOf);
}

// D(x): the dependency comment of a definition.
template <class T>
std::string dep(const T& node) {
  return "  -- depends on " + ppList(",", astData(getData(node)).depOf);
}

std::string typeSig(const DFun& f) { return ppFun(f) + "::" + typeText(f); }
std::string typeSigV(const DVar& v) { return ppVar(v) + "::" + typeText(v); }
std::string typeSigC(const DConst& c) { return ppConst(c) + "::" + typeText(c); }

// The lines in parentheses: "(" before the first line, one blank before the others. A
// construct without lines (an empty tuple) becomes "()".
Lines encloseP(Lines lines) {
  // The added empty line gives back() an element to close. The lines a and b become "(a" and "
  // b)".
  if (lines.empty()) lines.push_back("");
  lines.back() += ")";
  return indentWith("(", lines);
}

// ((e)::T) for the lines e of the node x.
template <class T>
Lines addSig(const T& x, const Lines& lines) {
  // The inner parentheses must be closed before the type is appended, so that the type applies to
  // the whole expression: "x + 1" of type Int becomes "((x + 1)::Int)".
  Lines inner = encloseP(lines);
  inner.back() += "::" + typeText(x);
  return encloseP(std::move(inner));
}

// Used where a part has to fit within one line, such as an argument or a condition that itself
// printed as several lines.
std::string flatEP(const Lines& lines) { return ppList(" ", lines); }

// Each field brings its own ".^", so the fields a and b give ".^a.^b" and an empty path adds
// nothing after the table or edge.
std::string fieldPath(const std::vector<DField>& path) {
  std::string out;
  for (const DField& f : path) out += ".^" + ppField(f);
  return out;
}

template <class TSeq, class T = typename TSeq::value_type>
std::vector<Lines> typedEach(const TSeq& nodes) {
  // The lines stay grouped per node, so that callers can still put a separator between nodes
  // rather than between lines.
  std::vector<Lines> out;
  for (const T& n : nodes) out.push_back(ppt(n));
  return out;
}

// Local definitions separated by ";", as vertex functions, graph functions and programs have them.
template <class TSeq, class T = typename TSeq::value_type>
Lines separated(const TSeq& defs) {
  return concatLines(insList(";", "", typedEach(defs)));
}

// The body below the header: indented, after the local definitions when there are any.
Lines block(bool hasLocals, const Lines& locals, const Lines& body) {
  // Without local definitions the locals argument is ignored, so callers may pass the lines of an
  // empty list.
  return indent(hasLocals ? let_in(locals, body) : body);
}

// Signature line and header line of a simple definition, then its block. Its local
// definitions follow one another without ";".
template <class Def>
Lines simpleDef(const std::string& signature, const std::string& header, const Def& d) {
  // Works for functions, variables and tuples alike, since it needs only the defs and body
  // members. The header keeps a line of its own even when the body is short.
  return append({signature, header},
                block(!d.defs.empty(), concatLines(typedEach(d.defs)), ppt(d.body)));
}

// Vertex functions start the body on the header's line when they have no local definitions.
template <class Def>
Lines vertexFunction(const Def& d, const std::string& header) {
  const Lines signature{typeSig(d.name) + dep(d)};
  if (d.defs.empty()) return append(signature, indentWith(header, ppt(d.body)));
  return append(append(signature, {header}), indent(let_in(separated(d.defs), ppt(d.body))));
}

}  // namespace

Lines ppt(const DRecordSpec& n) { return ppRecordSpec(n); }

// Only a variable printed on its own shows its dependencies; inside an expression the DVExp case
// uses the signature alone.
Lines ppt(const DVar& n) { return {typeSigV(n) + dep(n)}; }

Lines ppt(const DExpr& n) {
  if (const auto* x = n.tryAs<DIf>()) {
    return addSig(n, append(append(indentWith("if ", ppt(*x->cond)), indentWith("then ", ppt(*x->thenE))),
                            indentWith("else ", ppt(*x->elseE))));
  }
  // These parentheses belong to the tuple itself; addSig puts its own two pairs around them.
  if (const auto* x = n.tryAs<DTuple>())
    return addSig(n, indentWith("(", concatLines(insList(",", ")", typedEach(x->items)))));
  if (const auto* x = n.tryAs<DFunAp>()) {
    // The function name is printed without its type, and each argument becomes one word. With f
    // applied to x, both results of type Int, the text is "((f (x::Int))::Int)".
    std::vector<std::string> words{ppFun(x->fun)};
    for (const DExpr& a : x->args) words.push_back(flatEP(ppt(a)));
    return addSig(n, {ppList(" ", words)});
  }
  if (const auto* x = n.tryAs<DConsAp>()) {
    std::vector<std::string> words{ppConstructor(x->cons)};
    for (const DExpr& a : x->args) words.push_back(flatEP(ppt(a)));
    return addSig(n, {ppList(" ", words)});
  }
  if (const auto* x = n.tryAs<DFieldAcc>()) return addSig(n, {ppTableExpr(x->table) + fieldPath(x->path)});
  if (const auto* x = n.tryAs<DFieldAccE>()) return addSig(n, {ppEdge(x->edge) + fieldPath(x->path)});
  if (const auto* x = n.tryAs<DAggr>()) {
    // The text starts with its own comma, so that nothing trails the generator when there are no
    // conditions; two conditions c and d give ",c,d".
    std::string conds;
    if (!x->conds.empty()) {
      std::vector<std::string> cs;
      for (const DExpr& c : x->conds) cs.push_back(flatEP(ppt(c)));
      conds = "," + ppList(",", cs);
    }
    return addSig(n, {ppAgg(x->agg) + " [ " + flatEP(ppt(*x->body)) + " | " + ppGen(x->gen) + conds +
                      " ] "});
  }
  // A variable or constant already carries its type in the signature, so one pair of parentheses
  // is enough and addSig is not used.
  if (const auto* x = n.tryAs<DVExp>()) return {"(" + typeSigV(x->var) + ")"};
  if (const auto* x = n.tryAs<DCExp>()) return {"(" + typeSigC(x->c) + ")"};
  throw InternalError("the typed printer met DCheckTerm, which is never made from source");
}

Lines ppt(const DTermination& n) {
  if (n.is<DTermF>()) return {"Fixpoint"};
  if (const auto* x = n.tryAs<DTermI>()) return {"(Iter (" + ppList(" ", ppt(x->count)) + "))"};
  if (const auto* x = n.tryAs<DTermU>()) return {"(Until (\\g->" + ppList(" ", ppt(x->pred)) + "))"};
  throw InternalError("the typed printer met DTermV2H, which is never made from source");
}

Lines ppt(const DGraphExpr& n) {
  // Terminations and graph expressions each print as exactly one line, so every append of their
  // lines adds one word and the result is again one line. A gmap of f over g, with g of type A and
  // the result of type B, gives "(gmap f (g::A)::B)".
  std::vector<std::string> words;
  if (const auto* x = n.tryAs<DPregel>()) {
    words = append({"pregel", ppFun(x->init), ppFun(x->step)}, append(ppt(x->term), ppt(*x->input)));
  } else if (const auto* x = n.tryAs<DGMap>()) {
    words = append({"gmap", ppFun(x->fun)}, ppt(*x->input));
  } else if (const auto* x = n.tryAs<DGZip>()) {
    words = append({"gzip"}, append(ppt(*x->first), ppt(*x->second)));
  } else if (const auto* x = n.tryAs<DGIter>()) {
    words = append({"iter", ppFun(x->first), ppFun(x->second)}, append(ppt(x->term), ppt(*x->input)));
  } else {
    words = {ppVar(n.as<DGVar>().var)};
  }
  return {"(" + ppList(" ", words) + "::" + typeText(n) + ")"};
}

Lines ppt(const DDefGraphVar& n) {
  return append({typeSigV(n.name) + dep(n)}, indentWith(ppVar(n.name) + " = ", ppt(n.value)));
}

Lines ppt(const DSmplDef& n) {
  if (const auto* x = n.tryAs<DDefFun>()) {
    // The parameters appear by name only, as their types are part of the function's signature on
    // the line above.
    std::vector<std::string> params;
    for (const DVar& p : x->params) params.push_back(ppVar(p));
    return simpleDef(typeSig(x->name) + dep(n), ppFun(x->name) + " " + ppList(" ", params) + " = ", *x);
  }
  if (const auto* x = n.tryAs<DDefVar>())
    return simpleDef(typeSigV(x->name) + dep(n), ppVar(x->name) + " = ", *x);
  // A tuple definition has no single name to take a type from, so the type comes from the
  // annotation of the definition. The other two forms take it from the name, and all three take
  // the dependencies from the definition.
  const DDefTuple& t = n.as<DDefTuple>();
  std::vector<std::string> names;
  for (const DVar& v : t.names) names.push_back(ppVar(v));
  const std::string p = "(" + ppList(", ", names) + ")";
  return simpleDef(p + "::" + typeText(n) + dep(n), p + " = ", t);
}

Lines ppt(const DDefGraphFun& n) {
  return append({typeSig(n.name) + dep(n), ppFun(n.name) + " " + ppVar(n.param) + " = "},
                block(!n.gvars.empty(), separated(n.gvars), ppt(n.result)));
}

Lines ppt(const DDefVertInit& n) { return vertexFunction(n, ppFun(n.name) + " v = "); }

Lines ppt(const DDefVertComp& n) { return vertexFunction(n, ppFun(n.name) + " v prev curr = "); }

Lines ppt(const DGroundDef& n) {
  // The overload is chosen by the type of the wrapped definition; the wrapper's own annotation is
  // not printed.
  return std::visit([](const auto& g) { return ppt(g.def); }, n.v);
}

Lines ppt(const DProg& n) {
  return append({typeSig(n.name) + dep(n), ppFun(n.name) + " g = "},
                block(!n.defs.empty(), separated(n.defs), ppt(n.result)));
}

Lines ppt(const DProgramSpec& n) {
  Lines out;
  for (const DRecordSpec& r : n.records) out = append(std::move(out), ppt(r));
  return append(std::move(out), ppt(n.prog));
}

}  // namespace lumbra
