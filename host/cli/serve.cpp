// fhost serve in fhost-serve: the explorer in the browser, a page and its JSON API on this machine.
#include "host/cli/commands.h"

#include "host/server/server.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pthread.h>
#include <thread>
#include <vector>

namespace fhost {

namespace {

struct ServeOptions {
    int port = 8080;
    std::string listen = "127.0.0.1";
};

int serve(const ServeOptions &o, const Globals &globals)
{
    // SIGINT and SIGTERM are taken by one thread of ours, blocked in every other (the server's
    // threads start after this and inherit the mask).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (!isLoopbackAddress(o.listen))
        say("warning: listening on " + shown(o.listen) + ": other machines may reach the explorer and make it render");
    ExplorerServer server(globals.pluginDir);
    std::string error;
    if (!server.bind(o.listen, o.port, error))
        return runFailed(error);
    // The page lists the libraries that load; one that does not is said here, once.
    std::vector<std::string> files;
    if (pluginFilesIn(globals.pluginDir, files, error))
        for (const std::string &file : files) {
            Library library;
            if (!library.load(file, error))
                say("warning: " + error + "; the explorer lists the other libraries");
        }
    // Listening on every address, the URL is the one that reaches it from this machine.
    const std::string host = o.listen == "0.0.0.0" ? "127.0.0.1" : o.listen == "::" ? "::1" : o.listen;
    const bool ipv6 = host.find(':') != std::string::npos;
    std::printf("http://%s%s%s:%d/\n", ipv6 ? "[" : "", host.c_str(), ipv6 ? "]" : "", server.port());
    std::fflush(stdout);

    std::thread([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
        // Past this, a connection or a library call that does not end is left to the exit.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::fflush(stdout);
        std::_Exit(0);
    }).detach();
    server.run();
    return 0;
}

}  // namespace

Command addServeCommand(CLI::App &app, const Globals &globals)
{
    CLI::App *command = addCommand(app, "serve", serveSummary);
    command->footer("Serves one page and a JSON API on 127.0.0.1 (native build only): pick entries, zoom by clicking, set "
                    "the coloring's dialog, render large. Only requests naming the server are answered: localhost:PORT, "
                    "127.0.0.1:PORT, the --listen address, and on 0.0.0.0 or :: any address of the machine, never another "
                    "site's name; the server never writes a file.");
    auto o = std::make_shared<ServeOptions>();
    command->add_option_function<std::string>("--port", [o](const std::string &v) { o->port = int(parseInt("--port", v, 0, 65535)); },
                                              "the port, 0 for a free one (8080)")
        ->type_name("N");
    command->add_option("--listen", o->listen, "the address to listen on, with a warning when other machines can reach it (127.0.0.1)")
        ->type_name("ADDR");
    return {command, [o, &globals] { return serve(*o, globals); }};
}

}  // namespace fhost
