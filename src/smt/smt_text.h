#pragma once
// The SMT-LIB text pieces the solver scripts are assembled from. Names passed in are already
// quoted unless an entry says otherwise; a set newline flag appends "\n".
#include <string>
#include <utility>
#include <vector>

#include "ast/tree.h"

namespace lumbra {

// "(" the texts joined by single blanks ")".
std::string sExpr(const std::vector<std::string>& texts);
std::string sPair(const std::string& a, const std::string& b);
// |name|
std::string quoteName(const std::string& name);
std::string smtCommand(const std::string& head, const std::vector<std::string>& args,
                       bool newline);
std::string declareConst(const std::string& name, const std::string& sort, bool newline);
// (assert (= a b))
std::string assertEq(const std::string& a, const std::string& b, bool newline);
// (assert (not (= a b)))
std::string assertNotEq(const std::string& a, const std::string& b, bool newline);
// (assert (_isReal x))
std::string assertIsReal(const std::string& x, bool newline);
// (define-fun |name| params sort body); `name` is quoted here.
std::string defineFun(const std::string& name, const std::string& params, const std::string& sort,
                      const std::string& body, bool newline);
std::string checkSat(bool newline);
// The declaration of a value followed by a blank, and for the sort _RP that it is finite.
std::string declareValue(const std::string& name, const std::string& sort);
// That every Int field of the record value `x` is finite, one assertion per field.
std::string assertRealFields(const std::string& x,
                             const std::vector<std::pair<DField, DType>>& fields);

}  // namespace lumbra
