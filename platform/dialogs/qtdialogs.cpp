#include "qtdialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

namespace dialogs {

namespace {

QWidget *Parent() {
    return QApplication::activeWindow();
}

QString DefaultCaption(BoxKind kind) {
    switch (kind) {
    case BoxKind::Error:
        return QStringLiteral("Ошибка");
    case BoxKind::Warning:
        return QStringLiteral("Внимание");
    case BoxKind::Information:
        return QStringLiteral("Информация");
    case BoxKind::Confirmation:
        return QStringLiteral("Подтвердить");
    }
    return {};
}

QMessageBox::Icon IconOf(BoxKind kind) {
    switch (kind) {
    case BoxKind::Error:
        return QMessageBox::Critical;
    case BoxKind::Warning:
        return QMessageBox::Warning;
    case BoxKind::Information:
        return QMessageBox::Information;
    case BoxKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

void Caption(QMessageBox &box, QMessageBox::StandardButton which, const QString &text) {
    if (QAbstractButton *b = box.button(which); b && !text.isEmpty())
        b->setText(text);
}

QString StartPath(const FileRequest &request) {
    if (request.fileName.isEmpty())
        return request.folder;
    if (request.folder.isEmpty())
        return request.fileName;
    return QDir(request.folder).filePath(request.fileName);
}

// The files of a file dialog as the program's language writes them: the dates in the default locale
// (the chosen language's; Qt's own model writes them in the system's, "C" on many machines) and the
// types in the words the request brings (Qt has no translation of them for every language).
class LocalFileModel : public QIdentityProxyModel {
public:
    LocalFileModel(const FileRequest &request, QObject *parent)
        : QIdentityProxyModel(parent), folderType_(request.folderType), fileType_(request.fileType) {}

    QVariant data(const QModelIndex &index, int role) const override {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kTypeColumn) {
            if (files->isDir(source) && !folderType_.isEmpty())
                return folderType_;
            const QString suffix = files->fileInfo(source).suffix();
            if (!files->isDir(source) && !fileType_.isEmpty())
                return suffix.isEmpty() ? QString(fileType_).remove(QStringLiteral("%1")).trimmed()
                                        : fileType_.arg(suffix);
        }
        if (index.column() == kDateColumn) {
            const QDateTime when = files->lastModified(source);
            if (when.isValid()) {
                const QLocale locale;
                QString format = locale.dateFormat(QLocale::ShortFormat);
                if (!format.contains(QLatin1String("yyyy")))
                    format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
                return locale.toString(when.date(), format) + QLatin1Char(' ') +
                       locale.toString(when.time(), QLocale::ShortFormat);
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kTypeColumn = 2, kDateColumn = 3;
    QString folderType_, fileType_;
};

// Qt's own dialog (the same on every desktop, and the one the model above serves), large enough to
// show the name, size, type and date of a file side by side.
void PrepareFileDialog(QFileDialog &dialog, const FileRequest &request) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    const QString folder = dialog.directory().absolutePath();
    dialog.setProxyModel(new LocalFileModel(request, &dialog));
    dialog.setDirectory(folder);
    const QFontMetrics metrics(dialog.font());
    dialog.resize(std::max(dialog.sizeHint().width(), metrics.averageCharWidth() * 120),
                  std::max(dialog.sizeHint().height(), metrics.height() * 30));
    if (auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace

Answer QtDialogs::Message(const Box &request) {
    QMessageBox box(IconOf(request.kind),
                    request.caption.isEmpty() ? DefaultCaption(request.kind) : request.caption,
                    DisplayText(request.text), QMessageBox::NoButton, Parent());
    switch (request.buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    Caption(box, QMessageBox::Ok, request.buttonTexts.ok);
    Caption(box, QMessageBox::Yes, request.buttonTexts.yes);
    Caption(box, QMessageBox::No, request.buttonTexts.no);
    Caption(box, QMessageBox::Cancel, request.buttonTexts.cancel);
    const int pressed = box.exec();
    switch (pressed) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        break;
    }
    switch (request.buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    }
    return Answer::Cancel;
}

QString QtDialogs::Input(const QString &caption, const QString &prompt, const QString &text) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(Parent(), caption, DisplayText(prompt), QLineEdit::Normal, text, &ok);
    return ok ? answer : QString();
}

QString QtDialogs::OpenFile(const FileRequest &request) {
    QFileDialog dialog(Parent(), request.caption, StartPath(request), QtFileFilter(request.filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    PrepareFileDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::SaveFile(const FileRequest &request) {
    QFileDialog dialog(Parent(), request.caption, request.folder, QtFileFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    PrepareFileDialog(dialog, request);
    if (!request.fileName.isEmpty())
        dialog.selectFile(StartPath(request));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::ChooseFolder(const QString &caption, const QString &folder) {
    return QFileDialog::getExistingDirectory(Parent(), caption, folder);
}

bool QtDialogs::ShellOpen(const QString &pathOrUrl) {
    const QUrl url = QUrl(pathOrUrl);
    // A local path (absolute, relative or with a drive-like prefix) opens as a file; only real
    // URL schemes of two or more letters are treated as URLs.
    const bool isUrl = url.isValid() && url.scheme().size() > 1 && !QFileInfo::exists(pathOrUrl);
    const QString target = isUrl ? pathOrUrl.trimmed() : QFileInfo(pathOrUrl).absoluteFilePath();

    // The opener tells by its exit status whether an application took the file; its own words go to
    // standard error, which the operator does not see, so the caller shows a box on failure. No
    // parent: an opener that outlives the wait (a viewer run in its place) is not stopped, and its
    // object goes once it ends.
    auto *process = new QProcess;
    process->setProgram(opener_);
    process->setArguments({target});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);

    enum class Outcome { Waiting, Opened, Failed } outcome = Outcome::Waiting;
    QEventLoop wait;
    QObject::connect(process, &QProcess::finished, &wait, [&](int exitCode, QProcess::ExitStatus how) {
        outcome = how == QProcess::NormalExit && exitCode == 0 ? Outcome::Opened : Outcome::Failed;
        wait.quit();
    });
    QObject::connect(process, &QProcess::errorOccurred, &wait, [&](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        outcome = Outcome::Failed; // no opener to run
        wait.quit();
    });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &wait, &QEventLoop::quit);
    bound.start(waitMs_);
    process->start();
    // The windows are painted while the opener runs, but take no input.
    if (outcome == Outcome::Waiting)
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(process, nullptr, &wait, nullptr);
    if (outcome == Outcome::Failed && process->state() == QProcess::NotRunning)
        process->deleteLater();
    return outcome != Outcome::Failed;
}

} // namespace dialogs
