#include <iostream>

#include "ast/error.h"

int main(int, char**) {
  std::cout << "lumbra [options] file ...\n";
  return 0;
}
