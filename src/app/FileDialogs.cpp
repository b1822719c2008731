#include "FileDialogs.h"

#include "Guarded.h"
#include "Prompter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>

namespace {

// Icons and type names from a file's name alone. Folders and roots get the
// style's standard icons; a file gets the icon of the MIME type its suffix
// names (when the icon theme has one), else the standard file icon.
class TNameOnlyIconProvider final : public QFileIconProvider {
public:
    TNameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo &Info) const override
    {
        if (Info.isRoot())
            return icon(Drive);
        if (Info.isDir())
            return icon(Folder);
        const QMimeType mime = MimeByName(Info);
        QIcon themed = QIcon::fromTheme(mime.iconName());
        if (themed.isNull())
            themed = QIcon::fromTheme(mime.genericIconName());
        return themed.isNull() ? icon(File) : themed;
    }

    QString type(const QFileInfo &Info) const override
    {
        if (!Info.isFile())
            return QFileIconProvider::type(Info); // folders, drives, links: reads no file
        const QMimeType mime = MimeByName(Info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeType MimeByName(const QFileInfo &Info) const
    {
        return FMimeDatabase.mimeTypeForFile(Info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase FMimeDatabase;
};

// The nearest folder at or above Path that exists; empty for an empty path.
QString ExistingFolderAtOrAbove(const QString &Path)
{
    if (Path.isEmpty())
        return QString();
    QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(Path));
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return QString();
        folder = parent;
    }
    return folder;
}

} // namespace

QAbstractFileIconProvider *NameOnlyIconProvider()
{
    static TNameOnlyIconProvider *const provider = new TNameOnlyIconProvider;
    return provider;
}

void PrepareFileDialog(QFileDialog &Dialog)
{
    Dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    Dialog.setIconProvider(NameOnlyIconProvider());
}

TDirectoryChooser::TDirectoryChooser(QWidget *Parent, const QString &Caption, const QString &Start)
    : QFileDialog(Parent, Caption)
{
    PrepareFileDialog(*this);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, QStringLiteral("&Select"));
    const QString start = ExistingFolderAtOrAbove(Start);
    if (!start.isEmpty())
        setDirectory(start);
    if (QPushButton *button = SelectButton()) {
        button->installEventFilter(this);
        button->setEnabled(true);
    }
}

QLineEdit *TDirectoryChooser::NameEdit() const
{
    return findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

QPushButton *TDirectoryChooser::SelectButton() const
{
    const auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    return buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
}

// Qt greys the button out whenever the name field holds a directory that
// does not exist; here such a name is asked about and created, so the
// button stays enabled.
bool TDirectoryChooser::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::EnabledChange && Watched == SelectButton()) {
        Guarded([&] {
            auto *button = static_cast<QPushButton *>(Watched);
            if (!button->isEnabled() && isEnabled())
                button->setEnabled(true);
        });
    }
    return QFileDialog::eventFilter(Watched, Event);
}

// The typed text as an absolute path: relative to the folder shown, "~" the
// home folder, cleaned of "." and ".." and of a trailing "/".
QString TDirectoryChooser::TypedPath(const QString &Typed) const
{
    QString path = Typed;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(directory().absoluteFilePath(path));
}

void TDirectoryChooser::Choose(const QString &Path)
{
    FChosen = QDir::cleanPath(Path);
    QDialog::accept();
}

void TDirectoryChooser::accept()
{
    // Qt calls this (Enter, the Select button): a failure ends in the error
    // box here and the dialog stays open.
    Guarded([this] { AcceptTyped(); });
}

void TDirectoryChooser::AcceptTyped()
{
    const QLineEdit *edit = NameEdit();
    const QString typed = edit != nullptr ? edit->text() : QString();
    if (typed == QLatin1String("..")) {
        QFileDialog::accept(); // goes up a level, the dialog stays open
        return;
    }
    if (typed.isEmpty()) {
        // The folder picked in the list, else the folder shown.
        const QStringList picked = selectedFiles();
        const QString folder = picked.isEmpty() ? directory().absolutePath() : picked.constFirst();
        if (QFileInfo(folder).isDir())
            Choose(folder);
        return;
    }

    const QString path = TypedPath(typed);
    const QFileInfo info(path);
    if (info.isDir()) {
        Choose(path);
        return;
    }
    if (info.exists() || info.isSymLink()) {
        QApplication::beep(); // a file, or a link to nothing: not a directory
        return;
    }
    const QString question = QStringLiteral("The %1 directory does not exist.\nDo you want to create it?")
                                 .arg(QDir::toNativeSeparators(path));
    if (Prompter().MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    if (!QDir().mkpath(path)) {
        Prompter().MessageDlg(QStringLiteral("Unable to create directory %1").arg(QDir::toNativeSeparators(path)),
                              TMsgDlgType::mtError, mbOK);
        return;
    }
    Choose(path);
}
