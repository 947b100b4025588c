#include "dmMainData.h"

#include "base/unitAppPath.h"
#include "base/unitPictures.h"
#include "base/unitUtils.h"
#include "core/unitMainDataTexts.h"
#include "core/unitSharedQueries.h"
#include "db/cipher.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "db/unocase.h"
#include "files/boundedfile.h"
#include "lang/qtlanguage.h"
#include "registry/registry.h"

#include <QDir>
#include <QFileInfo>

#include <future>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

int WorkMode = 3000;
QString LanguageCode;
QString LanguageFile;
bool TranslationMode = false;
QString HelpFolder;
TSystemSettings SystemSettings;
TCommonStrings CommonStrings;

namespace {

TMainData *g_instance = nullptr;

#ifndef TALEKO_DEFAULT_DB_PASSWORD
#define TALEKO_DEFAULT_DB_PASSWORD "tulipsanD"
#endif
const char *const kDefaultPassword = TALEKO_DEFAULT_DB_PASSWORD;
const QString kLf = QStringLiteral("\n\r"); // a line break inside a message
const QChar kQuote = QLatin1Char('"');
// The user setting naming the user database attached last (its full path), opened ahead at start-up.
const char *const kLastUserBase = "LastUserBase";

using Field = std::variant<int TSystemSettings::*, QString TSystemSettings::*>;
struct SettingKey {
    const char *key;
    Field field;
};

// The settings in the order they are loaded and saved.
const SettingKey kSettings[] = {
    {"COMbaud", &TSystemSettings::COMbaud},           {"COMparity", &TSystemSettings::COMparity},
    {"COMdatabits", &TSystemSettings::COMdatabits},   {"LANudp", &TSystemSettings::LANudp},
    {"SEARCHdelay", &TSystemSettings::SEARCHdelay},   {"BASEfile", &TSystemSettings::BASEfile},
    {"IMPORTpath", &TSystemSettings::IMPORTpath},     {"DBFcharset", &TSystemSettings::DBFcharset},
    {"PRICEdecimal", &TSystemSettings::PRICEdecimal}, {"SHOWprogress", &TSystemSettings::SHOWprogress},
    {"LANGnum", &TSystemSettings::LANGnum},           {"BASEver", &TSystemSettings::BASEver},
    {"PLUinsert", &TSystemSettings::PLUinsert},       {"BASEtype", &TSystemSettings::BASEtype},
    {"SHOWpic", &TSystemSettings::SHOWpic},           {"HELPRVfile", &TSystemSettings::HELPRVfile},
    {"HELPSRfile", &TSystemSettings::HELPSRfile},     {"HELPdefault", &TSystemSettings::HELPdefault},
    {"FONTdefault", &TSystemSettings::FONTdefault},   {"LOGclear", &TSystemSettings::LOGclear},
    {"LANGname", &TSystemSettings::LANGname},
};

// A reference database being opened ahead of time.
// The reference database and the user database it names, opened by a worker thread; each
// connection is used by one thread at a time (the worker until the result is taken over).
struct Opened {
    db::Status referenceStatus;
    db::Connection reference;
    QString userPath;
    db::Status userStatus;
    db::Connection user;
};
struct UserOpened {
    db::Status status;
    db::Connection connection;
};
struct Prefetch {
    QString path, password;
    std::future<Opened> result;
    std::future<void> cipher;
};
std::optional<Prefetch> g_prefetch;
// The user database opened ahead, once the reference database was taken over.
struct UserPrefetch {
    QString path, password;
    db::Connection connection;
};
std::optional<UserPrefetch> g_userPrefetch;

QString Quoted(const QString &text) {
    return kQuote + text + kQuote;
}

QString DbText(const db::Status &status) {
    return DatabaseFailureMessage(status);
}

// The file of a connection as the operator knows it.
QString FileOf(const db::Connection &connection) {
    return QDir::toNativeSeparators(QString::fromStdString(connection.Path()));
}

QString CanonicalOrClean(const QString &path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

} // namespace

QString DatabasePassword() {
    return ReadUserRegString(QStringLiteral("DatabasePassword"), QString::fromLatin1(kDefaultPassword));
}

void PrefetchReferenceBase() {
    const QString code = ReadUserRegString(QStringLiteral("Language"), QString());
    if (!IsLanguageCode(code))
        return; // the language is asked for first
    Prefetch prefetch;
    // The crypto library readies its page cipher while the keys are derived.
    prefetch.cipher = std::async(std::launch::async, db::PrepareCipherLibrary);
    prefetch.path = ProgramPath(LanguageFolder(code) + QStringLiteral("Data.mdb"));
    prefetch.password = DatabasePassword();
    // The user database attached last time is opened beside the reference database, so that the two
    // key derivations overlap; it is used only when the reference database names that same file.
    const QString lastUser = ReadUserRegString(QString::fromLatin1(kLastUserBase), QString());
    std::future<UserOpened> guess;
    if (!lastUser.isEmpty())
        guess = std::async(std::launch::async,
                           [path = lastUser.toStdString(), key = prefetch.password.toStdString()] {
                               UserOpened opened;
                               opened.status = opened.connection.Open(path, key);
                               return opened;
                           });
    prefetch.result = std::async(std::launch::async, [path = prefetch.path, password = prefetch.password,
                                                      lastUser, guess = std::move(guess)]() mutable {
        Opened opened;
        const std::string key = password.toStdString();
        opened.referenceStatus = opened.reference.Open(path.toStdString(), key);
        if (!opened.referenceStatus.ok())
            return opened;
        db::Statement setting = core::qrySysSystem(opened.reference, "BASEfile");
        if (!setting.Next())
            return opened;
        const QString stored = QString::fromStdString(setting.Column("VALUE").AsText());
        if (stored.isEmpty())
            return opened;
        opened.userPath = ProgramPath(stored);
        if (guess.valid() && opened.userPath == lastUser) {
            UserOpened user = guess.get();
            opened.userStatus = user.status;
            opened.user = std::move(user.connection);
        } else {
            opened.userStatus = opened.user.Open(opened.userPath.toStdString(), key);
        }
        return opened;
    });
    g_prefetch = std::move(prefetch);
}

TMainData::TMainData(QObject *parent)
    : QObject(parent), LangDispatcher(lang::Dispatcher::Instance()),
      siLangRT_MainData(QStringLiteral("TMainData"), LangDispatcher, this),
      siLangRT_Ver2(QStringLiteral("TVer2"), LangDispatcher, this),
      mainFormTexts_(QStringLiteral("TMainForm"), LangDispatcher, this) {
    g_instance = this;
    // A change refused because the user database has gone: the operator is told, and another one
    // attached, once control is back from the refused change.
    BaseConnect.SetFileLostHandler([this] {
        QMetaObject::invokeMethod(
            this, [this] { CheckUserBase(); }, Qt::QueuedConnection);
    });
    for (const core::MainDataText &t : core::MainDataTextTable())
        (IsOldImportText(t.id) ? siLangRT_Ver2 : siLangRT_MainData)
            .Add(QString::fromUtf8(t.id), QString::fromUtf8(t.text));
    mainFormTexts_.Add({
        {"IDS_205", "Невозможно загрузить иконки "},
        {"IDS_206", "будут загружены иконки по умолчанию."},
        {"IDS_207", "Сообщение: "},
    });
}

TMainData::~TMainData() {
    if (g_prefetch) {
        g_prefetch->result.wait();
        g_prefetch.reset();
    }
    g_userPrefetch.reset();
    if (g_instance == this)
        g_instance = nullptr;
}

TMainData *TMainData::Instance() {
    return g_instance;
}

namespace {

// The data module's component as the windowless code asks for it; without a data module the built-in
// table answers.
class TDataModuleTexts : public core::TextLookup {
public:
    std::string Text(std::string_view id) const override {
        if (const TMainData *data = TMainData::Instance()) {
            const lang::Translator &component =
                IsOldImportText(id) ? data->siLangRT_Ver2 : data->siLangRT_MainData;
            const QString text = component.Text(QString::fromUtf8(id.data(), qsizetype(id.size())));
            if (!text.isEmpty())
                return text.toStdString();
        }
        return builtIn_.Text(id);
    }

private:
    core::BuiltInTexts builtIn_;
};

} // namespace

bool IsOldImportText(std::string_view id) {
    return id.starts_with("strVER2_");
}

const core::TextLookup &DataModuleTexts() {
    static const TDataModuleTexts texts;
    return texts;
}

QString DatabaseFailureMessage(const db::Status &status, const QString &file) {
    return QString::fromStdString(core::DatabaseFailureText(status, DataModuleTexts(), file.toStdString()));
}

db::Connection *TMainData::ConnectionOf(int kind) {
    switch (kind) {
    case ckUser:
        return &BaseConnect;
    case ckReference:
        return &DataConnect;
    case ckTest:
        return &TryConnect;
    default:
        return nullptr;
    }
}

void TMainData::CloseConnection(db::Connection &connection) {
    if (connection.IsOpen())
        connection.Close();
}

bool TMainData::OpenJetDatabase(db::Connection &connection, const QString &path, const QString &password,
                                const QString &label, bool compact, const QString &shownPath) {
    CloseConnection(connection);
    const QString trimmed = label.trimmed();
    const QString spacedLabel = trimmed.isEmpty() ? QString() : QLatin1Char(' ') + trimmed;
    const QString resolved = ProgramPath(path);
    if (compact)
        CompactDatabase(resolved, password, label);
    // Connections opened ahead are taken over only for the same file and password, and only when
    // they opened; any other case opens (and reports) as usual, and drops what was opened ahead.
    if (g_prefetch) {
        Prefetch prefetch = std::move(*g_prefetch);
        g_prefetch.reset();
        Opened opened = prefetch.result.get();
        if (opened.referenceStatus.ok() && opened.userStatus.ok() && !opened.userPath.isEmpty())
            g_userPrefetch = UserPrefetch{opened.userPath, prefetch.password, std::move(opened.user)};
        if (&connection == &DataConnect && !compact && prefetch.path == resolved &&
            prefetch.password == password && opened.referenceStatus.ok()) {
            connection = std::move(opened.reference);
            return true;
        }
        g_userPrefetch.reset();
    } else if (g_userPrefetch) {
        UserPrefetch user = std::move(*g_userPrefetch);
        g_userPrefetch.reset();
        if (&connection == &BaseConnect && !compact && user.path == resolved && user.password == password) {
            connection = std::move(user.connection);
            return true;
        }
    }
    for (;;) {
        const db::Status status = connection.Open(resolved.toStdString(), password.toStdString());
        lastOpenError_ = status.code();
        if (status.ok())
            return true;
        if (status.code() != db::ErrorCode::Busy) {
            siLangRT_MainData.Error(Msg("IDS_19") + spacedLabel + QLatin1Char('!') + kLf +
                                    ProgramPath(shownPath) + kLf + kLf + Msg("IDS_12") +
                                    Quoted(DbText(status)));
            return false;
        }
        // Another program holds the file: it is there, only in use. The operator says when to try
        // again, or gives up; it is never taken for a missing file.
        if (siLangRT_MainData.Confirm(Msg("strBASE_BUSY").arg(ProgramPath(shownPath)) + kLf +
                                      Msg("strBASE_RETRY")) != dialogs::Answer::Yes)
            return false;
    }
}

bool TMainData::CompactDatabase(const QString &path, const QString &password, const QString &label) {
    const QString trimmed = label.trimmed();
    const QString spacedLabel = trimmed.isEmpty() ? QString() : QLatin1Char(' ') + trimmed;
    const QString resolved = ProgramPath(path);
    auto fail = [&](const QString &why) {
        siLangRT_MainData.Error(Msg("IDS_11") + spacedLabel + QLatin1Char('!') + kLf + kLf + kLf +
                                Msg("IDS_12") + Quoted(why));
        return false;
    };
    const QString target = CanonicalOrClean(resolved);
    for (db::Connection *c : {&BaseConnect, &DataConnect, &TryConnect}) {
        if (c->IsOpen() && CanonicalOrClean(QString::fromStdString(c->Path())) == target)
            return fail(Msg("strCOMPACT_OPEN").isEmpty() ? resolved : Msg("strCOMPACT_OPEN"));
    }
    // VACUUM rebuilds the file inside one transaction of its own: the file is either the old or the
    // new whole database, never half of each.
    db::Connection work;
    db::Status status = work.Open(resolved.toStdString(), password.toStdString());
    if (status.ok())
        status = work.Compact();
    work.Close();
    if (!status.ok())
        return fail(DbText(status));
    return true;
}

bool TMainData::GetSystemValue(const QString &key, QString &value, int kind) {
    db::Connection *connection = ConnectionOf(kind);
    if (!connection)
        return false;
    const std::string title = key.toStdString();
    db::Statement query = core::qrySysSystem(*connection, title);
    if (query.Next()) {
        value = QString::fromStdString(query.Column("VALUE").AsText());
        return true;
    }
    if (!query.status().ok()) // the table could not be read: not a missing key
        siLangRT_MainData.Error(Msg("strSETTING_READ_FAILED").arg(key, FileOf(*connection)) + kLf +
                                DbText(query.status()));
    else
        siLangRT_MainData.Error(Msg("IDS_3") + Quoted(key) + QLatin1Char('!'));
    return false;
}

bool TMainData::GetSystemInt(const QString &key, int &value, int kind) {
    QString text;
    if (!GetSystemValue(key, text, kind))
        return false;
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok) {
        siLangRT_MainData.Error(Msg("strSETTING_NOT_INT").arg(key, text));
        return false;
    }
    value = number;
    return true;
}

bool TMainData::SetSystemValue(const QString &key, const QString &value, int kind) {
    db::Connection *connection = ConnectionOf(kind);
    if (!connection)
        return false;
    const db::Status status = core::cmdSetSystem(*connection, key.toStdString(), value.toStdString());
    if (!status.ok()) { // the key may well be there: the file refused the change
        siLangRT_MainData.Error(Msg("strSETTING_WRITE_FAILED").arg(key, FileOf(*connection)) + kLf +
                                DbText(status));
        return false;
    }
    if (connection->Changes() == 0) {
        siLangRT_MainData.Error(Msg("strSETTING_NOT_WRITTEN").arg(key));
        return false;
    }
    return true;
}

bool TMainData::SetSystemInt(const QString &key, int value, int kind) {
    return SetSystemValue(key, QString::number(value), kind);
}

bool TMainData::LoadSettings(int kind) {
    for (const SettingKey &s : kSettings) {
        const QString key = QString::fromLatin1(s.key);
        if (const auto *intField = std::get_if<int TSystemSettings::*>(&s.field)) {
            if (!GetSystemInt(key, SystemSettings.*(*intField), kind))
                return false;
        } else {
            if (!GetSystemValue(key, SystemSettings.*std::get<QString TSystemSettings::*>(s.field), kind))
                return false;
        }
    }
    return true;
}

bool TMainData::SaveSettings(int kind) {
    db::Connection *connection = ConnectionOf(kind);
    if (!connection || !connection->IsOpen())
        return false;
    // The settings as they go to the file: integers in their decimal text.
    std::vector<std::pair<std::string, std::string>> settings; // key, text
    settings.reserve(std::size(kSettings));
    for (const SettingKey &s : kSettings) {
        const QString text = std::holds_alternative<int TSystemSettings::*>(s.field)
                                 ? QString::number(SystemSettings.*std::get<int TSystemSettings::*>(s.field))
                                 : SystemSettings.*std::get<QString TSystemSettings::*>(s.field);
        settings.emplace_back(s.key, text.toStdString());
    }
    // What the file holds, keys matched as the table matches them. When every key is there with the
    // same text (letter case counts) nothing is written: an unchanged start makes no write to the disk.
    {
        std::unordered_map<std::string, std::optional<std::string>> stored; // folded key -> text
        db::Statement rows = core::qrySysSystemAll(*connection);
        while (rows.Next()) {
            const db::Value value = rows.Column(1);
            stored[db::FoldText(rows.Column(0).AsText())] =
                value.type() == db::ValueType::Text ? std::optional(value.AsText()) : std::nullopt;
        }
        bool same = rows.status().ok();
        for (auto it = settings.cbegin(); same && it != settings.cend(); ++it) {
            const auto row = stored.find(db::FoldText(it->first));
            same = row != stored.end() && row->second == it->second;
        }
        if (same)
            return true;
        // Otherwise the writing below tells a missing key, a refused write or an unreadable table.
    }
    if (connection->ReadOnly()) {
        // An installed program's folder often can only be read: the program works with the settings
        // it read, and says so once for the file.
        const QString file = FileOf(*connection);
        if (!readOnlyToldFor_.contains(file)) {
            readOnlyToldFor_.insert(file);
            siLangRT_MainData.Warning(Msg("strSETTINGS_READ_ONLY").arg(file), dialogs::Buttons::Ok);
        }
        return false;
    }
    // One transaction for the 21 rows: one write to the disk instead of 21, and all or none of them.
    // Only rows holding another text are changed, so a refused write names a setting that had to be
    // written. The first failure ends it with its one message.
    db::Transaction transaction(*connection);
    if (!transaction.status().ok()) {
        siLangRT_MainData.Error(Msg("strSETTINGS_WRITE_FAILED").arg(FileOf(*connection)) + kLf +
                                DbText(transaction.status()));
        return false;
    }
    // Checked inside the transaction, so that a missing key is told as missing, not as unchanged.
    std::unordered_set<std::string> present; // folded keys
    {
        db::Statement rows = core::qrySysSystemAll(*connection);
        while (rows.Next())
            present.insert(db::FoldText(rows.Column(0).AsText()));
        if (!rows.status().ok()) {
            siLangRT_MainData.Error(Msg("strSETTINGS_WRITE_FAILED").arg(FileOf(*connection)) + kLf +
                                    DbText(rows.status()));
            return false;
        }
    }
    for (const auto &[key, text] : settings) {
        const QString name = QString::fromStdString(key);
        if (!present.contains(db::FoldText(key))) {
            siLangRT_MainData.Error(Msg("strSETTING_NOT_WRITTEN").arg(name));
            return false; // rolled back
        }
        const db::Status status = core::cmdSetSystemIfChanged(*connection, key, text);
        if (!status.ok()) { // the key is there: the file refused the change
            siLangRT_MainData.Error(Msg("strSETTING_WRITE_FAILED").arg(name, FileOf(*connection)) + kLf +
                                    DbText(status));
            return false; // rolled back
        }
    }
    const db::Status committed = transaction.Commit();
    if (!committed.ok()) {
        siLangRT_MainData.Error(Msg("strSETTINGS_WRITE_FAILED").arg(FileOf(*connection)) + kLf +
                                DbText(committed));
        return false;
    }
    return true;
}

bool TMainData::CheckBaseVersion(const QString &version, int type, int expectedType, const QString &name) {
    if (version != QLatin1String(kBaseVersion)) {
        siLangRT_MainData.Error(Msg("IDS_179") + name + kLf + Msg("IDS_180") + QLatin1String(kBaseVersion) +
                                Msg("IDS_181") + version);
        return false;
    }
    if (type == expectedType || WorkMode == 1000)
        return true;
    siLangRT_MainData.Error(Msg("IDS_179") + name + kLf + Msg("IDS_185") +
                            (expectedType == 1 ? Msg("IDS_182") : Msg("IDS_183")));
    return false;
}

QString TMainData::FindFirstUserBase() const {
    const QString folder = AppPath() + QStringLiteral("BASES/");
    const QStringList names = ListFileNames(folder, QStringLiteral("*.mdb"));
    if (names.isEmpty())
        return {};
    return folder + names.first(); // as the folder holds it: "Shop.MDB" stays "Shop.MDB"
}

void TMainData::TellIfReadOnly(const db::Connection &connection, const QString &shownPath) {
    if (!connection.IsOpen() || !connection.ReadOnly())
        return;
    const QString file = FileOf(connection);
    if (readOnlyToldFor_.contains(file))
        return;
    readOnlyToldFor_.insert(file);
    siLangRT_MainData.Warning(Msg("strBASE_READ_ONLY").arg(shownPath), dialogs::Buttons::Ok);
}

void TMainData::ReportRegistryProblems() {
    // The machine hive is read by the device library and the port list later on; a broken file is
    // told now, with the user's.
    registry::ListValues(registry::Hive::LocalMachine, "Serial");
    for (registry::Hive hive : {registry::Hive::CurrentUser, registry::Hive::LocalMachine}) {
        const QString problem = QString::fromLocal8Bit(registry::LastProblem(hive).c_str());
        if (problem.isEmpty() || registryProblemsTold_.contains(problem))
            continue;
        registryProblemsTold_.insert(problem);
        siLangRT_MainData.Warning(Msg("strREGISTRY_PROBLEM") + kLf + problem, dialogs::Buttons::Ok);
    }
}

bool TMainData::TryUserBase(const QString &path) {
    if (!OpenJetDatabase(BaseConnect, path, DatabasePassword(), Msg("IDS_135"), false, path))
        return false;
    QString version;
    int type = 0;
    const bool ok = GetSystemValue(QStringLiteral("BASEver"), version, ckUser) &&
                    GetSystemInt(QStringLiteral("BASEtype"), type, ckUser) &&
                    CheckBaseVersion(version, type, 2, Msg("IDS_138") + ProgramPath(path) + kQuote);
    if (!ok)
        CloseConnection(BaseConnect);
    return ok;
}

bool TMainData::RetryDefaultLanguage() {
    siLangRT_MainData.Information(Msg("IDS_128") + Quoted(kBuiltInLanguage));
    const bool ok = OpenDatabases(kBuiltInLanguage, false);
    if (!ok)
        siLangRT_MainData.Error(Msg("IDS_129") + Quoted(kBuiltInLanguage) + kLf + Msg("IDS_130"));
    return ok;
}

bool TMainData::AttachFallBackUserBase(bool showMessages) {
    const auto gaveUp = [this] { return lastOpenError_ == db::ErrorCode::Busy; };
    bool attached = false;
    {
        const QString first = FindFirstUserBase();
        if (!first.isEmpty()) {
            SystemSettings.BASEfile = first;
            siLangRT_MainData.Information(Msg("IDS_139") + Quoted(first));
            attached = TryUserBase(first);
            if (!attached && gaveUp())
                return false;
        }
    }
    if (!attached) {
        // A fresh copy of the empty user database, under a name no file has yet: an existing
        // database is never overwritten.
        const QString bases = AppPath() + QStringLiteral("BASES/");
        QDir().mkpath(bases);
        SystemSettings.BASEfile = FreeFileName(bases, QStringLiteral("Taleko"), QStringLiteral(".mdb"));
        const QString &path = SystemSettings.BASEfile;
        siLangRT_MainData.Information(Msg("IDS_144") + Quoted(path));
        try {
            CopyFileKeepDate(EmptyUserBase(LanguageCode), path);
        } catch (const FileCopyError &) {
            if (showMessages)
                siLangRT_MainData.Error(Msg("IDS_145") + Quoted(path) + kLf + Msg("IDS_130"));
            return false;
        }
        QString version;
        attached = OpenJetDatabase(BaseConnect, path, DatabasePassword(), Msg("IDS_135"), false, path) &&
                   SetSystemInt(QStringLiteral("BASEtype"), 2, ckUser) &&
                   GetSystemValue(QStringLiteral("BASEver"), version, ckUser) &&
                   CheckBaseVersion(version, 2, 2, Msg("IDS_138") + path + kQuote);
        if (!attached) {
            CloseConnection(BaseConnect);
            if (showMessages)
                siLangRT_MainData.Error(Msg("IDS_151") + Quoted(path) + kLf + Msg("IDS_130"));
            return false;
        }
    }
    return true;
}

bool TMainData::CheckUserBase() {
    if (!BaseConnect.IsOpen() || BaseConnect.CheckFile())
        return true;
    if (replacingBase_)
        return false;
    const QString lost = SystemSettings.BASEfile;
    if (openWindows_ > 0) {
        // Windows still show its rows: another database under them would take their changes for its
        // own rows. It is replaced once they are closed; meanwhile changes to it are refused.
        if (!lostBaseTold_)
            siLangRT_MainData.Error(Msg("strBASE_LOST").arg(lost) + kLf + Msg("strBASE_LOST_LATER"));
        lostBaseTold_ = true;
        return false;
    }
    replacingBase_ = true;
    if (!lostBaseTold_)
        siLangRT_MainData.Error(Msg("strBASE_LOST").arg(lost));
    lostBaseTold_ = false;
    CloseConnection(BaseConnect); // from now on nothing at all is written into the lost file
    lastOpenError_ = db::ErrorCode::Ok;
    if (AttachFallBackUserBase(true)) {
        TellIfReadOnly(BaseConnect, SystemSettings.BASEfile);
        SetSystemValue(QStringLiteral("BASEfile"), SystemSettings.BASEfile, ckReference);
        WriteUserRegString(QString::fromLatin1(kLastUserBase), QString::fromStdString(BaseConnect.Path()));
    }
    replacingBase_ = false;
    emit UserBaseReplaced();
    return false;
}

void TMainData::WindowOpening() {
    CheckUserBase();
    ++openWindows_;
}

void TMainData::WindowClosed() {
    if (openWindows_ > 0 && --openWindows_ == 0 && lostBaseTold_)
        QMetaObject::invokeMethod(
            this, [this] { CheckUserBase(); }, Qt::QueuedConnection);
}

bool TMainData::OpenDatabases(const QString &code, bool showMessages) {
    // 1-2: the language.
    LanguageCode = code.isEmpty() ? ReadUserRegString(QStringLiteral("Language"), QString()) : code;
    if (LanguageCode.isEmpty() && ChooseLanguage)
        LanguageCode = ChooseLanguage();
    if (!IsLanguageCode(LanguageCode))
        LanguageCode = kBuiltInLanguage; // none chosen, or no folder of LANGUAGE/

    // 3-5: the reference database and its settings.
    const QString folder = LanguageFolder(LanguageCode);
    const QString referencePath = folder + QStringLiteral("Data.mdb");
    HelpFolder = folder;
    if (!OpenJetDatabase(DataConnect, referencePath, DatabasePassword(), Msg("IDS_127"), false,
                         referencePath)) {
        if (lastOpenError_ == db::ErrorCode::Busy)
            return false; // in use, and the operator gave up: the program ends
        return showMessages ? RetryDefaultLanguage() : false;
    }
    if (!LoadSettings(ckReference))
        return showMessages ? RetryDefaultLanguage() : false;
    // 6: its version and type.
    if (!CheckBaseVersion(SystemSettings.BASEver, SystemSettings.BASEtype, 1,
                          Msg("IDS_134") + LanguageCode + kQuote))
        return false;
    // 7
    if (SystemSettings.HELPdefault == 1)
        HelpFolder = AppPath() + QStringLiteral("DATA/");

    // A program folder made just now got its first user database before the language was chosen; it
    // holds nothing yet, so a language with an empty database of its own gets that one in its place.
    const QString fresh = TakeFreshFirstBase();
    if (!fresh.isEmpty() && EmptyUserBase(LanguageCode) != AppPath() + QStringLiteral("DATA/Default.mdb")) {
        try {
            CopyFileKeepDate(EmptyUserBase(LanguageCode), fresh);
        } catch (const FileCopyError &) {
            // the built-in language's copy stays
        }
    }

    // 8-10: the user database. A file in use is never taken for a missing one: when the operator
    // gives up waiting for it, the program ends rather than attach another database in its place.
    const auto gaveUp = [this] { return lastOpenError_ == db::ErrorCode::Busy; };
    lastOpenError_ = db::ErrorCode::Ok;
    bool attached = !SystemSettings.BASEfile.isEmpty() && TryUserBase(SystemSettings.BASEfile);
    if (!attached && gaveUp())
        return false;
    if (!attached && !AttachFallBackUserBase(showMessages))
        return false;
    TellIfReadOnly(BaseConnect, SystemSettings.BASEfile);

    // 11: language, pictures, settings back, the language remembered.
    if (!LoadLanguage(LanguageCode))
        return showMessages ? RetryDefaultLanguage() : false;
    LoadPictureSet(SystemSettings.SHOWpic);
    SaveSettings(ckReference);
    WriteUserRegString(QStringLiteral("Language"), LanguageCode);
    WriteUserRegString(QString::fromLatin1(kLastUserBase), QString::fromStdString(BaseConnect.Path()));
    ReportRegistryProblems();
    return true;
}

bool TMainData::LoadLanguage(const QString &code) {
    const QString folder = LanguageFolder(code);
    auto fail = [&](const QString &why) {
        siLangRT_MainData.Error(Msg("IDS_105") + Quoted(code) + kLf + kLf + Msg("IDS_106") + Quoted(why));
        return false;
    };
    if (SystemSettings.LANGnum == 1) {
        LanguageFile.clear();
        LangDispatcher.UnloadTranslations();
    } else {
        LanguageFile = folder + QStringLiteral("lang.sil");
        // Only a regular file within its bound: a link to a device, a pipe or a huge file is refused.
        const files::ReadResult read = files::ReadRegularFile(QFile::encodeName(LanguageFile).toStdString(),
                                                              files::kMaxLanguageFileBytes);
        const QString shown = QDir::toNativeSeparators(LanguageFile);
        if (!read.ok())
            return fail(QString::fromStdString(core::UnreadableFileText(
                read.error, shown.toStdString(), files::kMaxLanguageFileBytes, DataModuleTexts())));
        QString why;
        if (!LangDispatcher.LoadFromBytes(QByteArray::fromStdString(read.bytes), shown, &why))
            return fail(why);
    }
    if (SystemSettings.FONTdefault == 1) {
        TMainPictures::Instance().UseBuiltInFonts();
    } else {
        QString why;
        if (!TMainPictures::Instance().LoadFonts(folder, DataModuleTexts(), &why))
            return fail(why);
    }
    if (!LangDispatcher.SetActiveLanguage(SystemSettings.LANGnum))
        return fail(QStringLiteral("LANGnum %1").arg(SystemSettings.LANGnum));
    // Qt's own texts and the dates and numbers follow the language too.
    lang::UseLanguage(code);
    LoadCommonStrings();
    return true;
}

void TMainData::LoadCommonStrings() {
    TCommonStrings &s = CommonStrings;
    s.strSCALE_TITLE = Msg("strSCALE_TITLE");
    s.strFIND_SCALE = Msg("strFIND_SCALE");
    s.strLOAD_SHE = Msg("strLOAD_SHE");
    s.strLOAD_HE = Msg("strLOAD_HE");
    s.strEMPTY_SHE = Msg("strEMPTY_SHE");
    s.strEMPTY_HE = Msg("strEMPTY_HE");
    s.strPLU_NOT_CODE = Msg("strPLU_NOT_CODE");
    s.strPLU_NOT_FOUND = Msg("strPLU_NOT_FOUND");
    s.strSERT_MASK = Msg("strSERT_MASK");
    s.strSERT_TEXT = Msg("strSERT_TEXT");
}

bool TMainData::ListLanguages(const QString &folder, QList<LanguageItem> &items) {
    if (!QFileInfo(folder).isDir())
        return false;
    items.clear();
    ilFlag.clear();
    ilFlag.append(TMainPictures::Instance().Flag());
    items.append({kBuiltInLanguage, kBuiltInLanguage, 0});
    for (const QString &name : ListFiles(folder, QString(), true)) {
        // Through the bounded read: a flag that is a pipe or a device is no flag, and never waited on.
        const QImage flag = ReadPictureFile(QDir(folder).filePath(name) + QStringLiteral("/flag.bmp"), "BMP");
        int picture = -1; // a folder without a flag shows none, and shifts no other folder's
        if (!flag.isNull()) {
            picture = int(ilFlag.size());
            ilFlag.append(flag);
        }
        items.append({name, name, picture});
    }
    return true;
}

bool TMainData::LoadPictureSet(QString &setName) {
    const QString asked = setName;
    QString why;
    if (TMainPictures::Instance().LoadPictureSet(setName, DataModuleTexts(), &why))
        return true;
    mainFormTexts_.Error(mainFormTexts_.Text(QStringLiteral("IDS_205")) + Quoted(asked) + kLf +
                         mainFormTexts_.Text(QStringLiteral("IDS_206")) + kLf + kLf +
                         mainFormTexts_.Text(QStringLiteral("IDS_207")) + why);
    return false;
}
