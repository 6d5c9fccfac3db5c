#pragma once
// Normalized programs made from source text by the real front end and normalization, the
// inputs of the translation tests.
#include <stdexcept>
#include <string>
#include <vector>

#include "ast/options.h"
#include "check/typecheck.h"
#include "front/parse.h"
#include "ir/gen_ir.h"
#include "normalize/normalized.h"

namespace lumbra::irtest {

// Every program of the source text, normalized with the default options, in file order.
inline std::vector<DNormalized> normalizeAll(const std::string& source,
                                             const Option& options = defaultOpt()) {
  std::vector<DNormalized> out;
  for (const DProgramSpec& program : parseString(source))
    out.push_back(normalizationAllP(typing0(program).first, options));
  return out;
}

// The one program of the source text, normalized.
inline DNormalized normalizeOne(const std::string& source, const Option& options = defaultOpt()) {
  return normalizeAll(source, options).at(0);
}

// The IR of the one program of the source text.
inline IRProg translate(const std::string& source, const GenIRFlags& flags = {},
                        const std::vector<SolverResult>& results = {}) {
  return genIR(flags, results, normalizeOne(source));
}

// The state (phase, subphase) of the program; fails the test when it is missing.
inline const IRPhaseComputeProcess& stateOf(const IRProg& p, IRState s) {
  for (const IRPhaseComputeProcess& x : p.compute.processes)
    if (x.state == s) return x;
  throw std::runtime_error("no state " + std::to_string(s.first) + "," + std::to_string(s.second));
}

// The names of a list of typed names or owned fields.
inline std::vector<std::string> namesOf(const List<IRTypedName>& xs) {
  std::vector<std::string> out;
  for (const IRTypedName& x : xs) out.push_back(x.first);
  return out;
}
inline std::vector<std::string> namesOf(const List<IROwnedField>& xs) {
  std::vector<std::string> out;
  for (const IROwnedField& x : xs) out.push_back(x.first.first);
  return out;
}

}  // namespace lumbra::irtest
