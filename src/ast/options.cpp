/*
 * Turns option values into other forms: a TargetSystem into its name, and the stored text of two
 * numeric options into 64-bit integers. The text is parsed at each call of normLevel or
 * smtTimeout, so a bad word raises UserError then.
 */
#include "ast/options.h"

#include <charconv>
#include <system_error>

#include "ast/error.h"

namespace lumbra {

namespace {

// A whole word holding a decimal integer with an optional leading "-":
// no blanks, no "+", no other base. `option` names the word's source in the message.
int64_t parseIntegerArgument(const std::string& option, const std::string& word) {
  const std::size_t digitsStart = (!word.empty() && word[0] == '-') ? 1 : 0;
  // The size test rejects an empty word and a lone "-"; the search rejects "+5", "--5" and "5 ".
  const bool wellFormed = word.size() > digitsStart &&
      word.find_first_not_of("0123456789", digitsStart) == std::string::npos;
  if (!wellFormed)
    throw UserError("the argument \"" + word + "\" of option " + option +
                    " is not a decimal integer");
  int64_t value = 0;
  // Only the range can still fail here: 9223372036854775807 passes, 9223372036854775808 does not.
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size())
    throw UserError("the argument \"" + word + "\" of option " + option +
                    " is out of the 64-bit integer range");
  return value;
}

}  // namespace

std::string targetSystemName(TargetSystem target) {
  switch (target) {
    case TargetSystem::Giraph: return "Giraph";
    case TargetSystem::PregelPlus: return "PregelPlus";
    case TargetSystem::IROnly: return "IROnly";
    case TargetSystem::NASTOnly: return "NASTOnly";
    case TargetSystem::ASTOnly: return "ASTOnly";
    case TargetSystem::NoSystem: return "NoSystem";
  }
  // Reached only by a value that matches no case above.
  throw InternalError("unknown TargetSystem value");
}

Option defaultOpt() { return Option{}; }

int64_t normLevel(const Option& options) {
  return parseIntegerArgument("-n", options.normLevelText);
}

int64_t smtTimeout(const Option& options) {
  return parseIntegerArgument("-smttimeout", options.smtTimeoutText);
}

}  // namespace lumbra
