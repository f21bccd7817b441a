// Formula steps that more than one four-component library iterates: the three plane maps applied
// to both pairs of z and c, the chaos-game and foggy-coastline branches, normalization formula
// #2, the spiral network and the squared secant of the tangent Halley steps.
#ifndef HYPERCOMPLEX_FORMULA_STEPS_H
#define HYPERCOMPLEX_FORMULA_STEPS_H

#include "contract/plugin_contract.h"
#include "hypercomplex/hyper_arith.h"
#include "hypercomplex/hyper_entry.h"

// A map of the plane (x, y) with the parameter pair (a, b), in double precision.
using PairMap = ComplexValue (*)(ComplexValue p, ComplexValue q);

ComplexValue ifsMap(ComplexValue p, ComplexValue q);
ComplexValue strangeAttractorMap(ComplexValue p, ComplexValue q);
ComplexValue volterraLotkaMap(ComplexValue p, ComplexValue q);

// The map applied to each pair of the record's z with the same pair of its c, joined in double
// precision; the selector plays no part.
WideValue mapPairs(const ContextRecord *r, PairMap map);

// Twice the square s, less the part of c chosen by the first component of the record's z above
// 0.5, tested in the order y, x, z, w. When none is, twice `rest` less all of c: `rest` is s
// itself in the plain chaos game.
WideValue chaosGameValue(const ContextRecord *r, HyperValue s, HyperValue rest);

// ((z^3 + 3(c-1)z + (c-1)(c-2)) / (3z^2 + 3(c-2)z + (c-1)(c-2) + 1))^2.
HyperValue normalizationTwoValue(int32_t algebra, HyperValue z, HyperValue c);

// (z - c) / c when the record's z.x >= 0 (-0.0 included), else (z + c) / conj(c).
HyperValue foggyCoastlineOneValue(const ContextRecord *r, const HyperStep &s);

// (z - c) / c when cy z.x - cx z.y >= 0, compared as products of the record's doubles, else
// (z + c) / c.
HyperValue foggyCoastlineTwoValue(const ContextRecord *r, const HyperStep &s);

// (((z^2 - c)^2 + c)^2 - c)^2.
HyperValue spiralNetworkValue(int32_t algebra, HyperValue z, HyperValue c);

// sec^2(z) = 1 / cos^2(z).
HyperValue secantSquared(int32_t algebra, HyperValue z);

#endif
