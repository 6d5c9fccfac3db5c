/*
 * Refuses programs that the translation cannot handle, by throwing a UserError at the first
 * offending construct. checkTranslatable works on the normalized program: it goes through the
 * global definitions, collecting their names as constants, then through the three computations of
 * each phase, and last through the vertex value record. The expression checks run as visitors over
 * a shared recursive walk, which reaches subexpressions and, through the definition walkers, local
 * definitions. checkStateCounts is separate because it needs the classified phases with their
 * groups.
 */
#include "ir/checks.h"

#include <string>
#include <unordered_set>

#include "ast/access.h"
#include "ast/error.h"
#include "ast/printer.h"
#include "ast/types.h"

namespace lumbra {

namespace {

[[noreturn]] void reject(const std::string& progName, const std::string& message) {
  throw UserError("program " + progName + ": " + message);
}

std::string quoted(const DExpr& e) { return "\"" + prettyShow(e) + "\""; }

// Calls every visitor on e and each of its subexpressions, outermost first; local
// definitions are not entered (the normalized vertex computations have none).
template <class F>
void forEachExpr(const DExpr& e, const F& f) {
  // The visitor sees the outer expression before its parts, so an error quotes the outermost
  // offender.
  f(e);
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, DIf>) {
          forEachExpr(*x.cond, f);
          forEachExpr(*x.thenE, f);
          forEachExpr(*x.elseE, f);
        } else if constexpr (std::is_same_v<T, DTuple>) {
          for (const DExpr& a : x.items) forEachExpr(a, f);
        } else if constexpr (std::is_same_v<T, DFunAp> || std::is_same_v<T, DConsAp>) {
          for (const DExpr& a : x.args) forEachExpr(a, f);
        } else if constexpr (std::is_same_v<T, DAggr>) {
          // The default of a choice aggregator is an expression stored inside the operator, so it
          // has to be reached separately from the body and the conditions.
          if (const DAggChoice* c = x.agg.template tryAs<DAggChoice>()) forEachExpr(*c->defaultValue, f);
          forEachExpr(*x.body, f);
          for (const DExpr& c : x.conds) forEachExpr(c, f);
        } else if constexpr (std::is_same_v<T, DCheckTerm>) {
          forEachExpr(*x.e, f);
        }
      },
      e.v);
}

// Unlike forEachExpr, this enters local definitions, at any depth, after the body of the
// definition that holds them.
template <class F>
void forEachExprOfDef(const DSmplDef& d, const F& f) {
  std::visit(
      [&](const auto& x) {
        forEachExpr(x.body, f);
        for (const DSmplDef& local : x.defs) forEachExprOfDef(local, f);
      },
      d.v);
}

template <class F>
void forEachExprOfComp(const DDefVertComp& c, const F& f) {
  for (const DSmplDef& d : c.defs) forEachExprOfDef(d, f);
  forEachExpr(c.body, f);
}

// Tuples and the built-ins whose results the generated code cannot compute.
void checkFunctions(const std::string& progName, const DExpr& e) {
  // These names are refused both as the function of an application and as a bare variable, so
  // handing one on as a value does not slip past the check.
  static const std::unordered_set<std::string> unsupported{"fst", "snd", "_fst", "_snd", "bot"};
  const auto rejectFunction = [&](const std::string& name) {
    reject(progName, "the function " + name + " in " + quoted(e) +
                         " cannot be translated into a vertex program");
  };
  if (const DFunAp* ap = e.tryAs<DFunAp>()) {
    const DFunName* f = ap->fun.tryAs<DFunName>();
    if (f && unsupported.count(f->name)) rejectFunction(f->name);
  } else if (const DVExp* v = e.tryAs<DVExp>()) {
    if (unsupported.count(v->var.name)) rejectFunction(v->var.name);
  } else if (e.is<DTuple>()) {
    reject(progName, "the tuple " + quoted(e) + " cannot be translated into a vertex program");
  }
}

// Tuple definitions have no counterpart in the generated program.
void checkDefinitionKind(const std::string& progName, const DSmplDef& d) {
  if (d.is<DDefTuple>())
    reject(progName, "the tuple definition " + prettyShow(d) +
                         " cannot be translated into a vertex program");
}

// Walks the whole definition, local ones included, because an aggregation may be buried deep in an
// otherwise plain constant.
void checkGlobalDef(const std::string& progName, const DSmplDef& d) {
  checkDefinitionKind(progName, d);
  forEachExprOfDef(d, [&](const DExpr& e) {
    if (e.is<DAggr>())
      reject(progName, "the aggregation " + quoted(e) +
                           " stands in a program-level definition; aggregations can only stand "
                           "inside vertex computations");
    checkFunctions(progName, e);
  });
}

// A sent or contributed aggregation is computed on the sending vertex, so it may read only
// the sender (u), the edge and global constants.
void checkSentAggregation(const std::string& progName, const DExpr& aggregation,
                          const std::unordered_set<std::string>& constants) {
  const DAggr& a = aggregation.as<DAggr>();
  const bool overAllVertices = a.gen.is<DGenG>();
  const auto receiverRead = [&](const DExpr& read) {
    reject(progName, "the aggregation " + quoted(aggregation) + " reads the receiving vertex in " +
                         quoted(read) +
                         ", but it is computed on the sending vertex, which cannot see the "
                         "receiver's values");
  };
  const auto check = [&](const DExpr& e) {
    forEachExpr(e, [&](const DExpr& x) {
      if (const DFieldAcc* acc = x.tryAs<DFieldAcc>()) {
        // Each kind of table read keeps its vertex variable in v, so one generic visitor serves
        // them all. Only reads through u, the sender, are allowed.
        const DVar& t = std::visit([](const auto& tab) -> const DVar& { return tab.v; }, acc->table.v);
        if (t.name != "u") receiverRead(x);
      } else if (const DFunAp* ap = x.tryAs<DFunAp>()) {
        const DFunName* f = ap->fun.tryAs<DFunName>();
        // The argument is looked at only for one-argument calls; with another count arg stays null
        // and the vid test below fails.
        const DVExp* arg = ap->args.size() == 1 ? ap->args[0].tryAs<DVExp>() : nullptr;
        // Over edges the receiver's id travels with the edge; over all vertices it does not.
        if (f && f->name == "vid" && arg && arg->var.name == "v" && overAllVertices)
          receiverRead(x);
      } else if (const DVExp* v = x.tryAs<DVExp>()) {
        // Bare u and v must pass here: the walk also visits the argument of vid(u) or vid(v), and
        // the vid rule above has already judged that call. Any other name must be a global
        // constant; a local variable of the computation is refused.
        if (v->var.name != "u" && v->var.name != "v" && !constants.count(v->var.name))
          receiverRead(x);
      } else if (x.is<DAggr>()) {
        reject(progName, "the aggregation " + quoted(x) + " stands inside the aggregation " +
                             quoted(aggregation) + ", which cannot be translated");
      }
    });
  };
  // The walk starts at the body and the conditions, not at the aggregation itself, so a DAggr met
  // inside check is a nested one.
  check(*a.body);
  for (const DExpr& c : a.conds) check(c);
}

// A vertex or edge value type that no use of the input graph fixes is Null, a type with
// no counterpart in generated code; a computation must not hold or compute such a value.
void checkOpenInputType(const std::string& progName, const DExpr& e) {
  // The type is compared for the whole expression, so a subexpression of type Null is refused even
  // when the expression around it has a proper type.
  if (getType(e) != typeNull()) return;
  reject(progName, "the expression " + quoted(e) +
                       " has the type of the input graph's vertex or edge values, which no use "
                       "in the program fixes (Null); generated code needs them to be Int, Bool, "
                       "Double or String");
}

// Definition kinds are checked first, so a tuple definition is reported as such and not through
// some expression within it.
void checkComputation(const std::string& progName, const DDefVertComp& c,
                      const std::unordered_set<std::string>& constants) {
  for (const DSmplDef& d : c.defs) checkDefinitionKind(progName, d);
  forEachExprOfComp(c, [&](const DExpr& e) {
    checkFunctions(progName, e);
    checkOpenInputType(progName, e);
  });
  for (const DSmplDef& d : c.defs) {
    const DDefVar* v = d.tryAs<DDefVar>();
    // Only a variable whose entire body is an aggregation is examined as a sent one. Aggregations
    // over DGenTermG are exempt from the sender rule.
    const DAggr* a = v ? v->body.tryAs<DAggr>() : nullptr;
    if (a && !a->gen.is<DGenTermG>()) checkSentAggregation(progName, v->body, constants);
  }
}

// Every field of the vertex value must be a simple value: the generated record cannot hold
// a record, a pair or a tuple inside the phase's value.
void checkVertexValue(const DNormalized& prog) {
  for (const auto& [field, written] : prog.mergedRecord.first.fieldTypes) {
    // A merged field counts only if it is written as a record and its type is a Pair of two
    // parameters; the second parameter names the phase's value record, which is then looked up
    // among the program's records by name.
    const DTypeCon* pair = written.is<DTRecord>() ? getType(written).tryAs<DTypeCon>() : nullptr;
    if (!pair || pair->name != "Pair" || pair->params.size() != 2) continue;
    const DTypeCon* value = pair->params[1].tryAs<DTypeCon>();
    if (!value) continue;
    for (const DRecordSpec& r : prog.records) {
      if (r.name.name != value->name) continue;
      for (const auto& [f, t] : r.fieldTypes) {
        // The test uses the type in the field's annotation. A type that is not a constructor, such
        // as an open one, passes here.
        const DTypeCon* ft = getType(f.ann).tryAs<DTypeCon>();
        if (ft && !isPrimitive(ft->name))
          reject(prog.progName, "the field " + f.name + " of the vertex value record " +
                                    r.name.name + " has the type " + prettyShow(getType(f.ann)) +
                                    "; a field of the vertex value must be Int, Bool, Double or "
                                    "String");
      }
    }
  }
}

}  // namespace

// The global definitions come first because the sender rule needs the complete set of constant
// names. One definition may bring several names, hence getNames.
void checkTranslatable(const DNormalized& prog) {
  std::unordered_set<std::string> constants;
  for (const DSmplDef& d : prog.globalDefs) {
    checkGlobalDef(prog.progName, d);
    for (const std::string& n : getNames(d)) constants.insert(n);
  }
  for (const auto& [id, name, init, step, judge] : prog.phases) {
    checkComputation(prog.progName, init, constants);
    checkComputation(prog.progName, step, constants);
    checkComputation(prog.progName, judge, constants);
  }
  checkVertexValue(prog);
}

void checkStateCounts(const std::string& progName, const std::vector<ClassifiedPhase>& phases) {
  for (const ClassifiedPhase& c : phases) {
    // Init always counts, judge and step only if the phase has them. For example, 2 init, 3 judge
    // and 5 step groups give 10 and are refused, while 9 in total pass. A subphase number of 10
    // would run into the next phase: 2 x 10 + 10 equals 3 x 10 + 0.
    size_t n = c.phase.init.groups.size();
    if (c.phase.judge) n += c.phase.judge->groups.size();
    if (c.phase.step) n += c.phase.step->groups.size();
    if (n >= 10)
      reject(progName, "the phase " + c.phase.name + " needs " + std::to_string(n) +
                           " supersteps per round; at most 9 are supported, since its states are "
                           "numbered phase x 10 + subphase");
  }
}

}  // namespace lumbra
