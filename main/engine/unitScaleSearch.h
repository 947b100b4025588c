// Looking for scales and adding the new ones to TBL_CONF: a presence poll of every serial port, then
// a broadcast search on the local network.
#pragma once

#include "db/connection.h"
#include "unitDornExchange.h"

#include <string>
#include <vector>

namespace engine {

// serialPorts: names such as "COM3" (the number is the text after the first three characters).
// findTitle: the common text strFIND_SCALE. True when the broadcast search ran to its end; a search
// that cannot start is shown on `progress`.
bool SearchScales(TDornExchange &engine, core::Progress &progress, db::Connection &conn, HWND window,
                  const std::vector<std::string> &serialPorts, const std::string &findTitle);

} // namespace engine
