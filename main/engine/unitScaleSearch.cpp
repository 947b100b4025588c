#include "unitScaleSearch.h"

#include "core/dmMainDataQueries.h"
#include "core/dmMainServices.h"

namespace exchange {

namespace {

bool Known(db::Connection &conn, int typeId, const std::string &addr) {
    db::Statement q = maindata::qryFindConfCon(conn, typeId, addr, 0);
    return q.Next();
}

} // namespace

bool SearchScales(TDornExchange &engine, maindata::Progress &progress, db::Connection &conn, HWND window,
                  const std::vector<std::string> &serialPorts, const std::string &findTitle) {
    int found = 1; // number for the titles of the scales added by this search
    for (const std::string &name : serialPorts) {
        if (name.size() <= 3)
            continue;
        const std::string number = name.substr(3);
        if (!engine.IsScaleOnline(1, number) || Known(conn, 1, number))
            continue;
        if (maindata::cmdAddConf(conn, 1, findTitle + std::to_string(found), number).ok())
            ++found;
    }
    return engine.SearchScales(progress, window, [&](const std::string &address) {
        if (Known(conn, 2, address))
            return;
        std::string title = findTitle + " " + std::to_string(found);
        for (;;) {
            bool taken = false;
            if (!maindata::IsTitleTaken(conn, maindata::tkConf, 0, title, 0, taken).ok() || !taken)
                break;
            title += "_";
        }
        if (maindata::cmdAddConf(conn, 2, title, address).ok())
            ++found;
    });
}

} // namespace exchange
