// The address of a scale (TBL_CONF.ADDR) for its link type: the one check every address passes
// wherever it enters (typed in the scale list, found by a search, read from an imported database)
// before it may reach a link settings string.
#pragma once

#include <string_view>

namespace core {

// The link of a scale (TBL_CONF.TYPE_ID, by the rows of SPR_TYPE). A stored number is taken as it is,
// so a row of another type reaches the checks below, and IsScaleAddress refuses it.
enum LinkType : int { ltSerial = 1, ltLan = 2 };

// A COM port number 1 to 255 (digits only).
bool IsComNumber(std::string_view address);
// An IPv4 address of four decimal numbers 0 to 255 (one to three digits each), separated by points.
bool IsIpv4Address(std::string_view address);
// The address fits the link type: serial a COM number, LAN an IPv4 address; other types: never.
bool IsScaleAddress(LinkType linkType, std::string_view address);

} // namespace core
