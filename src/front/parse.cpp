/*
 * Takes source text through scanner, parser and conversion, and empties the annotations of the
 * resulting trees. parseFilePP stops at first-stage programs and leaves conversion to
 * convertParsed, so an ill-formed program is reported only when its turn comes; parseFile and
 * parseString convert everything at once.
 */
#include "front/parse.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ast/access.h"
#include "ast/error.h"
#include "front/convert.h"
#include "front/lexer.h"
#include "front/parser.h"

namespace lumbra {

namespace {

std::string readFile(const std::string& fileName);
Ann emptyText(const Ann&) { return Ann(); }

}  // namespace

std::vector<ParsedProgram> parseFilePP(const std::string& fileName) {
  return parseStringPP(readFile(fileName));
}

std::vector<ParsedProgram> parseStringPP(const std::string& text) {
  std::vector<DProgramSpec0> programs = parseString0(text);
  std::vector<DRecordSpec> records;
  // Gathers the records of all programs, since each one is given the whole file's list and not
  // just its own. This has to finish before the loop below moves the programs away.
  for (const DProgramSpec0& program : programs) {
    for (const DRecordSpec& record : program.records) records.push_back(mapData(emptyText, record));
  }
  std::vector<ParsedProgram> parsed;
  parsed.reserve(programs.size());
  for (DProgramSpec0& program : programs) parsed.push_back({std::move(program), records});
  return parsed;
}

DProgramSpec convertParsed(const ParsedProgram& parsed) {
  // Conversion comes before the annotations are emptied, because its error messages quote the
  // positions.
  DProgramSpec programSpec = mapData(emptyText, convert0(parsed.program));
  programSpec.records = parsed.records;
  return programSpec;
}

std::vector<DProgramSpec> parseFile(const std::string& fileName) {
  return parseString(readFile(fileName));
}

std::vector<DProgramSpec> parseString(const std::string& text) {
  std::vector<DProgramSpec> specs;
  for (const DProgramSpec0& program : parseString0(text)) {
    specs.push_back(mapData(emptyText, convert0(program)));
  }
  return specs;
}

std::vector<DProgramSpec0> parseString0(const std::string& text) {
  return lumbraparser(right(scanner(text)));
}

namespace {

// The file's bytes; its text is read as UTF-8 by the scanner.
std::string readFile(const std::string& fileName) {
  const auto fail = [&](int error) {
    return UserError("cannot read file " + fileName + ": " + std::strerror(error));
  };
  // Closes the file on every way out, including a throw.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) throw fail(errno);
  std::string text;
  char buffer[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, n);
  // fread returns 0 both at the end and on failure; ferror tells them apart, so a partly read text
  // is not returned.
  if (std::ferror(file.get())) throw fail(errno);
  return text;
}

}  // namespace

}  // namespace lumbra
