#include "ast/tree.h"

namespace lumbra {

const DRecordSpec& nullRecordSpec() {
  static const DRecordSpec spec = [] {
    const Ann ann = DASTData{typeNull(), {}};
    return DRecordSpec{DConstructor{"Null", ann}, {}, ann};
  }();
  return spec;
}

}  // namespace lumbra
