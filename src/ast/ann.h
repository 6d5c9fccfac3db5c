#pragma once
// The annotation every tree node carries as its last field. One value type serves every
// stage: a text (the empty text after parsing), a source position, a type term, a list of
// names (the empty list of freshly built nodes), DASTData, or a pair of two annotations
// (the type checker's (type, previous annotation)).
#include <string>
#include <utility>
#include <vector>

#include "ast/box.h"
#include "ast/node.h"
#include "ast/position.h"
#include "ast/show.h"
#include "ast/types.h"

namespace lumbra {

struct Ann;

struct AnnPair {
  Box<Ann> first;
  Box<Ann> second;
  bool operator==(const AnnPair&) const = default;
};

struct Ann {
  using V = std::variant<std::string, AlexPosn, DTypeTerm, std::vector<std::string>, DASTData, AnnPair>;
  V v = std::string();

  Ann() = default;
  Ann(const char* text) : v(std::string(text)) {}  // NOLINT: implicit by design
  Ann(std::string text) : v(std::move(text)) {}    // NOLINT
  Ann(AlexPosn p) : v(p) {}                        // NOLINT
  Ann(DTypeTerm t) : v(std::move(t)) {}            // NOLINT
  Ann(std::vector<std::string> names) : v(std::move(names)) {}  // NOLINT
  Ann(DASTData d) : v(std::move(d)) {}             // NOLINT
  Ann(AnnPair p) : v(std::move(p)) {}              // NOLINT

  bool operator==(const Ann&) const = default;
};

// A pair of annotations shows as a tuple: (DTypeTerm "Int" [],"").
inline void showTo(std::string& out, const AnnPair& p, int) {
  out += '(';
  showTo(out, *p.first, 0);
  out += ',';
  showTo(out, *p.second, 0);
  out += ')';
}

inline Ann annPair(Ann a, Ann b) { return AnnPair{Box<Ann>(std::move(a)), Box<Ann>(std::move(b))}; }
// The annotation of nodes the builders make.
inline Ann emptyAnn() { return std::vector<std::string>{}; }

}  // namespace lumbra
