/*
 * Walks the program's definitions in order and turns graph variables into a linked chain of
 * phases, held in the environment's stack of chains. A graph function gets a chain of its own,
 * which is saved under its name and taken up again when a variable iterates that function. Chains
 * are kept newest first: the front entry is the latest phase, and its next link is filled in when
 * another phase follows. The vertex types registered along the way are what later phases are built
 * with, so definitions must come before their uses.
 */
#include "normalize/extract_graph_vars.h"

#include <iterator>

#include "ast/access.h"
#include "ast/error.h"
#include "normalize/phase_functions.h"

namespace lumbra {

// The ground definitions are lent to the environment for lookups while the phases are built and
// dropped afterwards. The counter is handed in so that numbering goes on from the earlier stages.
DEnvGV runExtractGV(const DProgramSpec& program, int64_t counter) {
  DEnvGV env{{},
             {},
             {},
             std::nullopt,
             program.prog.defs,
             findInputGraphType(program),
             {},
             getName(program.prog.name),
             counter,
             program.records};
  extractGV(env, program.prog);
  env.groundDefs.clear();
  return env;
}

void extractGV(DEnvGV& env, const DProgramSpec& n) { extractGV(env, n.prog); }

void extractGV(DEnvGV& env, const DProg& n) {
  // This chain is not popped here, so it is what remains in env.vars at the end.
  newVarChain(env);
  for (const DGroundDef& d : n.defs) extractGV(env, d);
}

void extractGV(DEnvGV& env, const DGroundDef& n) {
  if (const auto* d = n.tryAs<DGDefGV>()) return extractGV(env, d->def);
  if (const auto* d = n.tryAs<DGDefGF>()) return extractGV(env, d->def);
  // Vertex functions and simple definitions are looked up when a phase uses them.
}

void extractGV(DEnvGV& env, const DDefGraphFun& n) {
  newVarChain(env);
  // The parameter's vertex type is registered first, because the variables of the body may read
  // the parameter like any other graph variable.
  addTypeInfo(env, n.param.name, getVertexType(getType(n.param)));
  for (const DDefGraphVar& d : n.gvars) extractGV(env, d);
  saveChain(env, getName(n.name), popVarChain(env));
  // The result after "in" is read when the function is iterated.
}

namespace {

// Looks through type arguments as well, so Pair Int (Int -> Bool) is refused just like Int ->
// Bool. A type variable counts as no function.
bool containsFunctionType(const DTypeTerm& t) {
  const auto* c = t.tryAs<DTypeCon>();
  if (!c) return false;
  if (c->name == "->") return true;
  for (const DTypeTerm& p : c->params)
    if (containsFunctionType(p)) return true;
  return false;
}

// The function whose results become the values of a graph variable, for messages.
std::string valueMaker(const DGraphExpr& e) {
  if (const auto* x = e.tryAs<DGMap>()) return "vertex function " + getName(x->fun);
  if (const auto* x = e.tryAs<DPregel>())
    return "vertex functions " + getName(x->init) + " and " + getName(x->step);
  if (const auto* x = e.tryAs<DGIter>()) return "graph function " + getName(x->second);
  return "graph expression";
}

// A vertex holds its value in a record field of the generated program, which cannot hold
// a function: a constructor or function applied to too few arguments is refused here,
// naming the computation, before the phases are built around it.
void requireDataVertexValue(const DDefGraphVar& n, const DTypeTerm& vertexType) {
  if (!containsFunctionType(vertexType)) return;
  throw UserError("the graph variable " + n.name.name + " gets vertex values of the type " +
                  prettyShow(vertexType) + " from the " + valueMaker(n.value) +
                  "; a vertex value cannot be a function");
}

}  // namespace

namespace {

// The phase of v defined by e, built with the vertex types known so far and v's own after
// them.
VCTriple buildPhase(DEnvGV& env, const DVar& v, const DTypeTerm& vertexType,
                    const DGraphExpr& e) {
  // The phase's functions read its own previous and current values, so its type must be known
  // while they are built. The entry is temporary and goes away even if building throws; addVarP
  // registers the type for good.
  env.typeInfoOf.pushBack(v.name, vertexType);
  struct PopOwn {
    VertexTypes& types;
    ~PopOwn() { types.popBack(); }
  } pop{env.typeInfoOf};
  return buildFunctions(env, getProgName(env), e, v, getTypeInfo(env), getDefs(env));
}

}  // namespace

void extractGV(DEnvGV& env, const DDefGraphVar& n) {
  const DTypeTerm vertexType = getVertexType(getType(n.ann));
  requireDataVertexValue(n, vertexType);
  // An iteration needs the phases of its graph function placed before its own, so it takes the
  // splicing path. Any other variable is a single phase that stays on itself, which is why its own
  // name is passed as stay.
  if (const auto* iter = n.value.tryAs<DGIter>()) {
    addIter(env, n.name.name);
    addClosedChain(env, n.name, iter->second, n.value, vertexType);
    return;
  }
  VCTriple triple = buildPhase(env, n.name, vertexType, n.value);
  addVarP(env, n.name, n.name.name, std::move(triple));
}

void addVarP(DEnvGV& env, const DVar& v, const std::string& stay, VCTriple triple) {
  if (env.vars.empty()) throw InternalError("addVar' without a chain");
  const std::string& n = v.name;
  const DTypeTerm t = getVertexType(getType(v));
  Chain& current = env.vars.front();
  // Linking must come before the insertion, while the front is still the predecessor. After a, b
  // and c the chain reads c, b, a, with a leading to b, b to c, and c to nothing yet.
  if (!current.empty()) current.front().next = n;
  current.insert(current.begin(), PhaseEntry{n, t, "", stay, std::move(triple)});
  addTypeInfo(env, n, t);
  // Variables inside graph functions are added with two chains on the stack.
  if (!env.initVar && env.vars.size() == 1) env.initVar = n;
}

// Example: with a before it and a body of x then y, iterating as v gives the chain v, y, x, a.
// Phase a leads to v, v stays by going to x, x leads to y, and y leads back to v.
void addClosedChain(DEnvGV& env, const DVar& v, const DFun& gf, const DGraphExpr& e,
                    const DTypeTerm& vertexType) {
  const std::string fun = getName(gf);
  const std::optional<Chain> saved = popChain(env, fun);
  if (!saved) throw UserError("something wrong with dependency info.?");
  const DDefGraphFun* def = getDefs(env).findGraphFun(fun);
  if (!def) throw InternalError("the iterated " + fun + " is no graph function");
  // Without a phase in the body there would be nothing for the iteration to go to, and body.back()
  // below would have no element.
  if (saved->empty())
    throw UserError("the graph function " + fun + " iterated by " + v.name +
                    " defines no graph variable");
  Chain body;
  // Inside the body the parameter stands for the iterated graph, so reads of its data field are
  // turned into reads of v's.
  for (const PhaseEntry& entry : *saved)
    body.push_back(replaceInputGraphName(def->param.name, v.name, entry));
  // The chain is newest first, so its last entry is the body's first phase.
  const std::string firstOfBody = nameOf(body.back());
  if (env.vars.empty()) throw InternalError("addClosedChain without a chain");
  Chain& current = env.vars.front();
  // The preceding phase goes to the iteration phase, which initialises before the body runs. This
  // must precede the insertion, which puts the body's newest phase at the front.
  if (!current.empty()) current.front().next = v.name;
  current.insert(current.begin(), std::make_move_iterator(body.begin()),
                 std::make_move_iterator(body.end()));
  VCTriple triple = buildPhase(env, v, vertexType, e);
  // The body's newest phase now leads the chain, so it returns to the iteration phase.
  addVarP(env, v, firstOfBody, std::move(triple));
}

namespace {

// Rebuilds an expression with one data field name replaced wherever it occurs in a vertex access
// path; annotations, aggregation generators and everything else are carried over as they are.
struct DataFieldRenamer {
  std::string from;
  std::string to;

  DExpr expr(const DExpr& e) const {
    const auto all = [&](const std::vector<DExpr>& es) {
      std::vector<DExpr> out;
      for (const DExpr& x : es) out.push_back(expr(x));
      return out;
    };
    if (const auto* x = e.tryAs<DIf>())
      return DIf{expr(*x->cond), expr(*x->thenE), expr(*x->elseE), x->ann};
    if (const auto* x = e.tryAs<DTuple>()) return DTuple{all(x->items), x->ann};
    if (const auto* x = e.tryAs<DFunAp>()) return DFunAp{x->fun, all(x->args), x->ann};
    if (const auto* x = e.tryAs<DConsAp>()) return DConsAp{x->cons, all(x->args), x->ann};
    if (const auto* x = e.tryAs<DAggr>())
      return DAggr{x->agg, expr(*x->body), x->gen, all(x->conds), x->ann};
    if (const auto* x = e.tryAs<DFieldAcc>()) {
      DFieldAcc out = *x;
      for (DField& f : out.path)
        if (f.name == from) f.name = to;
      return out;
    }
    if (e.is<DCheckTerm>()) throw InternalError("DCheckTerm in a phase computation");
    return e;  // edge field accesses, variables and constants
  }

  // Handles definitions without nested locals; anything else at this stage is an internal error.
  DSmplDef def(const DSmplDef& d) const {
    if (const auto* x = d.tryAs<DDefVar>(); x && x->defs.empty())
      return DDefVar{x->name, {}, expr(x->body), x->ann};
    if (const auto* x = d.tryAs<DDefTuple>(); x && x->defs.empty())
      return DDefTuple{x->names, {}, expr(x->body), x->ann};
    throw InternalError("unexpected local definition in a phase computation");
  }

  DDefVertComp comp(const DDefVertComp& vc) const {
    std::vector<DSmplDef> defs;
    for (const DSmplDef& d : vc.defs) defs.push_back(def(d));
    return DDefVertComp{vc.name, std::move(defs), expr(vc.body), vc.ann};
  }
};

}  // namespace

PhaseEntry replaceInputGraphName(const std::string& p, const std::string& v,
                                 const PhaseEntry& entry) {
  const DataFieldRenamer rename{mkField(p), mkField(v)};
  // Only the three functions change: the entry keeps its name, vertex type and links, which refer
  // to phases and not to the parameter.
  PhaseEntry out = entry;
  out.functions = VCTriple{rename.comp(entry.functions.init), rename.comp(entry.functions.step),
                           rename.comp(entry.functions.judge)};
  return out;
}

DTypeTerm findInputGraphType(const DProgramSpec& program) {
  const DTypeTerm& t = getType(program.prog.ann);
  const auto* con = t.tryAs<DTypeCon>();
  if (!con || con->params.empty()) throw InternalError("the program's type has no argument");
  return con->params.front();
}

}  // namespace lumbra
