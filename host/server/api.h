// The explorer's JSON API as plain functions: a request's parts in, a reply out. The HTTP layer
// (server.cpp) only checks the request's framing and hands it here.
#ifndef HOST_SERVER_API_H
#define HOST_SERVER_API_H

#include <atomic>
#include <map>
#include <string>

namespace fhost {

struct Reply {
    int status = 200;
    std::string type = "application/json";
    std::string body;
    std::string flat;  // why a rendered image came out flat, "" when it did not
    std::string blocks;  // resolutionWarning of a rendered view, "" when doubles resolve it
};

using Query = std::map<std::string, std::string>;

// A JSON error reply {"error": message} (and "field" when given).
Reply errorReply(int status, const std::string &message, const std::string &field = {});

// Every library of the plugins folder with its entries, names and descriptions as given.
Reply librariesReply(const std::string &pluginDir);
// Every palette --palette finds by name (built-in, then shipped), each with the scene keys that
// choose it: a shipped palette's colours travel in the scene, as render --palette NAME saves them.
Reply palettesReply(const std::string &pluginDir);
// The scene a pick of formula and coloring starts from: their presets, as --save-scene writes it.
Reply presetReply(const std::string &pluginDir, const Query &query);
// The coloring's dialog as it shows on the entry's starting record, or on the record fields given.
Reply dialogReply(const std::string &pluginDir, const Query &query);
// {"LABEL": "text"} typed into the dialog from its defaults and OK pressed.
Reply dialogApplyReply(const std::string &pluginDir, const Query &query, const std::string &body);
// A scene rendered at the query's size to a PNG; cancel stops it early (409).
Reply renderReply(const std::string &pluginDir, const Query &query, const std::string &body, const std::atomic<bool> *cancel);
// The orbit of the pixel (x, y) of a scene at the query's size, in plane coordinates.
Reply orbitReply(const std::string &pluginDir, const Query &query, const std::string &body);

// W and H as the render route takes them: decimal 1..16384 each, W*H at most 16777216.
bool parseSize(const std::string &w, const std::string &h, int &width, int &height, std::string &error);

}  // namespace fhost

#endif
