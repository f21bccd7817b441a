// Renders a fixed small scene for every entry of each library given and writes every result
// value, as the bits of the double, one pixel per line:
//   LIB ENTRY VARIANT PIXEL ITERATIONS ESCAPED MEAN COLOR1 COLOR2 COLOR3
// A formula entry runs with stalkset entry 1 in each of the three algebras (variants 0, 2, 4);
// a coloring entry runs with newtonforms entry 0 (variant 0). The partner is taken from the
// folder of the library.
//   parity_dump OUT LIB...
#include "host/engine/kind.h"
#include "host/engine/layout.h"
#include "host/engine/orbit.h"
#include "host/engine/render.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Short orbits in a view where most of them escape or settle within a few steps, so that a
// last-bit difference of a mathematics function has little room to grow.
constexpr int sceneColumns = 16, sceneRows = 12, sceneMaxiter = 24;

fhost::View sceneView()
{
    fhost::View view;
    view.width = sceneColumns;
    view.height = sceneRows;
    view.centerX = -0.5;
    view.centerY = 0.0;
    view.viewWidth = 3.0;
    return view;
}

uint64_t bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

bool loadOrSay(fhost::Library &lib, const std::string &path)
{
    std::string error;
    if (lib.load(path, error))
        return true;
    std::fprintf(stderr, "parity_dump: %s\n", error.c_str());
    return false;
}

void dumpEntry(std::FILE *out, const fhost::Library &subject, int entry, const fhost::Library &formula, int formulaEntry,
               const fhost::Library &coloring, int coloringEntry, int variant)
{
    fhost::OrbitDriver driver(formula, formulaEntry, coloring, coloringEntry);
    driver.params.maxiter = sceneMaxiter;
    driver.params.algebraSelector = variant;
    driver.select();
    const fhost::View view = sceneView();
    for (int row = 0; row < view.height; ++row)
        for (int column = 0; column < view.width; ++column) {
            const fhost::OrbitResult r = driver.run(fhost::pixelInput(view, column, row));
            std::fprintf(out, "%s %d %d %d %d %d %016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n",
                         subject.name().c_str(), entry, variant, row * view.width + column, r.iterations,
                         r.escaped ? 1 : 0, bits(r.colorMean), bits(r.color1), bits(r.color2), bits(r.color3));
        }
    driver.release();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: parity_dump OUT LIB...\n");
        return 2;
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "parity_dump: cannot write %s\n", argv[1]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        fhost::Library lib, partner;
        if (!loadOrSay(lib, argv[i]))
            return 1;
        const bool formula = fhost::libraryKind(lib) == fhost::LibraryKind::formula;
        const std::string folder = std::filesystem::path(argv[i]).parent_path().string();
        const std::string partnerPath = fhost::resolveLibrary(formula ? "stalkset" : "newtonforms", folder);
        if (partnerPath.empty()) {
            std::fprintf(stderr, "parity_dump: no %s beside %s\n", formula ? "stalkset" : "newtonforms", argv[i]);
            return 1;
        }
        if (!loadOrSay(partner, partnerPath))
            return 1;
        for (int e = 0; e < lib.total(); ++e) {
            if (formula)
                for (int algebra : {0, 2, 4})
                    dumpEntry(out, lib, e, lib, e, partner, 1, algebra);
            else
                dumpEntry(out, lib, e, partner, 0, lib, e, 0);
        }
    }
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "parity_dump: cannot write %s\n", argv[1]);
        return 2;
    }
    return 0;
}
