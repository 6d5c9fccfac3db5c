#pragma once
// The settings of one run. The command line builds one Option; every stage
// then reads it and none changes it.
#include <cstdint>
#include <optional>
#include <string>

namespace lumbra {

// The kind of output a run produces.
enum class TargetSystem { Giraph, PregelPlus, IROnly, NASTOnly, ASTOnly, NoSystem };

// The value's own name, e.g. "PregelPlus".
std::string targetSystemName(TargetSystem target);

// The integer settings keep the word as given on the command line, because a
// malformed integer is an error only once the value is first used; read them
// through normLevel() and smtTimeout().
struct Option {
  std::string normLevelText = "100";
  bool zipOpt = false;
  bool pcFusionOpt = false;  // accepted, read by no stage
  bool mzFusionOpt = false;  // accepted, read by no stage
  bool elimCommOpt = false;
  bool elimIdOpt = false;
  bool useV2HOpt = false;
  bool useMsgCombOpt = false;
  bool useSmt = false;
  std::string smtPath = "/usr/local/bin/z3";
  std::string smtOption = "-smt2 -in";
  std::string smtTimeoutText = "5000000";  // microseconds per solver run
  bool printSmt = false;
  TargetSystem genMode = TargetSystem::Giraph;
  std::optional<std::string> outputFile;
};

Option defaultOpt();

// The normalization level; throws UserError if the "-n" word is no integer.
int64_t normLevel(const Option& options);

// The solver time limit in microseconds; throws UserError if the
// "-smttimeout" word is no integer.
int64_t smtTimeout(const Option& options);

}  // namespace lumbra
