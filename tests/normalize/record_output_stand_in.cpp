// Stands in for the record-output pass of one vertex computation, which lives on another
// branch, so that the phase tests link and run. Delete this file when that pass is merged:
// the linker then reports the second definition.
#include <cstdint>
#include <utility>
#include <vector>

#include "ast/access.h"
#include "ast/error.h"
#include "check/infer.h"
#include "normalize/phase_services.h"

namespace lumbra {

namespace {

// Needs a typed annotation: std::get throws if the variant holds another alternative. The result
// refers into the annotation and must not outlive it.
const std::vector<std::string>& depsOf(const Ann& a) { return std::get<DASTData>(a.v).depOf; }

// Turns an expression of record type into one for its field number i. A conditional is pushed
// inward, so if c then N 1 else N 2 gives if c then 1 else 2 for field 0. A field access gets the
// field added to its path.
DExpr extractFieldExp(const DExpr& e, const std::pair<DField, DType>& field, size_t i) {
  const DTypeTerm f = typingTypeExpression(field.second);
  if (const auto* x = e.tryAs<DIf>()) {
    DExpr t = extractFieldExp(*x->thenE, field, i);
    DExpr el = extractFieldExp(*x->elseE, field, i);
    const DTypeTerm type = getType(t);
    return DIf{*x->cond, std::move(t), std::move(el), DASTData{type, depsOf(x->ann)}};
  }
  if (const auto* x = e.tryAs<DConsAp>()) return x->args.at(i);
  if (const auto* x = e.tryAs<DFieldAcc>()) {
    DFieldAcc out = *x;
    out.path.push_back(setType(f, field.first));
    out.ann = DASTData{f, depsOf(x->ann)};
    return out;
  }
  if (const auto* x = e.tryAs<DFieldAccE>()) {
    DFieldAccE out = *x;
    out.path.push_back(setType(f, field.first));
    out.ann = DASTData{f, depsOf(x->ann)};
    return out;
  }
  if (e.is<DVExp>()) throw UserError("not supported yet");
  if (e.is<DCheckTerm>()) throw InternalError("DCheckTerm in record output");
  throw UserError("something wrong!");
}

// Moves each argument that is neither a variable nor a constant into a local of its own. For N x
// (a + 1), x stays and one name is drawn for the sum, which advances the caller's counter by that
// draw.
std::pair<std::vector<DSmplDef>, DExpr> splitToDefs(const DConsAp& ap, int64_t& counter) {
  std::vector<DSmplDef> defs;
  DConsAp out = ap;
  for (DExpr& arg : out.args) {
    if (arg.is<DVExp>() || arg.is<DCExp>()) continue;
    auto [name, next] = genNewName(counter, "var");
    counter = next;
    const Ann a = getData(arg);
    defs.push_back(DDefVar{DVar{name, a}, {}, arg, a});
    arg = DVExp{DVar{name, a}, a};
  }
  return {std::move(defs), std::move(out)};
}

}  // namespace

std::pair<DDefVertComp, int64_t> normalizeVertCompRecordOutputExpP(
    const std::vector<DRecordSpec>& records, const DDefVertComp& vc, int64_t counter) {
  DConsAp ap = [&] {
    if (const auto* x = vc.body.tryAs<DConsAp>()) return *x;
    std::vector<DRecordSpec> lookup = records;
    // Added last, so a program record of the same name is found first.
    lookup.push_back(nullRecordSpec());
    const std::string& t = getTypeName(getType(vc.body));
    for (const DRecordSpec& r : lookup)
      if (r.name.name == t) {
        std::vector<DExpr> args;
        for (size_t i = 0; i < r.fieldTypes.size(); ++i)
          args.push_back(extractFieldExp(vc.body, r.fieldTypes[i], i));
        return DConsAp{r.name, std::move(args), getData(vc.body)};
      }
    throw UserError("unknown record type: " + t);
  }();
  auto [defs, body] = splitToDefs(ap, counter);
  DDefVertComp out = vc;
  // The new locals go behind the existing ones because the arguments they hold may read those.
  out.defs.insert(out.defs.end(), defs.begin(), defs.end());
  out.body = std::move(body);
  return {std::move(out), counter};
}

}  // namespace lumbra
