/*
 * Defines the nodes from a single name up to a whole program. Expressions use leaves and
 * aggregators, definitions use expressions, graph expressions name functions and carry
 * terminations, and a program is a list of definitions with one graph expression as its result. A
 * pass such as the type checker dispatches on the variant inside a sum and builds a new node with
 * a new annotation. Declaration order matters: a member held by value needs its complete type
 * first, while the Box and List members here can refer to a type that is only declared so far.
 */
#pragma once
// The syntax tree that every stage after the parser rewrites. Each node type is either one
// variant struct or a sum of them (in tag order); every variant carries its annotation last.
// Box breaks the recursion where a node type contains itself.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ast/ann.h"
#include "ast/box.h"
#include "ast/list.h"
#include "ast/node.h"

namespace lumbra {

// ---- Leaves ----

struct DVar {
  std::string name;
  Ann ann;
  LUMBRA_NODE(DVar, name, ann)
};

// Printed as "DFun", the name of the sum that holds it.
struct DFunName {
  std::string name;
  Ann ann;
  LUMBRA_NODE_NAMED(DFunName, "DFun", name, ann)
};
// As a variant of DFun, an operator can stand wherever a function name can, for example as the fun
// of a DFunAp.
struct DBinOp {
  std::string op;
  Ann ann;
  LUMBRA_NODE(DBinOp, op, ann)
};
struct DFun {
  LUMBRA_SUM(DFun, DFunName, DBinOp)
};

struct DField {
  std::string name;
  Ann ann;
  LUMBRA_NODE(DField, name, ann)
};

struct DConstructor {
  std::string name;
  Ann ann;
  LUMBRA_NODE(DConstructor, name, ann)
};

// Holds no name because the type checker looks its type up under the fixed name "e".
struct DEdge {
  Ann ann;
  LUMBRA_NODE(DEdge, ann)
};

// ---- Value level ----

struct DPrev {
  DVar v;
  Ann ann;
  LUMBRA_NODE(DPrev, v, ann)
};
struct DCurr {
  DVar v;
  Ann ann;
  LUMBRA_NODE(DCurr, v, ann)
};
struct DVal {
  DVar v;
  Ann ann;
  LUMBRA_NODE(DVal, v, ann)
};
// The type checker treats the variants as the functions "prev", "curr" and "val" applied to the
// vertex v.
struct DTableExpr {
  LUMBRA_SUM(DTableExpr, DPrev, DCurr, DVal)
};

struct DCInt {
  int64_t value;
  Ann ann;
  LUMBRA_NODE(DCInt, value, ann)
};
struct DCBool {
  bool value;
  Ann ann;
  LUMBRA_NODE(DCBool, value, ann)
};
// The literal exactly as written, its double quotes included.
struct DCString {
  std::string value;
  Ann ann;
  LUMBRA_NODE(DCString, value, ann)
};
struct DCDouble {
  double value;
  Ann ann;
  LUMBRA_NODE(DCDouble, value, ann)
};
struct DConst {
  LUMBRA_SUM(DConst, DCInt, DCBool, DCString, DCDouble)
};

// The generators carry no names of their own. The type checker binds "u" and "e" for DGenI and
// DGenO, and just "u" for DGenG and DGenTermG.
struct DGenI {
  Ann ann;
  LUMBRA_NODE(DGenI, ann)
};
struct DGenO {
  Ann ann;
  LUMBRA_NODE(DGenO, ann)
};
struct DGenG {
  Ann ann;
  LUMBRA_NODE(DGenG, ann)
};
struct DGenTermG {
  Ann ann;
  LUMBRA_NODE(DGenTermG, ann)
};
struct DGen {
  LUMBRA_SUM(DGen, DGenI, DGenO, DGenG, DGenTermG)
};

// Declared ahead because the two types contain each other: DAggChoice boxes an expression, and
// DAggr holds a DAgg by value.
struct DExpr;
struct DAgg;

struct DAggMin {
  Ann ann;
  LUMBRA_NODE(DAggMin, ann)
};
struct DAggMax {
  Ann ann;
  LUMBRA_NODE(DAggMax, ann)
};
struct DAggSum {
  Ann ann;
  LUMBRA_NODE(DAggSum, ann)
};
struct DAggProd {
  Ann ann;
  LUMBRA_NODE(DAggProd, ann)
};
struct DAggAnd {
  Ann ann;
  LUMBRA_NODE(DAggAnd, ann)
};
struct DAggOr {
  Ann ann;
  LUMBRA_NODE(DAggOr, ann)
};
// The default must be a constant expression (DCExp); the type checker rejects other expressions
// with a UserError.
struct DAggChoice {
  Box<DExpr> defaultValue;
  Ann ann;
  LUMBRA_NODE(DAggChoice, defaultValue, ann)
};
// Its type is the tuple of its parts' types, so the body it aggregates must be a tuple of the same
// shape.
struct DTupledAgg {
  List<DAgg> aggs;
  Ann ann;
  LUMBRA_NODE(DTupledAgg, aggs, ann)
};
struct DAgg {
  LUMBRA_SUM(DAgg, DAggMin, DAggMax, DAggSum, DAggProd, DAggAnd, DAggOr, DAggChoice, DTupledAgg)
};

struct DIf {
  Box<DExpr> cond;
  Box<DExpr> thenE;
  Box<DExpr> elseE;
  Ann ann;
  LUMBRA_NODE(DIf, cond, thenE, elseE, ann)
};
struct DTuple {
  List<DExpr> items;
  Ann ann;
  LUMBRA_NODE(DTuple, items, ann)
};
struct DFunAp {
  DFun fun;
  List<DExpr> args;
  Ann ann;
  LUMBRA_NODE(DFunAp, fun, args, ann)
};
struct DConsAp {
  DConstructor cons;
  List<DExpr> args;
  Ann ann;
  LUMBRA_NODE(DConsAp, cons, args, ann)
};
// The path is applied from left to right, each field to the value the one before it gave. With an
// empty path the node has the type of the table expression itself.
struct DFieldAcc {
  DTableExpr table;
  List<DField> path;
  Ann ann;
  LUMBRA_NODE(DFieldAcc, table, path, ann)
};
struct DFieldAccE {
  DEdge edge;
  List<DField> path;
  Ann ann;
  LUMBRA_NODE(DFieldAccE, edge, path, ann)
};
// The names bound by gen are visible in body and conds, so a pass that tracks scopes has to visit
// gen before them, although it is stored after body.
struct DAggr {
  DAgg agg;
  Box<DExpr> body;
  DGen gen;
  List<DExpr> conds;
  Ann ann;
  LUMBRA_NODE(DAggr, agg, body, gen, conds, ann)
};
// Must not be present when the type checker runs, which throws an InternalError on it.
struct DCheckTerm {
  Box<DExpr> e;
  Ann ann;
  LUMBRA_NODE(DCheckTerm, e, ann)
};
struct DVExp {
  DVar var;
  Ann ann;
  LUMBRA_NODE(DVExp, var, ann)
};
struct DCExp {
  DConst c;
  Ann ann;
  LUMBRA_NODE(DCExp, c, ann)
};
struct DExpr {
  LUMBRA_SUM(DExpr, DIf, DTuple, DFunAp, DConsAp, DFieldAcc, DFieldAccE, DAggr, DCheckTerm, DVExp,
             DCExp)
};

struct DType;
struct DTInt {
  Ann ann;
  LUMBRA_NODE(DTInt, ann)
};
struct DTBool {
  Ann ann;
  LUMBRA_NODE(DTBool, ann)
};
struct DTString {
  Ann ann;
  LUMBRA_NODE(DTString, ann)
};
struct DTDouble {
  Ann ann;
  LUMBRA_NODE(DTDouble, ann)
};
struct DTTuple {
  List<DType> items;
  Ann ann;
  LUMBRA_NODE(DTTuple, items, ann)
};
// With no params this gives the same type term as the plain record name, which is how a declared
// record is typed.
struct DTRecord {
  DConstructor name;
  List<DType> params;
  Ann ann;
  LUMBRA_NODE(DTRecord, name, params, ann)
};
struct DType {
  LUMBRA_SUM(DType, DTInt, DTBool, DTString, DTDouble, DTTuple, DTRecord)
};

// ---- Definition level ----

struct DSmplDef;
// The body sees the params and the defs. Each local definition sees the params and the definitions
// before it, so the order of defs is part of the meaning.
struct DDefFun {
  DFun name;
  List<DVar> params;
  List<DSmplDef> defs;
  DExpr body;
  Ann ann;
  LUMBRA_NODE(DDefFun, name, params, defs, body, ann)
};
struct DDefVar {
  DVar name;
  List<DSmplDef> defs;
  DExpr body;
  Ann ann;
  LUMBRA_NODE(DDefVar, name, defs, body, ann)
};
// Names match the components of the body's tuple by position; the type checker throws if their
// numbers differ.
struct DDefTuple {
  List<DVar> names;
  List<DSmplDef> defs;
  DExpr body;
  Ann ann;
  LUMBRA_NODE(DDefTuple, names, defs, body, ann)
};
struct DSmplDef {
  LUMBRA_SUM(DSmplDef, DDefFun, DDefVar, DDefTuple)
};

// A step function f v prev curr = ...; its parameters are implicit.
struct DDefVertComp {
  DFun name;
  List<DSmplDef> defs;
  DExpr body;
  Ann ann;
  LUMBRA_NODE(DDefVertComp, name, defs, body, ann)
};

// A vertex initialisation f v = ...; its parameter is implicit.
struct DDefVertInit {
  DFun name;
  List<DSmplDef> defs;
  DExpr body;
  Ann ann;
  LUMBRA_NODE(DDefVertInit, name, defs, body, ann)
};

struct DGraphExpr;

struct DTermF {
  Ann ann;
  LUMBRA_NODE(DTermF, ann)
};
struct DTermI {
  DExpr count;
  Ann ann;
  LUMBRA_NODE(DTermI, count, ann)
};
// The predicate is a Bool expression that sees the graph under the implicit name "g".
struct DTermU {
  DExpr pred;
  Ann ann;
  LUMBRA_NODE(DTermU, pred, ann)
};
// Like DCheckTerm, it must not reach the type checker.
struct DTermV2H {
  Ann ann;
  LUMBRA_NODE(DTermV2H, ann)
};
struct DTermination {
  LUMBRA_SUM(DTermination, DTermF, DTermI, DTermU, DTermV2H)
};

// init and step must give the same value type, which becomes the vertex value type of the
// resulting graph.
struct DPregel {
  DFun init;
  DFun step;
  DTermination term;
  Box<DGraphExpr> input;
  Ann ann;
  LUMBRA_NODE(DPregel, init, step, term, input, ann)
};
struct DGMap {
  DFun fun;
  Box<DGraphExpr> input;
  Ann ann;
  LUMBRA_NODE(DGMap, fun, input, ann)
};
// Both inputs must have the same edge type; a vertex of the result holds a Pair of the two vertex
// values.
struct DGZip {
  Box<DGraphExpr> first;
  Box<DGraphExpr> second;
  Ann ann;
  LUMBRA_NODE(DGZip, first, second, ann)
};
// Unlike the step of DPregel, second is a function from graph to graph; first turns a vertex of
// the input into its starting value.
struct DGIter {
  DFun first;
  DFun second;
  DTermination term;
  Box<DGraphExpr> input;
  Ann ann;
  LUMBRA_NODE(DGIter, first, second, term, input, ann)
};
struct DGVar {
  DVar var;
  Ann ann;
  LUMBRA_NODE(DGVar, var, ann)
};
struct DGraphExpr {
  LUMBRA_SUM(DGraphExpr, DPregel, DGMap, DGZip, DGIter, DGVar)
};

struct DDefGraphVar {
  DVar name;
  DGraphExpr value;
  Ann ann;
  LUMBRA_NODE(DDefGraphVar, name, value, ann)
};

struct DDefGraphFun {
  DFun name;
  DVar param;
  List<DDefGraphVar> gvars;
  DGraphExpr result;
  Ann ann;
  LUMBRA_NODE(DDefGraphFun, name, param, gvars, result, ann)
};

// This and the next four structs let different kinds of definition share one list in DProg. The
// type checker gives a wrapper the type of the definition inside it.
struct DGDefVC {
  DDefVertComp def;
  Ann ann;
  LUMBRA_NODE(DGDefVC, def, ann)
};
struct DGDefVI {
  DDefVertInit def;
  Ann ann;
  LUMBRA_NODE(DGDefVI, def, ann)
};
struct DGDefGV {
  DDefGraphVar def;
  Ann ann;
  LUMBRA_NODE(DGDefGV, def, ann)
};
struct DGDefGF {
  DDefGraphFun def;
  Ann ann;
  LUMBRA_NODE(DGDefGF, def, ann)
};
struct DGDefSmpl {
  DSmplDef def;
  Ann ann;
  LUMBRA_NODE(DGDefSmpl, def, ann)
};
struct DGroundDef {
  LUMBRA_SUM(DGroundDef, DGDefVC, DGDefVI, DGDefGV, DGDefGF, DGDefSmpl)
};

// A program f g = let defs in result; its parameter "g" is implicit.
struct DProg {
  DFun name;
  List<DGroundDef> defs;
  DGraphExpr result;
  Ann ann;
  LUMBRA_NODE(DProg, name, defs, result, ann)
};

struct DRecordSpec {
  DConstructor name;
  // The order of the fields is the order of the constructor's arguments.
  List<std::pair<DField, DType>> fieldTypes;
  Ann ann;
  LUMBRA_NODE(DRecordSpec, name, fieldTypes, ann)
};

struct DProgramSpec {
  // Checked before prog, because the program's definitions use the constructors and fields that
  // the records bind.
  List<DRecordSpec> records;
  DProg prog;
  Ann ann;
  LUMBRA_NODE(DProgramSpec, records, prog, ann)
};

// The record of the vertex type "Null".
const DRecordSpec& nullRecordSpec();

}  // namespace lumbra
