// A strip of a split render: some rows' raw orbit results with the scene they belong to, so
// that strips rendered anywhere join into the image one process would have made.
#ifndef HOST_SCENE_STRIP_H
#define HOST_SCENE_STRIP_H

#include "host/engine/orbit.h"

#include <string>
#include <vector>

namespace fhost {

struct Strip {
    int index = 0, count = 1;   // strip index of count strips
    int width = 0, height = 0;  // the whole image
    int firstRow = 0, rows = 0;
    std::string scene;          // the scene as JSON, the same in every strip of one render
    std::vector<OrbitResult> results;  // rows * width, row by row
};

// The rows of strip index of count over height rows: as even as whole rows allow.
void stripRows(int index, int count, int height, int &firstRow, int &rows);

// Written whole or not at all; the file ends in a checksum of everything before it.
bool writeStrip(const std::string &path, const Strip &strip, std::string &error);
// A damaged, truncated or foreign file is an error naming what is wrong.
bool readStrip(const std::string &path, Strip &strip, std::string &error);

}  // namespace fhost

#endif
