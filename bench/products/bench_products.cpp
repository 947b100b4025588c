// The product catalogue over 100,000 products against a bare query of the same rows (plain program,
// run by hand; see docs/performance.md, "The product catalogue").
//
//   bench_products [rounds = 7]
//
// It builds a program folder with the shipped databases and a user database of 100,000 products, then
// alternates two kinds of fresh processes (each its own first open): "bare" steps the catalogue's own
// query through every row reading every column; "window" opens the catalogue window on the offscreen
// platform (window made, query run into its data set, shown and painted), types "12" into its filter
// bar, clears it and scrolls the grid to the last row. Each child also reports how many rows' texts the
// grid asked for while it was opened and scrolled to the end.
#include "base/unitAppPath.h"
#include "core/unitDataServices.h"
#include "core/unitSharedQueries.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "plu/unitPluCard.h"
#include "plu/unitPluList.h"
#include "products/frmPLUForm.h"
#include "scalefiles/scaletext.h"
#include "startup/dmMainData.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIdentityProxyModel>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Sets both how many products MakeProducts inserts and the row count that Bare and Window require,
// so a short catalogue fails the run instead of giving a faster figure.
constexpr int kProducts = 100000;

const char *const kPassword = TALEKO_BENCH_PASSWORD;

// Exits with status 1; in a child this makes pclose in Run return nonzero, so the parent fails as
// well.
void Fail(const std::string &what) {
    std::cerr << "bench_products: " << what << "\n";
    std::exit(1);
}

// Inserts every product inside one transaction that commits once at the end; rows are numbered 1
// to kProducts.
void MakeProducts(const QString &path) {
    db::Connection conn;
    if (!conn.Open(path.toStdString(), kPassword).ok())
        Fail("cannot open " + path.toStdString());
    db::Transaction tr(conn);
    // A fixed seed, so every run builds the same catalogue and the filter keeps the same rows.
    std::mt19937 random(7);
    const char *words[] = {"Молоко", "сыр", "Хлеб", "масло", "Kefir", "йогурт", "Сметана", "творог"};
    for (int i = 1; i <= kProducts; ++i) {
        core::PluValues v = plu::StandardProduct();
        v.pluNum = i;
        v.codeNum = int64_t(random() % 1000000);
        v.pluPrice = int64_t(random() % 15999999);
        v.mainGroup = int(random() % 100);
        v.labelFmt = 1 + int(random() % 3);
        v.barFmt = 1;
        v.uptimeDay = int(random() % 30);
        v.uptime = core::FormatShelfLife(v.uptimeDay, 0, 0);
        // Every third product gets a sale date; for example, i = 3 gives 2023-04-04 03:03:00.
        if (i % 3 == 0)
            v.datSale = db::DateTime{2020 + i % 10, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0};
        v.pluNameWatch =
            std::string(words[random() % 8]) + " " + words[random() % 8] + " " + std::to_string(i);
        v.pluNameScale = *scalefiles::MakeScaleTextLine(v.pluNameWatch, 1);
        v.pluContWatch = std::string(words[random() % 8]) + ", " + words[random() % 8];
        v.pluContScale = *scalefiles::MakeScaleTextLine(v.pluContWatch, 0);
        if (!core::cmdInsertPLU(conn, v).ok())
            Fail("insert");
    }
    if (!tr.Commit().ok())
        Fail("commit");
}

// The catalogue's query stepped through every row, every column read without copies.
double Bare(const QString &home) {
    // Runs in its own process; the database is opened before the timer starts, so the open is not
    // in the figure.
    db::Connection conn;
    if (!conn.Open((home + "/BASES/Taleko.mdb").toStdString(), kPassword).ok())
        Fail("open");
    QElapsedTimer t;
    t.start();
    db::Statement st(conn, plu::kPluListSql);
    (void)st.Bind("decimal", 100);
    size_t bytes = 0;
    int64_t sum = 0;
    int rows = 0;
    // Reads each column through the accessor for its type; columns of any other type fall to
    // default and are not read.
    while (st.Next()) {
        ++rows;
        for (int c = 0; c < st.ColumnCount(); ++c) {
            switch (st.ColumnType(c)) {
            case db::ValueType::Integer:
                sum += st.ColumnInt64(c);
                break;
            case db::ValueType::Real:
                sum += int64_t(st.ColumnDouble(c));
                break;
            case db::ValueType::Text:
                bytes += st.ColumnText(c).size();
                break;
            default:
                break;
            }
        }
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // Checked after the timer stopped, so the check costs nothing in the figure.
    if (rows != kProducts || !st.status().ok())
        Fail("bare query read " + std::to_string(rows) + " rows");
    // Prints an empty string either way; it only uses sum and bytes so that the column reads have
    // an effect that must be kept.
    std::cerr << (sum + int64_t(bytes) == 42 ? "" : "");
    return ms;
}

// Counts the rows whose texts the grid asks for.
class CountingModel : public QIdentityProxyModel {
public:
    // Records the row of every display request and passes the request through unchanged; rows is
    // mutable because data is const.
    QVariant data(const QModelIndex &index, int role) const override {
        if (role == Qt::DisplayRole)
            rows.insert(index.row());
        return QIdentityProxyModel::data(index, role);
    }
    mutable QSet<int> rows;
};

// A fixed three passes of the event loop, so that events posted while handling earlier ones, such
// as paints, are also handled before a timer is read.
void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The window child; only this child creates a QApplication, so the bare child never pays for one.
int Window(const QString &home, int argc, char **argv) {
    QApplication app(argc, argv);
    SetAppPath(home);
    TMainData data;
    if (!data.OpenDatabases(kBuiltInLanguage, false))
        Fail("databases");
    WorkMode = 3000;

    QElapsedTimer t;
    t.start();
    // The open figure covers making the window, running its query, showing it and the events that
    // follow.
    auto form = std::make_unique<TPLUForm>();
    form->resize(1000, 700);
    form->show();
    Settle();
    const double open = double(t.nsecsElapsed()) / 1e6;
    // The data set must hold every product; fewer rows would make the open figure look faster.
    if (form->qryPLU.RecordCount() != kProducts)
        Fail("the window holds " + std::to_string(form->qryPLU.RecordCount()) + " rows");

    t.restart();
    form->teFilterParam->setText(QStringLiteral("12"));
    Settle();
    const double filter = double(t.nsecsElapsed()) / 1e6;
    // Read before the filter is cleared; clearing restores the full list, outside any timer,
    // before the scroll is measured.
    const int filtered = form->grPLU->RowCount();
    form->teFilterParam->clear();
    Settle();

    t.restart();
    form->grPLU->Table().scrollToBottom();
    Settle();
    const double scroll = double(t.nsecsElapsed()) / 1e6;

    // The same again through a counting model: rows whose texts were asked for.
    CountingModel counter;
    // The counting proxy wraps the list's own model, so the grid asks for the same texts as before
    // while each asked row is recorded.
    counter.setSourceModel(&form->PLUList().Model());
    form->grPLU->SetModel(&counter);
    form->grPLU->Table().scrollToTop();
    Settle();
    const int openRows = int(counter.rows.size());
    counter.rows.clear();
    form->grPLU->Table().scrollToBottom();
    Settle();
    const int scrollRows = int(counter.rows.size());
    // The grid gets its own model back before the window is destroyed, so the grid never refers to
    // counter.
    form->grPLU->SetModel(&form->PLUList().Model());

    // Six numbers on one line, which the parent reads with sscanf.
    std::printf("%.2f %.2f %.2f %d %d %d\n", open, filter, scroll, filtered, openRows, scrollRows);
    form.reset();
    return 0;
}

struct Stats {
    double min, median, max;
};
// Takes a copy and sorts it; with an even count the median is the upper of the two middle values.
// The vector must not be empty; rounds is at least 1.
Stats Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// Collects the child's whole standard output; a nonzero exit status from the child fails the run.
std::string Run(const std::string &command) {
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        Fail("cannot run " + command);
    char buf[256];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    if (pclose(p) != 0)
        Fail(command + " failed");
    return out;
}

} // namespace

int main(int argc, char **argv) {
    // Child modes: argv[2] is the program folder that the parent built.
    if (argc >= 3 && std::string(argv[1]) == "bare") {
        std::printf("%.2f\n", Bare(QString::fromLocal8Bit(argv[2])));
        return 0;
    }
    if (argc >= 3 && std::string(argv[1]) == "window")
        return Window(QString::fromLocal8Bit(argv[2]), argc, argv);

    // atoi gives 0 for text that is not a number, so junk or 0 becomes one round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir home;
    // Builds the folders that the program expects; the shipped databases go into DATA.
    for (const char *folder : {"DATA", "BASES", "LANGUAGE", "PIC"})
        QDir(home.path()).mkdir(QString::fromLatin1(folder));
    for (const char *file : {"Data.mdb", "Default.mdb"})
        if (!QFile::copy(QStringLiteral(TALEKO_BENCH_DATA_DIR "/") + file,
                         home.filePath(QStringLiteral("DATA/") + file)))
            Fail("copy");
    // The user database starts as a copy of Default.mdb and is then filled with the products.
    QFile::copy(home.filePath("DATA/Default.mdb"), home.filePath("BASES/Taleko.mdb"));
    MakeProducts(home.filePath("BASES/Taleko.mdb"));
    // The user registry file that the children read through TALEKO_USER_REGISTRY; it sets the
    // language to RUS.
    QFile registry(home.filePath("user.ini"));
    if (!registry.open(QIODevice::WriteOnly) ||
        registry.write("[SOFTWARE/Taleko/Pondera3]\nLanguage=RUS\n") < 0)
        Fail("registry");
    registry.close();

    // The absolute path of this program, so the shell runs this same program as each child.
    const std::string self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toStdString();
    const std::string env = "QT_QPA_PLATFORM=offscreen TALEKO_USER_REGISTRY='" +
                            home.filePath("user.ini").toStdString() + "' TALEKO_MACHINE_REGISTRY='" +
                            home.filePath("machine.ini").toStdString() + "' ";
    // The children's standard error is discarded, so only the figures reach the parent's pipe.
    const std::string where = " '" + home.path().toStdString() + "' 2>/dev/null";
    std::vector<double> bare, open, filter, scroll;
    int filtered = 0, openRows = 0, scrollRows = 0;
    // Each round runs one bare child and then one window child, each a fresh process, so drift
    // affects both kinds alike.
    for (int r = 0; r < rounds; ++r) {
        bare.push_back(std::stod(Run(env + "'" + self + "' bare" + where)));
        const std::string out = Run(env + "'" + self + "' window" + where);
        double o = 0, f = 0, s = 0;
        // The three counts are overwritten each round, so the ones printed come from the last
        // round.
        if (std::sscanf(out.c_str(), "%lf %lf %lf %d %d %d", &o, &f, &s, &filtered, &openRows, &scrollRows) !=
            6)
            Fail("window child said: " + out);
        open.push_back(o);
        filter.push_back(f);
        scroll.push_back(s);
    }
    auto show = [](const char *what, const std::vector<double> &v) {
        const Stats s = Of(v);
        std::printf("%-34s min %8.1f  median %8.1f  max %8.1f ms\n", what, s.min, s.median, s.max);
    };
    std::printf("%d products, %d rounds, fresh processes, interleaved\n", kProducts, rounds);
    show("bare query (all rows, all columns)", bare);
    show("catalogue opened and painted", open);
    show("filter \"12\" typed", filter);
    show("scrolled to the last row", scroll);
    // The cost of the window over the bare query, as a ratio of the medians.
    std::printf("open / bare (medians): %.2fx\n", Of(open).median / Of(bare).median);
    std::printf(
        "rows the filter kept: %d; rows whose texts were read: %d on opening, %d scrolling to the end\n",
        filtered, openRows, scrollRows);
    return 0;
}
