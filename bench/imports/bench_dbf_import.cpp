// The product import of a dBase file of 100,000 products, pressed from the import window's button
// with its real progress bar, against a bare SQL insert of the same rows in one transaction.
//
//   QT_QPA_PLATFORM=offscreen bench_dbf_import [rounds = 5] [products = 100000]
//
// With BENCH_NO_WINDOW=1 the import runs without its window (reading the file and importing, no
// bars), to tell the window's share from the import's.
// Each round runs both on a fresh copy of the empty user database, alternating which goes first, and
// prints min / median / max of each and of their ratio. The bare insert gets its values ready-made
// (texts already decoded and packed): it is the floor of writing those rows.
#include "../../tests/main/imports/dbf_fixture.h"

#include "base/unitAppPath.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "dialogs/scripteddialogs.h"
#include "importforms/frmImportForm.h"
#include "imports/importText.h"
#include "startup/dmMainData.h"
#include "support/programhome.h"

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

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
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

    // The bare insert's rows, ready to bind.
    struct Row {
        std::string name, nameScale, cont, contScale, adv, advScale, id;
        int64_t price;
        int plu, group;
    };
    std::vector<Row> rows;
    for (const auto &r : records) {
        const auto &v = r.values;
        const std::string cont = v.at("PRD_CMP1"), adv = v.at("PRD_INF1");
        rows.push_back({v.at("PRD_NAME"), imports::PackImportText(v.at("PRD_NAME")), cont, imports::PackImportText(cont),
                        adv, imports::PackImportText(adv), v.at("PRD_ID"),
                        *imports::PriceHundredths(std::string_view(v.at("PRD_PRCE"))), std::stoi(v.at("PRD_PLU")),
                        std::stoi(v.at("GRP_ID"))});
    }

    std::vector<double> window, bare, ratio;
    for (int round = 0; round < rounds; ++round) {
        double w = 0, b = 0;
        for (int half = 0; half < 2; ++half) {
            const bool windowFirst = round % 2 == 0;
            const bool runWindow = (half == 0) == windowFirst;
            const QString base = QStringLiteral("BASES/run%1%2.mdb").arg(round).arg(half);
            home.AddUserBase(QFileInfo(base).fileName());
            db::Connection &conn = data.BaseConnect;
            if (!conn.Open(home.Path(base.toStdString()), testsupport::kPassword).ok())
                return 1;
            if (runWindow && qEnvironmentVariableIsSet("BENCH_NO_WINDOW")) {
                imports::DbfTable table;
                std::string why;
                const auto t0 = Clock::now();
                table.Open(file, why);
                const auto t1 = Clock::now();
                maindata::NoProgress none;
                const imports::DbfImportResult result =
                    imports::ImportDbfProducts(conn, table, {}, DataModuleTexts(), none);
                if (!result.status.ok())
                    std::fprintf(stderr, "import failed: %s\n", result.status.message().c_str());
                w = Seconds(t0);
                std::printf("reading the file %.3f s\n", std::chrono::duration<double>(t1 - t0).count());
            } else if (runWindow) {
                TImportForm form;
                form.show();
                QApplication::processEvents();
                script.Reply(dialogs::Answer::Ok);
                const auto t0 = Clock::now();
                form.btnLoad->click();
                w = Seconds(t0);
                if (form.vtImport.rowCount() != count) {
                    std::fprintf(stderr, "the import wrote %d rows\n", form.vtImport.rowCount());
                    return 1;
                }
            } else {
                const auto t0 = Clock::now();
                db::Transaction tr(conn);
                db::Statement insert(conn, R"(INSERT INTO TBL_PLU (PLU_NUM, PLU_STAT, LABEL_FMT, BAR_FMT, BAR_PR,
                    PLU_PRICE, PACK_WEIG, MAIN_GROUP, DAT_SALE, SERT_CODE, PLU_NAME_WATCH, PLU_NAME_SCALE,
                    PLU_CONT_WATCH, PLU_CONT_SCALE, ADVERT_WATCH, ADVERT_SCALE, UPTIMEDAY, UPTIMEHOUR, UPTIMEMIN,
                    UPTIME, CODE_NUM, "1C_CODE") VALUES (:plu, 0, 1, 1, 0, :price, 0, :grp, NULL, '', :name,
                    :name_scale, :cont, :cont_scale, :adv, :adv_scale, 5, 0, 0, '5 дн.', :plu, :id))");
                for (const Row &r : rows) {
                    (void)insert.Reset();
                    (void)insert.BindAll({{"plu", r.plu}, {"price", r.price}, {"grp", r.group}, {"name", r.name},
                                          {"name_scale", db::Value::Blob(r.nameScale)}, {"cont", r.cont},
                                          {"cont_scale", db::Value::Blob(r.contScale)}, {"adv", r.adv},
                                          {"adv_scale", db::Value::Blob(r.advScale)}, {"id", r.id}});
                    if (!insert.Exec().ok())
                        return 1;
                }
                if (!tr.Commit().ok())
                    return 1;
                b = Seconds(t0);
            }
            conn.Close();
        }
        window.push_back(w);
        bare.push_back(b);
        ratio.push_back(w / b);
        std::printf("round %d: window %.3f s, bare %.3f s, %.2fx (load %.1f)\n", round + 1, w, b, w / b, LoadAverage());
        std::fflush(stdout);
    }
    const Stats ws = Of(window), bs = Of(bare), rs = Of(ratio);
    std::printf("%d products, %d rounds: window %.3f / %.3f / %.3f s, bare %.3f / %.3f / %.3f s, "
                "ratio %.2f / %.2f / %.2f (min / median / max), load %.1f\n",
                count, rounds, ws.min, ws.median, ws.max, bs.min, bs.median, bs.max, rs.min, rs.median, rs.max,
                LoadAverage());
    SetAppPath({});
    return 0;
}
