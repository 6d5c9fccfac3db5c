#pragma once
// Normalized programs made from source text by the real front end and normalization, the
// inputs of the translation tests.
#include <string>
#include <vector>

#include "ast/options.h"
#include "check/typecheck.h"
#include "front/parse.h"
#include "normalize/normalized.h"

namespace lumbra::irtest {

// Every program of the source text, normalized with the default options, in file order.
inline std::vector<DNormalized> normalizeAll(const std::string& source,
                                             const Option& options = defaultOpt()) {
  std::vector<DNormalized> out;
  for (const DProgramSpec& spec : parseString(source))
    out.push_back(normalizationAllP(typing0(spec).first, options));
  return out;
}

// The one program of the source text, normalized.
inline DNormalized normalizeOne(const std::string& source, const Option& options = defaultOpt()) {
  return normalizeAll(source, options).at(0);
}

}  // namespace lumbra::irtest
