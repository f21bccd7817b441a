// fhost serve: the explorer's HTTP server, one page and the JSON API, for this machine only.
#ifndef HOST_SERVER_SERVER_H
#define HOST_SERVER_SERVER_H

#include <memory>
#include <string>

namespace fhost {

// Request bodies past this are refused (413), however they are framed.
constexpr size_t maxBodyBytes = size_t(1) << 20;

class ExplorerServer {
public:
    explicit ExplorerServer(const std::string &pluginDir);
    ~ExplorerServer();

    // Binds address:port (port 0: a free one); false with a one-line error.
    bool bind(const std::string &address, int port, std::string &error);
    int port() const;
    // Serves until stop(); returns once the server has stopped.
    void run();
    // From any thread: stops listening, cancels the renders running and ends open connections.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The page's files, compiled into fhost: the body for a path such as "/app.js", null if none.
struct PageFile {
    const char *path;
    const char *type;
    const unsigned char *data;
    size_t size;
};
const PageFile *findPageFile(const std::string &path);

// Addresses as --listen takes them: 127.x.x.x or ::1, which no other machine reaches; 0.0.0.0
// or ::, every address of this machine.
bool isLoopbackAddress(const std::string &address);
bool isEveryAddress(const std::string &address);

}  // namespace fhost

#endif
