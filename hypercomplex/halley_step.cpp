/*
 * Builds the correction v from f and its derivatives, then stores z - v.
 */
#include "hypercomplex/halley_step.h"

#include "hypercomplex/hyper_entry.h"

void halleyStep(ContextRecord *r, int32_t algebra, HyperValue f, HyperValue f1, HyperValue f2)
{
    r->modeCode = 1.0;
    // Must precede both divisions, which use the shifted f1.
    f1.y = float(double(f1.y) + double(float(r->derivativeOffset)));
    HyperValue t = hyperMul(algebra, f2, f);
    HyperValue u = hyperDiv(algebra, t, 2.0 * f1);
    HyperValue v = hyperDiv(algebra, f, f1 - u);
    storeZ(r, recordZ(r) - v);
}
