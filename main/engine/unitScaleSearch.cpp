#include "unitScaleSearch.h"

#include "core/unitDataServices.h"
#include "core/unitScaleAddress.h"
#include "core/unitSharedQueries.h"

namespace engine {

namespace {

bool Known(db::Connection &conn, core::LinkType typeId, const std::string &addr) {
    db::Statement q = core::qryFindConfCon(conn, typeId, addr, 0);
    return q.Next();
}

// Adds a found scale under "<findTitle> <n>", one "_" appended while another scale has that title, so
// titles stay unique across searches. An address that is not one of its link type's is not added.
void AddFound(db::Connection &conn, core::LinkType typeId, const std::string &address,
              const std::string &findTitle, int &found) {
    if (!core::IsScaleAddress(typeId, address) || Known(conn, typeId, address))
        return;
    std::string title = findTitle + " " + std::to_string(found);
    for (;;) {
        bool taken = false;
        if (!core::IsTitleTaken(conn, core::tkConf, 0, title, 0, taken).ok() || !taken)
            break;
        title += "_";
    }
    if (core::cmdAddConf(conn, typeId, title, address).ok())
        ++found;
}

} // namespace

bool SearchScales(TDornExchange &engine, core::Progress &progress, db::Connection &conn, HWND window,
                  const std::vector<std::string> &serialPorts, const std::string &findTitle) {
    int found = 1; // number for the titles of the scales added by this search
    for (const std::string &name : serialPorts) {
        if (name.size() <= 3)
            continue;
        const std::string number = name.substr(3);
        if (core::IsComNumber(number) && engine.IsScaleOnline(core::ltSerial, number))
            AddFound(conn, core::ltSerial, number, findTitle, found);
    }
    return engine.SearchScales(progress, window, [&](const std::string &address) {
        AddFound(conn, core::ltLan, address, findTitle, found);
    });
}

} // namespace engine
