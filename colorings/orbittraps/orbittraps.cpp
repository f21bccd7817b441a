// The entry table of orbittraps. Every entry's select registers its final-colour callback and
// its dialog, and stamps the contract version.
#include "descriptions.h"
#include "orbittraps.h"

namespace {

using namespace orbittraps;

// The callback and dialog are template arguments because a select receives nothing but the record.
// Each pair therefore becomes its own plain function that fits a table row. D binds by reference,
// so a dialog must be an object with static storage, not a temporary.
template <PluginEntryFn Final, const dlg::Dialog &D> void PLUGIN_CALL selectEntry(void *record)
{
    ContextRecord *r = fullRecord(record);
    // A row of Info has columns for select, start and iterate but none for the final callback, so
    // it is handed over here.
    r->finalSlot = slotFor(Final);
    r->dialogSlot = slotFor(&dlg::callback<D>);
    r->contractVersion = PLUGIN_CONTRACT_STAMP;
}

// A macro rather than a constant, since only adjacent string literals join at compile time.
#define CREDIT "By the fractal plug-in suite authors, 2026."

}  // namespace

// The start, iterate and final of a row must belong together, as each casts the same work area to
// its own struct. A mixed row would still compile: after martinTrapStart, martinColoringIterate
// would read windowEnd at 340 as sampleAt.
const InfoEntry Info[] = {
    {selectEntry<martinColoringFinal, martinColoringDialog>, martinColoringStart, martinColoringIterate, "qx-martin-coloring", "The Martin formula used as a coloring method.\r\n" CREDIT},
    {selectEntry<unpluggedFinal, unpluggedDialog>, unpluggedStart, unpluggedIterate, "qx-traps-unplugged", "A parallel version of an orbit-traps coloring method: eight trap types with a single colour range.\r\nElement size -- This has a different use for each mode and usually effects the size of the elements.\r\nOther parameter -- This is the radius of the ring for FlexBalls and the angle multiplier for Harlequin.\r\n" CREDIT},
    {selectEntry<popcornFinal, popcornDialog>, popcornStart, popcornIterate, "qx-popcorn-trap", "The popcorn formula as an orbit trap.\r\n" CREDIT},
    {selectEntry<martinTrapFinal, martinTrapDialog>, martinTrapStart, martinTrapIterate, "qx-martin-trap", "The Martin formula as an orbit trap.\r\n" CREDIT},
    {selectEntry<vineFinal, vineDialog>, vineStart, vineIterate, "qx-vine-trap", "The popcorn formula as an orbit trap.\r\n" CREDIT},
    {selectEntry<curvesFinal, curvesDialog>, curvesStart, curvesIterate, "qx-curves", "Orbit traps based on various curves.\r\n" CREDIT},
    {selectEntry<beadsFinal, beadsDialog>, beadsStart, beadsIterate, "qx-beads", CREDIT},
    {selectEntry<squigglesFinal, squigglesDialog>, squigglesStart, squigglesIterate, "qx-beads&squiggles", CREDIT},
    {selectEntry<gnarlyFinal, gnarlyDialog>, gnarlyStart, gnarlyIterate, "qx-gnarly-traps", CREDIT},
    {selectEntry<softGnarlyFinal, softGnarlyDialog>, softGnarlyStart, softGnarlyIterate, "qx-soft-gnarly", CREDIT},
};
PLUGIN_ENTRY_COUNT(Info);
