// The list of scales (TBL_CONF) without windows: the checks of a row before it is stored, the presence
// poll of every listed scale, and the ticked scales of the next action.
#pragma once

#include "core/unitScaleAddress.h"
#include "db/connection.h"
#include "db/status.h"
#include "unitDornExchange.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// One row of the scale list as an action needs it.
struct ScaleRow {
    int64_t confId = 0;
    core::LinkType typeId{};
    int keyNum = 0;
    std::string title;
    std::string address;
};

// The problems of a scale row that keep it from being stored, as the scale list's text ids in the
// order they are shown: no title "IDS_4", no link type "IDS_6", no address "IDS_8", an address that is
// not a COM number on a serial link "IDS_11" or not an IPv4 address on a LAN link "IDS_14", no keyboard
// layout "IDS_16". Empty when the row may be stored (another row's link or title is checked apart).
std::vector<const char *> ScaleRowProblems(const std::string &title, int typeId, const std::string &address,
                                           int keyNum);

// Polls every scale of TBL_CONF in the table's order: STATUS 1 when it answers, else 0 (every status is
// cleared first). The total bar counts the scales under `caption`. The first database failure ends it.
db::Status PollScales(TDornExchange &engine, db::Connection &conn, core::Progress &progress,
                      const std::string &caption);

// The ticked scales (LOAD = 1) in the table's order.
db::Status TickedScales(db::Connection &conn, std::vector<ScaleRow> &rows);
// LOAD := 0 in every scale.
db::Status ClearTicks(db::Connection &conn);

} // namespace engine
