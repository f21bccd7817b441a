// The explorer's API over real HTTP: a server on an ephemeral port of this process, the real
// libraries of the build's plugins folder.
#include "host/server/server.h"

#include "host/cli/scene_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::json;
std::string pluginDir;

class Explorer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new fhost::ExplorerServer(pluginDir);
        std::string error;
        ASSERT_TRUE(server->bind("127.0.0.1", 0, error)) << error;
        thread = new std::thread([] { server->run(); });
    }
    static void TearDownTestSuite()
    {
        // An open keep-alive connection must not hold the stop up.
        httplib::Client idle("127.0.0.1", server->port());
        idle.set_keep_alive(true);
        idle.Get("/api/libraries");
        server->stop();
        thread->join();
        delete thread;
        delete server;
    }

    static httplib::Client client()
    {
        httplib::Client c("127.0.0.1", server->port());
        c.set_read_timeout(120, 0);
        return c;
    }

    static Json json(const httplib::Result &r) { return Json::parse(r->body); }

    static std::string preset(const std::string &formula, const std::string &coloring)
    {
        auto r = client().Get("/api/preset?formula=" + formula + "&coloring=" + coloring);
        EXPECT_EQ(r->status, 200);
        return r->body;
    }

    static fhost::ExplorerServer *server;
    static std::thread *thread;
};

fhost::ExplorerServer *Explorer::server = nullptr;
std::thread *Explorer::thread = nullptr;

TEST_F(Explorer, ListsEveryLibraryWithItsEntriesAsTheyAreNamed)
{
    auto r = client().Get("/api/libraries");
    ASSERT_EQ(r->status, 200);
    const Json libs = json(r);
    ASSERT_EQ(libs.size(), 11u);
    int formulas = 0;
    for (const Json &lib : libs)
        formulas += lib["kind"] == "formula";
    EXPECT_EQ(formulas, 4);
    auto find = [&](const std::string &name) {
        for (const Json &lib : libs)
            if (lib["name"] == name)
                return lib;
        return Json();
    };
    // Trailing blanks are part of the names.
    EXPECT_EQ(find("stalkset")["entries"][0]["name"], "none ");
    EXPECT_EQ(find("newtonforms")["entries"][0]["name"], "z^2+c ");
    EXPECT_EQ(find("stalkset")["kind"], "coloring");
    EXPECT_FALSE(find("stalkset")["entries"][1]["hasDialog"]);
    EXPECT_TRUE(find("shapetraps")["entries"][0]["hasDialog"]);
    EXPECT_EQ(find("shapetraps")["entries"][0]["index"], 0);
}

TEST_F(Explorer, ShowsTheDialogAsItsFields)
{
    auto r = client().Get("/api/dialog?coloring=shapetraps:0");
    ASSERT_EQ(r->status, 200);
    const Json fields = json(r)["fields"];
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0]["label"], "Color Mode:");
    EXPECT_EQ(fields[0]["kind"], "combo");
    EXPECT_GT(fields[0]["choices"].size(), 1u);
    EXPECT_EQ(fields[2]["label"], "Near:");
    EXPECT_EQ(fields[2]["kind"], "edit");
    EXPECT_EQ(fields[2]["value"], "0.1000");
    // The record fields given are what the dialog then shows.
    r = client().Get("/api/dialog?coloring=shapetraps:0&width=0.5");
    EXPECT_EQ(json(r)["fields"][2]["value"], "0.5000");

    const struct {
        const char *query;
        int status;
    } refused[] = {
        {"coloring=stalkset:1", 404},       // no dialog
        {"coloring=../stalkset:1", 400},    // a path, not a name
        {"coloring=nosuchlib:0", 400},
        {"coloring=shapetraps:99", 400},
        {"coloring=newtonforms:0", 400},    // a formula
        {"coloring=shapetraps:0&width=x", 400},
    };
    for (const auto &c : refused) {
        r = client().Get(std::string("/api/dialog?") + c.query);
        EXPECT_EQ(r->status, c.status) << c.query;
        EXPECT_TRUE(json(r).contains("error")) << c.query;
    }
}

TEST_F(Explorer, TypesIntoTheDialogAsSetDoes)
{
    const struct {
        const char *body;
        int status;
        const char *field;  // refused field, or the key checked when accepted
        double value;
    } cases[] = {
        {R"({"near": "0.5", "Magnify:": "3"})", 200, "width", 0.5},  // labels matched as --set matches them
        {R"({"Magnify": "3"})", 200, "width", 0.1},                  // the others from Default
        {R"({"Near": "5"})", 422, "Near:", 0},                       // out of range: refused
        {R"({"Near": "abc"})", 422, "Near", 0},
        {R"({"Bogus": "1"})", 422, "Bogus", 0},
    };
    for (const auto &c : cases) {
        auto r = client().Post("/api/dialog?coloring=shapetraps:0", c.body, "application/json");
        ASSERT_EQ(r->status, c.status) << c.body << " " << r->body;
        const Json j = json(r);
        if (c.status == 200) {
            EXPECT_DOUBLE_EQ(j[c.field].get<double>(), c.value) << c.body;
            EXPECT_TRUE(j.contains("intParam"));
        } else {
            EXPECT_EQ(j["field"], c.field) << c.body;
            EXPECT_FALSE(j["error"].get<std::string>().empty());
        }
    }
    EXPECT_EQ(client().Post("/api/dialog?coloring=shapetraps:0", "[1]", "application/json")->status, 400);
    EXPECT_EQ(client().Post("/api/dialog?coloring=shapetraps:0", R"({"Near": 5})", "application/json")->status, 400);
}

TEST_F(Explorer, RendersTheSamePngAsRenderScene)
{
    const std::string scene = preset("newtonforms:0", "shapetraps:0");
    auto r = client().Post("/api/render?width=96&height=64", scene, "application/json");
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/png");

    fhost::Scene s;
    std::string error;
    ASSERT_TRUE(fhost::sceneFromJson(scene, s, error)) << error;
    s.view.width = 96;
    s.view.height = 64;
    const std::string path = (std::filesystem::temp_directory_path() / ("server_test_" + std::to_string(getpid()) + ".png")).string();
    fhost::RunOptions run;
    run.quiet = true;
    ASSERT_EQ(fhost::renderScene(s, path, run, pluginDir), 0);
    std::ifstream f(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    EXPECT_TRUE(file == r->body) << "the served PNG differs from render --scene's";

    r = client().Post("/api/render?width=96&height=64&preview=1", scene, "application/json");
    ASSERT_EQ(r->status, 200);
    // IHDR: width and height, big-endian, at 16 and 20.
    auto be = [&](size_t at) { return (uint8_t(r->body[at]) << 24) | (uint8_t(r->body[at + 1]) << 16) | (uint8_t(r->body[at + 2]) << 8) | uint8_t(r->body[at + 3]); };
    EXPECT_EQ(be(16), 24);
    EXPECT_EQ(be(20), 16);
}

// The palettes render --palette finds, each with the scene keys that choose it: a shipped one
// carries its colours, so the scene renders without the file.
TEST_F(Explorer, OffersEveryPaletteWithItsSceneKeys)
{
    auto r = client().Get("/api/palettes");
    ASSERT_EQ(r->status, 200);
    const auto list = nlohmann::json::parse(r->body);
    ASSERT_GE(list.size(), 5u);
    EXPECT_EQ(list[0]["name"], "ember");
    EXPECT_EQ(list[0]["scene"], nlohmann::json({{"palette", "ember"}}));
    const auto sunset = std::find_if(list.begin(), list.end(), [](const nlohmann::json &p) { return p["name"] == "sunset"; });
    ASSERT_NE(sunset, list.end());
    EXPECT_TRUE((*sunset)["scene"].contains("paletteSegments"));
    auto scene = nlohmann::json::parse(preset("newtonforms:0", "stalkset:1"));
    scene.update((*sunset)["scene"]);
    r = client().Post("/api/render?width=32&height=24", scene.dump(), "application/json");
    EXPECT_EQ(r->status, 200) << r->body;
}

TEST_F(Explorer, RefusesBadRendersBeforeAnyWork)
{
    const std::string scene = preset("newtonforms:0", "stalkset:1");
    const struct {
        const char *query;
        std::string body;
    } cases[] = {
        {"width=0&height=10", scene},
        {"width=16385&height=1", scene},
        {"width=4097&height=4097", scene},          // over 16777216 pixels
        {"width=4294967297&height=1", scene},       // wraps in 32 bits
        {"width=10x&height=10", scene},
        {"width=-1&height=10", scene},
        {"height=10", scene},
        {"width=10&height=10", "{"},
        {"width=10&height=10", R"({"version": 1})"},
        {"width=10&height=10", scene.substr(0, scene.rfind('}')) + R"(, "extra": 1})"},
    };
    for (const auto &c : cases) {
        auto r = client().Post(std::string("/api/render?") + c.query, c.body, "application/json");
        EXPECT_EQ(r->status, 400) << c.query;
        EXPECT_TRUE(json(r).contains("error")) << c.query;
    }
    // A library in a scene is a name, never a path.
    Json j = Json::parse(scene);
    j["formula"] = "/tmp/newtonforms:0";
    EXPECT_EQ(client().Post("/api/render?width=10&height=10", j.dump(), "application/json")->status, 400);
    EXPECT_EQ(client().Get("/api/render")->status, 404);
}

TEST_F(Explorer, AnswersOnlyForItsOwnNamesAndSmallBodies)
{
    const std::string port = std::to_string(server->port());
    for (const std::string &host : std::vector<std::string>{"evil.example:" + port, "127.0.0.1:1", "127.0.0.1", "localhost.evil:" + port}) {
        auto r = client().Get("/api/libraries", {{"Host", host}});
        EXPECT_EQ(r->status, 403) << host;
    }
    EXPECT_EQ(client().Get("/api/libraries", {{"Host", "localhost:" + port}})->status, 200);

    const std::string big(fhost::maxBodyBytes + 1, ' ');
    auto sized = client().Post("/api/render?width=4&height=4", big, "application/json");
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->status, 413);
    // Chunked: no length up front, counted as it arrives.
    size_t sent = 0;
    auto r = client().Post("/api/render?width=4&height=4", [&](size_t, httplib::DataSink &sink) {
        if (sent > fhost::maxBodyBytes) {
            sink.done();
            return true;
        }
        const std::string chunk(65536, ' ');
        sent += chunk.size();
        return sink.write(chunk.data(), chunk.size());
    }, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    EXPECT_EQ(client().Get("/")->status, 200);
    EXPECT_EQ(client().Get("/app.js")->status, 200);
    EXPECT_EQ(client().Get("/etc/passwd")->status, 404);
    EXPECT_EQ(client().Get("/../CMakeLists.txt")->status, 404);
}

// The names a server answers to by the address it listens on: its own, the loopback names, and
// on every address any address literal, never another site's name.
TEST(ExplorerListen, AnswersTheNamesOfItsAddress)
{
    const struct {
        const char *address, *connect;
        std::vector<std::pair<std::string, int>> hosts;  // Host header before ":PORT", and the status
    } cases[] = {
        {"0.0.0.0", "127.0.0.1", {{"192.0.2.7", 200}, {"[2001:db8::7]", 200}, {"localhost", 200}, {"evil.example", 403}, {"192.0.2.7.nip.io", 403}}},
        {"::1", "::1", {{"[::1]", 200}, {"localhost", 200}, {"192.0.2.7", 403}}},
        {"127.0.0.1", "127.0.0.1", {{"[::1]", 200}, {"192.0.2.7", 403}}},
    };
    for (const auto &c : cases) {
        fhost::ExplorerServer server(pluginDir);
        std::string error;
        if (!server.bind(c.address, 0, error)) {
            std::printf("%s cannot be listened on here (%s): its case is skipped\n", c.address, error.c_str());
            continue;
        }
        std::thread running([&] { server.run(); });
        for (const auto &[name, status] : c.hosts) {
            httplib::Client client(c.connect, server.port());
            auto r = client.Get("/api/palettes", {{"Host", name + ":" + std::to_string(server.port())}});
            EXPECT_TRUE(r && r->status == status) << c.address << " " << name << ": " << (r ? r->status : -1);
        }
        server.stop();
        running.join();
    }
}

// A second server is refused the port the first listens on, rather than sharing its connections.
TEST_F(Explorer, APortInUseIsRefused)
{
    fhost::ExplorerServer second(pluginDir);
    std::string error;
    EXPECT_FALSE(second.bind("127.0.0.1", server->port(), error));
    EXPECT_EQ(error, "cannot listen on 127.0.0.1:" + std::to_string(server->port()) + " (in use, or not an address of this machine)");
}

TEST_F(Explorer, ANewerViewCancelsTheRenderOfAnOlderOne)
{
    // Deep inside the set at a large size: minutes of work unless it is cancelled.
    Json slow = Json::parse(preset("newtonforms:0", "stalkset:1"));
    slow["center"] = {0.0, 0.0};
    slow["viewWidth"] = 0.1;
    slow["maxiter"] = 1000000;
    int firstStatus = 0;
    std::thread older([&] {
        auto r = client().Post("/api/render?width=64&height=4096&client=t&seq=1", slow.dump(), "application/json");
        firstStatus = r ? r->status : -1;
    });
    // The newer view arrives while the older renders, or before it starts: either way the older ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto second = client().Post("/api/render?width=8&height=8&client=t&seq=2", preset("newtonforms:0", "stalkset:1"), "application/json");
    older.join();
    EXPECT_EQ(second->status, 200);
    EXPECT_EQ(firstStatus, 409);
}

TEST_F(Explorer, DrawsTheOrbitOfAPixel)
{
    Json j0 = Json::parse(preset("newtonforms:0", "stalkset:1"));
    j0["center"] = {-0.5, 0.0};
    j0["viewWidth"] = 3;
    const std::string scene = j0.dump();
    // The pixel at the centre column of a 2-pixel-wide view lies right of -0.5: c = -0.5 + 0.75.
    auto r = client().Post("/api/orbit?width=2&height=1&x=1&y=0", scene, "application/json");
    ASSERT_EQ(r->status, 200) << r->body;
    const Json j = json(r);
    const Json &p = j["points"];
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[0], Json::array({0.0, 0.0}));
    // z^2 + c from 0: c, then c^2 + c.
    EXPECT_DOUBLE_EQ(p[1][0].get<double>(), 0.25);
    EXPECT_DOUBLE_EQ(p[2][0].get<double>(), 0.25 * 0.25 + 0.25);
    EXPECT_EQ(client().Post("/api/orbit?width=2&height=1&x=2&y=0", scene, "application/json")->status, 400);
}

}  // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: server_test PLUGIN_DIR\n");
        return 2;
    }
    pluginDir = argv[1];
    // A refused upload may meet a closed connection: an error to see, not a signal that ends the test.
    std::signal(SIGPIPE, SIG_IGN);
    return RUN_ALL_TESTS();
}
