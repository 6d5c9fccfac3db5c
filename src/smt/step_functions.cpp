/*
 * Finds the step functions that the program's graph expressions really use, and works out which
 * record each one returns. Pairs of step and termination are gathered from the graph expressions
 * first, then matched by name with the vertex definitions. The result record is determined only
 * when resultRecord is first asked for it, and the outcome is kept in a slot that copies of the
 * StepFunction share. Separate helpers find the constructors an expression can return and the free
 * variables of a definition.
 */
#include "smt/step_functions.h"

#include <algorithm>
#include <iostream>
#include <unordered_set>

#include "ast/access.h"
#include "smt/unsupported.h"

namespace lumbra {

namespace {

void collectFrom(const DGraphExpr& g, std::vector<CombinatorPair>& out);

void collectFrom(const DDefGraphVar& d, std::vector<CombinatorPair>& out) {
  collectFrom(d.value, out);
}

// A combinator's input is itself a graph expression; chains of them are walked in a loop so
// that a long chain of combinators needs no deep recursion.
void collectFrom(const DGraphExpr& start, std::vector<CombinatorPair>& out) {
  // Pairs come out from the outermost combinator inwards: for a pregel over a gmap over a pregel,
  // the outer pregel's pair is first. At a zip the first input is finished by recursion before the
  // loop goes on with the second.
  const DGraphExpr* g = &start;
  while (true) {
    if (const auto* p = g->tryAs<DPregel>()) {
      out.emplace_back(p->step, p->term);
      g = &*p->input;
    } else if (const auto* m = g->tryAs<DGMap>()) {
      g = &*m->input;
    } else if (const auto* it = g->tryAs<DGIter>()) {
      g = &*it->input;  // giter's functions are no step functions of a lumbra combinator
    } else if (const auto* z = g->tryAs<DGZip>()) {
      collectFrom(*z->first, out);
      g = &*z->second;
    } else {
      return;  // a graph variable
    }
  }
}

// Graph variables and graph functions contribute pairs, a function's local graph variables before
// its result. Other definitions hold no graph expression to walk and add nothing.
void collectFrom(const DGroundDef& d, std::vector<CombinatorPair>& out) {
  if (const auto* gv = d.tryAs<DGDefGV>()) collectFrom(gv->def, out);
  if (const auto* gf = d.tryAs<DGDefGF>()) {
    for (const DDefGraphVar& v : gf->def.gvars) collectFrom(v, out);
    collectFrom(gf->def.result, out);
  }
}

// Appends each occurrence, so duplicates remain for the caller to remove. The name of an applied
// function is not recorded, only the variables in its arguments.
void expressionVariables(const DExpr& e, std::vector<std::string>& out) {
  if (const auto* x = e.tryAs<DIf>()) {
    expressionVariables(*x->cond, out);
    expressionVariables(*x->thenE, out);
    expressionVariables(*x->elseE, out);
  } else if (const auto* x = e.tryAs<DTuple>()) {
    for (const DExpr& item : x->items) expressionVariables(item, out);
  } else if (const auto* x = e.tryAs<DFunAp>()) {
    for (const DExpr& arg : x->args) expressionVariables(arg, out);
  } else if (const auto* x = e.tryAs<DConsAp>()) {
    for (const DExpr& arg : x->args) expressionVariables(arg, out);
  } else if (const auto* x = e.tryAs<DAggr>()) {
    expressionVariables(*x->body, out);
    for (const DExpr& c : x->conds) expressionVariables(c, out);
  } else if (const auto* x = e.tryAs<DCheckTerm>()) {
    expressionVariables(*x->e, out);
  } else if (const auto* x = e.tryAs<DVExp>()) {
    out.push_back(x->var.name);
  }
}

// The parts every kind of simple definition shares.
struct SmplDefParts {
  // The bound names are the list's own copies, but defs and body point into the definition, which
  // has to stay alive while the parts are used.
  std::vector<std::string> bound;
  const List<DSmplDef>* defs;
  const DExpr* body;
};

SmplDefParts partsOf(const DSmplDef& d) {
  if (const auto* f = d.tryAs<DDefFun>()) {
    std::vector<std::string> bound = getNames(f->name);
    for (const DVar& p : f->params) bound.push_back(p.name);
    return {bound, &f->defs, &f->body};
  }
  if (const auto* v = d.tryAs<DDefVar>()) return {{v->name.name}, &v->defs, &v->body};
  const DDefTuple& t = d.as<DDefTuple>();
  return {namesOf(t.names), &t.defs, &t.body};
}

// Gathers constructors from the step's local variable definitions first and from its body last.
// This order matters because determineRecord takes the first one that is left.
std::vector<DConstructor> candidatesOf(const StepFunction& step) {
  std::vector<DConstructor> all;
  for (const DSmplDef& d : step.defs)
    if (const auto* v = d.tryAs<DDefVar>())
      for (DConstructor& c : collectDConstr(v->body)) all.push_back(std::move(c));
  for (DConstructor& c : collectDConstr(step.body)) all.push_back(std::move(c));
  // Of equal names the last occurrence stays.
  std::vector<DConstructor> kept;
  // Constructors A, B, A become B, A: the first A is dropped because an equal name follows. B is
  // then the front candidate.
  for (size_t i = 0; i < all.size(); ++i) {
    const bool later = std::any_of(all.begin() + static_cast<std::ptrdiff_t>(i) + 1, all.end(),
                                   [&](const DConstructor& c) { return c.name == all[i].name; });
    if (!later) kept.push_back(all[i]);
  }
  return kept;
}

}  // namespace

std::vector<CombinatorPair> collectDPregel(const DProgramSpec& program) {
  std::vector<CombinatorPair> out;
  for (const DGroundDef& d : program.prog.defs) collectFrom(d, out);
  collectFrom(program.prog.result, out);
  return out;
}

// The first pair with this name decides, so a step used by several combinators gets the
// termination of the one collected first.
std::optional<DTermination> dPregelStepArg(const std::string& name,
                                           const std::vector<CombinatorPair>& pairs) {
  for (const auto& [fun, term] : pairs)
    if (const auto* f = fun.tryAs<DFunName>(); f && f->name == name) return term;
  return std::nullopt;
}

// Follows only the places an expression can take its value from: both branches of a conditional,
// but not its condition, and a constructor application itself, but not its arguments. Any other
// expression yields nothing.
std::vector<DConstructor> collectDConstr(const DExpr& e) {
  if (const auto* x = e.tryAs<DIf>()) {
    std::vector<DConstructor> out = collectDConstr(*x->thenE);
    for (DConstructor& c : collectDConstr(*x->elseE)) out.push_back(std::move(c));
    return out;
  }
  if (const auto* x = e.tryAs<DConsAp>()) return {x->cons};
  return {};
}

// Returns the free variables of a definition, each once, in the order of first use. Names used by
// local definitions come before those of the body. For a function f with parameter x whose body
// uses x, y and y again, the result is just y.
std::vector<std::string> collectDependDSmplDef(const DSmplDef& def) {
  const SmplDefParts parts = partsOf(def);
  std::vector<std::string> bound = parts.bound;
  std::vector<std::string> used;
  // Names bound by all the local definitions are gathered before anything is filtered, so a local
  // definition may use one that stands after it without that name counting as free.
  for (const DSmplDef& local : *parts.defs) {
    for (std::string& n : getNames(local)) bound.push_back(std::move(n));
    for (std::string& n : collectDependDSmplDef(local)) used.push_back(std::move(n));
  }
  expressionVariables(*parts.body, used);
  // Sets, so that a large body costs time in proportion to its size.
  std::unordered_set<std::string> excluded(bound.begin(), bound.end());
  // One set does two jobs: it starts with the bound names and takes in each free name as it is
  // found, so insert fails for bound names and for repeats alike.
  std::vector<std::string> free;
  for (std::string& n : used)
    if (excluded.insert(n).second) free.push_back(std::move(n));
  return free;
}

// Keeps the order of the program's definitions. A vertex definition is passed over when its name
// is not a plain function name or when no collected combinator uses it.
std::vector<StepFunction> collectVCStepfns(const DProgramSpec& program) {
  const std::vector<CombinatorPair> pairs = collectDPregel(program);
  std::vector<StepFunction> steps;
  for (const DGroundDef& d : program.prog.defs) {
    const auto* vc = d.tryAs<DGDefVC>();
    if (vc == nullptr) continue;
    const auto* fun = vc->def.name.tryAs<DFunName>();
    if (fun == nullptr) continue;
    std::optional<DTermination> term = dPregelStepArg(fun->name, pairs);
    if (!term) continue;
    // The slot starts undetermined, so a step whose result has no usable record causes no error
    // until its record is needed.
    auto slot = std::make_shared<ResultRecordSlot>(ResultRecordSlot{program.records, false, std::nullopt, {}});
    steps.push_back({fun->name, vc->def.defs, vc->def.body, *term, std::move(slot)});
  }
  return steps;
}

namespace {

// Either the record or why there is none; "DConstructor is not uniq" is written on the way.
std::optional<DRecordSpec> determineRecord(const StepFunction& step, std::string& failure) {
  const std::vector<DConstructor> candidates = candidatesOf(step);
  if (candidates.empty()) {
    failure = "the result of " + step.name + " is not built by a constructor application";
    return std::nullopt;
  }
  // Equal names have been merged by now, so the message means that constructors of different names
  // compete. The run goes on with the first of them.
  if (candidates.size() > 1) std::cout << "\"DConstructor is not uniq\"\n";
  const std::string& chosen = candidates.front().name;
  for (const DRecordSpec& r : step.recordSlot->records)
    if (r.name.name == chosen) return r;
  failure = "the result of " + step.name + " is built by " + chosen +
            ", which no record declaration of the file has";
  return std::nullopt;
}

}  // namespace

// The search runs once for each slot, so its message is not printed again on later calls. A
// failure is remembered too, and every later call throws with the same text. The returned
// reference points into the slot and is valid as long as some copy of the step keeps the slot
// alive.
const DRecordSpec& resultRecord(const StepFunction& step) {
  ResultRecordSlot& slot = *step.recordSlot;
  if (!slot.determined) {
    slot.record = determineRecord(step, slot.failure);
    slot.determined = true;
  }
  if (!slot.record) throw ScriptUnsupported(slot.failure);
  return *slot.record;
}

}  // namespace lumbra
