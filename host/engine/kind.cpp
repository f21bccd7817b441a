/*
 * Decides whether a library is a formula or a coloring by three tests in turn: two file
 * extensions, then the entry count with the first entry's name, and last a trial call of entry 0
 * on a fresh record. The same table gives the suite's libraries a name that does not depend on the
 * file. The library must be loaded, since entry 0 is read without a check.
 */
#include "host/engine/kind.h"

#include "host/engine/layout.h"
#include "host/engine/orbit.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace fhost {

namespace {

// The suite's libraries by their entry count and the name of entry 0.
struct KnownTable {
    int total;
    const char *firstName;
    LibraryKind kind;
    const char *library;
};

// Count and name are both needed: two rows share 33 entries and three share the name "none ".
// Trailing spaces belong to the names, which are compared whole.
const KnownTable knownTables[] = {
    {21, "z^2+c ", LibraryKind::formula, "newtonforms"},
    {33, "z*zn+c", LibraryKind::formula, "fractal"},
    {33, "z*z+c", LibraryKind::formula, "loxodrome"},
    {11, "init z2=z: z1=z, z=z*z*z*z+5*z2*c, z2=z1", LibraryKind::formula, "catalogforms"},
    {14, "none ", LibraryKind::coloring, "stalkset"},
    {15, "none ", LibraryKind::coloring, "stalkdim"},
    {17, "none ", LibraryKind::coloring, "stalkbubbles"},
    {9, "none ", LibraryKind::coloring, "epsilontraps"},
    {10, "qx-martin-coloring", LibraryKind::coloring, "orbittraps"},
    {10, "astroid", LibraryKind::coloring, "shapetraps"},
    {8, "3D_Stalks", LibraryKind::coloring, "reliefcolor"},
};

const KnownTable *knownTable(const Library &library)
{
    for (const KnownTable &k : knownTables)
        if (library.total() == k.total && library.entry(0).name && std::strcmp(library.entry(0).name, k.firstName) == 0)
            return &k;
    return nullptr;
}

bool filled(const Record &r, int offset) { return r.get<PluginWord>(offset) != 0; }

LibraryKind kindFromBehaviour(const Library &library)
{
    const InfoEntry &e = library.entry(0);
    Record r;
    OrbitParams params;
    writeParams(r, params, fullLayout);
    if (e.select)
        e.select(r.data());
    if (filled(r, fullLayout.finalSlot) || filled(r, compactLayout.finalSlot) || filled(r, fullLayout.dialogSlot) ||
        filled(r, fullLayout.releaseSlot))
        return LibraryKind::coloring;
    // With z = 0.3+0.2i and c = 0.1+0.05i, one step of z*z+c gives 0.15+0.17i, so such a formula
    // shows itself by moving z.
    writeInputs(r, {0.3, 0.2, 0.1, 0.05, 0.1, 0.05}, params, fullLayout);
    if (e.start)
        e.start(r.data());
    // Taken after start, so that a z set there is not mistaken for a change made by iterate.
    const double before[2] = {r.get<double>(0), r.get<double>(8)};
    if (e.iterate)
        e.iterate(r.data());
    return std::memcmp(before, r.bytes, sizeof before) != 0 ? LibraryKind::formula : LibraryKind::coloring;
}

}  // namespace

LibraryKind libraryKind(const Library &library)
{
    std::string ext = std::filesystem::path(library.path()).extension().string();
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".fll")
        return LibraryKind::formula;
    if (ext == ".rll")
        return LibraryKind::coloring;
    if (const KnownTable *k = knownTable(library))
        return k->kind;
    return kindFromBehaviour(library);
}

std::string suiteName(const Library &library)
{
    const KnownTable *k = knownTable(library);
    return k ? k->library : library.name();
}

const char *kindName(LibraryKind kind) { return kind == LibraryKind::formula ? "formula" : "coloring"; }

}  // namespace fhost
