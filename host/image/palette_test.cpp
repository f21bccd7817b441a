// Palettes: stops blended in OKLab, gradients from files blended as GIMP defines them, and
// every file that is not a palette refused with its name and line.
#include "host/image/palette_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using fhost::linearOf;
using fhost::Palette;
using fhost::PaletteTable;

// Returns the path of a file in the test's temporary folder that holds exactly text. A name used
// again overwrites the earlier file, so a fixture must be read before the next one of that name is
// written.
std::string writeFixture(const std::string &name, const std::string &text)
{
    const std::string path = testing::TempDir() + name;
    // Binary mode keeps \r\n and \n as the fixtures spell them. The unnamed stream is destroyed at
    // the end of the statement, which closes the file before a reader opens it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// EXPECT rather than ASSERT, whose bare return does not compile in a function returning a value;
// after a refusal the test goes on with whatever p holds.
Palette readOrFail(const std::string &name, const std::string &text)
{
    Palette p;
    std::string error;
    EXPECT_TRUE(fhost::readPaletteFile(writeFixture(name, text), p, error)) << error;
    return p;
}

TEST(Palette, StopsAreReachedExactlyWithOrWithoutWrap)
{
    for (const Palette &p : fhost::builtinPalettes())
        for (bool wrap : {false, true}) {
            const PaletteTable table(p, wrap);
            // With wrap, n stops lie 1/n apart and one more segment leads from the last back to
            // the first; without it they lie 1/(n - 1) apart. Five stops put the last at 0.8 or at
            // 1.0. Unwrapped, a lone stop would make the position 0/0.
            const size_t steps = wrap ? p.stops.size() : p.stops.size() - 1;
            for (size_t i = 0; i < p.stops.size(); ++i) {
                const auto c = table.at(double(i) / double(steps));
                // The table answers in linear light while stops hold encoded values, hence
                // linearOf on the expected side.
                EXPECT_NEAR(c[0], linearOf(p.stops[i].r), 1e-4) << p.name << " stop " << i;
                EXPECT_NEAR(c[2], linearOf(p.stops[i].b), 1e-4) << p.name << " stop " << i;
            }
            if (wrap) {
                EXPECT_NEAR(table.at(1.0)[1], linearOf(p.stops[0].g), 1e-4) << p.name << ": the cycle closes";
            }
        }
}

// A kept table is the one for that palette and wrap: an edited palette of the same name, or the
// other wrap, gets a table of its own.
TEST(Palette, KeptTablesAreTheOnesOfTheirPaletteAndWrap)
{
    const Palette &ember = fhost::builtinPalettes().front();
    Palette edited = ember;
    // Name and number of stops stay the same and only the last colour changes, so a lookup by name
    // alone would hand back ember's table.
    edited.stops.back() = {0.0, 0.0, 0.0};
    const auto closed = fhost::paletteTableFor(ember, false), wrapped = fhost::paletteTableFor(ember, true);
    const auto other = fhost::paletteTableFor(edited, false);
    EXPECT_EQ(fhost::paletteTableFor(ember, false), closed);
    EXPECT_NE(wrapped, closed);
    EXPECT_NE(other, closed);
    // Built directly, not through paletteTableFor, as the reference for the kept table's colours.
    const PaletteTable fresh(edited, false);
    for (double at : {0.0, 0.3, 0.99, 1.0})
        EXPECT_EQ(other->at(at), fresh.at(at)) << at;
    for (const Palette &p : fhost::builtinPalettes())  // more than the kept few pass by
        for (bool wrap : {false, true})
            fhost::paletteTableFor(p, wrap);
    // By now the edited palette's table may have been dropped and built again, so colours are
    // compared here, not the handles.
    for (double at : {0.5, 1.0})
        EXPECT_EQ(fhost::paletteTableFor(edited, false)->at(at), fresh.at(at)) << at;
}

// Black to white over one segment, read at its middle: the blend's factor there.
TEST(Palette, GradientBlendsAsTheFileSays)
{
    // The segment's middle maps to 0.5 before the blend's curve applies. The rising arc then gives
    // sqrt(1 - 0.5 * 0.5) = sqrt(0.75), about 0.866, the falling one 1 minus that, about 0.134,
    // and the step has already reached 1.
    const struct {
        int blend;
        double factor;
    } cases[] = {{0, 0.5}, {1, 0.5}, {2, 0.5}, {3, std::sqrt(0.75)}, {4, 1.0 - std::sqrt(0.75)}, {5, 1.0}};
    for (const auto &c : cases) {
        // The middle sits at 0.25, not halfway, so a reader that ignored it would give 0.25 for
        // the linear blend instead of 0.5.
        const Palette p = readOrFail("blend.ggr", "GIMP Gradient\nName: test\n1\n0 0.25 1 0 0 0 1 1 1 1 1 " + std::to_string(c.blend) + " 0\n");
        EXPECT_NEAR(PaletteTable(p, true).at(0.25)[0], linearOf(c.factor), 2e-3) << "blend " << c.blend;
    }
    // Red to blue by hue: counter-clockwise through green, clockwise through magenta.
    const Palette ccw = readOrFail("ccw.ggr", "GIMP Gradient\n1\n0 0.5 1 1 0 0 1 0 0 1 1 0 1\n");
    // Red is at 0 degrees and blue at 240. Counter-clockwise the halfway hue is 120, green;
    // clockwise it is 300, magenta. Neither file has a Name line, so this also shows that it is
    // optional.
    const Palette cw = readOrFail("cw.ggr", "GIMP Gradient\n1\n0 0.5 1 1 0 0 1 0 0 1 1 0 2\n");
    const auto green = PaletteTable(ccw, false).at(0.5), magenta = PaletteTable(cw, false).at(0.5);
    EXPECT_NEAR(green[0], 0.0, 1e-3);
    EXPECT_NEAR(green[1], 1.0, 1e-3);
    EXPECT_NEAR(magenta[0], 1.0, 1e-3);
    EXPECT_NEAR(magenta[2], 1.0, 1e-3);
    // The 15-field form: end points of the foreground (black) and background (white) types.
    const Palette ends = readOrFail("ends.ggr", "GIMP Gradient\nName: fg to bg\n1\n0 0.5 1 0.3 0.6 0.9 1 0.3 0.6 0.9 1 0 0 1 3\n");
    // Both ends store green 0.6, so 0 and 1 can come only from the end point types in the last two
    // fields.
    EXPECT_NEAR(PaletteTable(ends, false).at(0.0)[1], 0.0, 1e-6);
    EXPECT_NEAR(PaletteTable(ends, false).at(1.0)[1], 1.0, 1e-6);
}

TEST(Palette, ColourMapsTakeTheFirstThreeIntegersOfEachLine)
{
    // Covers a CRLF ending, a comment containing a comma, and a trailing blank line that must not
    // add a fourth stop.
    const Palette p = readOrFail("three.map", "0 0 0 black\r\n255 128 0   orange, with a comment\n10 20 30\n\n");
    ASSERT_EQ(p.stops.size(), 3u);
    EXPECT_EQ(p.name, "three");
    // Map colours are only divided by 255; they stay encoded until a table is made.
    EXPECT_DOUBLE_EQ(p.stops[1].g, 128 / 255.0);
    EXPECT_DOUBLE_EQ(p.stops[2].b, 30 / 255.0);
}

TEST(Palette, RefusesWhatIsNotAPaletteNamingFileAndLine)
{
    std::string many;
    for (int i = 0; i < 257; ++i)
        many += "1 2 3\n";
    const struct {
        const char *name, *text, *reason;
    } cases[] = {
        {"empty.map", "", "line 1: no colour"},
        {"short.map", "0 0 0\n255 0\n", "line 2: expected three integers"},
        {"range.map", "0 0 256\n", "line 1: expected three integers"},
        {"word.map", "0 0 0x10\n", "line 1: expected three integers"},
        {"many.map", many.c_str(), "line 257: more than 256 colours"},
        {"count.ggr", "GIMP Gradient\nName: x\nmany\n", "line 3: expected the number of segments"},
        {"fewer.ggr", "GIMP Gradient\nName: x\n2\n0 0.5 1 0 0 0 1 1 1 1 1 0 0\n", "line 5: the gradient has 2 segments, the file 1"},
        {"fields.ggr", "GIMP Gradient\n1\n0 0.5 1 0 0 0 1 1 1 1 1 0\n", "line 3: a segment has 13 or 15 numbers, this line 12"},
        {"order.ggr", "GIMP Gradient\n1\n0.5 0.2 1 0 0 0 1 1 1 1 1 0 0\n", "line 3: positions must rise"},
        {"types.ggr", "GIMP Gradient\n1\n0 0.5 1 0 0 0 1 1 1 1 1 6 0\n", "line 3: blending type 0..5"},
        {"nan.ggr", "GIMP Gradient\n1\n0 0.5 1 nan 0 0 1 1 1 1 1 0 0\n", "line 3: 'nan' is not a number"},
    };
    for (const auto &c : cases) {
        Palette p;
        std::string error;
        const std::string path = writeFixture(c.name, c.text);
        EXPECT_FALSE(fhost::readPaletteFile(path, p, error)) << c.name;
        // rfind from position 0 can match only at the start, so this tests that the message begins
        // with the path.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    Palette p;
    std::string error;
    // A file that cannot be found has no line to name, so its message carries the path and reason
    // alone.
    EXPECT_FALSE(fhost::readPaletteFile(testing::TempDir() + "no-such.map", p, error));
    EXPECT_NE(error.find("no-such.map: no such file"), std::string::npos) << error;
}

// The gradients an image editor's data ships are the ones users have: every one must load.
TEST(Palette, LoadsEveryGradientTheSystemShips)
{
    const std::filesystem::path folder = "/usr/share/gimp/2.0/gradients";
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a machine without the folder
    // skips the test.
    if (!std::filesystem::is_directory(folder, ec))
        GTEST_SKIP() << folder << " is missing (Debian's gimp-data; make deps installs it)";
    int loaded = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".ggr")
            continue;
        Palette p;
        std::string error;
        EXPECT_TRUE(fhost::readPaletteFile(entry.path().string(), p, error)) << error;
        loaded += !p.segments.empty();
    }
    // Without a minimum, a folder with no gradients would pass, as the loop would check nothing.
    EXPECT_GT(loaded, 50);
}

}  // namespace
