// For the engine's tests: two renders' results compared bit for bit.
#ifndef HOST_ENGINE_RESULTS_TESTING_H
#define HOST_ENGINE_RESULTS_TESTING_H

#include "host/engine/orbit.h"

#include <cstring>
#include <vector>

namespace fhost {

inline bool sameResults(const std::vector<OrbitResult> &a, const std::vector<OrbitResult> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].iterations != b[i].iterations || a[i].escaped != b[i].escaped ||
            std::memcmp(&a[i].colorMean, &b[i].colorMean, 4 * sizeof(double)) != 0)
            return false;
    return true;
}

}  // namespace fhost

#endif
