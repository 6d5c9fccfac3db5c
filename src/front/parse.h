#pragma once
// The front end's entry: a source file becomes its programs as syntax trees with empty
// annotations, the program written last first.
#include <string>
#include <vector>

#include "ast/tree.h"
#include "front/tree0.h"

namespace lumbra {

// One program of a file, parsed but not converted yet, with the record declarations of the
// whole file (empty annotations). Converting it is left to the moment it is first needed,
// so that a conversion error surfaces only then.
struct ParsedProgram {
  DProgramSpec0 program;
  std::vector<DRecordSpec> records;
};

// Reads, scans and parses the file; every program gets all record declarations of the
// file, in file order. A file that cannot be read, a lexical error, a syntax error and a
// failed fixed-name check throw UserError.
std::vector<ParsedProgram> parseFilePP(const std::string& fileName);
// The same for the text of a file.
std::vector<ParsedProgram> parseStringPP(const std::string& text);

// The syntax tree of one parsed program, with empty annotations and the file's records.
DProgramSpec convertParsed(const ParsedProgram& parsed);

// The file's programs, each converted, with empty annotations and its own records only.
std::vector<DProgramSpec> parseFile(const std::string& fileName);
std::vector<DProgramSpec> parseString(const std::string& text);

// The first-stage programs of a text, with source positions, the last one first.
std::vector<DProgramSpec0> parseString0(const std::string& text);

}  // namespace lumbra
