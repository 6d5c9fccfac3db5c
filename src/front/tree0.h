#pragma once
// The first-stage tree: what the parser recognised, before definitions are classified and
// graph expressions are told apart from value expressions. Every node carries the source
// position it was built at as its last field. Leaves (names, tables, generators, constants,
// declared types, record declarations) are those of the syntax tree, with AlexPosn
// annotations.
#include <string>
#include <vector>

#include "ast/box.h"
#include "ast/list.h"
#include "ast/node.h"
#include "ast/position.h"
#include "ast/tree.h"

namespace lumbra {

struct DExpr0;

// ---- Terminations ----

struct DTermF0 {
  AlexPosn pos;
  LUMBRA_NODE(DTermF0, pos)
};
struct DTermI0 {
  Box<DExpr0> count;
  AlexPosn pos;
  LUMBRA_NODE(DTermI0, count, pos)
};
struct DTermU0 {
  Box<DExpr0> pred;
  AlexPosn pos;
  LUMBRA_NODE(DTermU0, pred, pos)
};
struct DTermV2H0 {
  AlexPosn pos;
  LUMBRA_NODE(DTermV2H0, pos)
};
struct DTermination0 {
  LUMBRA_SUM(DTermination0, DTermF0, DTermI0, DTermU0, DTermV2H0)
};

// ---- Aggregators ----

struct DAgg0;
struct DAggMin0 {
  AlexPosn pos;
  LUMBRA_NODE(DAggMin0, pos)
};
struct DAggMax0 {
  AlexPosn pos;
  LUMBRA_NODE(DAggMax0, pos)
};
struct DAggSum0 {
  AlexPosn pos;
  LUMBRA_NODE(DAggSum0, pos)
};
struct DAggProd0 {
  AlexPosn pos;
  LUMBRA_NODE(DAggProd0, pos)
};
struct DAggAnd0 {
  AlexPosn pos;
  LUMBRA_NODE(DAggAnd0, pos)
};
struct DAggOr0 {
  AlexPosn pos;
  LUMBRA_NODE(DAggOr0, pos)
};
struct DAggChoice0 {
  Box<DExpr0> defaultValue;
  AlexPosn pos;
  LUMBRA_NODE(DAggChoice0, defaultValue, pos)
};
struct DTupledAgg0 {
  List<DAgg0> aggs;
  AlexPosn pos;
  LUMBRA_NODE(DTupledAgg0, aggs, pos)
};
struct DAgg0 {
  LUMBRA_SUM(DAgg0, DAggMin0, DAggMax0, DAggSum0, DAggProd0, DAggAnd0, DAggOr0, DAggChoice0,
             DTupledAgg0)
};

// ---- Expressions; graph combinators may stand wherever an expression may ----

struct DIf0 {
  Box<DExpr0> cond;
  Box<DExpr0> thenE;
  Box<DExpr0> elseE;
  AlexPosn pos;
  LUMBRA_NODE(DIf0, cond, thenE, elseE, pos)
};
struct DTuple0 {
  List<DExpr0> items;
  AlexPosn pos;
  LUMBRA_NODE(DTuple0, items, pos)
};
struct DFunAp0 {
  DFun fun;
  List<DExpr0> args;
  AlexPosn pos;
  LUMBRA_NODE(DFunAp0, fun, args, pos)
};
struct DConsAp0 {
  DConstructor cons;
  List<DExpr0> args;
  AlexPosn pos;
  LUMBRA_NODE(DConsAp0, cons, args, pos)
};
struct DFieldAcc0 {
  DTableExpr table;
  List<DField> path;
  AlexPosn pos;
  LUMBRA_NODE(DFieldAcc0, table, path, pos)
};
struct DFieldAccE0 {
  DEdge edge;
  List<DField> path;
  AlexPosn pos;
  LUMBRA_NODE(DFieldAccE0, edge, path, pos)
};
struct DAggr0 {
  DAgg0 agg;
  Box<DExpr0> body;
  DGen gen;
  List<DExpr0> conds;
  AlexPosn pos;
  LUMBRA_NODE(DAggr0, agg, body, gen, conds, pos)
};
struct DCheckTerm0 {
  Box<DExpr0> e;
  AlexPosn pos;
  LUMBRA_NODE(DCheckTerm0, e, pos)
};
struct DVExp0 {
  DVar var;
  AlexPosn pos;
  LUMBRA_NODE(DVExp0, var, pos)
};
struct DCExp0 {
  DConst c;
  AlexPosn pos;
  LUMBRA_NODE(DCExp0, c, pos)
};
struct DPregel0 {
  DVar init;
  DVar step;
  DTermination0 term;
  DVar input;
  AlexPosn pos;
  LUMBRA_NODE(DPregel0, init, step, term, input, pos)
};
struct DGMap0 {
  DVar fun;
  DVar input;
  AlexPosn pos;
  LUMBRA_NODE(DGMap0, fun, input, pos)
};
struct DGZip0 {
  DVar first;
  DVar second;
  AlexPosn pos;
  LUMBRA_NODE(DGZip0, first, second, pos)
};
struct DGIter0 {
  DVar first;
  DVar second;
  DTermination0 term;
  DVar input;
  AlexPosn pos;
  LUMBRA_NODE(DGIter0, first, second, term, input, pos)
};
struct DExpr0 {
  LUMBRA_SUM(DExpr0, DIf0, DTuple0, DFunAp0, DConsAp0, DFieldAcc0, DFieldAccE0, DAggr0,
             DCheckTerm0, DVExp0, DCExp0, DPregel0, DGMap0, DGZip0, DGIter0)
};

// ---- Definitions, in the four forms they are written in ----

struct DSmplDef0;
struct DDefFun0 {
  DVar name;
  List<DVar> params;
  List<DSmplDef0> defs;
  DExpr0 body;
  AlexPosn pos;
  LUMBRA_NODE(DDefFun0, name, params, defs, body, pos)
};
struct DDefVar0 {
  DVar name;
  List<DSmplDef0> defs;
  DExpr0 body;
  AlexPosn pos;
  LUMBRA_NODE(DDefVar0, name, defs, body, pos)
};
struct DDefTuple0 {
  List<DVar> names;
  List<DSmplDef0> defs;
  DExpr0 body;
  AlexPosn pos;
  LUMBRA_NODE(DDefTuple0, names, defs, body, pos)
};
// f v prev curr = ...: the vertex and the two tables are implicit.
struct DDefVertComp0 {
  DVar name;
  List<DSmplDef0> defs;
  DExpr0 body;
  AlexPosn pos;
  LUMBRA_NODE(DDefVertComp0, name, defs, body, pos)
};
struct DSmplDef0 {
  LUMBRA_SUM(DSmplDef0, DDefFun0, DDefVar0, DDefTuple0, DDefVertComp0)
};

// One program of a file: its own record declarations and its main definition.
struct DProgramSpec0 {
  List<DRecordSpec> records;
  DSmplDef0 def;
  AlexPosn pos;
  LUMBRA_NODE(DProgramSpec0, records, def, pos)
};

// The position a node was built at.
AlexPosn getData(const DExpr0& node);
AlexPosn getData(const DAgg0& node);
AlexPosn getData(const DTermination0& node);
AlexPosn getData(const DSmplDef0& node);
AlexPosn getData(const DProgramSpec0& node);

// The position a leaf of the syntax tree carries in the first-stage tree.
AlexPosn posOf(const Ann& ann);
inline AlexPosn posOf(const DVar& var) { return posOf(var.ann); }

}  // namespace lumbra
