/*
 * Builds the record of type Null on the first call and returns that one object.
 */
#include "ast/tree.h"

namespace lumbra {

const DRecordSpec& nullRecordSpec() {
  static const DRecordSpec programSpec = [] {
    const Ann ann = DASTData{typeNull(), {}};
    return DRecordSpec{DConstructor{"Null", ann}, {}, ann};
  }();
  return programSpec;
}

}  // namespace lumbra
