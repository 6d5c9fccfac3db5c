/*
 * Tests the path from command-line words to a run: getOpts turns words into an Option record and a
 * file list, normLevel and smtTimeout turn the stored text into numbers, and runLumbra and
 * reportFailure handle the run and its errors. The scan table builds its expected records from
 * defaultOpt(), so the literal defaults are pinned in a test of their own. Output goes to string
 * streams, which lets the tests compare whole texts, including that a stream stayed empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ast/error.h"
#include "ast/options.h"
#include "driver/cli.h"
#include "driver/run.h"

namespace lumbra {
namespace {

using Words = std::vector<std::string>;

// Takes the expected text from printHelp itself, so rewording the help does not break the tests
// that compare with it.
std::string helpText() {
  std::ostringstream out;
  printHelp(out);
  return out.str();
}

// Option has no equality of its own; the tests compare every field.
void expectSameOption(const Option& actual, const Option& expected) {
  // A field without a line here could change unnoticed in the scan table, so a new field of Option
  // needs one. EXPECT rather than ASSERT reports each differing field in one run.
  EXPECT_EQ(actual.normLevelText, expected.normLevelText);
  EXPECT_EQ(actual.zipOpt, expected.zipOpt);
  EXPECT_EQ(actual.pcFusionOpt, expected.pcFusionOpt);
  EXPECT_EQ(actual.mzFusionOpt, expected.mzFusionOpt);
  EXPECT_EQ(actual.elimCommOpt, expected.elimCommOpt);
  EXPECT_EQ(actual.elimIdOpt, expected.elimIdOpt);
  EXPECT_EQ(actual.useV2HOpt, expected.useV2HOpt);
  EXPECT_EQ(actual.useMsgCombOpt, expected.useMsgCombOpt);
  EXPECT_EQ(actual.useSmt, expected.useSmt);
  EXPECT_EQ(actual.smtPath, expected.smtPath);
  EXPECT_EQ(actual.smtOption, expected.smtOption);
  EXPECT_EQ(actual.smtTimeoutText, expected.smtTimeoutText);
  EXPECT_EQ(actual.printSmt, expected.printSmt);
  // Compared by name so that a failure prints a readable word; this relies on the names being
  // distinct, which the TargetSystem test pins.
  EXPECT_EQ(targetSystemName(actual.genMode), targetSystemName(expected.genMode));
  EXPECT_EQ(actual.outputFile, expected.outputFile);
}

// The scan table starts from defaultOpt() on both sides, so a changed default would pass there;
// the literals here catch it.
TEST(DefaultOpt, HoldsTheDefaults) {
  const Option o = defaultOpt();
  // The level and the timeout are stored as text, so reading them through their functions also
  // shows that the default texts parse.
  EXPECT_EQ(normLevel(o), 100);
  EXPECT_FALSE(o.zipOpt || o.pcFusionOpt || o.mzFusionOpt || o.elimCommOpt || o.elimIdOpt ||
               o.useV2HOpt || o.useMsgCombOpt || o.useSmt || o.printSmt);
  EXPECT_EQ(o.smtPath, "/usr/local/bin/z3");
  EXPECT_EQ(o.smtOption, "-smt2 -in");
  EXPECT_EQ(smtTimeout(o), 5000000);
  EXPECT_EQ(o.genMode, TargetSystem::Giraph);
  EXPECT_FALSE(o.outputFile.has_value());
}

// expectSameOption tells modes apart by these strings, so two modes sharing a name would weaken
// the scan table too.
TEST(TargetSystem, NamesAreTheValueNames) {
  EXPECT_EQ(targetSystemName(TargetSystem::Giraph), "Giraph");
  EXPECT_EQ(targetSystemName(TargetSystem::PregelPlus), "PregelPlus");
  EXPECT_EQ(targetSystemName(TargetSystem::IROnly), "IROnly");
  EXPECT_EQ(targetSystemName(TargetSystem::NASTOnly), "NASTOnly");
  EXPECT_EQ(targetSystemName(TargetSystem::ASTOnly), "ASTOnly");
  EXPECT_EQ(targetSystemName(TargetSystem::NoSystem), "NoSystem");
}

// One row of the scan table. When help is true, out must hold exactly the help text, otherwise
// nothing; err is compared whole, so an extra warning fails the row.
struct ScanCase {
  Words words;
  std::function<void(Option&)> change;  // applied to defaultOpt() to get the expected record
  Words files;
  bool help;
  std::string err;
};

TEST(GetOpts, ScansWordsLeftToRight) {
  const std::vector<ScanCase> cases = {
      {{}, [](Option&) {}, {}, false, ""},
      {{"a.lmb", "b.lmb"}, [](Option&) {}, {"a.lmb", "b.lmb"}, false, ""},
      // Options are global and a later one overrides an earlier one.
      {{"a.lmb", "-p", "b.lmb"},
       [](Option& o) { o.genMode = TargetSystem::PregelPlus; },
       {"a.lmb", "b.lmb"},
       false,
       ""},
      {{"-g", "-p"}, [](Option& o) { o.genMode = TargetSystem::PregelPlus; }, {}, false, ""},
      {{"-p", "-a"}, [](Option& o) { o.genMode = TargetSystem::ASTOnly; }, {}, false, ""},
      {{"-a", "-g"}, [](Option&) {}, {}, false, ""},
      {{"-i"}, [](Option& o) { o.genMode = TargetSystem::IROnly; }, {}, false, ""},
      {{"-na"}, [](Option& o) { o.genMode = TargetSystem::NASTOnly; }, {}, false, ""},
      {{"-n", "3", "-n", "5"}, [](Option& o) { o.normLevelText = "5"; }, {}, false, ""},
      {{"-oz", "-opc", "-omz", "-oec", "-oei", "-ovh", "-omc", "-smt", "-printsmt"},
       [](Option& o) {
         // Nine words for nine switches: if one word alone set another's field, its own would stay
         // false and the comparison would fail.
         o.zipOpt = o.pcFusionOpt = o.mzFusionOpt = o.elimCommOpt = o.elimIdOpt = true;
         o.useV2HOpt = o.useMsgCombOpt = o.useSmt = o.printSmt = true;
       },
       {},
       false,
       ""},
      {{"-smtpath", "/opt/z3", "-smtoption", "-smt2 -in -v:1", "-smttimeout", "7"},
       [](Option& o) {
         // The argument with spaces is a single word and is kept unsplit. The timeout stays the
         // text "7" at this stage.
         o.smtPath = "/opt/z3";
         o.smtOption = "-smt2 -in -v:1";
         o.smtTimeoutText = "7";
       },
       {},
       false,
       ""},
      // An argument is the next word, whatever it looks like.
      {{"-n", "-3"}, [](Option& o) { o.normLevelText = "-3"; }, {}, false, ""},
      {{"-o", "-p"}, [](Option& o) { o.outputFile = "-p"; }, {}, false, ""},
      {{"-o", "-h", "a.lmb"}, [](Option& o) { o.outputFile = "-h"; }, {"a.lmb"}, false, ""},
      {{"-smtpath", "x.lmb"}, [](Option& o) { o.smtPath = "x.lmb"; }, {}, false, ""},
      // "-h" drops the files found so far and ends the scan; the options stay.
      {{"a.lmb", "-h", "b.lmb"}, [](Option&) {}, {}, true, ""},
      {{"-p", "-h", "-x", "-n"},
       [](Option& o) { o.genMode = TargetSystem::PregelPlus; },
       {},
       true,
       ""},
      {{"-x", "-h"}, [](Option&) {}, {}, true, "Unknown option -x specified, ignored.\n"},
      // Names are compared whole and case-sensitively; unknown words change nothing.
      {{"-x", "a.lmb", "--h", "-H", "-n=3", "-", "-pp"},
       [](Option&) {},
       {"a.lmb"},
       false,
       "Unknown option -x specified, ignored.\n"
       "Unknown option --h specified, ignored.\n"
       "Unknown option -H specified, ignored.\n"
       "Unknown option -n=3 specified, ignored.\n"
       "Unknown option - specified, ignored.\n"
       "Unknown option -pp specified, ignored.\n"},
      {{"", "a.lmb"}, [](Option&) {}, {"", "a.lmb"}, false, ""},
  };
  for (const ScanCase& c : cases) {
    // Rows have no names, so a failure is identified by its words.
    SCOPED_TRACE(::testing::PrintToString(c.words));
    std::ostringstream out, err;
    const auto [options, files] = getOpts(c.words, out, err);
    // Starting from the defaults means that a field the row does not change must still hold its
    // default after the scan.
    Option expected = defaultOpt();
    c.change(expected);
    expectSameOption(options, expected);
    EXPECT_EQ(files, c.files);
    EXPECT_EQ(out.str(), c.help ? helpText() : "");
    EXPECT_EQ(err.str(), c.err);
  }
}

// The unknown -x comes first to show that a warning issued before the error stays on err, while
// out remains empty.
TEST(GetOpts, MissingArgumentIsAnErrorNamingTheOption) {
  // Each option stands last in the words, so the scan finds nothing after it to take as its
  // argument.
  for (const std::string option : {"-n", "-o", "-smtpath", "-smtoption", "-smttimeout"}) {
    SCOPED_TRACE(option);
    std::ostringstream out, err;
    try {
      getOpts({"-x", "a.lmb", option}, out, err);
      ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
      EXPECT_EQ(std::string(e.what()), "option " + option + " needs an argument");
    }
    EXPECT_EQ(err.str(), "Unknown option -x specified, ignored.\n");
    EXPECT_EQ(out.str(), "");
  }
}

// getOpts keeps the word as text, and normLevel and smtTimeout convert it when called. A bad
// number therefore passes the scan and fails at the first read.
TEST(Options, IntegerArgumentsAreReadWhenFirstUsed) {
  struct Good {
    std::string word;
    int64_t value;
  };
  // The last two rows are the largest and smallest 64-bit values, which must still be accepted.
  const std::vector<Good> good = {
      {"0", 0},
      {"-0", 0},
      {"007", 7},
      {"-3", -3},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
  };
  for (const Good& g : good) {
    SCOPED_TRACE(g.word);
    std::ostringstream out, err;
    // The same word goes to both options, so each row checks both readers.
    const Option o = getOpts({"-n", g.word, "-smttimeout", g.word}, out, err).first;
    EXPECT_EQ(normLevel(o), g.value);
    EXPECT_EQ(smtTimeout(o), g.value);
  }

  // The whole word must be an optional minus followed by decimal digits: a plus sign, surrounding
  // spaces, a fraction, an exponent or trailing letters all make it malformed.
  const std::vector<std::string> malformed = {"abc", "", "-", "+3", " 3", "3 ", "0x10", "3.0",
                                              "1e3", "--3", "12abc"};
  for (const std::string& word : malformed) {
    SCOPED_TRACE(word);
    std::ostringstream out, err;
    // Scanning accepts any word; only reading the value fails.
    const Option o = getOpts({"-n", word, "-smttimeout", word}, out, err).first;
    // Each reader has its own try block, since a throw from the first would otherwise skip the
    // second. The messages differ only in the option they name.
    try {
      normLevel(o);
      ADD_FAILURE() << "no error from normLevel";
    } catch (const UserError& e) {
      EXPECT_EQ(std::string(e.what()),
                "the argument \"" + word + "\" of option -n is not a decimal integer");
    }
    try {
      smtTimeout(o);
      ADD_FAILURE() << "no error from smtTimeout";
    } catch (const UserError& e) {
      EXPECT_EQ(std::string(e.what()),
                "the argument \"" + word + "\" of option -smttimeout is not a decimal integer");
    }
  }

  // The first two words lie one step beyond the 64-bit limits on either side. They are
  // well-formed, so they must get the range message and not the one for malformed text.
  for (const std::string word : {"9223372036854775808", "-9223372036854775809",
                                 "100000000000000000000000"}) {
    SCOPED_TRACE(word);
    Option o = defaultOpt();
    // Set directly in the record, because the readers depend only on the stored text and not on
    // how it got there.
    o.normLevelText = word;
    o.smtTimeoutText = word;
    EXPECT_THROW(normLevel(o), UserError);
    try {
      smtTimeout(o);
      ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
      EXPECT_EQ(std::string(e.what()), "the argument \"" + word +
                                           "\" of option -smttimeout is out of the 64-bit "
                                           "integer range");
    }
  }
}

// The help comes from runLumbra here: the first row of the scan table shows that getOpts prints
// nothing for an empty list.
TEST(RunLumbra, NoWordsPrintsTheHelp) {
  std::ostringstream out, err;
  std::optional<std::string> currentFile;
  runLumbra({}, out, err, currentFile);
  EXPECT_EQ(out.str(), helpText());
  EXPECT_EQ(err.str(), "");
  EXPECT_FALSE(currentFile.has_value());
}

// currentFile is filled in by the run and outlives the exception, so a caller can still tell which
// file failed. The test creates neither file and relies on a.lmb failing in the working directory.
TEST(RunLumbra, NamesTheFileBeingProcessed) {
  std::ostringstream out, err;
  std::optional<std::string> currentFile;
  EXPECT_THROW(runLumbra({"a.lmb", "-x", "b.lmb"}, out, err, currentFile), UserError);
  EXPECT_EQ(currentFile, "a.lmb");
  // The warning for -x is there although a.lmb, named before it, failed: the words are scanned to
  // the end before the first file is processed.
  EXPECT_EQ(err.str(), "Unknown option -x specified, ignored.\n");

  // An error of the command line itself comes before any file.
  currentFile.reset();
  // Without the reset above, currentFile would still hold a.lmb from the first run and the check
  // below would fail.
  EXPECT_THROW(runLumbra({"a.lmb", "-o"}, out, err, currentFile), UserError);
  EXPECT_FALSE(currentFile.has_value());
}

// With a file the line reads "lumbra: a.lmb: bad thing"; without one the file part and its colon
// drop out. Both calls write to the same err, so one comparison also checks the line ends.
TEST(ReportFailure, FramesTheMessage) {
  std::ostringstream out, err;
  EXPECT_EQ(reportFailure(std::string("a.lmb"), "bad thing", out, err), 1);
  EXPECT_EQ(reportFailure(std::nullopt, "option -n needs an argument", out, err), 1);
  EXPECT_EQ(err.str(), "lumbra: a.lmb: bad thing\nlumbra: option -n needs an argument\n");
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace lumbra
