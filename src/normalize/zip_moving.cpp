#include "normalize/zip_moving.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace lumbra {

namespace {

using Names = std::vector<std::string>;

// Per definition, its rewritten form, or nothing where its zip moved into its user.
std::vector<std::optional<DDefGraphVar>> moveZM(const std::vector<DDefGraphVar>& defs,
                                                const Names& usedElsewhere);
std::vector<DDefGraphVar> survivors(const std::vector<std::optional<DDefGraphVar>>& defs);
void collectGraphVars(const DGraphExpr& e, Names& out);

}  // namespace

DProgramSpec moveGZipsToGMaps(const DProgramSpec& program) {
  const DProg& prog = program.prog;
  // Graph variables named outside the program's own list of graph variables: by the result
  // and inside graph functions. A zip named there must keep its definition.
  Names usedElsewhere;
  collectGraphVars(prog.result, usedElsewhere);
  std::vector<DDefGraphVar> graphVars;
  for (const DGroundDef& d : prog.defs) {
    if (const auto* gv = d.tryAs<DGDefGV>()) graphVars.push_back(gv->def);
    if (const auto* gf = d.tryAs<DGDefGF>()) {
      collectGraphVars(gf->def.result, usedElsewhere);
      for (const DDefGraphVar& inner : gf->def.gvars) collectGraphVars(inner.value, usedElsewhere);
    }
  }
  const std::vector<std::optional<DDefGraphVar>> moved = moveZM(graphVars, usedElsewhere);

  DProgramSpec out = program;
  out.prog.defs.clear();
  auto next = moved.begin();
  for (const DGroundDef& d : prog.defs) {
    if (d.is<DGDefGV>()) {
      if (const auto& gv = *next++) out.prog.defs.push_back(DGDefGV{*gv, gv->ann});
    } else if (const auto* gf = d.tryAs<DGDefGF>()) {
      Names resultUses;
      collectGraphVars(gf->def.result, resultUses);
      DDefGraphFun f = gf->def;
      f.gvars = survivors(moveZM(f.gvars, resultUses));
      out.prog.defs.push_back(DGDefGF{std::move(f), gf->ann});
    } else {
      out.prog.defs.push_back(d);
    }
  }
  return out;
}

namespace {

const DGraphExpr* graphInput(const DGraphExpr& e) {
  if (const auto* x = e.tryAs<DPregel>()) return &*x->input;
  if (const auto* x = e.tryAs<DGMap>()) return &*x->input;
  if (const auto* x = e.tryAs<DGIter>()) return &*x->input;
  return nullptr;
}

// Every graph variable named in a graph-argument position, at any depth.
void collectGraphVars(const DGraphExpr& e, Names& out) {
  if (const auto* x = e.tryAs<DGVar>()) {
    out.push_back(x->var.name);
  } else if (const auto* x = e.tryAs<DGZip>()) {
    collectGraphVars(*x->first, out);
    collectGraphVars(*x->second, out);
  } else {
    collectGraphVars(*graphInput(e), out);
  }
}

bool refersTo(const std::string& name, const DGraphExpr& e) {
  Names names;
  collectGraphVars(e, names);
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool isUsed(const std::string& name, const DDefGraphVar& d) { return refersTo(name, d.value); }

// The expression with every graph-argument reference to the name replaced by the zip.
DGraphExpr replaceGraphVar(const std::string& name, const DGraphExpr& zip, const DGraphExpr& e) {
  const auto sub = [&](const Box<DGraphExpr>& g) {
    return Box<DGraphExpr>(replaceGraphVar(name, zip, *g));
  };
  if (const auto* x = e.tryAs<DGVar>()) return x->var.name == name ? zip : e;
  if (const auto* x = e.tryAs<DGZip>()) return DGZip{sub(x->first), sub(x->second), x->ann};
  if (const auto* x = e.tryAs<DPregel>())
    return DPregel{x->init, x->step, x->term, sub(x->input), x->ann};
  if (const auto* x = e.tryAs<DGMap>()) return DGMap{x->fun, sub(x->input), x->ann};
  const DGIter& x = e.as<DGIter>();
  return DGIter{x.first, x.second, x.term, sub(x.input), x.ann};
}

DDefGraphVar expandZip(const std::string& name, const DGraphExpr& zip, DDefGraphVar d) {
  d.value = replaceGraphVar(name, zip, d.value);
  return d;
}

bool isMapOrZip(const DGraphExpr& e) { return e.is<DGMap>() || e.is<DGZip>(); }

// Drops each zip definition that exactly one later definition, a map or a zip, uses and that
// nothing outside the list names, expanding the zip into that user. A user changed this way
// is examined again when it is reached, so chains of zips move on together.
std::vector<std::optional<DDefGraphVar>> moveZM(const std::vector<DDefGraphVar>& defs,
                                                const Names& usedElsewhere) {
  std::vector<std::optional<DDefGraphVar>> work(defs.begin(), defs.end());
  for (size_t i = 0; i < work.size(); ++i) {
    const DDefGraphVar d = *work[i];
    if (!d.value.is<DGZip>()) continue;
    const std::string& n = d.name.name;
    if (std::find(usedElsewhere.begin(), usedElsewhere.end(), n) != usedElsewhere.end()) continue;
    std::vector<size_t> users;
    for (size_t j = i + 1; j < work.size(); ++j)
      if (work[j] && isUsed(n, *work[j])) users.push_back(j);
    if (users.size() != 1 || !isMapOrZip(work[users.front()]->value)) continue;
    work[i].reset();
    work[users.front()] = expandZip(n, d.value, *work[users.front()]);
  }
  return work;
}

std::vector<DDefGraphVar> survivors(const std::vector<std::optional<DDefGraphVar>>& defs) {
  std::vector<DDefGraphVar> out;
  for (const auto& d : defs)
    if (d) out.push_back(*d);
  return out;
}

}  // namespace

}  // namespace lumbra
