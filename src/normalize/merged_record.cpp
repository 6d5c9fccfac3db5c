#include "normalize/merged_record.h"

#include "ast/error.h"
#include "ast/show.h"

namespace lumbra {

const DTypeTerm& lookupType(const std::string& name, const TypeList& types) {
  for (const auto& [n, t] : types)
    if (n == name) return t;
  throw UserError("why? " + name + " is not found in " + show(types));
}

}  // namespace lumbra
