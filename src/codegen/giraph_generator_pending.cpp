/*
 * Defines five GiraphGenerator members as bodies that throw InternalError, so the class links but
 * a request for any of these pieces ends generation. The same members are defined in
 * giraph_frame.cpp, and C++ allows one definition of each, so a program can link only one of the
 * two.
 */
#include "ast/error.h"
#include "codegen/giraph_generator.h"

namespace lumbra {

CodeLines GiraphGenerator::ggStructMethods(int, const std::string&,
                                           const std::vector<IRTypedName>&) const {
  throw InternalError("not built yet");
}
CodeLines GiraphGenerator::ggMasterMethods(int, const GenContext&) const {
  throw InternalError("not built yet");
}
std::string GiraphGenerator::sVertCompClassHeader(const std::string&, const GenContext&) const {
  throw InternalError("not built yet");
}
CodeLines GiraphGenerator::ggGeneratePrologue(const std::string&, const GenContext&,
                                              const std::string&, const std::string&,
                                              const Option&) const {
  throw InternalError("not built yet");
}
CodeLines GiraphGenerator::ggGenerateIO(const std::string&, const GenContext&,
                                        const IRState&) const {
  throw InternalError("not built yet");
}

}  // namespace lumbra
