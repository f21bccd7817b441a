// The engine: calling order, layouts, bit-identical renders for any threads, lanes and width.
// Arguments: newtonforms, stalkset, the order-probe fixture and stalkdim.
#include "host/engine/render.h"
#include "host/engine/results_testing.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string newtonformsPath, stalksetPath, probePath, stalkdimPath;

fhost::Library loadOrDie(const std::string &path)
{
    fhost::Library lib;
    std::string error;
    EXPECT_TRUE(lib.load(path, error)) << error;
    return lib;
}

struct OrderCase {
    double cx;
    int maxiter;
    double bailAfter;  // param2: the probe raises bailOut after this many iterates (0: never)
    int iterations;
    bool escaped;
};

TEST(OrbitDriver, KeepsTheCallingOrder)
{
    const fhost::Library formula = loadOrDie(newtonformsPath), probe = loadOrDie(probePath);
    fhost::OrbitDriver driver(formula, 0, probe, 0);
    driver.select();
    const OrderCase cases[] = {
        {0.0, 50, 0, 50, false},   // runs to maxiter; the count is stored before the final callback
        {0.0, 50, 7, 7, false},    // the coloring's bail-out flag ends the orbit after that iterate
        {0.0, 50, 0, 50, false},   // and is cleared again before the next orbit
        {2.0, 50, 0, 2, true},     // z = 2 is not beyond |z|^2 = 4, z = 6 is
        {0.0, 1, 0, 1, false},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.cx + c.bailAfter);
        driver.params.maxiter = c.maxiter;
        driver.params.param2 = c.bailAfter;
        const fhost::OrbitResult r = driver.run({0.0, 0.0, c.cx, 0.0, c.cx, 0.0});
        EXPECT_EQ(r.iterations, c.iterations);
        EXPECT_EQ(r.escaped, c.escaped);
        EXPECT_EQ(r.color1, c.iterations) << "iterate calls";
        EXPECT_EQ(r.color2, 0) << "iterate calls with a wrong index";
        EXPECT_EQ(r.color3, c.iterations) << "iteration field at the final callback";
        EXPECT_EQ(r.colorMean, 0) << "bailOut seen by start";
    }
}

TEST(OrbitDriver, TellsTheLayoutFromWhatSelectWrote)
{
    const fhost::Library formula = loadOrDie(newtonformsPath), full = loadOrDie(stalksetPath), compact = loadOrDie(stalkdimPath);
    // stalkdim's "none " writes twice iteration/maxiter into both colour values and the mean.
    fhost::OrbitDriver dim(formula, 0, compact, 0);
    dim.select();
    EXPECT_STREQ(dim.layout().name, "compact");
    dim.params.maxiter = 40;
    const fhost::OrbitResult r = dim.run({0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    EXPECT_EQ(r.iterations, 40);
    EXPECT_EQ(r.color1, 2.0);
    EXPECT_EQ(r.colorMean, 2.0);
    // Entry 0 of stalkset leaves its final-colour slot null and is still a full-layout entry.
    for (int entry : {0, 1}) {
        fhost::OrbitDriver set(formula, 0, full, entry);
        set.select();
        EXPECT_STREQ(set.layout().name, "full");
    }
}

TEST(Render, IsBitIdenticalForAnyThreadsAndLanes)
{
    // The dimension entry keeps its sums in module storage: a shared instance would mix pixels.
    for (int coloring : {1, 9}) {
        fhost::RenderJob job;
        job.formulaPath = newtonformsPath;
        job.coloringPath = stalksetPath;
        job.coloringEntry = coloring;
        job.view.width = 37;
        job.view.height = 23;
        job.params.maxiter = 300;
        std::vector<fhost::OrbitResult> reference, other;
        fhost::RenderStats stats;
        std::string error;
        job.threads = 1;
        job.lanes = 1;
        ASSERT_TRUE(fhost::render(job, reference, stats, error)) << error;
        EXPECT_EQ(stats.pixels, 37u * 23u);
        for (int threads : {2, 5})
            for (int lanes : {2, 3, 8}) {
                job.threads = threads;
                job.lanes = lanes;
                // render reuses the vector's memory: a pixel no thread took would keep this.
                other.assign(reference.size(), fhost::OrbitResult(-1, false, 0.0, 0.0, 0.0, 0.0));
                ASSERT_TRUE(fhost::render(job, other, stats, error)) << error;
                EXPECT_TRUE(fhost::sameResults(reference, other)) << "coloring " << coloring << ", " << threads << " threads, " << lanes << " lanes";
            }
    }
}

// Rows are handed out in parts: widths about a part's width and its multiples, on one thread
// and on several, give each pixel its own orbit, run here one by one.
TEST(Render, EveryPixelIsItsOwnOrbitAtAnyWidth)
{
    const fhost::Library formula = loadOrDie(newtonformsPath), coloring = loadOrDie(stalksetPath);
    fhost::OrbitDriver driver(formula, 0, coloring, 1);
    driver.params.maxiter = 60;
    driver.select();
    for (int width : {1, 255, 256, 257, 511, 513, 1000}) {
        fhost::RenderJob job;
        job.formulaPath = newtonformsPath;
        job.coloringPath = stalksetPath;
        job.coloringEntry = 1;
        job.params = driver.params;
        job.view.width = width;
        job.view.height = 3;
        std::vector<fhost::OrbitResult> expected;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < width; ++column)
                expected.push_back(driver.run(fhost::pixelInput(job.view, column, row)));
        for (int threads : {1, 3}) {
            job.threads = threads;
            std::vector<fhost::OrbitResult> results(expected.size(), fhost::OrbitResult(-1, false, 0.0, 0.0, 0.0, 0.0));
            fhost::RenderStats stats;
            std::string error;
            ASSERT_TRUE(fhost::render(job, results, stats, error)) << error;
            EXPECT_TRUE(fhost::sameResults(expected, results)) << width << " pixels wide, " << threads << " threads";
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s NEWTONFORMS STALKSET ORDERPROBE STALKDIM\n", argv[0]);
        return 2;
    }
    newtonformsPath = argv[1];
    stalksetPath = argv[2];
    probePath = argv[3];
    stalkdimPath = argv[4];
    return RUN_ALL_TESTS();
}
