#pragma once
// The source printer: renders tree nodes back as program text, as lines or as one line.
// Annotations are never printed.
#include <string>
#include <vector>

#include "ast/tree.h"

namespace lumbra {

using Lines = std::vector<std::string>;

// Layout helpers.
Lines indentWith(const std::string& prefix, const Lines& lines);
Lines indent(const Lines& lines);
Lines let_in(const Lines& defs, const Lines& body);
std::vector<Lines> insList(const std::string& separator, const std::string& terminator,
                           std::vector<Lines> items);
std::string ppList(const std::string& separator, const std::vector<std::string>& texts);
std::string enclose(const std::string& text);
Lines addParen(const Lines& lines);
std::string removeMultiSpace(const std::string& text);
Lines concatLines(const std::vector<Lines>& constructs);
// The lines of a followed by those of b.
Lines append(Lines a, const Lines& b);

// One-line forms.
std::string flattening(const Lines& lines);
std::string flatE(const DExpr& e);
std::string flatE2(const DExpr& e);

// Leaf printers.
std::string ppVar(const DVar& v);
std::string ppField(const DField& f);
std::string ppConstructor(const DConstructor& c);
std::string ppFun(const DFun& f);
std::string ppEdge(const DEdge& e);
std::string ppTableExpr(const DTableExpr& t);
std::string ppGen(const DGen& g);
std::string ppConst(const DConst& c);
std::string ppAgg(const DAgg& a);
std::string ppTermination(const DTermination& t);
std::string ppType(const DType& t);

// Construct printers.
Lines ppExpr(const DExpr& e);
Lines ppGraphExpr(const DGraphExpr& g);
Lines ppDefGraphVar(const DDefGraphVar& d);
Lines ppDefGraphFun(const DDefGraphFun& d);
Lines ppSmplDef(const DSmplDef& d);
Lines ppDefVertComp(const DDefVertComp& d);
Lines ppDefVertInit(const DDefVertInit& d);
Lines ppGroundDef(const DGroundDef& d);
Lines ppProg(const DProg& p);
Lines ppRecordSpec(const DRecordSpec& r);
Lines ppProgramSpec(const DProgramSpec& p);

// One line of a node, as the type checker's messages show it.
std::string prettyShow(const DExpr& n);
std::string prettyShow(const DSmplDef& n);
std::string prettyShow(const DDefVertComp& n);
std::string prettyShow(const DDefVertInit& n);
std::string prettyShow(const DDefGraphVar& n);
std::string prettyShow(const DDefGraphFun& n);
std::string prettyShow(const DProg& n);

}  // namespace lumbra
