/*
 * Converts syntax-tree expressions into IR expressions, and global definitions into IR constants.
 * convExpr recurses over the tree and turns vertex, edge and variable reads into their IR
 * variables; an aggregation is replaced by a reference to the target variable that the caller
 * passes in. The environment may be null, as it is for constants, but then a read of the previous
 * or current table is an internal error. substVertexVar is an independent rewrite from tree to
 * tree that renames variables and keeps annotations.
 */
#include "ir/expressions.h"

#include "ast/access.h"
#include "ast/error.h"
#include "ast/show.h"
#include "ir/ir_types.h"

namespace lumbra {

namespace {

// Converts the fields from index from onward; the result is empty when the path ends before that.
std::vector<IRTypedName> fieldPath(const List<DField>& fields, size_t from) {
  std::vector<IRTypedName> path;
  for (size_t i = from; i < fields.size(); ++i) path.push_back(convField(fields[i]));
  return path;
}

bool isSingleField(const MakePhaseBodyEnv& env, const std::string& name) {
  return env.index->singleFieldsByName.count(name) != 0;
}

// A read of the previous or current copy of a vertex field.
IRExpr convTableRead(const MakePhaseBodyEnv* env, const DFieldAcc& acc, IRPrevCurr copy) {
  if (!env) throw InternalError("a global definition reads a vertex table");
  const List<DField>& fs = acc.path;
  if (fs.empty()) throw InternalError("a vertex table read without a field");
  const DVar& u = acc.table.is<DPrev>() ? acc.table.as<DPrev>().v : acc.table.as<DCurr>().v;
  // The type of the variable the table is read through, not that of the field, decides how the
  // path is taken apart.
  const DTypeTerm& t = getType(u.ann);
  const DTypeCon* c = t.tryAs<DTypeCon>();
  if (!c) throw InternalError("a vertex table read through a variable of open type");
  const std::string& f1 = fs[0].name;
  // Fields listed in singleFieldsByName carry no copy marker, so previous and current reads of
  // them convert to the same variable.
  const auto copyOf = [&]() -> IRPrevCurr {
    if (isSingleField(*env, f1)) return IRNone{};
    return copy;
  };
  // A step_ field read through a Vertex is a variable in its own right: its first component is
  // kept with its own type, and no value component is skipped.
  if (c->name == "Vertex" && f1.rfind("step_", 0) == 0)
    return IRVExp{IRVarVertex{convField(fs[0]), IRNone{}, fieldPath(fs, 1)}};
  if (c->name == "Graph" || c->name == "Vertex") {
    // The first component names the phase and the second its value component, which is dropped
    // from the path. A path p, c, x thus becomes the variable p with the remaining path x. The
    // type is that of c for a Graph, but that of the whole read for a Vertex.
    if (fs.size() < 2) throw InternalError("a phase field read without its value component");
    const IRType type = c->name == "Graph" ? convType(fs[1].ann) : convType(acc.ann);
    return IRVExp{IRVarVertex{{f1, type}, copyOf(), fieldPath(fs, 2)}};
  }
  throw InternalError("\n unsupported case in convExpr: (" + show(u) + "," + show(fs) + ")");
}

}  // namespace

IRFun convFun(const DFun& f) {
  if (const auto* n = f.tryAs<DFunName>()) return IRFunName{n->name};
  return IRBinOp{f.as<DBinOp>().op};
}

// The target is handed down unchanged, so every aggregation inside e turns into a reference to the
// same variable; e should therefore hold no more than the one that target stands for.
IRExpr convExpr(const MakePhaseBodyEnv* env, const std::optional<IRTypedName>& target,
                const DExpr& e) {
  const auto conv = [&](const DExpr& x) { return convExpr(env, target, x); };
  return std::visit(
      [&](const auto& x) -> IRExpr {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, DIf>) {
          return IRIf{conv(*x.cond), conv(*x.thenE), conv(*x.elseE)};
        } else if constexpr (std::is_same_v<T, DTuple> || std::is_same_v<T, DCheckTerm>) {
          throw InternalError("\ncannot compile expression: " + show(e));
        } else if constexpr (std::is_same_v<T, DFunAp>) {
          const DFunName* f = x.fun.template tryAs<DFunName>();
          // The id of u or v is read as the vertex field id, that of v' from the edge. A vid call
          // on anything else falls through to an ordinary function application.
          if (f && f->name == "vid" && x.args.size() == 1) {
            if (const DVExp* a = x.args[0].template tryAs<DVExp>()) {
              const IRType type = convType(x.ann);
              if (a->var.name == "u" || a->var.name == "v")
                return IRVExp{IRVarVertex{{"id", type}, IRNone{}, {}}};
              if (a->var.name == "v'") return IRVExp{IRVarEdge{{"vid", type}, {}}};
            }
          }
          std::vector<IRExpr> args;
          args.reserve(x.args.size());
          for (const DExpr& a : x.args) args.push_back(conv(a));
          return IRFunAp{convFun(x.fun), std::move(args)};
        } else if constexpr (std::is_same_v<T, DConsAp>) {
          throw InternalError("unsupported use of DConsAP for \"" + x.cons.name + "\"");
        } else if constexpr (std::is_same_v<T, DFieldAcc>) {
          if (const DVal* val = x.table.template tryAs<DVal>())
            return IRVExp{IRVarVertex{{"val", convType(val->ann)}, IRNone{}, fieldPath(x.path, 0)}};
          if (x.table.template is<DPrev>()) return convTableRead(env, x, IRPrev{});
          return convTableRead(env, x, IRCurr{});
        } else if constexpr (std::is_same_v<T, DFieldAccE>) {
          return IRVExp{IRVarEdge{{"e", convType(x.edge.ann)}, fieldPath(x.path, 0)}};
        } else if constexpr (std::is_same_v<T, DAggr>) {
          if (!target) throw InternalError("an aggregation where no variable stands for it");
          // Over the DGenI and DGenO generators the value is taken as IRMVal; with any other
          // generator it becomes an IRAggr.
          if (x.gen.template is<DGenI>() || x.gen.template is<DGenO>()) return IRMVal{*target};
          return IRAggr{*target};
        } else if constexpr (std::is_same_v<T, DVExp>) {
          return IRVExp{IRVarLocal{convVar(x.var)}};
        } else {
          return IRCExp{convType(x.ann), convConst(x.c)};
        }
      },
      e.v);
}

DExpr substVertexVar(const Renaming& renaming, const DExpr& e) {
  const auto rename = [&](DVar v) {
    // The first matching pair wins and the new name is not looked up again, so the pairs act at
    // once: with u to v and v to u, the two names are swapped instead of both ending up as u.
    for (const auto& [from, to] : renaming)
      if (v.name == from) {
        v.name = to;
        break;
      }
    return v;
  };
  const auto sub = [&](const DExpr& x) { return substVertexVar(renaming, x); };
  const auto subAll = [&](const List<DExpr>& xs) {
    std::vector<DExpr> out;
    out.reserve(xs.size());
    for (const DExpr& x : xs) out.push_back(sub(x));
    return List<DExpr>(std::move(out));
  };
  return std::visit(
      [&](const auto& x) -> DExpr {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, DIf>) {
          return DIf{sub(*x.cond), sub(*x.thenE), sub(*x.elseE), x.ann};
        } else if constexpr (std::is_same_v<T, DTuple>) {
          return DTuple{subAll(x.items), x.ann};
        } else if constexpr (std::is_same_v<T, DFunAp>) {
          return DFunAp{x.fun, subAll(x.args), x.ann};
        } else if constexpr (std::is_same_v<T, DConsAp>) {
          return DConsAp{x.cons, subAll(x.args), x.ann};
        } else if constexpr (std::is_same_v<T, DFieldAcc>) {
          // Rebuilds the table in the same alternative, so a previous read stays a previous read
          // and only its variable changes.
          const DTableExpr table = std::visit(
              [&](const auto& t) -> DTableExpr {
                using Tab = std::decay_t<decltype(t)>;
                return Tab{rename(t.v), t.ann};
              },
              x.table.v);
          return DFieldAcc{table, x.path, x.ann};
        } else if constexpr (std::is_same_v<T, DAggr>) {
          return DAggr{x.agg, sub(*x.body), x.gen, subAll(x.conds), x.ann};
        } else if constexpr (std::is_same_v<T, DCheckTerm>) {
          return DCheckTerm{sub(*x.e), x.ann};
        } else if constexpr (std::is_same_v<T, DVExp>) {
          return DVExp{rename(x.var), x.ann};
        } else {
          return x;  // edge reads and literals
        }
      },
      e.v);
}

// Functions are refused with an error, whereas tuple definitions are passed over. The second
// member of the result, the methods, is always empty.
std::pair<std::vector<IRConstant>, std::vector<IRMethod>> convConstants(
    const std::vector<DSmplDef>& globalDefs) {
  std::vector<IRConstant> constants;
  for (const DSmplDef& d : globalDefs) {
    if (d.is<DDefFun>()) throw InternalError("\n unsupported DDefFun in convConstants");
    const DDefVar* v = d.tryAs<DDefVar>();
    if (!v) continue;  // tuple definitions give nothing
    // A constant is a single expression, so there is no place to put local definitions.
    if (!v->defs.empty()) throw InternalError("a global definition with local definitions");
    const IRTypedName var = convVar(v->name);
    // The null environment makes convExpr throw on reads of the previous or current table, which
    // have no meaning outside a vertex.
    constants.push_back(IRConstant{var, convExpr(nullptr, var, v->body)});
  }
  return {std::move(constants), {}};
}

}  // namespace lumbra
