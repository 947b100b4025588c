// The product import of a dBase file of 100,000 products, pressed from the import window's button
// with its real progress bar, against a bare SQL insert of the same rows in one transaction.
//
//   QT_QPA_PLATFORM=offscreen bench_dbf_import [rounds = 5] [products = 100000]
//
// With BENCH_NO_WINDOW=1 the import runs without its window (reading the file and importing, no
// bars), to tell the window's share from the import's.
// Each round runs both on a fresh copy of the empty user database, alternating which goes first, and
// prints min / median / max of each and of their ratio; then as many rounds of first uses, each in a
// fresh process. The bare insert is the floor of writing those rows: its values are ready-made
// (texts already decoded and packed), and it calls the database library directly with one prepared
// statement, positional parameters and texts bound without a copy.
#include "../../tests/main/imports/dbf_fixture.h"

#include "base/unitAppPath.h"
#include "bench_support.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "dialogs/scripteddialogs.h"
#include "importforms/frmImportForm.h"
#include "imports/importText.h"
#include "startup/dmMainData.h"
#include "support/programhome.h"

#include <sqlite3.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

struct Stats {
    double min, median, max;
};
Stats Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

std::vector<dbffixture::Record> Products(int count) {
    std::vector<dbffixture::Record> records;
    records.reserve(size_t(count));
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        records.push_back({{{"PRD_ID", "1C-" + n},
                            {"PRD_NAME", "Колбаса варёная «Докторская» № " + n},
                            {"PRD_PLU", n},
                            {"PRD_CODE", n},
                            {"PRD_PRCE", std::to_string(100 + i % 900) + ",5" + std::to_string(i % 10)},
                            {"GRP_ID", std::to_string(i % 50)},
                            {"PRD_LIFE", "5"},
                            {"PRD_CMP1", "Свинина, говядина, вода, соль, специи"},
                            {"PRD_INF1", "Хранить при температуре от 0 до 6 °C"}}});
    }
    return records;
}

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The bare insert's rows, ready to bind.
struct Row {
    std::string name, nameScale, cont, contScale, adv, advScale, id;
    int64_t price;
    int plu, group;
};

// One transaction, one prepared statement, positional parameters, texts bound in place.
bool BareInsert(sqlite3 *db, const std::vector<Row> &rows) {
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt *st = nullptr;
    static const char kSql[] = R"(INSERT INTO TBL_PLU (PLU_NUM, PLU_STAT, LABEL_FMT, BAR_FMT, BAR_PR,
        PLU_PRICE, PACK_WEIG, MAIN_GROUP, DAT_SALE, SERT_CODE, PLU_NAME_WATCH, PLU_NAME_SCALE,
        PLU_CONT_WATCH, PLU_CONT_SCALE, ADVERT_WATCH, ADVERT_SCALE, UPTIMEDAY, UPTIMEHOUR, UPTIMEMIN,
        UPTIME, CODE_NUM, "1C_CODE") VALUES (?1, 0, 1, 1, 0, ?2, 0, ?3, NULL, '', ?4, ?5, ?6, ?7, ?8, ?9,
        5, 0, 0, '5 дн.', ?1, ?10))";
    if (sqlite3_prepare_v2(db, kSql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (const Row &r : rows) {
        sqlite3_bind_int(st, 1, r.plu);
        sqlite3_bind_int64(st, 2, r.price);
        sqlite3_bind_int(st, 3, r.group);
        sqlite3_bind_text(st, 4, r.name.data(), int(r.name.size()), SQLITE_STATIC);
        sqlite3_bind_blob(st, 5, r.nameScale.data(), int(r.nameScale.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 6, r.cont.data(), int(r.cont.size()), SQLITE_STATIC);
        sqlite3_bind_blob(st, 7, r.contScale.data(), int(r.contScale.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 8, r.adv.data(), int(r.adv.size()), SQLITE_STATIC);
        sqlite3_bind_blob(st, 9, r.advScale.data(), int(r.advScale.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 10, r.id.data(), int(r.id.size()), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) {
            ok = false;
            break;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const std::string first = benchsupport::TakeFirstArg(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;

    testsupport::ProgramHome home;
    if (!home.Prepare())
        return 1;
    SetAppPath(home.path());
    qputenv("TALEKO_USER_REGISTRY", QFile::encodeName(home.filePath("user.ini")));
    dialogs::ScriptedDialogs script;
    script.SetFailureHandler([](const QString &) {});
    dialogs::Dialogs::Installer use(script);
    TMainData data;
    if (!data.DataConnect.Open(home.Path("DATA/Data.mdb"), testsupport::kPassword).ok() ||
        !data.LoadSettings(ckReference))
        return 1;

    const std::vector<dbffixture::Record> records = Products(count);
    const std::string file = home.Path("goods.dbf");
    dbffixture::WriteFile(file, dbffixture::MakeTable(dbffixture::ProductFields(22), records,
                                                      imports::CodePage::kWindows1251, 0xC9));
    SystemSettings.IMPORTpath = QString::fromStdString(file);
    SystemSettings.DBFcharset = 2;

    std::vector<Row> rows;
    for (const auto &r : records) {
        const auto &v = r.values;
        const std::string cont = v.at("PRD_CMP1"), adv = v.at("PRD_INF1");
        rows.push_back({v.at("PRD_NAME"), imports::PackImportText(v.at("PRD_NAME")), cont,
                        imports::PackImportText(cont), adv, imports::PackImportText(adv), v.at("PRD_ID"),
                        *imports::PriceHundredths(std::string_view(v.at("PRD_PRCE"))),
                        std::stoi(v.at("PRD_PLU")), std::stoi(v.at("GRP_ID"))});
    }

    // One run of the import (from the window, or without it) or of the bare insert, on a fresh copy
    // of the empty user database; its seconds, or a negative value when it failed.
    int runs = 0;
    auto run = [&](bool importing) -> double {
        const QString base = QStringLiteral("BASES/run%1.mdb").arg(runs++);
        home.AddUserBase(QFileInfo(base).fileName());
        db::Connection &conn = data.BaseConnect;
        if (!conn.Open(home.Path(base.toStdString()), testsupport::kPassword).ok())
            return -1;
        double seconds = -1;
        if (importing && qEnvironmentVariableIsSet("BENCH_NO_WINDOW")) {
            imports::DbfTable table;
            std::string why;
            const auto t0 = Clock::now();
            table.Open(file, why);
            const auto t1 = Clock::now();
            core::NoProgress none;
            const imports::DbfImportResult result =
                imports::ImportDbfProducts(conn, table, {}, DataModuleTexts(), none);
            if (!result.status.ok())
                std::fprintf(stderr, "import failed: %s\n", result.status.message().c_str());
            seconds = Seconds(t0);
            std::printf("reading the file %.3f s\n", std::chrono::duration<double>(t1 - t0).count());
        } else if (importing) {
            TImportForm form;
            form.show();
            QApplication::processEvents();
            script.Reply(dialogs::Answer::Ok);
            const auto t0 = Clock::now();
            form.btnLoad->click();
            seconds = Seconds(t0);
        } else {
            const auto t0 = Clock::now();
            if (BareInsert(conn.Handle(), rows))
                seconds = Seconds(t0);
        }
        db::Statement written(conn, "SELECT COUNT(*) FROM TBL_PLU");
        if (!written.Next() || written.ColumnInt64(0) != count) {
            std::fprintf(stderr, "%s wrote %lld products\n", importing ? "the import" : "the bare insert",
                         (long long)written.ColumnInt64(0));
            seconds = -1;
        }
        written = db::Statement();
        conn.Close();
        return seconds;
    };

    if (!first.empty()) {
        const double seconds = run(first == "import");
        if (seconds < 0)
            return 1;
        benchsupport::PrintFirst(seconds * 1000);
        return 0;
    }

    std::printf("%s\n", benchsupport::Load().c_str());
    std::vector<double> window, bare;
    for (int round = 0; round < rounds; ++round) {
        double w = 0, b = 0;
        for (int half = 0; half < 2; ++half) {
            const bool importing = (half == 0) == (round % 2 == 0);
            const double seconds = run(importing);
            if (seconds < 0)
                return 1;
            (importing ? w : b) = seconds;
        }
        window.push_back(w);
        bare.push_back(b);
        std::printf("round %d: import %.3f s, bare %.3f s, %.2fx (load %.1f)\n", round + 1, w, b, w / b,
                    LoadAverage());
        std::fflush(stdout);
    }
    const Stats ws = Of(window), bs = Of(bare);
    const benchsupport::Spread rs = benchsupport::PairedRatios(window, bare);
    std::printf("%d products, %d warm rounds: import %.3f / %.3f / %.3f s, bare %.3f / %.3f / %.3f s, "
                "ratio %.2f / %.2f / %.2f (min / median / max), %s\n",
                count, rounds, ws.min, ws.median, ws.max, bs.min, bs.median, bs.max, rs.min, rs.median,
                rs.max, benchsupport::Load().c_str());
    std::fflush(stdout);

    // First uses, each in a fresh process, interleaved.
    const std::vector<std::vector<benchsupport::Figures>> fresh =
        benchsupport::RunFreshRounds(rounds, {"import", "bare"}, {"1", std::to_string(count)});
    const std::vector<double> fi = benchsupport::Column(fresh[0]), fb = benchsupport::Column(fresh[1]);
    const benchsupport::Spread fr = benchsupport::PairedRatios(fi, fb);
    std::printf(
        "%d products, %d first runs in fresh processes: import %s, bare %s, ratio %.2f / %.2f / %.2f, %s\n",
        count, rounds, benchsupport::Show(benchsupport::SpreadOf(fi)).c_str(),
        benchsupport::Show(benchsupport::SpreadOf(fb)).c_str(), fr.min, fr.median, fr.max,
        benchsupport::Load().c_str());
    SetAppPath({});
    return 0;
}
