// The machinery every four-component formula entry shares: one select and one start for all
// entries, and the per-step protocol
//   1. read the algebra selector and the operands z, zn, c (rounded to single precision);
//   2. evaluate the rule with the dispatched operations;
//   3. save the old z into zn where the entry keeps it (always the old z, never the new one);
//   4. store the new z and project it onto zx and zy.
// What is added after the last library operation is taken from the record at double precision.
#ifndef HYPERCOMPLEX_HYPER_ENTRY_H
#define HYPERCOMPLEX_HYPER_ENTRY_H

#include "contract/plugin_contract.h"
#include "hypercomplex/hyper_arith.h"

struct HyperStep {
    int32_t algebra;
    HyperValue z, zn, c;
};

HyperStep loadStep(const ContextRecord *r);

// The record's own doubles: z at 104..128, zn at 48, 56, 152, 160, c at 16, 24, 136, 144.
WideValue recordZ(const ContextRecord *r);
WideValue recordZn(const ContextRecord *r);
WideValue recordC(const ContextRecord *r);

void saveZn(ContextRecord *r, WideValue zn);

// Writes the new z and projects it: zx := z.x, zy := |(z.y, z.z, z.w)|, or 0 when the squared
// length is at most 2^-126.
void storeZ(ContextRecord *r, WideValue z);

// For the entries that carry a value into the next step: writes zn, then stores z as storeZ.
// zn is evaluated by the caller before anything is written, so it may read the old z.
void storeZAndZn(ContextRecord *r, WideValue z, WideValue zn);

// Stamps the contract version.
void PLUGIN_CALL hyperSelect(void *record);
// z.x, z.y := zx, zy (z.z and z.w are the host's); zn := z.
void PLUGIN_CALL hyperStart(void *record);

#endif
