/*
 * Picks a coloring's record layout from its two final-colour slots; both filled or both empty
 * means the full one.
 */
#include "host/engine/layout.h"

#include <cstring>

namespace fhost {

const RecordLayout &layoutAfterSelect(const uint8_t *record)
{
    PluginWord full, compact;
    std::memcpy(&full, record + fullLayout.finalSlot, sizeof full);
    std::memcpy(&compact, record + compactLayout.finalSlot, sizeof compact);
    return compact != 0 && full == 0 ? compactLayout : fullLayout;
}

}  // namespace fhost
