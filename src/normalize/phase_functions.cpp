/*
 * Turns one graph expression into the init, step and judge computations of its phase.
 * buildFunctions picks a builder by the kind of expression, and operands have to be graph
 * variables or, under a map, a zip tree of them. Functions taken from the program are rewritten to
 * read the merged record, while generated bodies are typed in bindings over that record. For loops
 * and iterations the judge builder is chosen beforehand from the termination, so the phase code
 * need not know its kind. The steps share the counter in env: a step that draws numbers reads it
 * with getUid and stores it back with setUid before the next one runs.
 */
#include "normalize/phase_functions.h"

#include <functional>
#include <optional>
#include <utility>

#include "ast/access.h"
#include "ast/builders.h"
#include "ast/error.h"
#include "ast/printer.h"
#include "normalize/graph_access.h"
#include "normalize/phase_services.h"

namespace lumbra {

namespace {

// (judge's local definitions, judge expression).
using JudgeParts = std::pair<std::vector<DSmplDef>, DExpr>;
// A judge builder with its termination and step field already chosen.
using JudgeBuilder =
    std::function<JudgeParts(DEnvGV&, const std::string& n, const TypeBindList&, const Rewrite&)>;

// The judge arrives as a builder because it needs the bindings and the condition rewrite, which
// exist only inside the phase builder. The resulting triple is ordered init, step, judge.
VCTriple buildFunctionsPregel(DEnvGV& env, const JudgeBuilder& builder, const std::string& prog,
                              const DFun& f0, const DFun& ft, const DVar& g, const DVar& v,
                              const VertexTypes& types, const GroundDefs& defs);
VCTriple buildFunctionsIter(DEnvGV& env, const JudgeBuilder& builder, const std::string& prog,
                            const DFun& f0, const DFun& gf, const DVar& g, const DVar& v,
                            const VertexTypes& types, const GroundDefs& defs);
VCTriple buildMapPhase(DEnvGV& env, const std::string& prog, const DFun& f, const Rewrite& sigmaOf,
                       const DVar& v, const VertexTypes& types, const GroundDefs& defs);
VCTriple buildZipPhase(DEnvGV& env, const std::string& prog, const DVar& g1, const DVar& g2,
                       const DVar& v, const VertexTypes& types);
VCTriple buildCopyPhase(DEnvGV& env, const std::string& prog, const DVar& g, const DVar& v,
                        const VertexTypes& types);
JudgeBuilder loopJudge(const DTermination& term, const std::string& prog);
JudgeBuilder iterationJudge(const DTermination& term);

[[noreturn]] void nestedGraphExpression(const DGraphExpr& e) {
  throw UserError("cannot normalize the nested graph expression " + flattening(ppGraphExpr(e)));
}

// The returned reference points into arg, so the graph expression must outlive it. The whole
// expression is passed for the error text, which shows the enclosing expression and not just the
// operand.
const DVar& graphVarArgument(const DGraphExpr& whole, const DGraphExpr& arg) {
  if (const auto* gv = arg.tryAs<DGVar>()) return gv->var;
  nestedGraphExpression(whole);
}

// A lone variable counts as the smallest zip, which ends the recursion. So a zip of g1 with a zip
// of g2 and g3 passes, while a zip with a map on either side fails.
bool isZipOfGraphVars(const DGraphExpr& z) {
  if (z.is<DGVar>()) return true;
  const auto* zip = z.tryAs<DGZip>();
  return zip && isZipOfGraphVars(*zip->first) && isZipOfGraphVars(*zip->second);
}

}  // namespace

// The kinds are tested in turn, and what is left after loop, iteration, map and zip is taken as a
// copy of a graph variable.
VCTriple buildFunctions(DEnvGV& env, const std::string& prog, const DGraphExpr& e, const DVar& v,
                        const VertexTypes& types, const GroundDefs& defs) {
  const DTypeTerm vt = getVertexType(getInputGraphType(env));
  const DTypeTerm et = getEdgeType(getInputGraphType(env));
  const std::string& n = v.name;
  if (const auto* x = e.tryAs<DPregel>()) {
    const DVar& g = graphVarArgument(e, *x->input);
    return buildFunctionsPregel(env, loopJudge(x->term, prog), prog, x->init, x->step, g, v, types,
                                defs);
  }
  if (const auto* x = e.tryAs<DGIter>()) {
    const DVar& g = graphVarArgument(e, *x->input);
    return buildFunctionsIter(env, iterationJudge(x->term), prog, x->first, x->second, g, v, types,
                              defs);
  }
  if (const auto* x = e.tryAs<DGMap>()) {
    // One variable is rewritten by sigma and a zip tree by sigmaZ. Both become a Rewrite, so
    // buildMapPhase handles them alike.
    if (const auto* gv = x->input->tryAs<DGVar>())
      return buildMapPhase(env, prog, x->fun, sigma(prog, n, gv->var.name, types, vt, et), v, types,
                           defs);
    if (!isZipOfGraphVars(*x->input)) nestedGraphExpression(e);
    const DGraphExpr& z = *x->input;
    // The captures are references to locals and parameters, so this lambda is valid only during
    // the call. That is enough because buildMapPhase applies it before returning.
    const Rewrite sigmaOfZip = [&](const DExpr& body) {
      return sigmaZ(z, prog, n, types, vt, et, body);
    };
    return buildMapPhase(env, prog, x->fun, sigmaOfZip, v, types, defs);
  }
  // Operands must be plain variables here: a zip of a zip throws as a phase of its own, though
  // isZipOfGraphVars accepts the same tree under a map.
  if (const auto* x = e.tryAs<DGZip>())
    return buildZipPhase(env, prog, graphVarArgument(e, *x->first), graphVarArgument(e, *x->second),
                         v, types);
  const DGVar& copied = e.as<DGVar>();
  return buildCopyPhase(env, prog, copied.var, v, types);
}

// A data field is bound as a function from the record to a pair of Bool and the vertex type, a
// step field as one from the record to Int. With the data field (g, Int), mkField(g) gets the type
// record -> (Bool, Int), which is why reads of a value end in _snd.
TypeBindList buildJudgeVCEnv(const DTypeTerm& vt, const DTypeTerm& et, const std::string& prog,
                             const TypeList& dataFields,
                             const std::vector<std::string>& stepFields) {
  const DTypeTerm record = newDataType(prog);
  TypeBindList rest;
  for (const auto& [x, s] : dataFields)
    rest.emplace_back(mkField(x), typeFunction({record, typePair({typeDTBool(), s})}));
  for (const std::string& step : stepFields)
    rest.emplace_back(step, typeFunction({record, typeDTInt()}));
  const TypeBindList progEnv = buildProgEnv(vt, et, initEnv());
  rest.insert(rest.end(), progEnv.begin(), progEnv.end());
  return buildVertCompEnv(vt, et, typeVar("tX"), record, rest);
}

// The counter returned by typing2P is stored before the expression is handed back, so the next
// call starts after the numbers used here.
DExpr typing2PP(DEnvGV& env, const TypeBindList& bindings, const DExpr& e,
                const DTypeTerm& expected) {
  TypedExpr typed = typing2P(bindings, e, expected, getUid(env));
  setUid(env, typed.counter);
  return std::move(typed.expr);
}

// The parts share one table type, a function from a vertex to t, for their prev and curr
// arguments; just the result type differs. For n = g and t = Int, the part _judge becomes g_judge
// returning Bool and _ft becomes g_ft returning Int. The output keeps the order of the parts, and
// callers rely on that when they index it.
std::vector<DDefVertComp> buildDefVCtyped(const DTypeTerm& vt, const DTypeTerm& et,
                                          const DTypeTerm& t, const std::string& n,
                                          const std::vector<VCPart>& parts) {
  const DTypeTerm table = typeFunction({typeVertex({typeVar("tY"), et}), t});
  std::vector<DDefVertComp> out;
  for (const VCPart& part : parts) {
    // One annotation serves the definition and its name node, so both carry the same function
    // type.
    const Ann ann =
        DASTData{typeFunction({typeVertex({vt, et}), table, table, part.resultType}), {}};
    out.push_back(DDefVertComp{DFunName{n + part.suffix, ann}, part.defs, part.body, ann});
  }
  return out;
}

// Skipping setUid here would let later steps draw numbers this pass has already used.
DDefVertComp normalizeVertCompRecordOutputExpPP(DEnvGV& env, const DDefVertComp& vc) {
  auto [out, counter] = normalizeVertCompRecordOutputExpP(getRecordsSpecs(env), vc, getUid(env));
  setUid(env, counter);
  return out;
}

namespace {

// The typed expressions, in order, each in the bindings over the given fields.
std::vector<DExpr> typingForBuildFunctions(DEnvGV& env, const DTypeTerm& vt, const DTypeTerm& et,
                                           const std::string& prog, const TypeList& dataFields,
                                           const std::vector<std::string>& stepFields,
                                           const std::vector<DExpr>& exprs,
                                           const DTypeTerm& expected) {
  // The bindings are built once for the whole list: typing one expression leaves nothing behind
  // for the next except the advanced counter.
  const TypeBindList bindings = buildJudgeVCEnv(vt, et, prog, dataFields, stepFields);
  std::vector<DExpr> out;
  for (const DExpr& e : exprs) out.push_back(typing2PP(env, bindings, e, expected));
  return out;
}

// The field holds a pair, so the path has two steps: for g it selects mkField(g) from the record
// of prev v, then _snd from the pair.
DExpr readPrevValue(const std::string& graphVar) {
  return expFieldAcc("prev", "v", {mkField(graphVar), "_snd"});
}

// A vertex initialisation of the program, as a computation of the same shape.
DDefVertComp vertInitAsComp(const GroundDefs& defs, const DFun& f) {
  const DGroundDef* d = defs.find(getName(f));
  // The type checker lets a built-in such as vid or bot stand here; it has no body to run.
  if (!d || !d->is<DGDefVI>())
    throw UserError(getName(f) +
                    " is not a vertex function of the program: a graph combinator needs a function "
                    "f v = ... defined in the program");
  // The annotation is carried over unchanged, so the result has the shape of a computation but
  // still the type of an initialisation.
  const DDefVertInit& vi = d->as<DGDefVI>().def;
  return DDefVertComp{vi.name, vi.defs, vi.body, vi.ann};
}

// The result is a copy, so rewriting it later leaves the definition in defs as it was.
DDefVertComp vertComp(const GroundDefs& defs, const DFun& f) {
  const DGroundDef* d = defs.find(getName(f));
  if (!d || !d->is<DGDefVC>())
    throw UserError(getName(f) +
                    " is not a step function of the program: a graph combinator needs a function "
                    "f v prev curr = ... defined in the program");
  return d->as<DGDefVC>().def;
}

// The rewrite applied to the locals and body; the name node takes the definition's annotation.
DDefVertComp rewriteComp(const Rewrite& rewrite, const DDefVertComp& vc) {
  // Locals need the same rewrite as the body; one left out would still read values in the form
  // used before the merged record.
  std::vector<DSmplDef> defs;
  for (const DSmplDef& d : vc.defs) defs.push_back(applySigmaD(rewrite, d));
  return DDefVertComp{setData(vc.ann, vc.name), std::move(defs), rewrite(vc.body), vc.ann};
}

// The argument is taken by value, so the caller's computation keeps its locals.
DDefVertComp withoutLocals(DDefVertComp vc) {
  vc.defs.clear();
  return vc;
}

DSmplDef typedVarDef(const std::string& name, const DTypeTerm& type, DExpr body) {
  const Ann ann = DASTData{type, {}};
  return DDefVar{DVar{name, ann}, {}, std::move(body), ann};
}

// The name is added to a copy, and the caller's bindings stay without it.
TypeBindList followedBy(TypeBindList bindings, const std::string& name, const DTypeTerm& type) {
  bindings.emplace_back(name, type);
  return bindings;
}

// Fixpoint: ended after at least one step once no vertex changed its value.
JudgeParts buildDefsBodyF(DEnvGV& env, const std::string& stepField, const std::string& n,
                          const TypeBindList& bindings) {
  // With n = g the local is called agg_g. The comparison happens at u, inside the aggregate,
  // between the value of u in prev and in curr.
  const std::string a = "agg_" + n;
  const DExpr unchanged = expAggr("and",
                                  expEq(expFieldAcc("prev", "u", {mkField(n), "_snd"}),
                                        expFieldAcc("curr", "u", {mkField(n), "_snd"})),
                                  "tg", {});
  // The aggregate is the body of the local, so it is typed before that name is bound; the judge
  // refers to the name and needs it bound as Bool.
  DExpr agg = typing2PP(env, bindings, unchanged, typeDTBool());
  // While the step field in prev is 0 the judge is false even if the aggregate holds. From 1 on
  // the aggregate decides.
  DExpr judge = typing2PP(
      env, followedBy(bindings, a, typeDTBool()),
      expAnd(expGt(expFieldAcc("prev", "v", {stepField}), expInt(0)), expVar(a)), typeDTBool());
  return {{typedVarDef(a, typeDTBool(), std::move(agg))}, std::move(judge)};
}

// Count: ended once the step field reaches the count.
JudgeParts buildDefsBodyI(DEnvGV& env, const DExpr& count, const std::string& stepField,
                          const std::string& n, const TypeBindList& bindings) {
  // The test is equality with the step field in prev: for a count of 3 it is false at 0, 1 and 2
  // and true at 3, and for a count of 0 it is true at 0.
  const std::string i = "iter_" + n;
  DExpr judge = typing2PP(env, followedBy(bindings, i, typeDTInt()),
                          expEq(expFieldAcc("prev", "v", {stepField}), expVar(i)), typeDTBool());
  // The count is inserted as given, without typing2PP, so it keeps the annotations it came with.
  return {{typedVarDef(i, typeDTInt(), count)}, std::move(judge)};
}

// Condition: the rewritten condition, its aggregations lifted into local definitions.
JudgeParts buildDefsBodyU(DEnvGV& env, const DExpr& cond, const Rewrite& rewrite) {
  // The rewrite has to come before the extraction; the other way round, the aggregations moved
  // into local definitions would miss it.
  auto [lifted, defs, counter] = aggExtractionE(rewrite(cond), getUid(env));
  setUid(env, counter);
  return {std::move(defs), std::move(lifted)};
}

// The judge builders of a loop count the program's steps in the phase, those of an
// iteration the iteration phase's own steps.
JudgeBuilder buildDefsBodyFp(const std::string& prog) {
  // The step field is captured by value because the builder outlives this call. The bindings
  // passed in later must contain that field, which buildFunctionsPregel sees to.
  return [step = fieldStep(prog)](DEnvGV& env, const std::string& n, const TypeBindList& b,
                                  const Rewrite&) { return buildDefsBodyF(env, step, n, b); };
}
JudgeBuilder buildDefsBodyIp(const DExpr& count, const std::string& prog) {
  return [count, step = fieldStep(prog)](DEnvGV& env, const std::string& n, const TypeBindList& b,
                                         const Rewrite&) {
    return buildDefsBodyI(env, count, step, n, b);
  };
}
JudgeBuilder buildDefsBodyUp(const DExpr& cond, const std::string& /*prog*/) {
  // Only the rewrite is used: the condition is not typed again here and no step field is added to
  // it.
  return [cond](DEnvGV& env, const std::string&, const TypeBindList&, const Rewrite& rewrite) {
    return buildDefsBodyU(env, cond, rewrite);
  };
}
JudgeBuilder buildDefsBodyFi() {
  // The step field depends on the graph variable, whose name is known only when the builder runs,
  // so mkStep(n) is computed inside.
  return [](DEnvGV& env, const std::string& n, const TypeBindList& b, const Rewrite&) {
    return buildDefsBodyF(env, mkStep(n), n, b);
  };
}
JudgeBuilder buildDefsBodyIi(const DExpr& count) {
  return [count](DEnvGV& env, const std::string& n, const TypeBindList& b, const Rewrite&) {
    return buildDefsBodyI(env, count, mkStep(n), n, b);
  };
}
// A condition brings in no step field, so loops and iterations share one builder and the empty
// program name is never read.
JudgeBuilder buildDefsBodyUi(const DExpr& cond) { return buildDefsBodyUp(cond, ""); }

// The choice is made before the phase builder starts, so a termination without a judge throws
// before the phase has drawn from the counter.
JudgeBuilder loopJudge(const DTermination& term, const std::string& prog) {
  if (term.is<DTermF>()) return buildDefsBodyFp(prog);
  if (const auto* x = term.tryAs<DTermI>()) return buildDefsBodyIp(x->count, prog);
  if (const auto* x = term.tryAs<DTermU>()) return buildDefsBodyUp(x->pred, prog);
  throw InternalError("vote-to-halt termination in a graph expression");
}

// The judge tests mkStep(n) in place of fieldStep(prog). With a count of 3 it waits for the
// iteration's own field to reach 3, whatever the program's step field holds.
JudgeBuilder iterationJudge(const DTermination& term) {
  if (term.is<DTermF>()) return buildDefsBodyFi();
  if (const auto* x = term.tryAs<DTermI>()) return buildDefsBodyIi(x->count);
  if (const auto* x = term.tryAs<DTermU>()) return buildDefsBodyUi(x->pred);
  throw InternalError("vote-to-halt termination in a graph expression");
}

VCTriple buildFunctionsPregel(DEnvGV& env, const JudgeBuilder& builder, const std::string& prog,
                              const DFun& f0, const DFun& ft, const DVar& g, const DVar& v,
                              const VertexTypes& types, const GroundDefs& defs) {
  const DTypeTerm vt = getVertexType(getInputGraphType(env));
  const DTypeTerm et = getEdgeType(getInputGraphType(env));
  const std::string& n = v.name;
  const DTypeTerm t = lookupType(n, types);
  // Both functions are looked up before anything is generated, so a name that is no suitable
  // function fails before the counter moves.
  const DDefVertComp c0 = vertInitAsComp(defs, f0);
  const DDefVertComp cs = vertComp(defs, ft);
  const Rewrite sigmaOf = sigma(prog, n, g.name, types, vt, et);
  // Unlike sigma, sigmaP gets no operand graph: the termination condition is rewritten for n
  // alone.
  const Rewrite condRewrite = [&](const DExpr& c) { return sigmaP(prog, n, types, vt, et, c); };
  // The generated judges read the field of n and the program's step field, so these two are bound.
  const TypeBindList bindings = buildJudgeVCEnv(vt, et, prog, {{n, t}}, {fieldStep(prog)});
  // The judge is built first, then the step, then the init. As they draw from one counter, another
  // order can change the numbers in generated names.
  auto [ds, je] = builder(env, n, bindings, condRewrite);
  DDefVertComp judge = buildDefVCtyped(vt, et, t, n, {{"_judge", typeDTBool(), ds, je}}).front();
  // Record output runs before sigmaOf, so it sees the bodies as they stand in defs.
  const DDefVertComp csP = normalizeVertCompRecordOutputExpPP(env, cs);
  const DDefVertComp c0P = normalizeVertCompRecordOutputExpPP(env, c0);
  return {rewriteComp(sigmaOf, c0P), rewriteComp(sigmaOf, csP), std::move(judge)};
}

VCTriple buildFunctionsIter(DEnvGV& env, const JudgeBuilder& builder, const std::string& prog,
                            const DFun& f0, const DFun& gf, const DVar& g, const DVar& v,
                            const VertexTypes& types, const GroundDefs& defs) {
  const DTypeTerm vt = getVertexType(getInputGraphType(env));
  const DTypeTerm et = getEdgeType(getInputGraphType(env));
  const std::string& n = v.name;
  const DTypeTerm t = lookupType(n, types);
  const DDefVertComp c0 = vertInitAsComp(defs, f0);
  // The second function of an iteration must be a graph function whose result is a graph variable,
  // because the step reads that variable's field. A missing definition, another kind of definition
  // and any other result all leave the result pointer null.
  const DGroundDef* fun = defs.find(getName(gf));
  const DGDefGF* graphFun = fun ? fun->tryAs<DGDefGF>() : nullptr;
  const DGVar* result = graphFun ? graphFun->def.result.tryAs<DGVar>() : nullptr;
  if (!result) throw UserError("why doesn't ft has this from?");
  const std::string& r = result->var.name;
  const Rewrite sigmaOf = sigma(prog, n, g.name, types, vt, et);
  const Rewrite condRewrite = [&](const DExpr& c) { return sigmaP(prog, n, types, vt, et, c); };
  // The step reads r, the fixpoint judge reads n, and mkStep(n) serves the fixpoint and count
  // judges. The type of r is looked up in types, so r must have been entered before this phase is
  // built.
  const TypeBindList bindings =
      buildJudgeVCEnv(vt, et, prog, {{r, lookupType(r, types)}, {n, t}}, {mkStep(n)});
  // The step copies the value of the graph function's result phase.
  DExpr step = typing2PP(env, bindings, readPrevValue(r), t);
  auto [ds, je] = builder(env, n, bindings, condRewrite);
  // The judge is built[0] and the step built[1], following the order of the parts.
  std::vector<DDefVertComp> built =
      buildDefVCtyped(vt, et, t, n, {{"_judge", typeDTBool(), ds, je}, {"_ft", t, {}, step}});
  // The generated step names fields of the merged record from the start, so it skips sigmaOf,
  // which the init from the program needs.
  const DDefVertComp ftP = normalizeVertCompRecordOutputExpPP(env, built[1]);
  return {rewriteComp(sigmaOf, c0), ftP, std::move(built[0])};
}

// The mapped function supplies the init. The judge is the constant true, so it holds the first
// time it is tested; it reads no field, and both field lists are empty.
VCTriple buildMapPhase(DEnvGV& env, const std::string& prog, const DFun& f, const Rewrite& sigmaOf,
                       const DVar& v, const VertexTypes& types, const GroundDefs& defs) {
  const DTypeTerm vt = getVertexType(getInputGraphType(env));
  const DTypeTerm et = getEdgeType(getInputGraphType(env));
  const std::string& n = v.name;
  const DTypeTerm t = lookupType(n, types);
  const DDefVertComp c0 = vertInitAsComp(defs, f);
  std::vector<DExpr> typed = typingForBuildFunctions(env, vt, et, prog, {}, {}, {expBool(true)}, t);
  DDefVertComp judge =
      buildDefVCtyped(vt, et, t, n, {{"_judge", typeDTBool(), {}, typed[0]}}).front();
  const DDefVertComp init = rewriteComp(sigmaOf, normalizeVertCompRecordOutputExpPP(env, c0));
  return {init, withoutLocals(init), std::move(judge)};
}

// Both operands are read from prev, so their values must be in the record already. With 3 in g1
// and 5 in g2 at a vertex, the init gives Pair 3 5.
VCTriple buildZipPhase(DEnvGV& env, const std::string& prog, const DVar& g1, const DVar& g2,
                       const DVar& v, const VertexTypes& types) {
  const DTypeTerm vt = getVertexType(getInputGraphType(env));
  const DTypeTerm et = getEdgeType(getInputGraphType(env));
  const std::string& n = v.name;
  const DTypeTerm t = lookupType(n, types);
  const DExpr pair = expConstructor("Pair", {readPrevValue(g1.name), readPrevValue(g2.name)});
  // When a graph is zipped with itself, its field is bound twice with the same type.
  const TypeList fields{
      {n, t}, {g1.name, lookupType(g1.name, types)}, {g2.name, lookupType(g2.name, types)}};
  std::vector<DExpr> typed =
      typingForBuildFunctions(env, vt, et, prog, fields, {}, {pair, expBool(true)}, t);
  // The two lists are ordered differently: typed has the pair first and the constant second, while
  // built has the judge first and the init second.
  std::vector<DDefVertComp> built = buildDefVCtyped(
      vt, et, t, n, {{"_judge", typeDTBool(), {}, typed[1]}, {"_f0", t, {}, typed[0]}});
  return {built[1], withoutLocals(built[1]), std::move(built[0])};
}

// Nothing is computed from the value: a vertex with 7 in g gets 7 for v. No function from the
// program is involved, so the ground definitions are not needed.
VCTriple buildCopyPhase(DEnvGV& env, const std::string& prog, const DVar& g, const DVar& v,
                        const VertexTypes& types) {
  const DTypeTerm vt = getVertexType(getInputGraphType(env));
  const DTypeTerm et = getEdgeType(getInputGraphType(env));
  const std::string& n = v.name;
  const DTypeTerm t = lookupType(n, types);
  const TypeList fields{{n, t}, {g.name, lookupType(g.name, types)}};
  std::vector<DExpr> typed = typingForBuildFunctions(env, vt, et, prog, fields, {fieldStep(prog)},
                                                     {readPrevValue(g.name), expBool(true)}, t);
  std::vector<DDefVertComp> built = buildDefVCtyped(
      vt, et, t, n, {{"_judge", typeDTBool(), {}, typed[1]}, {"_f0", t, {}, typed[0]}});
  // The body already reads the merged record, so record output is applied without a sigma rewrite.
  const DDefVertComp f0P = normalizeVertCompRecordOutputExpPP(env, built[1]);
  return {f0P, withoutLocals(f0P), std::move(built[0])};
}

}  // namespace

}  // namespace lumbra
