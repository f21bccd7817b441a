// The explorer's speed on the anchor view: from a view request to its preview and to the full
// 1024x768 image over HTTP, against `fhost render` of the same scene as a whole process, each
// the best of five runs interleaved. Usage: serve_bench FHOST PLUGIN_DIR
#include "bench/anchor_job.h"
#include "bench/measure.h"
#include "host/scene/scene.h"
#include "host/server/server.h"

#include <httplib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

// The server runs inside this process on a thread of its own, while the main thread acts as its
// HTTP client and also starts the fhost child it is compared with. A wrong argument count returns
// 2. A scene that can't be written or a port that can't be bound returns 1 before anything is
// timed.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: serve_bench FHOST PLUGIN_DIR\n");
        return 2;
    }
    const std::string fhostPath = argv[1], pluginDir = argv[2];
    fhost::Scene scene;
    scene.formula = "newtonforms:0";
    scene.coloring = "stalkset:1";
    scene.view.width = anchor::width;
    scene.view.height = anchor::height;
    scene.view.centerX = anchor::centerX;
    scene.view.centerY = anchor::centerY;
    scene.view.viewWidth = anchor::viewWidth;
    scene.params.maxiter = anchor::maxiter;
    scene.params.bailout = anchor::bailout;
    const std::string json = fhost::sceneToJson(scene);
    // The process id in the name keeps the files of two benchmarks running at once apart.
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("serve_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    const std::string scenePath = (scratch / "anchor.json").string(), out = (scratch / "out.png").string();
    std::string error;
    // The child reads the scene from this file and the server gets it as the request body, so both
    // sides render the same scene.
    if (!fhost::writeScene(scenePath, scene, error)) {
        std::fprintf(stderr, "serve_bench: %s\n", error.c_str());
        return 1;
    }

    fhost::ExplorerServer server(pluginDir);
    // Port 0 leaves the choice of a free port to the system. Binding before the thread starts
    // means server.port() is known when the client is built.
    if (!server.bind("127.0.0.1", 0, error)) {
        std::fprintf(stderr, "serve_bench: %s\n", error.c_str());
        return 1;
    }
    std::thread serving([&] { server.run(); });
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(300, 0);
    const std::string size = "/api/render?width=" + std::to_string(anchor::width) + "&height=" + std::to_string(anchor::height);
    auto request = [&](const std::string &path) {
        const auto t0 = bench::Clock::now();
        auto r = client.Post(path, json, "application/json");
        const double s = bench::since(t0);
        if (!r || r->status != 200)
            std::fprintf(stderr, "serve_bench: %s failed\n", path.c_str());
        return bench::Run{s, 0};
    };
    // std::system hands this line to a shell, hence the quotes around the paths, and the shell's
    // own start counts in the measured time.
    const std::string command = "'" + fhostPath + "' --plugins '" + pluginDir + "' render --quiet --scene '" + scenePath + "' -o '" + out + "'";
    // The order here fixes the indices below: 0 is the preview, 1 the full image, 2 the fhost
    // process.
    const auto runs = bench::sideBySide({
        [&] { return request(size + "&preview=1"); },
        [&] { return request(size); },
        [&] {
            const auto t0 = bench::Clock::now();
            if (std::system(command.c_str()) != 0)
                std::fprintf(stderr, "serve_bench: fhost render failed\n");
            return bench::Run{bench::since(t0), 0};
        },
    });
    // Stop comes before join, which would otherwise wait on a run() that is still serving.
    server.stop();
    serving.join();
    std::filesystem::remove_all(scratch);
    std::printf("\nexplorer, the anchor view (1024x768, maxiter 1000), best of %d:\n", bench::rounds);
    std::printf("  view request to preview (256x192)   %.3f s\n", runs[0].seconds);
    std::printf("  view request to full image          %.3f s\n", runs[1].seconds);
    std::printf("  fhost render --scene, whole process %.3f s\n", runs[2].seconds);
    std::printf("  full image over HTTP / fhost render %.2f  (goal: the server's overhead a small share, ratio <= 1.1)\n",
                runs[1].seconds / runs[2].seconds);
    return 0;
}
