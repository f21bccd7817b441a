#include "host/engine/layout.h"

#include "contract/plugin_contract.h"

#include <cstring>

namespace fhost {

#define FULL(f) int(offsetof(ContextRecord, f))
#define COMPACT(f) int(offsetof(CompactRecord, f))

const RecordLayout fullLayout = {
    "full",
    FULL(iteration), FULL(maxiter), FULL(bailOut),
    FULL(bailout), FULL(width), FULL(magnify), FULL(param2), FULL(param3), FULL(intParam), FULL(modeCode),
    FULL(colorMean), FULL(color1), FULL(color2), FULL(color3),
    FULL(finalSlot), FULL(dialogSlot), FULL(releaseSlot), FULL(contractVersion),
};

const RecordLayout compactLayout = {
    "compact",
    COMPACT(iteration), COMPACT(maxiter), -1,
    -1, COMPACT(width), COMPACT(magnify), -1, -1, -1, -1,
    COMPACT(colorMean), COMPACT(color1), COMPACT(color2), COMPACT(color3),
    COMPACT(finalSlot), -1, -1, -1,
};

const RecordLayout &layoutAfterSelect(const uint8_t *record)
{
    PluginWord full, compact;
    std::memcpy(&full, record + fullLayout.finalSlot, sizeof full);
    std::memcpy(&compact, record + compactLayout.finalSlot, sizeof compact);
    return compact != 0 && full == 0 ? compactLayout : fullLayout;
}

}  // namespace fhost
