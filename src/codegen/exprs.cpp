/*
 * Turns IR expressions, variables and constants into target-language text. sIRExpr is the
 * recursive centre: it dispatches on the node kind, operands come back to it through funAp, binOp
 * and sActuals, and leaves go to sIRVarRight, sIRConst or sIRAggr. Whatever differs between
 * targets is asked of the PregelGenerator, so the text depends on the arguments alone and calls
 * may come in any order. Malformed IR ends in InternalError, an Int literal that is too wide in
 * UserError.
 */
#include "codegen/exprs.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ast/error.h"
#include "codegen/lines.h"
#include "codegen/lookups.h"
#include "codegen/types.h"
#include "codegen/unsupported.h"
#include "codegen/vertex_record.h"

namespace lumbra {

std::string sIRVar(const PregelGenerator& gen, const IRVar& var) {
  if (const auto* v = var.tryAs<IRVarEdge>())
    return v->var.first == "vid" ? gen.sEdgeVertexId() : gen.sEdgeMember(v->var.first, v->path);
  if (const auto* v = var.tryAs<IRVarVertex>()) {
    // The id comes from the target's accessor, not from a member of the local vertex value, so it
    // must be caught before the member forms below.
    if (v->var.first == "id") return gen.sVertexGetId();
    // With embedded structs a nested field is one flattened member: variable p with path x becomes
    // the member p_x. Without them the same access is the member p followed by .x. The joining
    // underscore has to match the names the vertex record declares.
    if (gen.fEmbedStruct()) {
      std::string m = v->var.first;
      for (const IRTypedName& f : v->path) m += "_" + f.first;
      return sClassMemberPC(sVertex, m, v->copy);
    }
    std::string out = sClassMemberPC(sVertex, v->var.first, v->copy);
    for (const IRTypedName& f : v->path) out += "." + f.first;
    return out;
  }
  return varName(var).first;
}

// An IRVarAggr is a local that took the aggregate's plain value, so it reads bare like a local.
std::string sIRVarRight(const PregelGenerator& gen, const IRVar& var) {
  // These two are plain target locals, so they skip the unwrapping that every other kind of
  // variable gets where the target wraps stored values.
  if (var.is<IRVarLocal>() || var.is<IRVarAggr>()) return varName(var).first;
  return sMayMakePrimitive(gen, sIRVar(gen, var));
}

std::string sIRAggr(const PregelGenerator& gen, const IRTypedName& var) {
  return sMayMakePrimitive(gen, gen.sAggValue(var));
}

std::string sActuals(const PregelGenerator& gen, const GenContext& ctx,
                     const std::vector<IRExpr>& args) {
  std::vector<std::string> texts;
  texts.reserve(args.size());
  for (const IRExpr& a : args) texts.push_back(sIRExpr(gen, ctx, a));
  return joinTexts(texts, ", ");
}

namespace {

// Returns the vertex variable if e reads a whole field (empty path) from the wanted copy, previous
// or current, else null. The pointer points into e and is valid only as long as e is.
const IRVarVertex* vertexRead(const IRExpr& e, bool wantPrev) {
  const auto* x = e.tryAs<IRVExp>();
  if (x == nullptr) return nullptr;
  const auto* v = x->var.tryAs<IRVarVertex>();
  if (v == nullptr || !v->path.empty()) return nullptr;
  if (wantPrev ? !v->copy.is<IRPrev>() : !v->copy.is<IRCurr>()) return nullptr;
  return v;
}

// The comparison of a whole record-valued field's two copies, member by member. The leaves
// are named as the vertex record names its flattened members, so nested records compare too.
std::string recordCopiesEqual(const PregelGenerator& gen, const GenContext& ctx,
                              const IRVarVertex& prev, const IRVarVertex& curr) {
  // Both lists flatten their record in the same way, so index i names the same leaf on each side.
  // A field p with leaves x and y gives two equalities joined by &&.
  const std::vector<IRTypedName> ps = inlineStruct(true, ctx.typeDecls, prev.var);
  const std::vector<IRTypedName> cs = inlineStruct(true, ctx.typeDecls, curr.var);
  std::vector<std::string> parts;
  for (size_t i = 0; i < ps.size() && i < cs.size(); ++i) {
    const std::string a = sIRVarRight(gen, IRVarVertex{ps[i], IRPrev{}, {}});
    const std::string b = sIRVarRight(gen, IRVarVertex{cs[i], IRCurr{}, {}});
    parts.push_back("((" + a + " == " + b + "))");
  }
  return joinTexts(parts, " && ");
}

std::string binOp(const PregelGenerator& gen, const GenContext& ctx, const std::string& op,
                  const std::vector<IRExpr>& args) {
  // With embedded structs a record has no single member to compare, so this case is expanded leaf
  // by leaf. It applies only with the previous copy on the left and the current copy on the right;
  // other operands take the general path.
  if (op == "==" && args.size() == 2 && gen.fEmbedStruct()) {
    const IRVarVertex* p = vertexRead(args[0], true);
    const IRVarVertex* c = vertexRead(args[1], false);
    if (p != nullptr && c != nullptr && p->var.second.is<IRUserType>())
      return recordCopiesEqual(gen, ctx, *p, *c);
  }
  if (args.size() != 2)
    throw InternalError("the operator " + op + " applied to " + std::to_string(args.size()) +
                        " operands");
  // The outer parentheses keep the IR's grouping, so nested operators never depend on the target's
  // precedence.
  return "(" + sIRExpr(gen, ctx, args[0]) + " " + op + " " + sIRExpr(gen, ctx, args[1]) + ")";
}

std::string funAp(const PregelGenerator& gen, const GenContext& ctx, const IRFunAp& ap) {
  if (const auto* b = ap.fun.tryAs<IRBinOp>()) return binOp(gen, ctx, b->op, ap.args);
  const std::string& name = ap.fun.as<IRFunName>().name;
  // The inner parentheses keep two minus signs apart: negating the constant -1 gives (-(-1)), not
  // the decrement token.
  if (name == "neg" && ap.args.size() == 1) return "(-(" + sIRExpr(gen, ctx, ap.args[0]) + "))";
  const std::string f = gen.sFunName(name);
  // A target marks an infix function by returning its name with the operator prefix. A name mapped
  // to "operator%" loses the prefix and prints as (a % b); binOp then insists on exactly two
  // operands.
  if (f.starts_with(sOperator)) return binOp(gen, ctx, f.substr(sOperator.size()), ap.args);
  return f + "(" + sActuals(gen, ctx, ap.args) + ")";
}

}  // namespace

// Tests the node kinds one after another; a node that matches none of them must be an IRAggr,
// which the final as relies on.
std::string sIRExpr(const PregelGenerator& gen, const GenContext& ctx, const IRExpr& e) {
  if (const auto* x = e.tryAs<IRIf>())
    return "(" + sIRExpr(gen, ctx, *x->cond) + "? " + sIRExpr(gen, ctx, *x->thenExpr) + ": " +
           sIRExpr(gen, ctx, *x->elseExpr) + ")";
  if (const auto* x = e.tryAs<IRFunAp>()) return funAp(gen, ctx, *x);
  if (const auto* x = e.tryAs<IRVExp>()) return sIRVarRight(gen, x->var);
  if (const auto* x = e.tryAs<IRMVal>())
    return sMayMakePrimitive(gen, gen.sMsgRecvMsg() + "." + x->var.first);
  if (const auto* x = e.tryAs<IRCExp>()) return sIRConst(x->value);
  return sIRAggr(gen, e.as<IRAggr>().var);
}

// Prints in plain or scientific form depending on the decimal exponent, and always with a decimal
// point, so that the target reads a double and not an int. NaN and the infinities are handled
// first because the digit code below needs a finite value.
std::string sDoubleText(double x) {
  // Neither Java nor C++ has a literal for these; the divisions are constant expressions.
  if (std::isnan(x)) return "(0.0/0.0)";
  if (std::isinf(x)) return x > 0 ? "(1.0/0.0)" : "(-1.0/0.0)";
  // signbit also catches negative zero, which x < 0 would miss; it prints as -0.0. The recursion
  // then sees only non-negative values.
  if (std::signbit(x)) return "-" + sDoubleText(-x);
  if (x == 0) return "0.0";
  // The shortest round-trip digits, from the scientific form d[.ddd]e±X.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  const std::string sci(buf, res.ptr);
  const size_t ePos = sci.find('e');
  std::string digits;
  for (size_t i = 0; i < ePos; ++i)
    if (sci[i] != '.') digits += sci[i];
  // Moving the point before the first digit raises the exponent by one: 12.5 is 1.25e+01, so
  // digits is "125" and e10 is 2.
  const int e10 = std::stoi(sci.substr(ePos + 1)) + 1;  // x = 0.d1d2... * 10^e10
  // Plain form covers e10 from 0 to 7. 1234567 has e10 7 and prints as 1234567.0, while 10000000
  // has e10 8 and prints as 1.0e7; 0.025 has e10 -1 and prints as 2.5e-2.
  if (e10 < 0 || e10 > 7) {
    const std::string rest = digits.size() > 1 ? digits.substr(1) : "0";
    return digits.substr(0, 1) + "." + rest + "e" + std::to_string(e10 - 1);
  }
  if (e10 == 0) return "0." + digits;
  // Takes the first e10 digits and pads with zeros when there are fewer: 1000 has the single digit
  // "1" and e10 4, giving 1000.0. For 12.5 the split is "12" and "5".
  std::string intPart = digits.substr(0, std::min<size_t>(e10, digits.size()));
  while (intPart.size() < static_cast<size_t>(e10)) intPart += "0";
  const std::string frac = digits.size() > static_cast<size_t>(e10) ? digits.substr(e10) : "0";
  return intPart + "." + frac;
}

std::string sIRConst(const IRConst& c) {
  if (const auto* i = c.tryAs<IRCInt>()) {
    // Both targets store Int as a 32-bit int, which the engines' readers require too.
    if (i->value < std::numeric_limits<int32_t>::min() ||
        i->value > std::numeric_limits<int32_t>::max())
      throw UserError("the Int literal " + std::to_string(i->value) +
                      " does not fit the 32-bit int of the generated code");
    return std::to_string(i->value);
  }
  if (const auto* b = c.tryAs<IRCBool>()) return b->value ? "true" : "false";
  if (const auto* d = c.tryAs<IRCDouble>()) return sDoubleText(d->value);
  failStrings("the string constant " + c.as<IRCString>().value);
}

// The text of the operator's neutral start value, with a comment naming it in the generated code.
// A choice has no neutral value, so its own default constant is printed.
std::string aggOpUnit(const IRAggOp& op) {
  if (op.is<IRAggMin>()) return "99999999 /* UNIT_MIN */";
  if (op.is<IRAggMax>()) return "-99999999 /* UNIT_MAX */";
  if (op.is<IRAggSum>()) return "0 /* UNIT_SUM */";
  if (op.is<IRAggProd>()) return "1 /* UNIT_PROD */";
  if (op.is<IRAggAnd>()) return "true /* UNIT_AND */";
  if (op.is<IRAggOr>()) return "false /* UNIT_OR */";
  if (const auto* c = op.tryAs<IRAggChoice>()) return sIRConst(c->defaultValue);
  return "UNIT_TUPLED";
}

// Min, max and choice leave here already mapped by sFunName. If the result is put into an IRFunAp,
// funAp maps the name again, so a target's mapping has to accept its own results.
IRFun aggOp2Fun(const PregelGenerator& gen, const IRAggOp& op) {
  if (op.is<IRAggMin>()) return IRFunName{gen.sFunName("min")};
  if (op.is<IRAggMax>()) return IRFunName{gen.sFunName("max")};
  if (op.is<IRAggSum>()) return IRBinOp{"+"};
  if (op.is<IRAggProd>()) return IRBinOp{"*"};
  if (op.is<IRAggAnd>()) return IRBinOp{"&&"};
  if (op.is<IRAggOr>()) return IRBinOp{"||"};
  if (op.is<IRAggChoice>()) return IRFunName{gen.sFunName("choice")};
  return IRFunName{"tupled"};
}

// On Java the constants are read from the static nested computation classes, which see only
// static members of the enclosing class.
CodeLine gIRConstant(const PregelGenerator& gen, int depth, const GenContext& ctx,
                     const IRConstant& c) {
  const std::string storage = gen.targetLanguage() == TargetLanguage::Java ? "static " : "";
  return putDepth(depth,
                  storage + sIRNameAndType(gen, c.var) + " = " + sIRExpr(gen, ctx, c.value) + ";");
}

namespace {
IRType findField(const std::vector<IRTypedName>& fields, const std::string& name,
                 const char* where) {
  for (const IRTypedName& f : fields)
    if (f.first == name) return f.second;
  throw InternalError(std::string("no field ") + name + " in the " + where);
}
}  // namespace

// Copies the variables out of the (variable, owner) pairs so that findField can search them. A
// vertex record without "val" is an InternalError, not a user error.
IRType getValType(const GenContext& ctx) {
  std::vector<IRTypedName> singles;
  for (const auto& [var, owner] : ctx.vertexStruct.singleFields) singles.push_back(var);
  return findField(singles, "val", "vertex record");
}

IRType getEType(const GenContext& ctx) {
  return findField(ctx.edgeStruct.fieldList, "e", "edge record");
}

}  // namespace lumbra
