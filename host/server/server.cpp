#include "host/server/server.h"

#include "host/cli/command.h"
#include "host/server/api.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace fhost {

namespace {

constexpr size_t drainBytes = size_t(16) << 20;

// The newest view of each page: a render for a newer view cancels the one still running for an
// older, so fast zooming never queues work.
class Views {
public:
    using Flag = std::shared_ptr<std::atomic<bool>>;

    // False when a newer view of this client came first.
    bool begin(const std::string &client, uint64_t seq, const Flag &flag)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot &slot = slots_[client];
        if (slot.flag && seq < slot.seq)
            return false;
        if (slot.flag)
            slot.flag->store(true);
        slot = {seq, flag};
        return true;
    }

    void end(const std::string &client, const Flag &flag)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto at = slots_.find(client);
        if (at != slots_.end() && at->second.flag == flag)
            slots_.erase(at);
    }

    void cancelAll()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        for (auto &[client, slot] : slots_)
            slot.flag->store(true);
    }

    bool stopped()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return stopped_;
    }

private:
    struct Slot {
        uint64_t seq = 0;
        Flag flag;
    };
    std::mutex mutex_;
    std::map<std::string, Slot> slots_;
    bool stopped_ = false;
};

Query queryOf(const httplib::Request &req)
{
    Query query;
    for (const auto &[key, value] : req.params)
        query[key] = value;
    return query;
}

void send(httplib::Response &res, const Reply &reply)
{
    res.status = reply.status;
    if (!reply.flat.empty())
        res.set_header("X-Flat-Reason", reply.flat);
    if (!reply.blocks.empty())
        res.set_header("X-Blocks-Warning", reply.blocks);
    res.set_content(reply.body, reply.type.c_str());
}

// Every route's errors as JSON: a usage error in the request (fhost's number and name rules) is
// the client's, anything else the server's.
template <typename F> Reply guarded(F &&f)
{
    try {
        return f();
    } catch (const UsageError &e) {
        return errorReply(400, e.message);
    } catch (const std::bad_alloc &) {
        return errorReply(503, "not enough memory for this request");
    } catch (const std::exception &e) {
        return errorReply(500, e.what());
    }
}

// An IPv4 address, or an IPv6 one in brackets as a Host header carries it.
bool isAddressLiteral(const std::string &text)
{
    unsigned char bytes[16];
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        return inet_pton(AF_INET6, text.substr(1, text.size() - 2).c_str(), bytes) == 1;
    return inet_pton(AF_INET, text.c_str(), bytes) == 1;
}

void refuse(httplib::Response &res, int status, const std::string &message)
{
    send(res, errorReply(status, message));
    // The body was not read: the connection cannot carry another request.
    res.set_header("Connection", "close");
}

}  // namespace

struct ExplorerServer::Impl {
    std::string pluginDir;
    httplib::Server http;
    std::string address;
    int port = 0;
    Views views;
    std::atomic<int> fullRenders{0};
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));

    // The address listened on as a Host header names it.
    std::string listenedName() const { return address.find(':') != std::string::npos ? "[" + address + "]" : address; }

    // Only this machine's own names: localhost and its loopback addresses, the address listened
    // on, and on every address any address literal. A page of another site that resolves its
    // name to this machine (DNS rebinding) sends that name here, never an address.
    bool hostAllowed(const httplib::Request &req) const
    {
        const std::string host = req.get_header_value("Host"), p = ":" + std::to_string(port);
        if (host.size() <= p.size() || host.compare(host.size() - p.size(), p.size(), p) != 0)
            return false;
        const std::string name = host.substr(0, host.size() - p.size());
        return name == "localhost" || name == "127.0.0.1" || name == "[::1]" || name == listenedName() ||
               (isEveryAddress(address) && isAddressLiteral(name));
    }

    std::string allowedNames() const
    {
        const std::string p = ":" + std::to_string(port);
        if (isEveryAddress(address))
            return "localhost" + p + ", or one of its addresses with " + p;
        if (isLoopbackAddress(address))
            return "localhost" + p + " or 127.0.0.1" + p;
        return "localhost" + p + ", 127.0.0.1" + p + " or " + listenedName() + p;
    }

    // The body in pieces, however it is framed (chunked too), refused past maxBodyBytes. The
    // rest of a refused body is read and dropped, up to drainBytes, so that the client reads the
    // refusal rather than a reset connection.
    bool readBody(const httplib::ContentReader &reader, std::string &body, httplib::Response &res)
    {
        size_t received = 0;
        const bool ok = reader([&](const char *data, size_t length) {
            received += length;
            if (received <= maxBodyBytes)
                body.append(data, length);
            return received <= drainBytes;
        });
        if (received > maxBodyBytes || res.status == 413)
            refuse(res, 413, "the request body is larger than 1 MiB");
        else if (!ok)
            refuse(res, 400, "the request body could not be read");
        return ok && received <= maxBodyBytes && res.status != 413;
    }

    Reply render(const httplib::Request &req, const std::string &body)
    {
        const Query query = queryOf(req);
        const bool preview = req.get_param_value("preview") == "1";
        // A view is (client, seq): a page's renders of older views are cancelled by newer ones.
        auto flag = std::make_shared<std::atomic<bool>>(false);
        // Without a client name a render stands alone: only stopping the server cancels it.
        std::string client = req.get_param_value("client").substr(0, 64);
        if (client.empty())
            client = "#" + std::to_string(reinterpret_cast<uintptr_t>(flag.get()));
        uint64_t seq = 0;
        const std::string seqText = req.get_param_value("seq");
        if (!seqText.empty() && (seqText.size() > 18 || !std::all_of(seqText.begin(), seqText.end(), ::isdigit)))
            return errorReply(400, "seq must be a whole number");
        if (!seqText.empty())
            seq = std::stoull(seqText);
        int width = 0, height = 0;
        std::string error;
        if (!parseSize(req.get_param_value("width"), req.get_param_value("height"), width, height, error))
            return errorReply(400, error);
        if (views.stopped())
            return errorReply(503, "the server is stopping");
        if (!views.begin(client, seq, flag))
            return errorReply(409, "cancelled: a newer view replaced this one");
        Reply reply;
        if (!preview && fullRenders.fetch_add(1) >= cores) {
            reply = errorReply(503, "every core is rendering already; try again");
        } else {
            reply = guarded([&] { return renderReply(pluginDir, query, body, flag.get()); });
        }
        if (!preview)
            fullRenders.fetch_sub(1);
        views.end(client, flag);
        return reply;
    }

    void routes()
    {
        http.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
            if (!hostAllowed(req)) {
                refuse(res, 403, "the Host header must name this server: " + allowedNames());
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        http.Get("/api/libraries", [this](const httplib::Request &, httplib::Response &res) {
            send(res, guarded([&] { return librariesReply(pluginDir); }));
        });
        http.Get("/api/palettes", [this](const httplib::Request &, httplib::Response &res) {
            send(res, guarded([&] { return palettesReply(pluginDir); }));
        });
        http.Get("/api/preset", [this](const httplib::Request &req, httplib::Response &res) {
            send(res, guarded([&] { return presetReply(pluginDir, queryOf(req)); }));
        });
        http.Get("/api/dialog", [this](const httplib::Request &req, httplib::Response &res) {
            send(res, guarded([&] { return dialogReply(pluginDir, queryOf(req)); }));
        });
        auto post = [this](const char *path, std::function<Reply(const httplib::Request &, const std::string &)> handle) {
            http.Post(path, [this, handle](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader) {
                std::string body;
                if (readBody(reader, body, res))
                    send(res, handle(req, body));
            });
        };
        post("/api/dialog", [this](const httplib::Request &req, const std::string &body) {
            return guarded([&] { return dialogApplyReply(pluginDir, queryOf(req), body); });
        });
        post("/api/render", [this](const httplib::Request &req, const std::string &body) { return render(req, body); });
        post("/api/orbit", [this](const httplib::Request &req, const std::string &body) {
            return guarded([&] { return orbitReply(pluginDir, queryOf(req), body); });
        });
        http.Get(R"(/[a-z.]*)", [](const httplib::Request &req, httplib::Response &res) {
            const PageFile *file = findPageFile(req.path == "/" ? "/index.html" : req.path);
            if (!file) {
                send(res, errorReply(404, "no such page"));
                return;
            }
            res.set_header("Cache-Control", "no-store");
            res.set_content(reinterpret_cast<const char *>(file->data), file->size, file->type);
        });
        http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
            if (res.body.empty())
                send(res, errorReply(res.status, res.status == 404 ? "no such route" : "the request was refused"));
        });
    }
};

ExplorerServer::ExplorerServer(const std::string &pluginDir) : impl_(std::make_unique<Impl>())
{
    impl_->pluginDir = pluginDir;
    // A declared length past this is refused by the library itself; below it readBody judges.
    impl_->http.set_payload_max_length(drainBytes);
    // Short waits, so that stop() ends idle keep-alive connections within a second.
    impl_->http.set_keep_alive_timeout(1);
    impl_->http.set_read_timeout(5, 0);
    impl_->http.set_write_timeout(5, 0);
    // SO_REUSEADDR alone, so a restart may take the port at once: the library's SO_REUSEPORT let
    // a second server listen on a port in use, the kernel then handing each connection to either.
    impl_->http.set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    impl_->routes();
}

ExplorerServer::~ExplorerServer() = default;

bool ExplorerServer::bind(const std::string &address, int port, std::string &error)
{
    impl_->address = address;
    impl_->port = port == 0 ? impl_->http.bind_to_any_port(address) : (impl_->http.bind_to_port(address, port) ? port : -1);
    if (impl_->port <= 0) {
        error = "cannot listen on " + address + ":" + std::to_string(port) + " (in use, or not an address of this machine)";
        return false;
    }
    return true;
}

int ExplorerServer::port() const { return impl_->port; }

bool isLoopbackAddress(const std::string &address)
{
    unsigned char bytes[16];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1)
        return bytes[0] == 127;
    return address == "::1" || address == "localhost";
}

bool isEveryAddress(const std::string &address) { return address == "0.0.0.0" || address == "::"; }

void ExplorerServer::run() { impl_->http.listen_after_bind(); }

void ExplorerServer::stop()
{
    impl_->views.cancelAll();
    impl_->http.stop();
}

}  // namespace fhost
