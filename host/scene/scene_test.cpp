// The scene file: exact round trips and errors that name what is wrong.
#include "host/scene/scene.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

// Compares the text written from both scenes, which covers each key the writer puts out, and then
// single fields directly: a key the writer forgot would be missing from both texts alike and pass
// the first check unseen.
TEST(Scene, RoundTripsEveryValueExactly)
{
    fhost::Scene s;
    s.formula = "newtonforms:3";
    s.coloring = "stalkset:1";
    s.view.width = 99;
    s.view.centerX = 0.1;  // not exact in binary: must come back bit for bit
    s.view.julia = true;
    s.view.juliaY = -1.0 / 3.0;
    s.params.width = 1e-300;
    s.params.modeCode = 112;
    s.params.algebraSelector = 4;
    s.source = fhost::ColorSource::pair;
    s.map = fhost::ValueMap::histogram;
    s.inside = "#102030";
    s.gamma = 2.2;
    s.aa = 3;
    s.cycle = "mirror";
    // A colon, an equals sign, a semicolon and quotes inside the text: the quotes have to be
    // escaped and the rest has to come back unchanged.
    s.settings = {"Magnify:=2.5", "Color Mode:=3; \"quoted\""};
    s.depth = 16;
    // Names the file palette below, whose colours must travel with it: a strange name without
    // colours, "mud" in ErrorsNameTheKey, is refused as out of range.
    s.palette = "mine";
    s.filePalette.segments = {{0.0, 0.1, 0.3, {0.1, 0.2, 0.3}, {1.0 / 3.0, 0.5, 0.7}, fhost::Blend::sine, fhost::Blending::hsvClockwise},
                              {0.3, 0.9, 1.0, {0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, fhost::Blend::step, fhost::Blending::rgb}};
    fhost::Scene back;
    std::string error;
    ASSERT_TRUE(fhost::sceneFromJson(fhost::sceneToJson(s), back, error)) << error;
    EXPECT_EQ(fhost::sceneToJson(back), fhost::sceneToJson(s));
    EXPECT_EQ(back.view.centerX, 0.1);
    EXPECT_EQ(back.view.juliaY, -1.0 / 3.0);
    EXPECT_EQ(back.settings, s.settings);
    EXPECT_TRUE(back.view.julia);
    EXPECT_EQ(back.map, fhost::ValueMap::histogram);
    EXPECT_EQ(back.aa, 3);
    EXPECT_EQ(back.cycle, "mirror");
    EXPECT_EQ(back.depth, 16);
    ASSERT_EQ(back.filePalette.segments.size(), 2u);
    EXPECT_EQ(back.filePalette.segments[0].to.r, 1.0 / 3.0);
    EXPECT_EQ(back.filePalette.segments[1].blend, fhost::Blend::step);
    // Nothing above sets filePalette.name: the reader fills it from the scene's palette key.
    EXPECT_EQ(back.filePalette.name, "mine");
}

// The low pass takes sizes of 1 and INT32_MIN, the high pass 16384, 100000000 and INT32_MAX.
// Doubles are tried at 1.7976931348623157e308, the largest finite one, and 4.9e-324, the smallest
// above zero, where lost digits or tiny values flushed to zero would show.
TEST(Scene, RoundTripsTheExtremesOfEveryKey)
{
    for (int extreme = 0; extreme < 2; ++extreme) {
        const bool low = extreme == 0;
        const double big = low ? -1.7976931348623157e308 : 1.7976931348623157e308;
        fhost::Scene s;
        s.formula = "newtonforms:0";
        s.coloring = "stalkset:13";
        // viewWidth stays above zero even in the low pass, unlike the parameters below, which turn
        // negative there. The closing -0.0 goes to juliaY in both passes.
        s.view = {low ? 1 : 16384, low ? 1 : 16384, big, -big, low ? 4.9e-324 : big, true, big, -0.0};
        s.params.maxiter = low ? 1 : 100000000;
        s.params.intParam = low ? INT32_MIN : INT32_MAX;
        s.params.algebraSelector = low ? INT32_MIN : INT32_MAX;
        for (double *v : {&s.params.bailout, &s.params.width, &s.params.magnify, &s.params.param2, &s.params.param3,
                          &s.params.modeCode, &s.params.z3, &s.params.z4, &s.params.c3, &s.params.c4,
                          &s.params.derivativeOffset, &s.params.hostPair[0], &s.params.hostPair[1], &s.density, &s.offset})
            *v = low ? -4.9e-324 : big;
        const std::string doc = fhost::sceneToJson(s);
        fhost::Scene back;
        std::string error;
        ASSERT_TRUE(fhost::sceneFromJson(doc, back, error)) << error << "\n" << doc;
        EXPECT_EQ(fhost::sceneToJson(back), doc);
        EXPECT_EQ(back.params.intParam, s.params.intParam);
        EXPECT_EQ(back.view.viewWidth, s.view.viewWidth);
        // -0.0 == 0.0 is true, so only the sign bit shows whether the minus survived the text.
        EXPECT_TRUE(std::signbit(back.view.juliaY));
    }
}

TEST(Scene, ErrorsNameTheKey)
{
    const std::string good = fhost::sceneToJson(fhost::Scene{});
    // Expects the document to be refused and hands back the message; a document that is accepted
    // fails the test here, whatever the caller then compares.
    auto errorOf = [](const std::string &doc) {
        fhost::Scene s;
        std::string error;
        EXPECT_FALSE(fhost::sceneFromJson(doc, s, error));
        return error;
    };
    std::string missing = good;
    // Cuts from the key's indentation through its line break (the + 1), so the lines around it
    // still form valid JSON and the missing key is the only fault.
    missing.erase(missing.find("  \"maxiter\""), missing.find('\n', missing.find("  \"maxiter\"")) - missing.find("  \"maxiter\"") + 1);
    EXPECT_EQ(errorOf(missing), "missing key \"maxiter\"");
    std::string wrong = good;
    // 12 is the length of "bailout": 4, so only the number changes, into a string.
    wrong.replace(wrong.find("\"bailout\": 4"), 12, "\"bailout\": \"4\"");
    EXPECT_EQ(errorOf(wrong), "key \"bailout\" has a value of the wrong kind");
    // The two spaces put the o of oops in column 3. rfind(text, 0) == 0 means "starts with": the
    // parser's wording after the position is left open.
    EXPECT_EQ(errorOf("{\n  \"formula\": \"x\",\n  oops\n}").rfind("parse error at line 3, column 3: ", 0), 0u);
    EXPECT_EQ(errorOf("[1, 2]"), "a scene is a JSON object");
    std::string zero = good;
    zero.replace(zero.find("\"maxiter\": 200"), 14, "\"maxiter\": 0");
    EXPECT_EQ(errorOf(zero), "key \"maxiter\" is out of range");
    // The brackets are never closed, so the depth limit has to act before the end of the text is
    // reached, or this would be a parse error.
    EXPECT_EQ(errorOf(std::string(100, '[')), "nested too deeply");
    // Strict JSON, every key known and given once, libraries by name only, versions it knows.
    const struct {
        // Each edit swaps from, at its first place in the base scene, for to; error is how the
        // message must begin. The two paletteSegments edits have one bad number each: a second
        // position 0.2 lying before the first, 0.5, and a 6 in tenth place.
        const char *from, *to, *error;
    } edits[] = {
        {"\"maxiter\": 200", "\"maxiter\": 200,\n  \"maxiter\": 300", "duplicate key \"maxiter\""},
        {"\"maxiter\": 200", "\"maxiter\": 200,\n  \"zoom\": 2", "unknown key \"zoom\""},
        {"\"version\": 1", "\"version\": 2", "the scene is of format version 2, newer than this fhost reads (1)"},
        {"\"fhost\": \"" FHOST_VERSION "\"", "\"fhost\": 1", "key \"fhost\" has a value of the wrong kind"},
        {"\"newtonforms:0\"", "\"/tmp/x.so:0\"", "key \"formula\" must name a library of the plugins folder, not a path"},
        {"\"stalkset:1\"", "\"../stalkset:1\"", "key \"coloring\" must name a library of the plugins folder, not a path"},
        {"\"bailout\": 4", "\"bailout\": +4", "parse error"},
        {"\"bailout\": 4", "\"bailout\": .5", "parse error"},
        {"\"palette\": \"ember\"", "\"palette\": \"\\u00zz\"", "parse error"},
        {"\"palette\": \"ember\"", "\"palette\": \"mud\"", "key \"palette\" is out of range"},
        {"\"palette\": \"ember\"", "\"palette\": \"mine\",\n  \"paletteStops\": [\"#00000\"]", "key \"paletteStops\" has a value of the wrong kind"},
        {"\"palette\": \"ember\"", "\"palette\": \"mine\",\n  \"paletteSegments\": [[0.5, 0.2, 1, 0, 0, 0, 1, 1, 1, 0, 0]]",
         "key \"paletteSegments\" has a value of the wrong kind"},
        {"\"palette\": \"ember\"", "\"palette\": \"mine\",\n  \"paletteSegments\": [[0, 0.2, 1, 0, 0, 0, 1, 1, 1, 6, 0]]",
         "key \"paletteSegments\" has a value of the wrong kind"},
        {"\"depth\": 8", "\"depth\": 12", "key \"depth\" is out of range"},
    };
    fhost::Scene named;
    named.formula = "newtonforms:0";
    named.coloring = "stalkset:1";
    const std::string base = fhost::sceneToJson(named);
    for (const auto &e : edits) {
        std::string doc = base;
        ASSERT_NE(doc.find(e.from), std::string::npos) << e.from;
        doc.replace(doc.find(e.from), std::string(e.from).size(), e.to);
        EXPECT_EQ(errorOf(doc).rfind(e.error, 0), 0u) << e.to << ": " << errorOf(doc);
    }
    std::string old = base;
    // 16 characters: two spaces, "version": 1, with its comma, and the line break.
    old.erase(old.find("  \"version\": 1,\n"), 16);
    fhost::Scene back;
    std::string error;
    EXPECT_TRUE(fhost::sceneFromJson(old, back, error)) << "a scene from before the version key: " << error;
}

TEST(Scene, CarriesTheSuiteVersionAndIgnoresIt)
{
    fhost::Scene named;
    named.formula = "newtonforms:0";
    named.coloring = "stalkset:1";
    const std::string doc = fhost::sceneToJson(named);
    const std::string line = std::string("  \"fhost\": \"") + fhost::suiteVersion + "\",\n";
    ASSERT_NE(doc.find(line), std::string::npos) << doc;
    // Written by another fhost, or by one from before the key: read all the same.
    std::string other = doc;
    other.replace(other.find(line), line.size(), "  \"fhost\": \"0.1.0-any text\",\n");
    std::string older = doc;
    older.erase(older.find(line), line.size());
    for (const std::string &text : {other, older}) {
        fhost::Scene back;
        std::string error;
        ASSERT_TRUE(fhost::sceneFromJson(text, back, error)) << error;
        // Holds only because the text read under "fhost" is dropped: the scene written back
        // carries this build's version again, whichever one it came with.
        EXPECT_EQ(fhost::sceneToJson(back), doc);
    }
}

}  // namespace
