// The checks of a scale list's row before it is stored, without a window.
#include "engine/unitScaleList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ScaleRowProblems, EveryMissingOrWrongFieldInItsOrder) {
    using V = std::vector<std::string>;
    const struct {
        const char *title;
        int type;
        const char *address;
        int key;
        V ids;
    } cases[] = {
        {"A", core::ltLan, "192.168.0.10", 1, {}},
        {"A", core::ltSerial, "3", 1, {}},
        {"", 0, "", 0, {"IDS_4", "IDS_6", "IDS_8", "IDS_16"}},
        {"A", core::ltLan, "12", 1, {"IDS_14"}},         // a LAN scale without points
        {"A", core::ltLan, "10.0.0.256", 1, {"IDS_14"}}, // a number above 255
        {"A", core::ltSerial, "1.2.3.4", 1, {"IDS_11"}}, // a serial scale with points
        {"A", core::ltSerial, "0", 1, {"IDS_11"}},       // no COM port 0
        {"A", 3, "anything", 1, {}},                     // other link types: no address check here
    };
    for (const auto &c : cases) {
        V got;
        for (const char *id : engine::ScaleRowProblems(c.title, c.type, c.address, c.key))
            got.emplace_back(id);
        EXPECT_EQ(got, c.ids) << c.title << "|" << c.type << "|" << c.address;
    }
}

} // namespace
