// catalogforms: eleven formulas of a numbered formula catalogue on four-component numbers in the
// algebra the host selects. Several keep a second orbit value, z2 in their names, in zn.
// z, zn and c are the step's operands at single precision; recordZ, recordZn and recordC are
// the record's doubles, used for what is added after the last library operation.
#include "contract/plugin_library.h"
#include "hypercomplex/hyper_arith.h"
#include "hypercomplex/hyper_entry.h"

namespace {

// z^4 as three products with z on the right, each with the range guard of hyperMul.
HyperValue fourthPower(int32_t a, HyperValue z) { return hyperMul(a, hyperMul(a, hyperMul(a, z, z), z), z); }

// The entries are alike only in shape (load the step, one formula, store): each formula is its own.
void PLUGIN_CALL fourthPowerPlusFiveZnC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZAndZn(r, fourthPower(s.algebra, s.z) + hyperMul(s.algebra, 5.0 * s.zn, s.c), recordZ(r));
}

void PLUGIN_CALL squareOfCOverSin(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    storeZ(r, hyperSqr(a, hyperDiv(a, s.c, hyperSin(a, s.z))));
}

void PLUGIN_CALL squareOfCOverCos(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    storeZ(r, hyperSqr(a, hyperDiv(a, s.c, hyperCos(a, s.z))));
}

// z is squared first, so the divisor is one plus that square.
void PLUGIN_CALL cubeOfSquareRatio(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    HyperValue t = hyperSqr(a, s.z);
    storeZ(r, hyperDiv(a, hyperCube(a, t) + s.c, t + 1.0));
}

// zn runs one step behind z: this step uses the last step's z^2 + c (1 on the first step) and
// keeps its own, rounded to single precision, for the next.
void PLUGIN_CALL squarePlusCTimesLaggedSquare(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    HyperValue square = hyperSqr(s.algebra, s.z);
    WideValue next = square + hyperMul(s.algebra, s.c, s.zn);
    saveZn(r, HyperValue(square + recordC(r)));
    storeZ(r, next);
}

void PLUGIN_CALL startWithZnOne(void *record)
{
    hyperStart(record);
    saveZn(fullRecord(record), {1.0, 0.0, 0.0, 0.0});
}

void PLUGIN_CALL squareOverOnePlusZPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    storeZ(r, hyperDiv(a, hyperSqr(a, s.z), s.z + 1.0) + recordC(r));
}

void PLUGIN_CALL logSinSquarePlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    storeZ(r, hyperLog(a, hyperSin(a, hyperSqr(a, s.z))) + recordC(r));
}

// 2 - z^2 subtracts from the x component only.
void PLUGIN_CALL cZTimesTwoMinusSquare(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    storeZ(r, hyperMul(a, hyperMul(a, s.c, s.z), 2.0 - hyperSqr(a, s.z)));
}

void PLUGIN_CALL fourthPowerMinusZnPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZAndZn(r, fourthPower(s.algebra, s.z) - recordZn(r) + recordC(r), recordZ(r));
}

void PLUGIN_CALL cubeOfSinPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    storeZ(r, hyperCube(a, hyperSin(a, s.z)) + recordC(r));
}

void PLUGIN_CALL squareOfHalfSinSquarePlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    storeZ(r, hyperSqr(a, 0.5 * hyperSin(a, hyperSqr(a, s.z))) + recordC(r));
}

}  // namespace

#define EXT "\r\nWith hypercomplex extensions."

// One row per entry, as every library lays out its table: alike in shape only.
const InfoEntry Info[] = {
    {hyperSelect, hyperStart, fourthPowerPlusFiveZnC, "init z2=z: z1=z, z=z*z*z*z+5*z2*c, z2=z1", "Catalogue formula 82, after its compiler." EXT},
    {hyperSelect, hyperStart, squareOfCOverSin, "z=c/sin(z), z=z*z", "Catalogue formula 116, after its compiler." EXT},
    {hyperSelect, hyperStart, squareOfCOverCos, "z=c/cos(z), z=z*z", "Catalogue formula 117, after its compiler." EXT},
    {hyperSelect, hyperStart, cubeOfSquareRatio, "z = z*z, z = (c+z*z*z)/(1+z)", "Catalogue formula 110, after its compiler." EXT},
    {hyperSelect, startWithZnOne, squarePlusCTimesLaggedSquare, "init z2=1: z1=z*z+c, z = z*z+c*z2, z2=z1", "Catalogue formula 14, after its compiler." EXT},
    {hyperSelect, hyperStart, squareOverOnePlusZPlusC, "z = (z*z)/(1+z)+c", "Catalogue formula 4, after its compiler." EXT},
    {hyperSelect, hyperStart, logSinSquarePlusC, "z = log(sin(z*z))+c", "Catalogue formula 48, after its compiler." EXT},
    {hyperSelect, hyperStart, cZTimesTwoMinusSquare, "z = c*z*(2-z*z)", "Catalogue formula 94, after its compiler." EXT},
    {hyperSelect, hyperStart, fourthPowerMinusZnPlusC, "init z2=z: z1=z, z=z*z*z*z-z2+c, z2=z1", "Catalogue formula 93, after its compiler." EXT},
    {hyperSelect, hyperStart, cubeOfSinPlusC, "z = sin(z), z=z*z*z+c", "Variation on catalogue formula 107, after its compiler." EXT},
    {hyperSelect, hyperStart, squareOfHalfSinSquarePlusC, "z=((sin(z*z)/2)^2)+c", "Catalogue formula 47, after its compiler." EXT},
};
PLUGIN_ENTRY_COUNT(Info);
