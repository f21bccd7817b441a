/*
 * Moves z, zn and c between the record's doubles and the single-precision operands of a step.
 * loadStep rounds all three, while recordZ, recordZn and recordC return them unrounded. A step
 * must read its operands before saveZn or storeZ overwrites those fields.
 */
#include "hypercomplex/hyper_entry.h"

#include "contract/plugin_library.h"

#include <cmath>

HyperStep loadStep(const ContextRecord *r) { return {r->algebraSelector, recordZ(r), recordZn(r), recordC(r)}; }

WideValue recordZ(const ContextRecord *r) { return {r->z4[0], r->z4[1], r->z4[2], r->z4[3]}; }
WideValue recordZn(const ContextRecord *r) { return {r->zn1, r->zn2, r->zn3, r->zn4}; }
WideValue recordC(const ContextRecord *r) { return {r->cx, r->cy, r->c3, r->c4}; }

void saveZn(ContextRecord *r, WideValue zn)
{
    r->zn1 = zn.x;
    r->zn2 = zn.y;
    r->zn3 = zn.z;
    r->zn4 = zn.w;
}

void storeZ(ContextRecord *r, WideValue z)
{
    r->z4[0] = z.x;
    r->z4[1] = z.y;
    r->z4[2] = z.z;
    r->z4[3] = z.w;
    double s = z.y * z.y + z.z * z.z + z.w * z.w;
    r->zx = z.x;
    // z = (1, 3, 0, 4) gives zx = 1 and zy = sqrt(25) = 5.
    r->zy = s > TINY ? std::sqrt(s) : 0.0;
}

void storeZAndZn(ContextRecord *r, WideValue z, WideValue zn)
{
    saveZn(r, zn);
    storeZ(r, z);
}

void PLUGIN_CALL hyperSelect(void *record) { fullRecord(record)->contractVersion = PLUGIN_CONTRACT_STAMP; }

void PLUGIN_CALL hyperStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    // These two writes come before saveZn, which copies all four components of z4.
    r->z4[0] = r->zx;
    r->z4[1] = r->zy;
    saveZn(r, recordZ(r));
}
