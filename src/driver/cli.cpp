/*
 * Turns the command-line words into an Option and a list of file names. getOpts takes the words
 * from left to right and tries each as -h, as a word that stands alone, as an option with an
 * argument, as an unknown option, and at last as a file name. The known words live in three tables
 * near the end, which applyFlag and argumentSetter search. Both are declared ahead so that getOpts
 * can call them before the tables appear.
 */
#include "driver/cli.h"

#include <ostream>
#include <string_view>

#include "ast/error.h"

namespace lumbra {

namespace {

using ArgumentSetter = void (*)(Option&, const std::string&);

// Applies an option without argument; false if `word` is none.
bool applyFlag(std::string_view word, Option& options);

// The setter of an option that takes an argument; null if `word` is none.
ArgumentSetter argumentSetter(std::string_view word);

}  // namespace

std::pair<Option, std::vector<std::string>> getOpts(const std::vector<std::string>& words,
                                                    std::ostream& out, std::ostream& err) {
  Option options = defaultOpt();
  std::vector<std::string> files;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "-h") {
      // Options set before -h are still returned. Words after it are not looked at, so mistakes in
      // them go unreported.
      printHelp(out);
      return {options, {}};
    }
    // Table names match whole words only, so -ofile is not -o with an argument: it falls through
    // to the unknown-option message.
    if (applyFlag(word, options)) continue;
    if (const ArgumentSetter set = argumentSetter(word)) {
      // The argument is the next word, whatever it looks like ("-o -p" names the file "-p").
      if (i + 1 == words.size()) throw UserError("option " + word + " needs an argument");
      set(options, words[++i]);
      continue;
    }
    // Tested after both lookups because known options begin with a dash too; a lone dash also
    // counts as unknown.
    if (word.starts_with('-')) {
      err << "Unknown option " << word << " specified, ignored.\n";
      continue;
    }
    files.push_back(word);  // also an empty word: reading it fails later, naming it
  }
  return {options, files};
}

void printHelp(std::ostream& out) {
  // This text is separate from the tables below, so a new option needs a row here as well as a
  // table entry.
  out << "lumbra [options] file ...\n"
         "Options:\n"
         " -h              show help\n"
         " -oz             enable zip-elimination optimization (not completed yet)\n"
         " -omz            enable map*zip* fusion\n"
         " -opc            enable prev-curr-fusion optimization \n"
         " -oei            eliminate sending identity values, if possible\n"
         " -oec            eliminate communications of the same values, if possible\n"
         " -ovh            use voteToHalt, if possible\n"
         " -omc            use message combiner (Pregel+ only)\n"
         " -smt            use Z3 solover when -oec/-ovh are specified\n"
         " -smtpath path   specify the path of Z3 solver (default is /usr/local/bin/z3)\n"
         " -smtoption opt  specify options given to Z3 solver (default is \"-smt2 -in\")\n"
         " -smttimeout t   specify the timeout of Z3 smt solver (default is 5*10^6)\n"
         " -printsmt       print programs for Z3 smt solver\n"
         " -n N            set normalziation level to |N| (1--10), and\n"
         "                 produce the normalized Lumbra program (with types when N < 0)\n"
         " -i              generate IR\n"
         " -a              generate AST\n"
         " -na             generate Normalzed AST\n"
         " -g              generate Giraph code (default)\n"
         " -p              generate Pregel+ code\n"
         " -o file         output to a specified file\n";
}

namespace {

struct FlagOption {
  std::string_view name;
  // A pointer to member lets one loop set whichever bool the row names: -oz reaches
  // options.zipOpt.
  bool Option::*field;
};

// A row can only switch its field on; no word here turns one off again.
const FlagOption flagOptions[] = {
    {"-oz", &Option::zipOpt},         {"-opc", &Option::pcFusionOpt},
    {"-omz", &Option::mzFusionOpt},   {"-oec", &Option::elimCommOpt},
    {"-oei", &Option::elimIdOpt},     {"-ovh", &Option::useV2HOpt},
    {"-omc", &Option::useMsgCombOpt}, {"-smt", &Option::useSmt},
    {"-printsmt", &Option::printSmt},
};

struct ModeOption {
  std::string_view name;
  TargetSystem mode;
};

// These rows all write genMode, so the last such word wins: -p -i ends with IROnly.
const ModeOption modeOptions[] = {
    {"-g", TargetSystem::Giraph},    {"-p", TargetSystem::PregelPlus},
    {"-i", TargetSystem::IROnly},    {"-na", TargetSystem::NASTOnly},
    {"-a", TargetSystem::ASTOnly},
};

struct ArgumentOption {
  std::string_view name;
  ArgumentSetter set;
};

// Integer words are kept as written; they are checked when first used.
const ArgumentOption argumentOptions[] = {
    {"-n", [](Option& o, const std::string& w) { o.normLevelText = w; }},
    {"-o", [](Option& o, const std::string& w) { o.outputFile = w; }},
    {"-smtpath", [](Option& o, const std::string& w) { o.smtPath = w; }},
    {"-smtoption", [](Option& o, const std::string& w) { o.smtOption = w; }},
    {"-smttimeout", [](Option& o, const std::string& w) { o.smtTimeoutText = w; }},
};

bool applyFlag(std::string_view word, Option& options) {
  for (const FlagOption& flag : flagOptions) {
    if (word != flag.name) continue;
    options.*flag.field = true;
    return true;
  }
  for (const ModeOption& mode : modeOptions) {
    if (word != mode.name) continue;
    options.genMode = mode.mode;
    return true;
  }
  return false;
}

// Returns the setter without calling it, so that getOpts can first check that an argument word
// follows.
ArgumentSetter argumentSetter(std::string_view word) {
  for (const ArgumentOption& option : argumentOptions)
    if (word == option.name) return option.set;
  return nullptr;
}

}  // namespace

}  // namespace lumbra
