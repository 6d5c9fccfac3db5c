#pragma once
// The program text written after a normalization level: plain source text, or typed text in
// which every expression carries its type and every definition its type and dependencies.
#include <cstdint>
#include <string>
#include <utility>

#include "ast/printer.h"
#include "ast/tree.h"

namespace lumbra {

// (program name + "__N" + level + ".lmb", the source text, one newline after every line).
std::pair<std::string, std::string> ppprintStrP(int64_t level, const DProgramSpec& program);
// (program name + "__N" + level + ".tlmb", the typed text); needs DASTData annotations.
std::pair<std::string, std::string> pptprintStrP(int64_t level, const DProgramSpec& program);

// The name of the program function.
std::string getPName(const DProgramSpec& program);

// The typed printer: the lines of a node with its types and dependencies.
Lines ppt(const DRecordSpec& n);
Lines ppt(const DVar& n);
Lines ppt(const DExpr& n);
Lines ppt(const DTermination& n);
Lines ppt(const DGraphExpr& n);
Lines ppt(const DDefGraphVar& n);
Lines ppt(const DSmplDef& n);
Lines ppt(const DDefGraphFun& n);
Lines ppt(const DDefVertInit& n);
Lines ppt(const DDefVertComp& n);
Lines ppt(const DGroundDef& n);
Lines ppt(const DProg& n);
Lines ppt(const DProgramSpec& n);

}  // namespace lumbra
