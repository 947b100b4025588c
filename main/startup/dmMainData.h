// The data module of the operator program: the three database connections, opening the reference
// and user databases at start-up (with their fall-backs), the settings of SYS_SYSTEM, the language
// (language file, scale fonts, common strings) and the list of languages.
//
// One instance lives from the program's start to its end; TMainData::Instance() reaches it. Every
// message goes through the module's translation component, so tests run it under a scripted dialog
// service without any window.
#pragma once

#include "core/unitTextLookup.h"
#include "db/connection.h"
#include "lang/dispatcher.h"
#include "lang/translator.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <string_view>

#include <functional>

// Which connection a settings or title call uses.
enum ConnectionKind { ckUser = 1000, ckReference = 2000, ckTest = 3000 };

// The settings of SYS_SYSTEM, loaded at start-up and saved after it.
struct TSystemSettings {
    int COMbaud = 0;
    QString COMparity;
    int COMdatabits = 0;
    int LANudp = 0;
    int SEARCHdelay = 0;
    QString BASEfile;
    QString IMPORTpath;
    int DBFcharset = 0;
    int PRICEdecimal = 0;
    int SHOWprogress = 0;
    int LANGnum = 0;
    QString BASEver;
    int PLUinsert = 0;
    int BASEtype = 0;
    QString SHOWpic;
    QString HELPRVfile;
    QString HELPSRfile;
    int HELPdefault = 0;
    int FONTdefault = 0;
    int LOGclear = 0;
    QString LANGname;
};

// Texts the whole program shares, read from the data module's translation data.
struct TCommonStrings {
    QString strSCALE_TITLE, strFIND_SCALE, strLOAD_SHE, strLOAD_HE, strEMPTY_SHE, strEMPTY_HE,
        strPLU_NOT_CODE, strPLU_NOT_FOUND, strSERT_MASK, strSERT_TEXT;
};

// Globals of the data module.
extern int WorkMode;         // 1000, 2000 or 3000
extern QString LanguageCode; // kBuiltInLanguage or a folder name of LANGUAGE/
extern QString LanguageFile; // the current lang.sil; empty: built-in texts
extern bool TranslationMode; // translation mode on
extern QString HelpFolder;   // folder of the help files, with trailing "/"
extern TSystemSettings SystemSettings;
extern TCommonStrings CommonStrings;

// The version every database of this program carries.
inline constexpr const char *kBaseVersion = "3.0.0.1";

// The database password of every file the program opens: the user setting "DatabasePassword" under
// SOFTWARE/Taleko/Pondera3, else the password of the shipped databases. Never logged.
QString DatabasePassword();

// Starts opening the reference database of the remembered language on a worker thread, so that its
// key derivation runs while the windows are being built. OpenDatabases takes the connection over when
// it asks for the same file with the same password; otherwise the work is dropped. Call once, early.
void PrefetchReferenceBase();

// The data module's texts for the code without windows (the scale-file builder, the exchange engine,
// the reader, the old-database import): the text in the active language of siLangRT_MainData, or of
// siLangRT_Ver2 for the old-database import's own messages, which hold every entry of the table of
// core/unitMainDataTexts.h; while no data module exists, the built-in table. Window thread only.
const core::TextLookup &DataModuleTexts();
// True for an identifier of the old-database import's messages (the "TVer2" component).
bool IsOldImportText(std::string_view id);

// A failure of the database layer as the operator reads it, in the data module's texts
// (core::DatabaseFailureText): never the layer's English sentence where the program has its own.
QString DatabaseFailureMessage(const db::Status &status, const QString &file = {});

class TMainData : public QObject {
    Q_OBJECT
public:
    explicit TMainData(QObject *parent = nullptr);
    ~TMainData() override;
    static TMainData *Instance();

    db::Connection BaseConnect; // the attached user database
    db::Connection DataConnect; // the reference database of the current language
    db::Connection TryConnect;  // a database examined before it is attached

    lang::Dispatcher &LangDispatcher;
    lang::Translator siLangRT_MainData;
    // The old-database import's messages ("strVER2_..." of the table), a component of their own.
    lang::Translator siLangRT_Ver2;
    QList<QImage> ilFlag; // flags of the language list, 24 x 16

    // Asked when no language is known at start-up; returns the chosen code (empty: none).
    std::function<QString()> ChooseLanguage;

    db::Connection *ConnectionOf(int kind);
    QString Msg(const char *id) const { return siLangRT_MainData.Text(QString::fromLatin1(id)); }

    // Opens a database file on a connection, compacting it first when asked. Reports failures; a file
    // that another program holds is not a failure yet: the operator may try again, or give up (then
    // lastOpenError_ is Busy).
    bool OpenJetDatabase(db::Connection &connection, const QString &path, const QString &password,
                         const QString &label, bool compact, const QString &shownPath);
    // Compacts a database file in place. A file that one of the module's connections holds open is
    // refused. Reports failures.
    bool CompactDatabase(const QString &path, const QString &password, const QString &label);
    static void CloseConnection(db::Connection &connection);

    bool GetSystemValue(const QString &key, QString &value, int kind);
    // A value that is not a whole number is reported and gives false.
    bool GetSystemInt(const QString &key, int &value, int kind);
    // A key that is not in the table is reported and gives false (no row is added); a write the file
    // refuses (read-only, disk full, locked) is reported as such, with the file.
    bool SetSystemValue(const QString &key, const QString &value, int kind);
    bool SetSystemInt(const QString &key, int value, int kind);
    bool LoadSettings(int kind);
    // All 21 settings in one transaction, changing only the rows that hold another text; when every
    // row already holds its setting nothing is written (no transaction, no disk write). The first
    // failure ends it with its one message. A file that can only be read is not written: when it would
    // have to be, that is said once per file, and the settings read stay in use.
    bool SaveSettings(int kind);

    bool CheckBaseVersion(const QString &version, int type, int expectedType, const QString &name);
    // The first "*.mdb" file of BASES/ by name (the extension in any case), or empty.
    QString FindFirstUserBase() const;

    // Opens the reference and user databases for a language (empty: the registry's, else ask).
    bool OpenDatabases(const QString &code, bool showMessages);
    bool LoadLanguage(const QString &code);
    void LoadCommonStrings();

    struct LanguageItem {
        QString value, description;
        int picture = -1; // index into ilFlag; -1: none
    };
    // The built-in language first, then one item per sub-folder of the folder, each with the flag of its
    // own folder (none when the folder has no readable flag). Returns false (and changes nothing) when
    // the folder does not exist.
    bool ListLanguages(const QString &folder, QList<LanguageItem> &items);

    // Loads the picture set of the main window; on failure tells the operator and falls back.
    bool LoadPictureSet(QString &setName);

    // Whether the attached user database is still the file it was opened as. When it was deleted or
    // replaced from outside, the operator is told, and, as soon as no window is open that could still
    // show its rows, the nearest user database (or a fresh one) is attached in its place as at
    // start-up; until then every change to it is refused. False when it has gone. One stat of the file.
    bool CheckUserBase();
    // Every window but the main one, when it opens (before it reads anything) and when it closes.
    void WindowOpening();
    void WindowClosed();

    // Once per start: the problems met with the registry files (a file that could not be read or
    // written), each told once.
    void ReportRegistryProblems();

signals:
    // Another user database was attached in place of one that had gone.
    void UserBaseReplaced();

private:
    bool TryUserBase(const QString &path);
    // The start-up's way on when the named user database cannot be used: the first database of BASES/,
    // else a fresh copy of the empty one under a free name. Sets BASEfile; false when none is attached.
    bool AttachFallBackUserBase(bool showMessages);
    int openWindows_ = 0;
    bool lostBaseTold_ = false;
    bool replacingBase_ = false;
    bool RetryDefaultLanguage();
    // Says once that an attached database can only be read.
    void TellIfReadOnly(const db::Connection &connection, const QString &shownPath);
    lang::Translator mainFormTexts_;
    db::ErrorCode lastOpenError_ = db::ErrorCode::Ok; // how the last OpenJetDatabase ended
    QSet<QString> readOnlyToldFor_;
    QSet<QString> registryProblemsTold_;
};
