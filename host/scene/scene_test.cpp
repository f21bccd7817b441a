// The scene file: exact round trips and errors that name what is wrong.
#include "host/scene/scene.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Scene, RoundTripsEveryValueExactly)
{
    fhost::Scene s;
    s.formula = "newtonforms:3";
    s.coloring = "/some/path/stalkset.so:1";
    s.view.width = 99;
    s.view.centerX = 0.1;  // not exact in binary: must come back bit for bit
    s.view.julia = true;
    s.view.juliaY = -1.0 / 3.0;
    s.params.width = 1e-300;
    s.params.modeCode = 112;
    s.params.algebraSelector = 4;
    s.source = fhost::ColorSource::pair;
    s.settings = {"Magnify:=2.5", "Color Mode:=3; \"quoted\""};
    fhost::Scene back;
    std::string error;
    ASSERT_TRUE(fhost::sceneFromJson(fhost::sceneToJson(s), back, error)) << error;
    EXPECT_EQ(fhost::sceneToJson(back), fhost::sceneToJson(s));
    EXPECT_EQ(back.view.centerX, 0.1);
    EXPECT_EQ(back.view.juliaY, -1.0 / 3.0);
    EXPECT_EQ(back.settings, s.settings);
    EXPECT_TRUE(back.view.julia);
}

TEST(Scene, ErrorsNameTheKey)
{
    const std::string good = fhost::sceneToJson(fhost::Scene{});
    auto errorOf = [](const std::string &doc) {
        fhost::Scene s;
        std::string error;
        EXPECT_FALSE(fhost::sceneFromJson(doc, s, error));
        return error;
    };
    std::string missing = good;
    missing.erase(missing.find("  \"maxiter\""), missing.find('\n', missing.find("  \"maxiter\"")) - missing.find("  \"maxiter\"") + 1);
    EXPECT_EQ(errorOf(missing), "missing key \"maxiter\"");
    std::string wrong = good;
    wrong.replace(wrong.find("\"bailout\": 4"), 12, "\"bailout\": \"4\"");
    EXPECT_EQ(errorOf(wrong), "key \"bailout\" has a value of the wrong kind");
    EXPECT_EQ(errorOf("{\n  \"formula\": \"x\",\n  oops\n}").rfind("parse error at line 3, column 3: ", 0), 0u);
    EXPECT_EQ(errorOf("[1, 2]"), "a scene is a JSON object");
    std::string zero = good;
    zero.replace(zero.find("\"maxiter\": 200"), 14, "\"maxiter\": 0");
    EXPECT_EQ(errorOf(zero), "key \"maxiter\" is out of range");
    EXPECT_EQ(errorOf(std::string(100, '[')), "nested too deeply");
}

}  // namespace
