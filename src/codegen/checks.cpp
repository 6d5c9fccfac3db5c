/*
 * Walks a program and throws at the first construct the target cannot print. The walk starts from
 * the struct fields, the aggregations and the constants, then goes through each phase: its locals,
 * its body and its transitions. Statements lead to expressions and variables, and these end in the
 * type and constant tests. Most rules hold for all targets; the ones on record values and
 * aggregators apply to Giraph or to generators that use Writables.
 */
#include "codegen/checks.h"

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "ast/error.h"
#include "codegen/exprs.h"
#include "codegen/lookups.h"
#include "codegen/unsupported.h"

namespace lumbra {

namespace {

class Checker {
 public:
  Checker(const PregelGenerator& gen, const IRProg& prog) : gen_(gen), prog_(prog) {}

  // The order decides which message the user sees when several constructs are refused: a String
  // vertex field is reported before a tupled aggregation, and both before anything in a phase
  // body.
  void run() {
    for (const auto& [var, owner] : prog_.vertexStruct.singleFields) field(var, "field");
    for (const auto& [var, owner] : prog_.vertexStruct.doubledFields) field(var, "field");
    for (const IRTypedName& f : prog_.edgeStruct.fieldList) field(f, "edge field");
    for (const IRTypedName& f : prog_.msgStruct.fieldList) message(f);
    aggregations();
    for (const IRConstant& c : prog_.constants) {
      field(c.var, "constant");
      expr(c.value);
    }
    for (const IRPhaseComputeProcess& p : prog_.compute.processes) {
      for (const IRTypedName& l : p.locals) field(l, "variable");
      block(p.body);
      // The target is only a pair of state numbers, so there is nothing in it to check.
      for (const auto& [guard, target, action] : p.transitions) {
        expr(guard);
        block(action);
      }
    }
  }

 private:
  bool giraph() const { return gen_.targetSystem() == TargetSystem::Giraph; }

  // Strings anywhere in the type, record fields included.
  void type(const IRType& t, const std::string& what) {
    if (const auto* s = t.tryAs<IRSimpleType>()) {
      // The description is handed down unchanged through nested records, so the message names the
      // outer field or variable and not the inner record field that holds the String.
      if (s->type.is<DTString>()) failStrings(what + " has type String");
      return;
    }
    const auto* u = t.tryAs<IRUserType>();
    if (u == nullptr) return;
    // Arguments are walked before the name test below, so those of a record that is reached again
    // are still checked.
    for (const IRType& a : u->args) type(a, what);
    // A record that contains itself, directly or through another one, would recurse without end.
    // If A has a field of type A, the second visit finds the name present and returns.
    if (!visiting_.insert(u->name).second) return;
    for (const IRTypeDecl& d : prog_.typeDecls)
      if (d.name == u->name)
        for (const auto& [n, ft] : d.fieldList) type(ft, what);
    // Only names on the current path are kept, so a later field of the same record type is walked
    // again and reported under its own description.
    visiting_.erase(u->name);
  }

  void field(const IRTypedName& var, const std::string& kind) {
    type(var.second, "the " + kind + " " + var.first);
  }

  // A message field is stored into the message by value; Giraph wraps it in a Writable.
  void message(const IRTypedName& f) {
    // The String test comes first and holds for every target; the record test below is for Giraph
    // alone.
    field(f, "neighbour aggregation");
    if (giraph() && !f.second.is<IRSimpleType>())
      throw UserError("the neighbour aggregation " + f.first +
                      " has a record value, which Giraph cannot send: only Int, Bool and "
                      "Double values can be sent");
  }

  void aggregations() {
    const auto& entries = prog_.aggStruct.fieldList.vec();
    for (const auto& [var, op] : entries) {
      field(var, "aggregation");
      const std::string name = " over all vertices (aggregation " + var.first + ")";
      // Choices and tuples are refused whatever the target is, before the Giraph rules are looked
      // at.
      if (op.is<IRAggChoice>())
        throw UserError("a random choice" + name + " is not supported in generated code");
      if (op.is<IRTupledAgg>())
        throw UserError("a tupled aggregation" + name + " is not supported in generated code");
      if (giraph()) giraphAggregator(var, op, name);
    }
    // Each aggregation owns one bit of the vertex's int needAgg field.
    if (gen_.fVertexHasAggr() && entries.size() > 31)
      throw UserError("the program has " + std::to_string(entries.size()) +
                      " aggregations over all vertices; generated code supports at most 31");
  }

  // Giraph has Int and Double aggregators for minimum, maximum, sum and product only.
  void giraphAggregator(const IRTypedName& var, const IRAggOp& op, const std::string& name) {
    // The four numeric operations are tested first so that the message can name the operation. A
    // minimum over Bool or over a record stops here, while a non-numeric operation over Bool
    // passes both tests.
    const bool numeric = op.is<IRAggMin>() || op.is<IRAggMax>() || op.is<IRAggSum>() ||
                         op.is<IRAggProd>();
    const auto* s = var.second.tryAs<IRSimpleType>();
    if (numeric && (s == nullptr || !(s->type.is<DTInt>() || s->type.is<DTDouble>()))) {
      const char* what = op.is<IRAggMin>()   ? "a minimum"
                         : op.is<IRAggMax>() ? "a maximum"
                         : op.is<IRAggSum>() ? "a sum"
                                             : "a product";
      throw UserError(std::string(what) + name +
                      " of a value that is not Int or Double is not supported on Giraph");
    }
    // Only the non-numeric operations still get here with a record value.
    if (s == nullptr)
      throw UserError("a record value" + name + " is not supported on Giraph");
  }

  void var(const IRVar& v) {
    type(varName(v).second, "the variable " + varName(v).first);
    // Each step of a path has a type of its own, so a String in the middle of a path is found as
    // well as one at its end.
    if (const auto* x = v.tryAs<IRVarVertex>())
      for (const IRTypedName& f : x->path) field(f, "field");
    if (const auto* x = v.tryAs<IRVarEdge>())
      for (const IRTypedName& f : x->path) field(f, "field");
  }

  void constant(const IRConst& c) {
    // Printing is the test: sIRConst is called for the error it raises and its text is dropped, so
    // the rule stays in the code that prints literals. The literal 5000000000 does not fit in 32
    // bits and fails here.
    if (c.is<IRCInt>() || c.is<IRCString>()) (void)sIRConst(c);
  }

  void expr(const IRExpr& e) {
    if (const auto* x = e.tryAs<IRIf>()) {
      expr(*x->cond);
      expr(*x->thenExpr);
      expr(*x->elseExpr);
    } else if (const auto* x = e.tryAs<IRFunAp>()) {
      for (const IRExpr& a : x->args) expr(a);
    } else if (const auto* x = e.tryAs<IRVExp>()) {
      var(x->var);
    } else if (const auto* x = e.tryAs<IRMVal>()) {
      field(x->var, "neighbour aggregation");
    } else if (const auto* x = e.tryAs<IRCExp>()) {
      type(x->type, "a constant");
      constant(x->value);
    } else {
      // Whatever is left is taken as an IRAggr, so a new kind of expression needs its own branch
      // above this one.
      field(e.as<IRAggr>().var, "aggregation");
    }
  }

  // On Giraph a vertex member is stored as a Writable, which only simple values have; a
  // copy between vertex fields goes member by member and needs none.
  void store(const IRVar& target, const IRExpr& e) {
    if (!gen_.fUseWritable() || target.is<IRVarLocal>() || target.is<IRVarAggr>()) return;
    // The exemption needs a vertex target, a plain read of a vertex variable and a generator that
    // embeds structs. A record that comes from an edge or from an if expression goes on to the
    // test below and is refused.
    const auto* read = e.tryAs<IRVExp>();
    if (target.is<IRVarVertex>() && read != nullptr && read->var.is<IRVarVertex>() &&
        gen_.fEmbedStruct())
      return;
    if (!varType(target).is<IRSimpleType>())
      throw UserError("the field " + varName(target).first +
                      " is assigned a record value, which Giraph cannot store: only Int, Bool "
                      "and Double values can be stored");
  }

  // Only local assignments go through store. A new kind of statement needs a branch here for its
  // parts to be checked.
  void statement(const IRStatement& s) {
    if (const auto* x = s.tryAs<IRStatementLocal>()) {
      var(x->target);
      expr(x->value);
      store(x->target, x->value);
    } else if (const auto* x = s.tryAs<IRStatementMsg>()) {
      var(x->target);
      // The default of a random choice is a bare constant outside any expression, so expr would
      // not reach it.
      if (const auto* c = x->op.tryAs<IRAggChoice>()) constant(c->defaultValue);
      expr(x->folded);
    } else if (const auto* x = s.tryAs<IRStatementReturn>()) {
      expr(x->value);
    } else if (const auto* x = s.tryAs<IRStatementAggr>()) {
      sent(x->var, x->value, x->guards);
    } else if (const auto* x = s.tryAs<IRStatementSendN>()) {
      sent(x->var, x->value, x->guards);
    } else if (const auto* x = s.tryAs<IRStatementSendR>()) {
      sent(x->var, x->value, x->guards);
    } else if (const auto* x = s.tryAs<IRStatementIfThen>()) {
      expr(x->cond);
      block(x->block);
    }
  }

  // Shared by the global aggregation and the two kinds of send, which have the same three parts;
  // the message says aggregation for each of them.
  void sent(const IRTypedName& v, const IRExpr& value, const std::vector<IRExpr>& guards) {
    field(v, "aggregation");
    expr(value);
    for (const IRExpr& g : guards) expr(g);
  }

  // Recursive together with statement, since the body of an if is a block again.
  void block(const IRBlock& b) {
    for (const IRTypedName& l : b.locals) field(l, "variable");
    for (const IRStatement& s : b.statements) statement(s);
  }

  const PregelGenerator& gen_;
  const IRProg& prog_;
  // Names of the records being walked at the moment; empty again whenever an outermost call of
  // type returns.
  std::set<std::string> visiting_;
};

}  // namespace

// The checker keeps references to both arguments, which is fine for a temporary that ends with
// this call.
void checkGenerable(const PregelGenerator& gen, const IRProg& prog) { Checker(gen, prog).run(); }

}  // namespace lumbra
