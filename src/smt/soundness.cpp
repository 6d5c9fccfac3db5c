/*
 * Walks a step function once, gathers what the script would model differently into a Findings, and
 * turns the first hit into a sentence giving the reason. Both entry points begin with
 * commonReason, which also fills the Findings, and then run one test of their own over the
 * aggregations it collected. Names used in the step lead on to the program's top-level
 * definitions, whose names and divisions are tested as well. Findings holds pointers into the
 * tree, so it must not outlive the step it was filled from.
 */
#include "smt/soundness.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ast/access.h"

namespace lumbra {

namespace {

// What one walk over a step function (or a top-level definition) finds.
struct Findings {
  std::vector<const DAggr*> aggrs;  // every aggregation, nested ones included
  bool receiverReadInAggr = false;  // a table read of another vertex than u inside one
  bool valRead = false;
  // The value 1 doubles as the mark for nothing found. When several accesses differ from it, the
  // length of the last one walked is reported.
  size_t oddPathLength = 1;         // a field access with other than one field, if any
  bool intDivision = false;         // integer / or mod
  std::vector<std::string> capturing;  // local names that are names of the scripts
  // Seeds the search through the top-level definitions. Local names and duplicates may stand here:
  // the search drops names that no top-level definition has and definitions it has already
  // visited.
  std::vector<std::string> used;       // names of functions and variables used
};

// An empty string is no number, so a bare prefix does not pass for a numbered name.
bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The names the scripts bind around or inside the step function.
bool isScriptName(const std::string& n) {
  if (n == "vx" || n == "mx" || n == "e" || n == "w" || n == "v1" || n == "v2") return true;
  // Numbered names need digits alone after the prefix: m12 leaves 12 and matches, 2m3 leaves 3 and
  // matches, while max leaves ax and does not.
  if (n.size() > 1 && n[0] == 'm') return allDigits(n.substr(1));
  if (n.size() > 2 && n[0] == '2' && n[1] == 'm') return allDigits(n.substr(2));
  return false;
}

// Names the scripts give a meaning of their own: the built-ins they translate, the solver's
// own functions that pass through, and the prelude's definitions.
bool isTranslatedBuiltin(const std::string& n) {
  static const std::unordered_set<std::string> names{
      "min",  "max",    "neg",     "mod",     "not",  "div",    "abs",   "rem",   "and",
      "or",   "xor",    "ite",     "distinct", "to_real", "to_int", "is_int", "let", "select",
      "store", "_RP",   "_pinf",   "_ninf",   "_nan", "_rv",    "_val",  "_isReal", "_eq",
      "_neq", "_gt",    "_lt",     "_add",    "_mult", "_div",  "_neg",  "_min",  "_max"};
  return names.count(n) > 0;
}

// Takes the type of the first operand from an operator's function type. An empty result means that
// no type name could be found, and the caller has to treat it as unknown.
std::string typeNameOf(const Ann& ann) {
  const DTypeTerm& t = getType(ann);
  const auto* fn = t.tryAs<DTypeCon>();
  if (fn == nullptr || fn->params.empty()) return "";
  if (const auto* c = fn->params[0].tryAs<DTypeCon>()) return c->name;
  return "";  // a type variable: it may stand for Int
}

void scanExpr(const DExpr& e, bool inAggr, Findings& f);
void scanDefs(const List<DSmplDef>& defs, Findings& f);

// Inside an aggregation only a table read through u passes; outside one the vertex variable is not
// looked at.
void scanTable(const DTableExpr& t, bool inAggr, Findings& f) {
  if (t.is<DVal>()) f.valRead = true;
  const DVar& v = t.is<DPrev>() ? t.as<DPrev>().v : t.is<DCurr>() ? t.as<DCurr>().v
                                                                   : t.as<DVal>().v;
  if (inAggr && v.name != "u") f.receiverReadInAggr = true;
}

// inAggr only ever turns on: the parts of an aggregation are walked with true, and the other
// branches hand down what they were given. A table read deep inside a nested expression therefore
// still knows that it belongs to an aggregation.
void scanExpr(const DExpr& e, bool inAggr, Findings& f) {
  if (const auto* x = e.tryAs<DIf>()) {
    scanExpr(*x->cond, inAggr, f);
    scanExpr(*x->thenE, inAggr, f);
    scanExpr(*x->elseE, inAggr, f);
  } else if (const auto* x = e.tryAs<DTuple>()) {
    for (const DExpr& i : x->items) scanExpr(i, inAggr, f);
  } else if (const auto* x = e.tryAs<DFunAp>()) {
    if (const auto* op = x->fun.tryAs<DBinOp>()) {
      // Anything not known to be Double counts as integer, so a division over a type variable is
      // reported too.
      if (op->op == "/" && typeNameOf(op->ann) != "Double") f.intDivision = true;
    } else {
      const std::string& name = x->fun.as<DFunName>().name;
      if (name == "mod") f.intDivision = true;
      f.used.push_back(name);
    }
    for (const DExpr& a : x->args) scanExpr(a, inAggr, f);
  } else if (const auto* x = e.tryAs<DConsAp>()) {
    for (const DExpr& a : x->args) scanExpr(a, inAggr, f);
  } else if (const auto* x = e.tryAs<DFieldAcc>()) {
    scanTable(x->table, inAggr, f);
    if (x->path.size() != 1) f.oddPathLength = x->path.size();
  } else if (const auto* x = e.tryAs<DAggr>()) {
    // An aggregation is recorded before its parts are walked, so an outer one stands ahead of
    // those nested in it.
    f.aggrs.push_back(x);
    // The default of a random aggregation is an expression too, and is held to the same rules as
    // the body.
    if (const auto* choice = x->agg.tryAs<DAggChoice>()) scanExpr(*choice->defaultValue, true, f);
    scanExpr(*x->body, true, f);
    for (const DExpr& c : x->conds) scanExpr(c, true, f);
  } else if (const auto* x = e.tryAs<DCheckTerm>()) {
    scanExpr(*x->e, inAggr, f);
  } else if (const auto* x = e.tryAs<DVExp>()) {
    f.used.push_back(x->var.name);
  }
}

// Tests the names a definition binds, function parameters included, then goes into its local
// definitions and its body. The body starts outside any aggregation.
void scanDef(const DSmplDef& d, Findings& f) {
  std::vector<std::string> bound = getNames(d);
  if (const auto* fn = d.tryAs<DDefFun>())
    for (const DVar& p : fn->params) bound.push_back(p.name);
  for (const std::string& n : bound)
    if (isScriptName(n)) f.capturing.push_back(n);
  std::visit(
      [&](const auto& def) {
        scanDefs(def.defs, f);
        scanExpr(def.body, false, f);
      },
      d.v);
}

void scanDefs(const List<DSmplDef>& defs, Findings& f) {
  for (const DSmplDef& d : defs) scanDef(d, f);
}

// The top-level simple definitions the step function reaches, directly or through others.
std::vector<const DSmplDef*> reachedTopLevel(const List<DGroundDef>& defs,
                                             std::vector<std::string> pending) {
  std::unordered_map<std::string, const DSmplDef*> byName;
  // A tuple definition is entered under each of its names, all leading to the same definition. If
  // a name occurs twice, emplace keeps the first.
  for (const DGroundDef& d : defs)
    if (const auto* s = d.tryAs<DGDefSmpl>())
      for (const std::string& n : getNames(s->def)) byName.emplace(n, &s->def);
  std::unordered_set<const DSmplDef*> seen;
  std::vector<const DSmplDef*> out;
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    const auto found = byName.find(name);
    // Visits are remembered by definition, not by name. A tuple reached through two of its names
    // is listed once, and recursion ends: if a uses b and b uses a, the second meeting with a is
    // skipped.
    if (found == byName.end() || !seen.insert(found->second).second) continue;
    out.push_back(found->second);
    Findings inner;
    scanDef(*found->second, inner);
    pending.insert(pending.end(), inner.used.begin(), inner.used.end());
  }
  return out;
}

// Reasons both scripts share, in the order they are reported.
std::optional<std::string> commonReason(const List<DGroundDef>& defs, const StepFunction& step,
                                        Findings& f) {
  // The whole step is walked before the first test, because the tests below and the callers' own
  // read the same Findings.
  scanDefs(step.defs, f);
  scanExpr(step.body, false, f);
  for (const DAggr* a : f.aggrs)
    if (!a->conds.empty())
      return "an aggregation has conditions, and the script does not test them on the sending "
             "neighbour";
  if (f.receiverReadInAggr)
    return "an aggregation reads the receiving vertex, and the script reads it off the sender";
  if (f.valRead) return "the step reads a val table, and the script reads it off the vertex value";
  if (f.oddPathLength != 1)
    return "a field access with " + std::to_string(f.oddPathLength) +
           " fields, which the script reads as one field of the vertex value";
  if (!f.capturing.empty())
    return "the local definition " + f.capturing.front() + " takes the name of one of the script's own values";
  for (const DSmplDef* d : reachedTopLevel(defs, f.used)) {
    for (const std::string& n : getNames(*d)) {
      if (isScriptName(n)) return "the definition " + n + " takes the name of one of the script's own values";
      if (isTranslatedBuiltin(n))
        return "the program's own " + n + ", which the script reads as the built-in " + n;
    }
    Findings inner;
    scanDef(*d, inner);
    // Only noted here and reported after the loop, so a name clash in a later definition comes
    // before a division in an earlier one.
    if (inner.intDivision) f.intDivision = true;
  }
  if (f.intDivision)
    return "integer division or mod, which the solver computes over the reals";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> unsoundCommElim(const List<DGroundDef>& defs, const StepFunction& step) {
  Findings f;
  if (auto reason = commonReason(defs, step, f)) return reason;
  // Compares the kind of generator, not its contents. The first aggregation serves as the
  // yardstick, and a step with none or one passes.
  for (const DAggr* a : f.aggrs)
    if (a->gen.v.index() != f.aggrs.front()->gen.v.index())
      return "aggregations over different generators, and the script lets one neighbour feed "
             "them all";
  return std::nullopt;
}

std::optional<std::string> unsoundVoteHalt(const List<DGroundDef>& defs, const StepFunction& step) {
  Findings f;
  if (auto reason = commonReason(defs, step, f)) return reason;
  for (const DAggr* a : f.aggrs)
    if (a->gen.is<DGenG>() || a->gen.is<DGenTermG>())
      return "an aggregation over all vertices, which does not yield its unit when no message "
             "arrives";
  return std::nullopt;
}

}  // namespace lumbra
