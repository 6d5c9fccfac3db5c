#pragma once
// The few services of the type checker that the passes use, gathered in one place:
//  - unify (a failure ends the run) and unifyP (a failure is returned as text), from
//    check/unify.h, with their Subst and Equation;
//  - apply of a substitution to a type term, from check/unify.h;
//  - typingTypeExpression, the type term of a written type, from check/infer.h.
#include "check/infer.h"
#include "check/unify.h"
