// Test-only stand-in of the engine's development header, the one header a
// generated program includes.
#ifndef PREGELPLUS_STANDIN_PREGEL_DEV_H
#define PREGELPLUS_STANDIN_PREGEL_DEV_H

#include <iostream>

#include "basic/Vertex.h"
#include "basic/Worker.h"
#include "utils/global.h"

#endif
