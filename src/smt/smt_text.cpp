/*
 * Assembles SMT-LIB text by plain string joining, without checking that the result is well formed.
 * Apart from the fixed text of checkSat, commands go through smtCommand, which puts the head
 * before its arguments and leaves the brackets to sExpr. declareValue and assertRealFields add no
 * line break, so their callers can keep several pieces on one line.
 */
#include "smt/smt_text.h"

namespace lumbra {

namespace {

std::string withNewline(std::string text, bool newline) {
  if (newline) text += '\n';
  return text;
}

}  // namespace

// The blank goes before each text but the first: "=", "a", "b" gives (= a b), and an empty list
// gives ().
std::string sExpr(const std::vector<std::string>& texts) {
  std::string out = "(";
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ' ';
    out += texts[i];
  }
  out += ')';
  return out;
}

std::string sPair(const std::string& a, const std::string& b) { return sExpr({a, b}); }

std::string quoteName(const std::string& name) { return "|" + name + "|"; }

std::string smtCommand(const std::string& head, const std::vector<std::string>& args,
                       bool newline) {
  std::vector<std::string> texts{head};
  texts.insert(texts.end(), args.begin(), args.end());
  return withNewline(sExpr(texts), newline);
}

std::string declareConst(const std::string& name, const std::string& sort, bool newline) {
  return smtCommand("declare-const", {name, sort}, newline);
}

std::string assertEq(const std::string& a, const std::string& b, bool newline) {
  return smtCommand("assert", {sExpr({"=", a, b})}, newline);
}

std::string assertNotEq(const std::string& a, const std::string& b, bool newline) {
  return smtCommand("assert", {sExpr({"not", sExpr({"=", a, b})})}, newline);
}

std::string assertIsReal(const std::string& x, bool newline) {
  return smtCommand("assert", {sExpr({"_isReal", x})}, newline);
}

std::string defineFun(const std::string& name, const std::string& params, const std::string& sort,
                      const std::string& body, bool newline) {
  // The parameter list is inserted as it stands, so it must bring its own outer brackets.
  return smtCommand("define-fun", {quoteName(name), params, sort, body}, newline);
}

std::string checkSat(bool newline) { return withNewline("(check-sat)", newline); }

std::string declareValue(const std::string& name, const std::string& sort) {
  std::string out = declareConst(name, sort, false) + " ";
  // The sort is compared as exact text, so a quoted |_RP| would get no assertion.
  if (sort == "_RP") out += assertIsReal(name, false) + " ";
  return out;
}

// A field is read by applying its name to the record, as in (field x). Other field types are
// skipped, so a record without Int fields gives an empty string.
std::string assertRealFields(const std::string& x,
                             const std::vector<std::pair<DField, DType>>& fields) {
  std::string out;
  for (const auto& [field, type] : fields)
    if (type.is<DTInt>()) out += assertIsReal(sPair(field.name, x), false);
  return out;
}

}  // namespace lumbra
