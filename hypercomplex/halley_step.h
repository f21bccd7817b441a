// One Halley step towards a root of F: z := z - F / (F1 - F2 F / (2 F1)), every division a
// right division, every product in the order written. It never tests for convergence.
#ifndef HYPERCOMPLEX_HALLEY_STEP_H
#define HYPERCOMPLEX_HALLEY_STEP_H

#include "contract/plugin_contract.h"
#include "hypercomplex/hyper_arith.h"

// f, f1, f2: the function value and its first and second derivatives at the record's z.
// Writes 1.0 into the mode code (96), adds the derivative offset (80) to f1.y, stores the new
// z and projects it.
void halleyStep(ContextRecord *r, int32_t algebra, HyperValue f, HyperValue f1, HyperValue f2);

#endif
