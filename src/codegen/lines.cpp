/*
 * Assembles generated code as lists of lines, each a depth and a text. The statement builders
 * splice their arguments into one text and hand it to putDepth; the block builders wrap lines that
 * already carry their final depth and collect them through appendLines. Argument texts are
 * inserted as they come, so the caller answers for their syntax and precedence. Nothing here keeps
 * state between calls.
 */
#include "codegen/lines.h"

#include <iterator>
#include <utility>

namespace lumbra {

CodeLine putDepth(int depth, std::string text) { return CodeLine{depth, std::move(text)}; }

CodeLines putDepths(int depth, const std::vector<std::string>& texts) {
  CodeLines out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.push_back(putDepth(depth, t));
  return out;
}

CodeLine putDS(int depth, const std::string& text) { return putDepth(depth, sPutSemi(text)); }

CodeLines putDSs(int depth, const std::vector<std::string>& texts) {
  CodeLines out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.push_back(putDS(depth, t));
  return out;
}

CodeLine shiftDS(int n, CodeLine line) {
  line.depth += n;
  return line;
}

CodeLines shiftDSs(int n, CodeLines lines) {
  for (CodeLine& l : lines) l.depth += n;
  return lines;
}

// Only the first line sets the brace depth: lines at depths 2, 3, 2 come out at 3, 4, 3 between
// braces at 2. The early return also keeps front() off an empty list.
CodeLines mkBlock(const CodeLines& lines) {
  if (lines.empty()) return {};
  const int d = lines.front().depth;
  CodeLines out;
  out.reserve(lines.size() + 2);
  out.push_back(putDepth(d, "{"));
  for (const CodeLine& l : lines) out.push_back(CodeLine{l.depth + 1, l.text});
  out.push_back(putDepth(d, "}"));
  return out;
}

namespace {
// Unlike mkBlock, this leaves the depths of the lines alone and still emits both braces for an
// empty list.
CodeLines bracketed(int depth, const CodeLines& lines, const char* close) {
  CodeLines out;
  out.reserve(lines.size() + 2);
  out.push_back(putDepth(depth, "{"));
  appendLines(out, lines);
  out.push_back(putDepth(depth, close));
  return out;
}
}  // namespace

CodeLines ggPutCBracket(int depth, const CodeLines& lines) { return bracketed(depth, lines, "}"); }

CodeLines ggPutCBracketSemi(int depth, const CodeLines& lines) {
  return bracketed(depth, lines, "};");
}

// The two lists must be different objects, because insert may not take its range from the vector
// it grows.
void appendLines(CodeLines& out, const CodeLines& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// An empty `out` takes over the whole buffer, giving up any capacity reserved for it. In both
// cases the texts of `more` are gone afterwards, so the caller must not read them.
void appendLines(CodeLines& out, CodeLines&& more) {
  if (out.empty()) {
    out = std::move(more);
    return;
  }
  out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

std::string sPutSemi(const std::string& s) { return s + ";"; }
std::string sPutParen(const std::string& s) { return "(" + s + ")"; }
std::string sPutCBracket(const std::string& s) { return "{" + s + "}"; }
std::string sBreak() { return "break"; }

CodeLine gReturnStmt(int depth, const std::string& e) {
  return putDepth(depth, "return " + e + ";");
}

CodeLine gAssignStmt(int depth, const std::string& target, const std::string& e) {
  return putDepth(depth, target + " = " + e + ";");
}

// No braces are added, so a body of several statements must arrive bracketed, for instance from
// ggPutCBracket.
CodeLines ggIfThenStmt(int depth, const std::string& cond, const CodeLines& body) {
  CodeLines out{putDepth(depth, "if (" + cond + ")")};
  appendLines(out, body);
  return out;
}

CodeLines ggSwitch(int depth, const std::string& e, const CodeLines& body) {
  CodeLines out{putDepth(depth, "switch (" + e + ")")};
  appendLines(out, body);
  return out;
}

// Here the braces are part of the frame, so the body comes without its own.
CodeLines ggDoWhileStmt(int depth, const CodeLines& body, const std::string& cond) {
  CodeLines out{putDepth(depth, "do {")};
  appendLines(out, body);
  out.push_back(putDepth(depth, "} while (" + cond + ");"));
  return out;
}

CodeLine gCaseState(int depth, int64_t phase, int64_t subphase) {
  return putDepth(depth, "case " + sVertCompState(phase, subphase) + ":");
}

CodeLine gUpdateWithOrStmt(int depth, const std::string& target, const std::string& e) {
  return putDepth(depth, sUpdateWithOrExpr(target, e) + ";");
}

std::string sUpdateWithOrExpr(const std::string& target, const std::string& e) {
  return target + " |= " + e;
}

// Operands are not parenthesised: "*" with "a + b" and "c" gives "a + b * c", so a looser-binding
// operand needs sPutParen first.
std::string sBinopExpr(const std::string& op, const std::string& l, const std::string& r) {
  return l + " " + op + " " + r;
}

std::string sAssignExpr(const std::string& target, const std::string& e) {
  return target + " = " + e;
}

std::string sConditionalExpr(const std::string& c, const std::string& a, const std::string& b) {
  return "((" + c + ")? (" + a + "): (" + b + "))";
}

std::string sNew(const std::string& type, const std::vector<std::string>& args) {
  return "new " + type + "(" + joinTexts(args, ",") + ")";
}

std::string sClassMember(const std::string& object, const std::string& member) {
  return object + "." + member;
}
std::string sPrevName(const std::string& n) { return n + "_prev"; }
std::string sCurrName(const std::string& n) { return n + "_curr"; }
std::string sClassMemberPrev(const std::string& object, const std::string& n) {
  return sClassMember(object, sPrevName(n));
}
std::string sClassMemberCurr(const std::string& object, const std::string& n) {
  return sClassMember(object, sCurrName(n));
}

// Phase 3, subphase 2 gives "32". Numbers stay distinct only while subphases lie in 0 to 9: phase
// 1 with subphase 12 would collide with phase 2, subphase 2.
std::string sVertCompState(int64_t phase, int64_t subphase) {
  return std::to_string(10 * phase + subphase);
}

std::string joinTexts(const std::vector<std::string>& texts, const std::string& sep) {
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += sep;
    out += texts[i];
  }
  return out;
}

}  // namespace lumbra
