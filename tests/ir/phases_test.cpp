#include "ir/phases.h"

#include <gtest/gtest.h>

#include "ast/error.h"

namespace lumbra {
namespace {

DExpr trueExpr() { return DCExp{DCBool{true, Ann()}, Ann()}; }

// A part of n groups (their definitions do not matter for the numbering).
Part part(size_t n) { return Part{trueExpr(), std::vector<Group>(n)}; }

NDPhase phase(PhaseKind kind, int64_t id, size_t ni, size_t nj, size_t ns) {
  if (kind == PhaseKind::MapZip) return NDPhase{kind, id, "p" + std::to_string(id), part(ni), {}, {}};
  return NDPhase{kind, id, "p" + std::to_string(id), part(ni), part(nj), part(ns)};
}

NTransition links(int64_t id, std::vector<int64_t> targets) {
  NTransition t{id, {}};
  for (int64_t x : targets) t.second.emplace_back(std::vector<DField>{}, x);
  return t;
}

TEST(PhaseGraph, Examples) {
  const struct {
    const char* name;
    std::vector<NDPhase> phases;
    std::vector<NTransition> links;
    std::vector<int64_t> iters;
    PhaseGraph expected;
  } cases[] = {
      // A map phase, an iteration phase whose body is phase 2, a fixpoint phase.
      {"map, iteration with a fixpoint body",
       {phase(PhaseKind::MapZip, 0, 1, 0, 0), phase(PhaseKind::Iter, 1, 1, 1, 1),
        phase(PhaseKind::Lumbra, 2, 1, 1, 1)},
       {links(0, {0, 1}), links(1, {2}), links(2, {2, 1})},
       {1},
       {{0, {0, -1}, {1, 0}}, {1, {2, 0}, {-1, 0}}, {2, {2, 2}, {1, 2}}}},
      // The stay state skips the initialisation and judge groups; an empty judge part
      // makes the step start where the judge would.
      {"fixpoint phases with several groups",
       {phase(PhaseKind::Lumbra, 0, 2, 3, 1), phase(PhaseKind::Lumbra, 1, 1, 0, 2)},
       {links(0, {0, 1}), links(1, {1})},
       {},
       {{0, {0, 5}, {1, 0}}, {1, {1, 1}, {-1, 0}}}},
      // Entering an iteration phase from outside starts it at its initialisation.
      {"a phase before an iteration",
       {phase(PhaseKind::Lumbra, 0, 1, 1, 1), phase(PhaseKind::Iter, 1, 2, 1, 1),
        phase(PhaseKind::MapZip, 2, 1, 0, 0)},
       {links(0, {0, 1}), links(1, {2}), links(2, {2, 1})},
       {1},
       {{0, {0, 2}, {1, 0}}, {1, {2, 0}, {-1, 0}}, {2, {2, -1}, {1, 3}}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(processPhGraph(c.links, c.iters, c.phases), c.expected) << c.name;
}

TEST(PhaseGraph, SubphaseNumbersAndLookups) {
  const NDPhase lumbra = phase(PhaseKind::Lumbra, 3, 2, 1, 4);
  EXPECT_EQ(getID_Init(lumbra), 0);
  EXPECT_EQ(getID_Judge(lumbra), 2);
  EXPECT_EQ(getID_Step(lumbra), 3);
  const NDPhase map = phase(PhaseKind::MapZip, 0, 2, 0, 0);
  EXPECT_EQ(getID_Judge(map), -1);
  EXPECT_EQ(getID_Step(map), -1);
  EXPECT_THROW(getJudge(map), InternalError);

  const PhaseGraph g{{1, {1, 2}, {2, 0}}, {1, {9, 9}, {9, 9}}};
  EXPECT_EQ(nextState_in(g, 1), IRState(1, 2));  // the first entry decides
  EXPECT_EQ(nextState_out(g, 1), IRState(2, 0));
  EXPECT_THROW(nextState_in(g, 4), InternalError);
  EXPECT_THROW(processPhGraph({links(0, {})}, {}, {phase(PhaseKind::MapZip, 0, 1, 0, 0)}),
               InternalError);
}

}  // namespace
}  // namespace lumbra
