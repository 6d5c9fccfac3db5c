/*
 * Gives the input graph's vertex and edge types a definite form by unifying its type with one
 * where open parameters are replaced by Null, then applying the resulting substitution to the
 * annotations of the whole program.
 */
#include "normalize/fix_input_graph_type.h"

#include "ast/access.h"
#include "ast/error.h"
#include "check/unify.h"

namespace lumbra {

namespace {

const DTypeTerm& inputGraphType(const DProgramSpec& program) {
  return getInputType(getType(program.prog));
}

const DTypeCon& graphTypeOf(const DProgramSpec& program) {
  const auto* graph = inputGraphType(program).tryAs<DTypeCon>();
  if (!graph || graph->name != "Graph" || graph->params.size() != 2)
    throw InternalError("the input graph's type is not Graph over two types");
  return *graph;
}

}  // namespace

DProgramSpec fixInputGraphType(const DProgramSpec& program) {
  const DTypeCon& graph = graphTypeOf(program);
  // Open means that the parameter itself is a type variable; a variable nested inside, as in Pair
  // a Int, does not count.
  const bool vertexOpen = graph.params[0].is<DTypeVar>();
  const bool edgeOpen = graph.params[1].is<DTypeVar>();
  if (vertexOpen && edgeOpen) return fixInputGraphTypeP(typeNull(), typeNull(), program);
  if (vertexOpen) return fixInputGraphTypeP(typeNull(), graph.params[1], program);
  if (edgeOpen) return fixInputGraphTypeP(graph.params[0], typeNull(), program);
  return program;
}

DProgramSpec fixInputGraphTypeP(const DTypeTerm& vertexType, const DTypeTerm& edgeType,
                                const DProgramSpec& program) {
  const Subst s = unify({{typeGraph({vertexType, edgeType}), inputGraphType(program)}});
  const SubstApplier applier(s);
  return mapData(
      [&](const Ann& a) -> Ann {
        // std::get throws if an annotation holds anything but DASTData, so the program must be
        // fully typed. Dependencies are kept.
        const auto& data = std::get<DASTData>(a.v);
        return DASTData{applier(data.typeOf), data.depOf};
      },
      program);
}

}  // namespace lumbra
