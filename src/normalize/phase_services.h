#pragma once
// The passes of earlier stages that phase construction applies again to the computations
// and conditions it generates.
#include "check/typecheck.h"
#include "passes/aggregator_extraction.h"
#include "passes/record_output.h"
