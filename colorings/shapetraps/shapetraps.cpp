// The entry table of shapetraps. Every entry's select registers its final-colour callback and
// its dialog, and stamps the contract version.
#include "descriptions.h"
#include "shapetraps.h"

namespace {

using namespace shapetraps;

// Each pair of template arguments yields its own plain function, so a table row can name its final
// and dialog callbacks without a handwritten select. Select has to run before the host can reach
// either callback, as the row itself holds only select, start and iterate.
template <PluginEntryFn finalColour, PluginDialogFn dialog> void PLUGIN_CALL selectWith(void *record)
{
    ContextRecord *r = fullRecord(record);
    r->finalSlot = slotFor(finalColour);
    r->dialogSlot = slotFor(dialog);
    r->contractVersion = PLUGIN_CONTRACT_STAMP;
}

// These are macros because the compiler joins adjacent string literals; a named constant could not
// be appended to the descriptions in this way.
#define NEAR_TEXT "\r\n Near = width of trap zone"
#define CREDIT "\r\n By the fractal plug-in suite authors, 2026."

}  // namespace

// The start, iterate and final functions of a row must come from the same family: they read the
// same bytes of the work area through one struct, and another family's struct gives those offsets
// other meanings. NEAR_TEXT belongs to the rows whose iterate compares its measure with a trap
// width, which are the first four; conic-lite takes that width from its third parameter.
const InfoEntry Info[] = {
    {selectWith<astroidFinal, dlg::callback<astroidDialog>>, astroidStart, astroidIterate, "astroid", "colors according to the relationship between the orbit and an astroid (4-pointed star figure)" NEAR_TEXT CREDIT},
    {selectWith<starFinal, dlg::callback<starDialog>>, starStart, starIterate, "5star", "colors by relationship to 5-point star" NEAR_TEXT CREDIT},
    {selectWith<conicFinal, dlg::callback<conicDialog>>, conicStart, conicIterate, "conic-lite", "colors by relationship between orbit and conic section" NEAR_TEXT CREDIT},
    {selectWith<polarFinal, dlg::callback<polarDialog>>, polarStart, polarIterate, "polar-curves", "colors by the relationship between the orbit and a user-specified polar curve (such as a spiral or a rose curve)" NEAR_TEXT CREDIT},
    {selectWith<rangeFinal, dlg::callback<rangeDialog>>, rangeStart, rangeIterate, "range-lite", "Colors by magnitude or angle when magnitude of z falls in prescribed range." CREDIT},
    {selectWith<tripleFinal, dlg::callback<tripleDialog>>, tripleStart, tripleIterate, "pythagorean-triple", "Colors by the approach of the orbit to a Pythagorean triple (x, y and r all integers), with several ways to find the closest integer, by closest or furthest approach or combinations." CREDIT},
    {selectWith<spiralFinal, dlg::callback<spiralDialog>>, spiralStart, spiralIterate, "spiral", "Colors by the orbit's closest approach to a user-defined spiral" CREDIT},
    {selectWith<truchetFinal, dlg::callback<truchetDialog>>, truchetStart, truchetIterate, "double-truchet", "Colors the fractal with truchet tiles using choice of 4 arcs" CREDIT},
    {selectWith<statisticsFinal, dlg::callback<statisticsDialog>>, statisticsStart, statisticsIterate, "statistics", "Colors according to various statistical properties of the iterate.  Primarily an inside coloring method." CREDIT},
    {selectWith<bubbleFinal, dlg::callback<bubbleDialog>>, bubbleStart, bubbleIterate, "bubbles", "Colors by a bubbles variation of two older inside-coloring methods." CREDIT},
};
PLUGIN_ENTRY_COUNT(Info);
