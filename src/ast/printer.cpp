/*
 * Turns tree nodes back into program text by walking the tree. Construct printers return lists of
 * lines, and a parent places the lines of its parts by prefixing, indenting or adding marks at
 * line ends. Inside an expression, emitExpr instead hands the prefix and column down to nested ifs
 * and tuples, while operands and arguments are flattened into one parenthesized line. The
 * functions share no state, so they can be called in any order. Node kinds that cannot come from
 * source raise InternalError.
 */
#include "ast/printer.h"
#include "ast/stack_guard.h"

#include <cmath>
#include <utility>

#include "ast/access.h"
#include "ast/error.h"
#include "ast/show.h"

namespace lumbra {

namespace {
// Declared ahead because the two recurse into each other: emitExpr calls it for leaves, and it
// comes back to emitExpr through flatE, flatE2 and ppExpr for operands.
std::string ppExprLine(const DExpr& e);
}  // namespace

// ---- Construct printers ----

Lines ppProgramSpec(const DProgramSpec& p) {
  // Records come first, in their stored order, and the program follows without a blank line
  // between.
  Lines out;
  for (const DRecordSpec& r : p.records) {
    const Lines rec = ppRecordSpec(r);
    out.insert(out.end(), rec.begin(), rec.end());
  }
  const Lines prog = ppProg(p.prog);
  out.insert(out.end(), prog.begin(), prog.end());
  return out;
}

namespace {

// Definitions separated by ";" and the whole put after "let "; the body after "in ".
template <class DefSeq, class Printer, class Def = typename DefSeq::value_type>
Lines letBlock(const DefSeq& defs, Printer print, const Lines& body) {
  std::vector<Lines> printed;
  for (const Def& d : defs) printed.push_back(print(d));
  // The last definition gets an empty terminator, so ";" stands only between definitions.
  // Definitions a and b with the values 1 and 2 give "let a = ", "      1;", "    b = ", "      2"
  // and then "in " with the body, all shifted right by two more blanks.
  return indent(let_in(concatLines(insList(";", "", std::move(printed))), body));
}

// The header on its own line, then either the local block or the body indented below it.
Lines headedBody(const std::string& header, const std::vector<DSmplDef>& defs, const DExpr& body) {
  Lines out{header};
  if (defs.empty()) return append(std::move(out), indent(ppExpr(body)));
  return append(std::move(out), letBlock(defs, ppSmplDef, ppExpr(body)));
}

// Vertex functions start the body on the header's line when they have no local definitions.
Lines vertexFunction(const std::string& header, const std::vector<DSmplDef>& defs,
                     const DExpr& body) {
  // Further lines of the body are aligned under its first character, since indentWith pads by the
  // length of the header.
  if (defs.empty()) return indentWith(header, ppExpr(body));
  return append(Lines{header}, letBlock(defs, ppSmplDef, ppExpr(body)));
}

std::string paramNames(const std::vector<DVar>& params) {
  return ppList(" ", namesOf(params));
}

std::string fieldPath(const std::vector<DField>& path) {
  std::string out;
  // The path { a, b } gives ".^a.^b"; an empty path adds nothing.
  for (const DField& f : path) out += ".^" + f.name;
  return out;
}

std::string oneLine(const Lines& lines) {
  // Taking the front loses nothing: addParen throws unless there is exactly one line, and each
  // form of ppGraphExpr returns one.
  return addParen(lines).front();
}

}  // namespace

namespace {

// Appends the lines of e to out as indentWith(first, ...) would give them: the first line
// after `first`, every further line after `col` blanks. Nested ifs and tuples pass their
// prefixes down instead of re-indenting the lines of their parts at every level, so each
// line is built once and printing costs the size of the text.
void emitExpr(Lines& out, const DExpr& e, const std::string& first, size_t col) {
  // Nested ifs and tuples recurse through here, and so do the operands that ppExprLine flattens.
  // The check stops a tree that is too deep with a UserError before the stack runs out, provided
  // the stack's bounds are known.
  checkStackDepth();
  if (const auto* x = e.tryAs<DIf>()) {
    const std::string blanks(col, ' ');
    // The column passed down grows by the width of the keyword, 3 for "if " and 5 for "then " and
    // "else ". An if inside the then branch at column 0 starts as "then if c", and its own "then"
    // follows after 5 blanks.
    emitExpr(out, *x->cond, first + "if ", col + 3);
    emitExpr(out, *x->thenE, blanks + "then ", col + 5);
    emitExpr(out, *x->elseE, blanks + "else ", col + 5);
    return;
  }
  if (const auto* x = e.tryAs<DTuple>()) {
    // An item without lines gets a line of its own for its separator or the closing
    // parenthesis, as insList gives it.
    const std::string itemBlanks(col + 1, ' ');
    // The tuple of 1 and 2 at column 0 becomes "(1," and " 2)", the extra blank lining items up
    // behind the parenthesis. With no items the loop does not run and no line is added, not even
    // the prefix.
    for (size_t i = 0; i < x->items.size(); ++i) {
      const std::string itemFirst = i == 0 ? first + "(" : itemBlanks;
      const std::string mark = i + 1 == x->items.size() ? ")" : ",";
      // Remembered to detect an item that added no line; without it the mark would land on the
      // line of whatever was printed before, or on no line at all.
      const size_t before = out.size();
      emitExpr(out, x->items[i], itemFirst, col + 1);
      if (out.size() == before)
        out.push_back(itemFirst + mark);
      else
        out.back() += mark;
    }
    return;
  }
  out.push_back(first + ppExprLine(e));
}

// The one-line forms of every expression that is neither an if nor a tuple.
std::string ppExprLine(const DExpr& e) {
  if (const auto* x = e.tryAs<DFunAp>()) {
    // Infix form needs exactly two arguments: "+" on 1 and x gives "(1) + (x)". With another count
    // the operator is printed in front as "(+)", like a named function.
    if (const auto* op = x->fun.tryAs<DBinOp>(); op && x->args.size() == 2)
      return flatE(x->args[0]) + " " + op->op + " " + flatE(x->args[1]);
    std::vector<std::string> words{ppFun(x->fun)};
    for (const DExpr& a : x->args) words.push_back(flatE(a));
    return ppList(" ", words);
  }
  if (const auto* x = e.tryAs<DConsAp>()) {
    std::vector<std::string> words{ppConstructor(x->cons)};
    for (const DExpr& a : x->args) words.push_back(flatE(a));
    return ppList(" ", words);
  }
  if (const auto* x = e.tryAs<DFieldAcc>()) return ppTableExpr(x->table) + fieldPath(x->path);
  if (const auto* x = e.tryAs<DFieldAccE>()) return ppEdge(x->edge) + fieldPath(x->path);
  if (const auto* x = e.tryAs<DAggr>()) {
    std::string conds;
    // The leading comma separates the conditions from the generator, so it must appear only when
    // there are some: "u <- g,(a),(b)" against plain "u <- g".
    if (!x->conds.empty()) {
      std::vector<std::string> cs;
      for (const DExpr& c : x->conds) cs.push_back(flatE(c));
      conds = "," + ppList(",", cs);
    }
    // The body stands between "[" and "|" and so needs no parentheses, unlike the conditions.
    return ppAgg(x->agg) + " [ " + flatE2(*x->body) + " | " + ppGen(x->gen) + conds + " ] ";
  }
  if (const auto* x = e.tryAs<DVExp>()) return ppVar(x->var);
  if (const auto* x = e.tryAs<DCExp>()) return ppConst(x->c);
  throw InternalError("the source printer met DCheckTerm, which is never made from source");
}

}  // namespace

// Lines start at column 0 with no prefix; callers shift them with indentWith. The result is empty
// for an empty tuple, so callers must not assume a first line.
Lines ppExpr(const DExpr& e) {
  Lines out;
  emitExpr(out, e, "", 0);
  return out;
}

// Each form returns exactly one line, which oneLine depends on for the nested inputs. Mapping f
// over the graph g gives "gmap f (g)". A new form that spans several lines would make addParen
// throw.
Lines ppGraphExpr(const DGraphExpr& g) {
  if (const auto* x = g.tryAs<DPregel>()) {
    return {ppList(" ", {"lumbra", ppFun(x->init), ppFun(x->step), ppTermination(x->term),
                         oneLine(ppGraphExpr(*x->input))})};
  }
  if (const auto* x = g.tryAs<DGMap>())
    return {ppList(" ", {"gmap", ppFun(x->fun), oneLine(ppGraphExpr(*x->input))})};
  if (const auto* x = g.tryAs<DGZip>()) {
    return {ppList(" ", {"gzip", oneLine(ppGraphExpr(*x->first)), oneLine(ppGraphExpr(*x->second))})};
  }
  if (const auto* x = g.tryAs<DGIter>()) {
    return {ppList(" ", {"giter", ppFun(x->first), ppFun(x->second), ppTermination(x->term),
                         oneLine(ppGraphExpr(*x->input))})};
  }
  return {ppVar(g.as<DGVar>().var)};
}

Lines ppDefGraphVar(const DDefGraphVar& d) {
  return indentWith(ppVar(d.name) + " = ", ppGraphExpr(d.value));
}

Lines ppDefGraphFun(const DDefGraphFun& d) {
  // The header stays on a line of its own, and the result goes below it either way, indented or
  // behind "in ".
  const Lines out{ppFun(d.name) + " " + ppVar(d.param) + " = "};
  const Lines result = ppGraphExpr(d.result);
  if (d.gvars.empty()) return append(out, indent(result));
  return append(out, letBlock(d.gvars, ppDefGraphVar, result));
}

Lines ppSmplDef(const DSmplDef& d) {
  if (const auto* x = d.tryAs<DDefFun>())
    return headedBody(ppFun(x->name) + " " + paramNames(x->params) + " = ", x->defs, x->body);
  if (const auto* x = d.tryAs<DDefVar>()) return headedBody(ppVar(x->name) + " = ", x->defs, x->body);
  const DDefTuple& t = d.as<DDefTuple>();
  const std::vector<std::string> names = namesOf(t.names);
  return headedBody("(" + ppList(", ", names) + ") = ", t.defs, t.body);
}

Lines ppDefVertComp(const DDefVertComp& d) {
  // The parameter names are fixed text rather than part of the node; "prev" and "curr" are the
  // words ppTableExpr prints for table accesses.
  return vertexFunction(ppFun(d.name) + " v prev curr = ", d.defs, d.body);
}

Lines ppDefVertInit(const DDefVertInit& d) {
  return vertexFunction(ppFun(d.name) + " v = ", d.defs, d.body);
}

Lines ppGroundDef(const DGroundDef& d) {
  if (const auto* x = d.tryAs<DGDefVC>()) return ppDefVertComp(x->def);
  if (const auto* x = d.tryAs<DGDefVI>()) return ppDefVertInit(x->def);
  if (const auto* x = d.tryAs<DGDefGV>()) return ppDefGraphVar(x->def);
  if (const auto* x = d.tryAs<DGDefGF>()) return ppDefGraphFun(x->def);
  return ppSmplDef(d.as<DGDefSmpl>().def);
}

Lines ppProg(const DProg& p) {
  const Lines out{ppFun(p.name) + " g = "};
  const Lines result = ppGraphExpr(p.result);
  if (p.defs.empty()) return append(out, indent(result));
  return append(out, letBlock(p.defs, ppGroundDef, result));
}

Lines ppRecordSpec(const DRecordSpec& r) {
  // The record's name serves as both type and constructor: a record R with an Int field a gives
  // "data R = R{a::Int} deriving (Eq, Show)".
  const std::string& n = r.name.name;
  std::vector<std::string> fields;
  for (const auto& [field, type] : r.fieldTypes) fields.push_back(ppField(field) + "::" + ppType(type));
  return {"data " + n + " = " + n + "{" + ppList(", ", fields) + "} deriving (Eq, Show)"};
}

// ---- Layout helpers ----

Lines indentWith(const std::string& prefix, const Lines& lines) {
  Lines out;
  out.reserve(lines.size());
  // Blanks as wide as the prefix keep later lines in the column where the first one starts: "in "
  // before "x" and "y" gives "in x" and "   y". An empty list stays empty.
  const std::string blanks(prefix.size(), ' ');
  for (size_t i = 0; i < lines.size(); ++i) out.push_back((i == 0 ? prefix : blanks) + lines[i]);
  return out;
}

Lines indent(const Lines& lines) { return indentWith("  ", lines); }

Lines let_in(const Lines& defs, const Lines& body) {
  return append(indentWith("let ", defs), indentWith("in ", body));
}

// A construct without lines (an empty tuple) gets a line of its own for its separator or
// terminator, so that no separator and no closing parenthesis is lost.
std::vector<Lines> insList(const std::string& separator, const std::string& terminator,
                           std::vector<Lines> items) {
  for (size_t i = 0; i < items.size(); ++i) {
    // With ";" and an empty terminator, the constructs {"a", "b"} and {"c"} become {"a", "b;"} and
    // {"c"}: the mark goes to the end of a construct's last line.
    const std::string& mark = i + 1 == items.size() ? terminator : separator;
    if (items[i].empty())
      items[i].push_back(mark);
    else
      items[i].back() += mark;
  }
  return items;
}

std::string ppList(const std::string& separator, const std::vector<std::string>& texts) {
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) out += separator;
    out += texts[i];
  }
  return out;
}

std::string enclose(const std::string& text) { return "(" + text + ")"; }

Lines addParen(const Lines& lines) {
  // One pair of parentheses is put around a single line only; any other number of lines is an
  // error of the calling printer, not of the user's program.
  if (lines.size() != 1)
    throw InternalError("addParen of " + std::to_string(lines.size()) + " lines instead of one");
  return {enclose(lines.front())};
}

std::string removeMultiSpace(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Each blank is compared with the character before it in the input, not the output, so a run of
  // any length shrinks to its first blank.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == ' ' && i > 0 && text[i - 1] == ' ')) out += text[i];
  return out;
}

Lines append(Lines a, const Lines& b) {
  // The first list is taken by value so that callers can move theirs in and have it extended
  // without a copy.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Lines concatLines(const std::vector<Lines>& constructs) {
  Lines out;
  for (const Lines& c : constructs) out.insert(out.end(), c.begin(), c.end());
  return out;
}

// ---- One-line forms ----

std::string flattening(const Lines& lines) { return removeMultiSpace(ppList(" ", lines)); }
// Parentheses are added even around a plain name, so no operand needs a check of operator
// precedence.
std::string flatE(const DExpr& e) { return enclose(flatE2(e)); }
// Layout blanks survive the join: the tuple lines "(1," and " 2)" become "(1,  2)". Only
// flattening squeezes them.
std::string flatE2(const DExpr& e) { return ppList(" ", ppExpr(e)); }

// ---- Leaf printers ----

std::string ppVar(const DVar& v) { return v.name; }
std::string ppField(const DField& f) { return f.name; }
std::string ppConstructor(const DConstructor& c) { return c.name; }

std::string ppFun(const DFun& f) {
  if (const auto* op = f.tryAs<DBinOp>()) return enclose(op->op);
  return f.as<DFunName>().name;
}

// The node's content is not used: the generators in ppGen bind the edge as "e", and this must stay
// the same name.
std::string ppEdge(const DEdge&) { return "e"; }

std::string ppTableExpr(const DTableExpr& t) {
  if (const auto* x = t.tryAs<DPrev>()) return "prev " + ppVar(x->v);
  if (const auto* x = t.tryAs<DCurr>()) return "curr " + ppVar(x->v);
  return "val " + ppVar(t.as<DVal>().v);
}

std::string ppGen(const DGen& g) {
  if (g.is<DGenI>()) return "(e, u) <- is v";
  if (g.is<DGenO>()) return "(e, u) <- rs v";
  return "u <- g";
}

std::string ppConst(const DConst& c) {
  if (const auto* x = c.tryAs<DCInt>()) return std::to_string(x->value);
  if (const auto* x = c.tryAs<DCBool>()) return x->value ? "True" : "False";
  if (const auto* x = c.tryAs<DCString>()) return x->value;
  const double d = c.as<DCDouble>().value;
  // NaN is handled before the sign, because it can carry a sign bit too. Testing signbit rather
  // than "< 0" keeps the sign of negative zero, printed as "-0.0".
  if (std::isnan(d)) return "NaN";
  return (std::signbit(d) ? "-" : "") + showDoubleMagnitude(std::fabs(d));
}

std::string ppAgg(const DAgg& a) {
  if (a.is<DAggMin>()) return "minimum";
  if (a.is<DAggMax>()) return "maximum";
  if (a.is<DAggSum>()) return "sum";
  if (a.is<DAggProd>()) return "prod";
  if (a.is<DAggAnd>()) return "and";
  if (a.is<DAggOr>()) return "or";
  if (const auto* x = a.tryAs<DAggChoice>()) return "random " + flatE(*x->defaultValue);
  throw InternalError("the source printer met DTupledAgg, which is never made from source");
}

std::string ppTermination(const DTermination& t) {
  if (t.is<DTermF>()) return "Fix";
  // The outer parentheses make the termination a single argument in the text ppGraphExpr builds,
  // as in "(Iter (10))"; "Fix" and "V2H" are single words and need none.
  if (const auto* x = t.tryAs<DTermI>()) return "(Iter (" + ppList(" ", ppExpr(x->count)) + "))";
  if (const auto* x = t.tryAs<DTermU>()) return "(Until (\\g->" + ppList(" ", ppExpr(x->pred)) + "))";
  return "V2H";
}

std::string ppType(const DType& t) {
  if (t.is<DTInt>()) return "Int";
  if (t.is<DTBool>()) return "Bool";
  if (t.is<DTString>()) return "String";
  if (t.is<DTDouble>()) return "Double";
  if (const auto* x = t.tryAs<DTTuple>()) {
    std::vector<std::string> items;
    for (const DType& item : x->items) items.push_back(ppType(item));
    return "(" + ppList(", ", items) + ")";
  }
  const DTRecord& r = t.as<DTRecord>();
  // A record type without parameters is a bare name; with them it is parenthesized, so that it can
  // itself be a parameter, as in "(P (Q Int) Bool)".
  if (r.params.empty()) return ppConstructor(r.name);
  std::string out = "(" + ppConstructor(r.name);
  for (const DType& p : r.params) out += " " + ppType(p);
  return out + ")";
}

// ---- One line of a node ----

std::string prettyShow(const DExpr& n) { return flattening(ppExpr(n)); }
// The lines "a = " and "  1" are joined and their blanks squeezed, giving "a = 1".
std::string prettyShow(const DSmplDef& n) { return flattening(ppSmplDef(n)); }
std::string prettyShow(const DDefVertComp& n) { return flattening(ppDefVertComp(n)); }
std::string prettyShow(const DDefVertInit& n) { return flattening(ppDefVertInit(n)); }
std::string prettyShow(const DDefGraphVar& n) { return flattening(ppDefGraphVar(n)); }
std::string prettyShow(const DDefGraphFun& n) { return flattening(ppDefGraphFun(n)); }
std::string prettyShow(const DProg& n) { return flattening(ppProg(n)); }

}  // namespace lumbra
