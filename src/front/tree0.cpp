/*
 * Finds the source position of a first-stage node or leaf: for a sum type it visits the
 * alternative held, for a leaf it looks into the annotation.
 */
#include "front/tree0.h"

#include <variant>

#include "ast/error.h"

namespace lumbra {

namespace {

template <class Sum>
AlexPosn posOfAlternative(const Sum& node) {
  // Every alternative of Sum needs a pos field, or this does not compile.
  return std::visit([](const auto& alt) { return alt.pos; }, node.v);
}

}  // namespace

AlexPosn getData(const DExpr0& node) { return posOfAlternative(node); }
AlexPosn getData(const DAgg0& node) { return posOfAlternative(node); }
AlexPosn getData(const DTermination0& node) { return posOfAlternative(node); }
AlexPosn getData(const DSmplDef0& node) { return posOfAlternative(node); }
AlexPosn getData(const DProgramSpec0& node) { return node.pos; }

AlexPosn posOf(const Ann& ann) {
  if (const auto* pos = std::get_if<AlexPosn>(&ann.v)) return *pos;
  throw InternalError("a first-stage leaf without a source position");
}

}  // namespace lumbra
