// Every formula entry with entries of every coloring library renders the same image on several
// threads and lanes as on one: each lane's own copies keep the libraries' per-orbit module
// storage apart. Lanes sharing their thread's copies give that image where the libraries keep
// nothing across calls, and a different one where they do (the dimension entries).
// Arguments: the plug-in files of the suite.
#include "host/engine/kind.h"
#include "host/engine/render.h"
#include "host/engine/results_testing.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Plugin {
    std::string path;
    int total;
};
std::vector<Plugin> formulas, colorings;

fhost::RenderJob smallJob(const Plugin &f, int fe, const Plugin &c, int ce)
{
    fhost::RenderJob job;
    job.formulaPath = f.path;
    job.formulaEntry = fe;
    job.coloringPath = c.path;
    job.coloringEntry = ce;
    job.view.width = 11;
    job.view.height = 7;
    job.view.viewWidth = 2.5;
    job.params.maxiter = 40;
    return job;
}

std::vector<fhost::OrbitResult> rendered(fhost::RenderJob job, int threads, int lanes, bool shared)
{
    job.threads = threads;
    job.lanes = lanes;
    job.sharedCopies = shared;
    std::vector<fhost::OrbitResult> results;
    fhost::RenderStats stats;
    std::string error;
    EXPECT_TRUE(fhost::render(job, results, stats, error)) << error;
    return results;
}

const Plugin *named(const std::vector<Plugin> &list, const char *stem)
{
    for (const Plugin &p : list)
        if (std::filesystem::path(p.path).stem() == stem)
            return &p;
    return nullptr;
}

TEST(Copies, OnePerLaneGivesTheImageOfOneThreadForEveryPair)
{
    ASSERT_FALSE(formulas.empty());
    ASSERT_FALSE(colorings.empty());
    // Every formula entry meets each coloring library once, at entry (formula entry mod its
    // total), so every coloring entry is met too. Windows ends a process that has loaded a few
    // thousand DLL copies, so there each formula entry meets one coloring library in turn.
#if defined(_WIN32)
    const bool everyLibrary = false;
#else
    const bool everyLibrary = true;
#endif
    size_t formulaEntries = 0;
    for (const Plugin &f : formulas)
        for (int fe = 0; fe < f.total; ++fe, ++formulaEntries)
            for (size_t ci = 0; ci < colorings.size(); ++ci) {
                if (!everyLibrary && ci != formulaEntries % colorings.size())
                    continue;
                const Plugin &c = colorings[ci];
                const fhost::RenderJob job = smallJob(f, fe, c, fe % c.total);
                const std::vector<fhost::OrbitResult> one = rendered(job, 1, 1, false);
                for (int lanes : {2, 3})  // the two-lane loop and the K-lane one
                    EXPECT_TRUE(fhost::sameResults(one, rendered(job, 2, lanes, false)))
                        << f.path << ":" << fe << " with " << c.path << ":" << job.coloringEntry << ", " << lanes << " lanes";
            }
}

TEST(Copies, SharedCopiesAreForLibrariesWithoutPerOrbitModuleState)
{
    const Plugin *newton = named(formulas, "newtonforms"), *stalkset = named(colorings, "stalkset");
    ASSERT_TRUE(newton && stalkset);
    for (int entry : {0, 1}) {
        const fhost::RenderJob job = smallJob(*newton, 0, *stalkset, entry);
        EXPECT_TRUE(fhost::sameResults(rendered(job, 2, 3, false), rendered(job, 2, 3, true))) << "stalkset entry " << entry;
    }
    // The dimension entry sums the orbit in module storage: interleaved orbits mix their sums.
    const fhost::RenderJob dimension = smallJob(*newton, 0, *stalkset, 9);
    EXPECT_FALSE(fhost::sameResults(rendered(dimension, 2, 3, false), rendered(dimension, 2, 3, true)));
}

}  // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        fhost::Library lib;
        std::string error;
        if (!lib.load(argv[i], error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        (fhost::libraryKind(lib) == fhost::LibraryKind::formula ? formulas : colorings).push_back({argv[i], lib.total()});
    }
    return RUN_ALL_TESTS();
}
