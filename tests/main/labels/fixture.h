// What the label tests share: the program's built-in scale fonts and bar stripes, fixed drawing
// options (clock, decimal separator, price decimals), private copies of the shipped databases, and a
// document builder for single elements.
#pragma once

#include "base/unitPictures.h"
#include "db/statement.h"
#include "labels/labelLoader.h"
#include "labels/labelRenderer.h"
#include "support/shipped_db.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace labeltest {

inline const labels::LabelResources &Resources() {
    static const labels::LabelResources resources = [] {
        std::array<QImage, labels::kScaleFontCount> strips;
        for (int n = 1; n <= labels::kScaleFontCount; ++n)
            strips[size_t(n - 1)] = TMainPictures::Instance().BuiltIn(
                QStringLiteral("std_") + QString::fromLatin1(labels::kScaleFonts[size_t(n - 1)].picture));
        return labels::LabelResources(strips, TMainPictures::Instance().Bar());
    }();
    return resources;
}

// 5 March 2024, 14:07:09; a point; two price decimals; working mode 3000.
inline labels::RenderOptions Options() {
    labels::RenderOptions o;
    o.values.now = {2024, 3, 5, 14, 7, 9};
    o.values.decimalSeparator = ".";
    o.values.priceDecimal = 2;
    o.workMode = 3000;
    o.sampleCertCode = "АЯ45";
    return o;
}

// Private copies of the shipped reference database and empty user database.
class Databases {
public:
    Databases() {
        Open("Data.mdb", reference);
        Open("Default.mdb", user);
    }
    labels::PreviewConnections Connections() { return {&user, &reference, nullptr}; }
    void Exec(db::Connection &conn, const std::string &sql, const db::Params &params = {}) {
        const db::Status s = params.empty() ? conn.Exec(sql) : conn.Exec(sql, params);
        ASSERT_TRUE(s.ok()) << s.message() << "\n" << sql;
    }
    int64_t Scalar(db::Connection &conn, const std::string &sql) {
        db::Statement st(conn, sql);
        return st.Next() ? st.Column(0).AsInt64() : -1;
    }
    int64_t LabelId(db::Connection &conn, int num) {
        return Scalar(conn, "SELECT LABEL_ID FROM TBL_LABEL WHERE NUM = " + std::to_string(num));
    }

    db::Connection reference, user;

private:
    void Open(const std::string &name, db::Connection &conn) {
        const db::Status s = testsupport::OpenShippedCopy(name, dir_.Path(name), conn);
        EXPECT_TRUE(s.ok()) << s.message();
    }
    testsupport::TempDir dir_;
};

// A document of one placed element on a 90 mm label.
inline labels::LabelDocument OneElement(const labels::LabelElement &element,
                                        labels::PreviewSource source = labels::psPlaceholders) {
    labels::LabelDocument doc;
    doc.format.sizeId = 7;
    doc.format.elements.push_back(element);
    doc.source = source;
    return doc;
}

inline labels::LabelElement Element(int64_t num, int64_t type, int64_t x, int64_t y, int64_t l, int64_t h,
                                    int64_t param) {
    labels::LabelElement e;
    e.num = num;
    e.paramType = type;
    e.x = x;
    e.y = y;
    e.l = l;
    e.h = h;
    e.param = param;
    e.side = num > 32 && num <= 64 ? labels::lsTotals : labels::lsMain;
    return e;
}

// The dots of a picture that are not white, by colour.
inline std::map<QRgb, int> Colours(const QImage &picture) {
    std::map<QRgb, int> out;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != labels::kWhite)
                ++out[picture.pixel(x, y)];
    return out;
}

} // namespace labeltest
