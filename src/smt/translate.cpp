/*
 * Renders syntax trees as SMT-LIB text in one left-to-right pass. A Translator appends to a string
 * shared with its caller and recurses through local definitions and expressions, while one counter
 * hands out the aggregation names in the order they are written. genBody and genExpr wrap such a
 * pass and return the text with the names left over; genDecls builds the record and definition
 * blocks. The terms use functions that smtPrelude defines, so a script needs the prelude first.
 * Constructs without a counterpart throw ScriptUnsupported, and trees that should not get this far
 * throw InternalError.
 */
#include "smt/translate.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <queue>
#include <unordered_map>

#include "ast/access.h"
#include "ast/error.h"
#include "ast/show.h"
#include "smt/smt_text.h"
#include "smt/step_functions.h"
#include "smt/unsupported.h"

namespace lumbra {

namespace {

[[noreturn]] void unsupportedExpr(const DExpr& e) {
  throw ScriptUnsupported("the solver script cannot express " + show(e));
}

// The sort of a record field's declared type.
std::string fieldSort(const DType& t) {
  // Both number types share the prelude's extended reals, so a field of either can go straight
  // into _add or _lt.
  if (t.is<DTInt>() || t.is<DTDouble>()) return "_RP";
  if (t.is<DTBool>()) return "Bool";
  throw ScriptUnsupported("the solver script has no sort for the record field type " + show(t));
}

// The decimal text of a magnitude: the shortest digits that read back as the same double,
// positional, with a digit on each side of the point.
std::string positionalDecimal(double magnitude) {
  if (magnitude == 0) return "0.0";
  // The shortest scientific form has at most 17 digits, a point and an exponent such as e-308, so
  // it fits and the error code needs no look.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  const std::string sci(buf, res.ptr);
  const size_t e = sci.find('e');
  // Drops the point: 1.25e+01 gives the digits 125. Without a point, as in 5e-02, the e is at
  // index 1 and the first digit is all there is.
  const std::string digits = sci.substr(0, 1) + (e > 2 ? sci.substr(2, e - 2) : "");
  const long exponent = std::strtol(sci.c_str() + e + 1, nullptr, 10) + 1;  // 0.digits * 10^exp
  // 0.05 is 5e-02, so the exponent is -1 and one zero goes between the point and the 5.
  if (exponent <= 0) return "0." + std::string(static_cast<size_t>(-exponent), '0') + digits;
  const size_t whole = static_cast<size_t>(exponent);
  // 1e+07 has the exponent 8 and one digit, so seven zeros are added: 10000000.0.
  if (digits.size() <= whole) return digits + std::string(whole - digits.size(), '0') + ".0";
  // 12.5 has the digits 125 and the exponent 2, so the point goes after the second digit.
  return digits.substr(0, whole) + "." + digits.substr(whole);
}

// SMT-LIB numerals carry no sign, so a negative number becomes an application of minus: -5 gives
// (_rv (- 5)).
std::string realText(bool negative, const std::string& magnitude) {
  return "(_rv " + (negative ? "(- " + magnitude + ")" : magnitude) + ")";
}

// One translation: the text is appended to `out`, and every aggregation met takes the next
// of `names`.
class Translator {
 public:
  Translator(const std::vector<std::string>& names, std::string& out) : names_(names), out_(out) {}

  size_t taken() const { return next_; }

  // Nests one let per definition, because the bindings of a single SMT-LIB let cannot see each
  // other. With a = 1, b = a and the expression b, quoting aside, the text is (let ((a (_rv 1)))
  // (let ((b a)) b)).
  void body(const std::vector<DSmplDef>& defs, const DExpr& e) {
    if (defs.empty()) return expr(e);
    // Aggregation names are taken in this sorted order, so a definition that moves forward also
    // takes its names earlier.
    const std::vector<DSmplDef> sorted = sortLocalDefs(defs);
    // One let per definition, the expression innermost; the closing parentheses follow it.
    for (const DSmplDef& d : sorted) {
      const auto* v = d.tryAs<DDefVar>();
      if (v == nullptr)
        throw ScriptUnsupported("the solver script cannot express the local definition of " +
                                getName(d) + ", which is no variable definition");
      out_ += "(let ((";
      out_ += quoteName(v->name.name);
      out_ += ' ';
      // A definition may have locals of its own; the recursion goes on with the same name counter.
      body(v->defs, v->body);
      out_ += ")) ";
    }
    expr(e);
    out_.append(sorted.size(), ')');
  }

  // Writes the term for one expression. The order of the calls is the order of the text, and with
  // it the order in which aggregations take their names.
  void expr(const DExpr& e) {
    if (const auto* x = e.tryAs<DIf>()) {
      out_ += "(ite ";
      expr(*x->cond);
      out_ += ' ';
      expr(*x->thenE);
      out_ += ' ';
      expr(*x->elseE);
      out_ += ')';
    } else if (const auto* x = e.tryAs<DFunAp>()) {
      application(headOf(x->fun), x->args);
    } else if (const auto* x = e.tryAs<DConsAp>()) {
      // The constructor is spelled through toHL, as in genRecord, so that the term matches the
      // declared datatype.
      application(toHL(x->cons.name), x->args);
    } else if (const auto* x = e.tryAs<DFieldAcc>()) {
      // Every table read is a field of the value the surrounding function is about.
      for (size_t i = x->path.size(); i > 0; --i) out_ += "(" + x->path[i - 1].name + " ";
      // The path is written last field first, since selectors are applied from the inside out: the
      // path a, b gives (b (a |vx|)), and an empty path gives |vx| alone.
      out_ += "|vx|";
      out_.append(x->path.size(), ')');
    } else if (const auto* x = e.tryAs<DFieldAccE>()) {
      // genInactivateSpec declares |e| as a plain _RP, which has no fields to select.
      if (!x->path.empty()) unsupportedExpr(e);
      out_ += "|e|";
    } else if (e.is<DAggr>()) {
      // Running out of names is an error, so a caller that passes an empty list rejects every
      // aggregation.
      if (next_ >= names_.size()) unsupportedExpr(e);
      out_ += names_[next_++];
    } else if (const auto* x = e.tryAs<DVExp>()) {
      out_ += quoteName(x->var.name);
    } else if (const auto* x = e.tryAs<DCExp>()) {
      out_ += genConst(x->c);
    } else if (e.is<DCheckTerm>()) {
      throw InternalError("a check term in a step function");
    } else {
      unsupportedExpr(e);
    }
  }

 private:
  // Equality and inequality depend on the operand type, which is read from the operator's
  // annotation; a tree without types there cannot be translated. For other operators genOp ignores
  // the type, so it is left empty.
  static std::string headOf(const DFun& f) {
    if (const auto* op = f.tryAs<DBinOp>()) {
      if (op->op == "!=") return genEqOp(paramTypeName(getType(op->ann)));
      if (op->op == "==") return genOp(op->op, paramTypeName(getType(op->ann)));
      return genOp(op->op, "");
    }
    return genOp(f.as<DFunName>().name, "");
  }

  void application(const std::string& head, const List<DExpr>& args) {
    out_ += '(';
    out_ += head;
    for (const DExpr& a : args) {
      out_ += ' ';
      expr(a);
    }
    out_ += ')';
  }

  const std::vector<std::string>& names_;
  // Index of the next name and, as it starts at 0 and rises by one per aggregation, also the
  // number of names taken.
  size_t next_ = 0;
  std::string& out_;
};

// The translator writes directly into result.text. The bounds check in expr keeps taken() within
// names, so the slice is valid: with names a, b, c and one aggregation, b and c are left.
Translated translated(const std::vector<std::string>& names,
                      const std::function<void(Translator&)>& run) {
  Translated result;
  Translator t(names, result.text);
  run(t);
  result.namesLeft.assign(names.begin() + static_cast<std::ptrdiff_t>(t.taken()), names.end());
  return result;
}

}  // namespace

// _eq holds between two reals only, and _add, _mult and _div give _nan unless both operands are
// reals. _min returns the other operand when one is _pinf, and _max when one is _ninf, which is
// what toUnit relies on for its units.
const std::string& smtPrelude() {
  static const std::string text =
      "(declare-datatypes () ((_RP _pinf _ninf _nan (_rv (_val Real)))))\n"
      "(define-fun _isReal ((x _RP)) Bool\n"
      "  (not (or (= x _pinf) (or (= x _ninf) (= x _nan)))))\n"
      "(define-fun _eq ((x _RP) (y _RP)) Bool\n"
      "  (and (_isReal x) (and (_isReal y) (= (_val x) (_val y)))))\n"
      "(define-fun _neq ((x _RP) (y _RP)) Bool\n"
      "  (not (_eq x y)))\n"
      "(define-fun _gt ((x _RP) (y _RP)) Bool\n"
      "  (or (= x _pinf) (or (= _ninf y)\n"
      "  (and (_isReal x) (and (_isReal y) (> (_val x) (_val y)))))))\n"
      "(define-fun _lt ((x _RP) (y _RP)) Bool\n"
      "  (or (= x _ninf) (or (= y _pinf)\n"
      "  (and (_isReal x) (and (_isReal y) (< (_val x) (_val y)))))))\n"
      "(define-fun _add ((x _RP) (y _RP)) _RP\n"
      "  (ite (and (_isReal x) (_isReal y)) (_rv (+ (_val x) (_val y))) _nan))\n"
      "(define-fun _mult ((x _RP) (y _RP)) _RP\n"
      "  (ite (and (_isReal x) (_isReal y)) (_rv (* (_val x) (_val y))) _nan))\n"
      "(define-fun _div ((x _RP) (y _RP)) _RP\n"
      "  (ite (and (_isReal x) (_isReal y)) (_rv (/ (_val x) (_val y))) _nan))\n"
      "(define-fun _neg ((x _RP)) _RP\n"
      "  (ite (= x _pinf) _ninf (ite (= x _ninf) _pinf\n"
      "  (ite (= x _nan) _nan (_rv (- (_val x)))))))\n"
      "(define-fun _min ((x _RP) (y _RP)) _RP (ite (_lt x y) x y))\n"
      "(define-fun _max ((x _RP) (y _RP)) _RP (ite (_gt x y) x y))\n"
      "\n";
  return text;
}

// The record comes first because SMT-LIB wants a sort declared before its use. Simple definitions
// follow in source order; other kinds of ground definition are skipped.
std::vector<std::string> genDecls(const DRecordSpec& record, const List<DGroundDef>& defs) {
  std::vector<std::string> blocks{genRecord(record)};
  for (const DGroundDef& d : defs)
    if (const auto* s = d.tryAs<DGDefSmpl>()) blocks.push_back(genSmplDef(s->def));
  return blocks;
}

// A record P with dist::Int and done::Bool gives (declare-datatypes () ((P (p (dist _RP) (done
// Bool))))). The field names become the selectors that field accesses apply.
std::string genRecord(const DRecordSpec& record) {
  const std::string& name = record.name.name;
  std::string out = "(declare-datatypes () ((" + name + " (" + toHL(name);
  for (const auto& [field, type] : record.fieldTypes)
    out += " (" + field.name + " " + fieldSort(type) + ")";
  out += "))))\n";
  return out;
}

// Passes no aggregation names, so a top-level definition that aggregates throws. Parameters and
// results are given the sort _RP whatever their type in the program.
std::string genSmplDef(const DSmplDef& def) {
  if (const auto* f = def.tryAs<DDefFun>()) {
    const auto* name = f->name.tryAs<DFunName>();
    if (name == nullptr)
      throw ScriptUnsupported("the solver script cannot express the operator definition " +
                              getName(def));
    std::vector<std::string> params;
    for (const DVar& p : f->params) params.push_back(sPair(quoteName(p.name), "_RP"));
    return defineFun(name->name, sExpr(params), "_RP", genBody({}, f->defs, f->body).text, true);
  }
  if (const auto* v = def.tryAs<DDefVar>()) {
    const std::string name = quoteName(v->name.name);
    // A variable becomes a declared constant that an assertion ties to its value.
    return declareConst(name, "_RP", true) + assertEq(name, genBody({}, v->defs, v->body).text, true);
  }
  throw ScriptUnsupported("the solver script cannot express the tuple definition of " +
                          getName(def));
}

Translated genBody(const std::vector<std::string>& names, const List<DSmplDef>& defs,
                   const DExpr& e) {
  return translated(names, [&](Translator& t) { t.body(defs, e); });
}

Translated genExpr(const std::vector<std::string>& names, const DExpr& e) {
  return translated(names, [&](Translator& t) { t.expr(e); });
}

// Counts for each definition the local ones it waits for and repeatedly places the ready one with
// the lowest index. For a = b, b = 1, c = 2 the order is b, a, c: placing b frees a, which then
// goes ahead of c.
std::vector<DSmplDef> sortLocalDefs(const std::vector<DSmplDef>& defs) {
  const size_t n = defs.size();
  std::unordered_map<std::string, std::vector<size_t>> definedBy;
  for (size_t i = 0; i < n; ++i)
    for (const std::string& name : getNames(defs[i])) definedBy[name].push_back(i);
  // users[j]: the definitions that use definition j; waiting[i]: how many i still waits for.
  std::vector<std::vector<size_t>> users(n);
  std::vector<size_t> waiting(n, 0);
  for (size_t i = 0; i < n; ++i) {
    for (const std::string& name : collectDependDSmplDef(defs[i])) {
      const auto found = definedBy.find(name);
      // Names defined elsewhere, such as parameters or top-level functions, put no constraint on
      // the order.
      if (found == definedBy.end()) continue;
      for (size_t j : found->second) {
        // A definition that mentions its own name would otherwise wait for itself.
        if (j == i) continue;
        // A definition that uses two names of one tuple is entered twice and waits twice; placing
        // the tuple then takes off both counts.
        users[j].push_back(i);
        ++waiting[i];
      }
    }
  }
  // Ready definitions in source order; a cycle releases its first member in source order.
  std::priority_queue<size_t, std::vector<size_t>, std::greater<>> ready;
  for (size_t i = 0; i < n; ++i)
    if (waiting[i] == 0) ready.push(i);
  std::vector<bool> placed(n, false);
  std::vector<DSmplDef> out;
  // Placed definitions stay placed, so this index only moves forward and the scans for cycles stay
  // linear in total.
  size_t firstUnplaced = 0;
  while (out.size() < n) {
    if (ready.empty()) {
      while (placed[firstUnplaced]) ++firstUnplaced;
      ready.push(firstUnplaced);
      waiting[firstUnplaced] = 0;
    }
    const size_t i = ready.top();
    ready.pop();
    if (placed[i]) continue;
    placed[i] = true;
    out.push_back(defs[i]);
    for (size_t u : users[i])
      if (!placed[u] && waiting[u] > 0 && --waiting[u] == 0) ready.push(u);
  }
  return out;
}

// Names outside the table pass through unchanged, which is how the program's own functions keep
// theirs.
std::string genOp(const std::string& name, const std::string& paramType) {
  static const std::unordered_map<std::string, std::string> heads{
      {"+", "_add"}, {"*", "_mult"}, {"/", "_div"}, {"<", "_lt"},   {">", "_gt"},  {"&&", "and"},
      {"||", "or"},  {"max", "_max"}, {"min", "_min"}, {"neg", "_neg"}};
  // _eq takes two _RP operands, so booleans need the built-in equality.
  if (name == "==") return paramType == "Bool" ? "=" : "_eq";
  const auto found = heads.find(name);
  return found == heads.end() ? name : found->second;
}

// On booleans xor is true exactly when the two sides differ.
std::string genEqOp(const std::string& paramType) {
  if (paramType == "Bool") return "xor";
  if (paramType == "Int" || paramType == "Double") return "_neq";
  throw ScriptUnsupported("the solver script cannot compare values of type " + paramType +
                          " with !=");
}

std::string genConst(const DConst& c) {
  if (const auto* x = c.tryAs<DCInt>()) {
    // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude
    // 9223372036854775808 has no signed counterpart.
    const uint64_t magnitude =
        x->value < 0 ? 0 - static_cast<uint64_t>(x->value) : static_cast<uint64_t>(x->value);
    return realText(x->value < 0, std::to_string(magnitude));
  }
  if (const auto* x = c.tryAs<DCBool>()) return x->value ? "true" : "false";
  if (const auto* x = c.tryAs<DCDouble>()) {
    if (!std::isfinite(x->value))
      throw ScriptUnsupported("the solver script cannot express the number " + show(c));
    // Negative zero is written without a minus, as (_rv 0.0).
    return realText(std::signbit(x->value) && x->value != 0, positionalDecimal(std::fabs(x->value)));
  }
  throw ScriptUnsupported("the solver script cannot express the string " +
                          c.as<DCString>().value);
}

// Reads only the first parameter: Int -> (Int -> Bool) gives Int. A type variable gives its own
// name.
std::string paramTypeName(const DTypeTerm& t) {
  const auto* fn = t.tryAs<DTypeCon>();
  if (fn == nullptr || fn->name != "->" || fn->params.size() != 2)
    throw InternalError("an operator whose type is no function type: " + prettyShow(t));
  const DTypeTerm& param = fn->params[0];
  if (const auto* v = param.tryAs<DTypeVar>()) return v->name;
  return param.as<DTypeCon>().name;
}

std::string toHL(const std::string& name) {
  if (name.empty()) return name;
  std::string out = name;
  if (out[0] >= 'A' && out[0] <= 'Z') out[0] = static_cast<char>(out[0] - 'A' + 'a');
  return out;
}

}  // namespace lumbra
