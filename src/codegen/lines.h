#pragma once
// Small builders of generated code that every printer shares: lines at a depth, braces,
// the statement and expression forms that Java and C++ have in common, member names and
// list joining. Depths are absolute, so a printer emits each line once at its final depth;
// shiftDSs and mkBlock exist for the few callers that re-indent a finished block.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codegen/code_lines.h"

namespace lumbra {

// ---- Lines and blocks ----

CodeLine putDepth(int depth, std::string text);
CodeLines putDepths(int depth, const std::vector<std::string>& texts);
CodeLine putDS(int depth, const std::string& text);  // the text followed by ";"
CodeLines putDSs(int depth, const std::vector<std::string>& texts);
CodeLine shiftDS(int n, CodeLine line);
CodeLines shiftDSs(int n, CodeLines lines);
// Braces at the depth of the block's first line, the block one level deeper; empty stays empty.
CodeLines mkBlock(const CodeLines& lines);
// Braces at `depth` around lines the caller already indented.
CodeLines ggPutCBracket(int depth, const CodeLines& lines);
CodeLines ggPutCBracketSemi(int depth, const CodeLines& lines);

// Appends `more` to `out`; printers build one list this way instead of copying blocks.
void appendLines(CodeLines& out, const CodeLines& more);
// The same for lines built only to be appended: they are moved, not copied.
void appendLines(CodeLines& out, CodeLines&& more);

// ---- Texts ----

std::string sPutSemi(const std::string& s);
std::string sPutParen(const std::string& s);
std::string sPutCBracket(const std::string& s);
std::string sBreak();

// ---- Statements ----

CodeLine gReturnStmt(int depth, const std::string& e);
CodeLine gAssignStmt(int depth, const std::string& target, const std::string& e);
CodeLines ggIfThenStmt(int depth, const std::string& cond, const CodeLines& body);
CodeLines ggSwitch(int depth, const std::string& e, const CodeLines& body);
CodeLines ggDoWhileStmt(int depth, const CodeLines& body, const std::string& cond);
CodeLine gCaseState(int depth, int64_t phase, int64_t subphase);
CodeLine gUpdateWithOrStmt(int depth, const std::string& target, const std::string& e);
std::string sUpdateWithOrExpr(const std::string& target, const std::string& e);

// ---- Expressions ----

std::string sBinopExpr(const std::string& op, const std::string& l, const std::string& r);
std::string sAssignExpr(const std::string& target, const std::string& e);
std::string sConditionalExpr(const std::string& c, const std::string& a, const std::string& b);
std::string sNew(const std::string& type, const std::vector<std::string>& args);

// ---- Member names ----

std::string sClassMember(const std::string& object, const std::string& member);
std::string sPrevName(const std::string& n);
std::string sCurrName(const std::string& n);
std::string sClassMemberPrev(const std::string& object, const std::string& n);
std::string sClassMemberCurr(const std::string& object, const std::string& n);

// ---- State numbers ----

// The case number of a state: 10 * phase + subphase.
std::string sVertCompState(int64_t phase, int64_t subphase);

// ---- List joining ----

// One text per element: f(x) + sep, except after the last element when keepLast is false.
template <class T>
std::vector<std::string> mapInsert(const std::function<std::string(const T&)>& f,
                                   const std::string& sep, bool keepLast,
                                   const std::vector<T>& xs) {
  std::vector<std::string> out;
  out.reserve(xs.size());
  for (size_t i = 0; i < xs.size(); ++i) {
    const bool last = i + 1 == xs.size();
    out.push_back(keepLast || !last ? f(xs[i]) + sep : f(xs[i]));
  }
  return out;
}

template <class T>
std::string concatMapInsert(const std::function<std::string(const T&)>& f,
                            const std::string& sep, bool keepLast, const std::vector<T>& xs) {
  std::string out;
  for (const std::string& s : mapInsert(f, sep, keepLast, xs)) out += s;
  return out;
}

// The texts joined by sep (no separator after the last).
std::string joinTexts(const std::vector<std::string>& texts, const std::string& sep);

}  // namespace lumbra
