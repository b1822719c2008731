#include "XdgRegistry.h"

#include "FileUtils.h"
#include "SysUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QXmlStreamWriter>

#include <exception>
#include <map>

#include <utime.h>

namespace {

// An unset variable reads as an empty string and ends like a relative path: the home folder with
// Fallback appended, which therefore has to begin with a slash.
QString HomeFolder(const char *Variable, const QString &Fallback)
{
    const QString value = qEnvironmentVariable(Variable);
    // Relative values are invalid for these variables and are ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + Fallback;
}

// Two names are the same when neither sorts before the other, so the tests on key paths follow
// TRegistryNameLess and not the plain == of strings.
bool SameName(const std::string &A, const std::string &B)
{
    TRegistryNameLess less;
    return !less(A, B) && !less(B, A);
}

// Works byte by byte, so a UTF-8 letter outside ASCII gives one '-' for each of its bytes.
// "Foo.Bar 1" becomes "foo-bar-1"; a slash becomes '-' too, which keeps the result a single path
// component.
QString Slug(std::string Name)
{
    QString slug;
    for (char c : Name) {
        if (c >= 'A' && c <= 'Z')
            slug += QChar(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            slug += QChar(c);
        else
            slug += QChar('-');
    }
    return slug;
}

// A lone "." does not count: at least one character has to follow the dot.
bool IsExtensionKey(const std::vector<std::string> &Parts)
{
    return Parts.size() == 1 && Parts[0].size() > 1 && Parts[0][0] == '.';
}

// True when Parts is ProgID\Shell\Open\command or one of its ancestors below
// ProgID itself: deleting any of them takes the open command away.
bool HoldsOpenCommand(const std::vector<std::string> &Parts)
{
    // Parts[0] is the ProgID, so Parts[i] is compared with tail[i - 1]; the limit of four parts
    // keeps that index within the three names.
    static const char *const tail[] = {"Shell", "Open", "command"};
    if (Parts.size() < 2 || Parts.size() > 4)
        return false;
    for (std::size_t i = 1; i < Parts.size(); ++i)
        if (!SameName(Parts[i], tail[i - 1]))
            return false;
    return true;
}

// Only the full four-part path carries the command as its default value; the shorter ancestors
// matter for deletion alone.
bool IsOpenCommandKey(const std::vector<std::string> &Parts)
{
    return Parts.size() == 4 && HoldsOpenCommand(Parts);
}

bool IsIconKey(const std::vector<std::string> &Parts)
{
    return Parts.size() == 2 && SameName(Parts[1], "DefaultIcon");
}

bool WriteWholeFile(const QString &Path, const QByteArray &Bytes)
{
    if (!QDir().mkpath(QFileInfo(Path).absolutePath()))
        return false;
    try {
        WriteFileAtomically(QFile::encodeName(Path).toStdString(), Bytes.constData(),
                            static_cast<std::size_t>(Bytes.size()));
    } catch (const Exception &) {
        return false; // the operation fails; the registration says nothing of it
    }
    return true;
}

// Removes a file; one that is not there is no failure.
bool RemoveFile(const QString &Path, bool &Changed)
{
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well;
    // otherwise such a link would be left behind.
    QFileInfo info(Path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!QFile::remove(Path))
        return false;
    // Set only after a real removal, so that deleting what was never there does not start an
    // update tool.
    Changed = true;
    return true;
}

// The arguments of an open command: blanks separate them; inside double
// quotes a backslash escapes a double quote or a backslash.
QStringList SplitCommand(const QString &Command)
{
    // For example, "/opt/my app/run" "%1" with its quotes gives the two arguments /opt/my app/run
    // and %1. Quoted and plain pieces that touch form one argument: a"b c"d gives ab cd. Outside
    // quotes a backslash is an ordinary character.
    QStringList arguments;
    QString argument;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < Command.size(); ++i) {
        const QChar c = Command[i];
        if (quoted) {
            if (c == '\\' && i + 1 < Command.size() && (Command[i + 1] == '"' || Command[i + 1] == '\\'))
                argument += Command[++i];
            else if (c == '"')
                quoted = false;
            else
                argument += c;
        } else if (c == ' ' || c == '\t') {
            if (inArgument)
                arguments << argument;
            argument.clear();
            inArgument = false;
        } else {
            // Set before the quote is looked at, so that an empty pair of quotes still counts as
            // an argument.
            inArgument = true;
            if (c == '"')
                quoted = true;
            else
                argument += c;
        }
    }
    // The last argument has no blank after it to end it. An unclosed quote also ends here, with
    // the text read so far.
    if (inArgument)
        arguments << argument;
    return arguments;
}

// One argument of an Exec key. '%' is doubled so that it is no field code.
// An argument that is empty or holds a character the desktop entry format
// reserves is quoted, and inside the quotes '"', '`', '$' and '\' take a
// backslash; any other argument stays as it is.
QString ExecArgument(const QString &Argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = Argument.isEmpty();
    for (QChar c : Argument)
        quote = quote || reserved.contains(c);
    QString written = quote ? QStringLiteral("\"") : QString();
    for (QChar c : Argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            written += '\\';
        written += c;
        if (c == '%')
            written += '%';
    }
    return quote ? written + '"' : written;
}

// A value of a desktop entry key: backslashes and line breaks escaped.
QString EscapeDesktopValue(const QString &Value)
{
    // Acts on the whole value, so text that was already quoted for Exec has its backslashes
    // doubled once more.
    QString escaped;
    for (QChar c : Value) {
        if (c == '\\')
            escaped += QStringLiteral("\\\\");
        else if (c == '\n')
            escaped += QStringLiteral("\\n");
        else if (c == '\r')
            escaped += QStringLiteral("\\r");
        else if (c == '\t')
            escaped += QStringLiteral("\\t");
        else
            escaped += c;
    }
    return escaped;
}

// An icon value without its trailing resource index (",0").
QString IconFileOf(QString Icon)
{
    // Only a number after the last comma is an index: "app.ico,0" becomes "app.ico", while
    // "a,b.png" stays whole because "b.png" is no number.
    const qsizetype comma = Icon.lastIndexOf(',');
    if (comma >= 0) {
        bool isNumber = false;
        Icon.mid(comma + 1).trimmed().toInt(&isNumber);
        if (isNumber)
            Icon.truncate(comma);
    }
    return Icon;
}

// The largest icon the theme's folders hold, and the most pictures read
// from one icon file.
const int MaxIconSize = 512;
const int MaxPicturesPerFile = 64;

// Every square picture of the image files (up to the largest icon size), by
// its size; of two pictures of one size the first is taken. A file that
// cannot be read gives none.
std::map<int, QImage> SquarePictures(const QStringList &Files)
{
    std::map<int, QImage> pictures;
    for (const QString &file : Files) {
        QImageReader reader(file);
        for (int i = 0; i < MaxPicturesPerFile; ++i) {
            const QImage picture = reader.read();
            if (!picture.isNull() && picture.width() == picture.height() && picture.width() <= MaxIconSize)
                pictures.emplace(picture.width(), picture);
            if (!reader.jumpToNextImage())
                break;
        }
    }
    return pictures;
}

// The lines of mimeapps.list, kept as they are.
struct TMimeApps {
    QStringList Lines;
    bool EndsWithNewline = true;

    static TMimeApps Read(const QString &Path, bool &Ok)
    {
        TMimeApps apps;
        Ok = true;
        if (!QFileInfo::exists(Path))
            return apps;
        // Read without blocking: a FIFO or a device in its place is a file
        // that cannot be read.
        std::vector<std::uint8_t> bytes;
        try {
            bytes = ReadWholeFile(QFile::encodeName(Path).toStdString());
        } catch (...) {
            Ok = false; // the operation fails; the registration says nothing of it
            return apps;
        }
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        if (text.isEmpty())
            return apps;
        apps.Lines = text.split('\n');
        apps.EndsWithNewline = text.endsWith('\n');
        if (apps.EndsWithNewline)
            apps.Lines.removeLast();
        return apps;
    }

    QByteArray Bytes() const
    {
        QString text = Lines.join('\n');
        if (EndsWithNewline && !Lines.isEmpty())
            text += '\n';
        return text.toUtf8();
    }

    static bool IsGroup(const QString &Line) { return Line.trimmed().startsWith('['); }
    // A line without '=' gives an empty key, which matches no MIME type; blank lines and group
    // headers without '=' are passed over this way.
    static QString KeyOf(const QString &Line)
    {
        const qsizetype eq = Line.indexOf('=');
        return eq < 0 ? QString() : Line.left(eq).trimmed();
    }

    // The range [Begin, End) of the group's lines after its header; Begin is
    // -1 when the group is missing.
    void Group(const QString &Name, qsizetype &Begin, qsizetype &End) const
    {
        // End starts as the line count and is lowered only when another header follows the wanted
        // group, so a group at the end of the file reaches to its last line.
        Begin = -1;
        End = Lines.size();
        for (qsizetype i = 0; i < Lines.size(); ++i) {
            if (!IsGroup(Lines[i]))
                continue;
            if (Begin >= 0) {
                End = i;
                return;
            }
            if (Lines[i].trimmed() == '[' + Name + ']')
                Begin = i + 1;
        }
    }
};

const QString DefaultApplications = QStringLiteral("Default Applications");

bool SetDefaultApplication(const QString &Path, const QString &Type, const QString &Entry)
{
    bool ok = false;
    TMimeApps apps = TMimeApps::Read(Path, ok);
    if (!ok)
        return false;
    const QString line = Type + '=' + Entry;
    qsizetype begin = 0, end = 0;
    apps.Group(DefaultApplications, begin, end);
    if (begin < 0) {
        // The group goes at the end, with nothing else added, so that taking
        // the line out again can leave the file as it was.
        apps.Lines << '[' + DefaultApplications + ']' << line;
    } else {
        qsizetype insertAt = begin;
        for (qsizetype i = begin; i < end; ++i) {
            if (TMimeApps::KeyOf(apps.Lines[i]) == Type) {
                if (apps.Lines[i] == line)
                    return true;
                apps.Lines[i] = line;
                return WriteWholeFile(Path, apps.Bytes());
            }
            if (!apps.Lines[i].trimmed().isEmpty())
                insertAt = i + 1;
        }
        apps.Lines.insert(insertAt, line);
    }
    return WriteWholeFile(Path, apps.Bytes());
}

// Takes Entry out of the default line for Type; the line goes when nothing
// else is left in it. A line that does not name Entry stays as it is. A
// group left without lines at the end of the file goes too (registering
// adds it so when it is missing), and a file left without lines is removed.
bool RemoveDefaultApplication(const QString &Path, const QString &Type, const QString &Entry)
{
    bool ok = false;
    TMimeApps apps = TMimeApps::Read(Path, ok);
    if (!ok)
        return false;
    qsizetype begin = 0, end = 0;
    apps.Group(DefaultApplications, begin, end);
    if (begin < 0)
        return true;
    for (qsizetype i = begin; i < end; ++i) {
        if (TMimeApps::KeyOf(apps.Lines[i]) != Type)
            continue;
        const QString value = apps.Lines[i].mid(apps.Lines[i].indexOf('=') + 1);
        QStringList entries = value.split(';', Qt::SkipEmptyParts);
        for (QString &e : entries)
            e = e.trimmed();
        if (entries.removeAll(Entry) == 0)
            return true;
        if (entries.isEmpty())
            apps.Lines.removeAt(i);
        else
            apps.Lines[i] = Type + '=' + entries.join(';') + ';';
        if (begin == apps.Lines.size())
            apps.Lines.removeAt(begin - 1);
        if (apps.Lines.isEmpty()) {
            bool removed = false;
            return RemoveFile(Path, removed);
        }
        return WriteWholeFile(Path, apps.Bytes());
    }
    return true;
}

} // namespace

TXdgRegistry::TXdgRegistry() : TXdgRegistry(TOptions()) {}

// Fills in each option left empty, so the other methods can use the folders and call RunTool
// without testing them; calling an empty std::function would throw.
TXdgRegistry::TXdgRegistry(TOptions Options) : FOptions(std::move(Options))
{
    if (FOptions.DataHome.isEmpty())
        FOptions.DataHome = HomeFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"));
    if (FOptions.ConfigHome.isEmpty())
        FOptions.ConfigHome = HomeFolder("XDG_CONFIG_HOME", QStringLiteral("/.config"));
    if (!FOptions.RunTool)
        FOptions.RunTool = &TXdgRegistry::RunToolBestEffort;
}

// The leading dot is dropped before the slug is made, since it would otherwise become a '-':
// ".spr" gives a name ending in "-spr.xml".
QString TXdgRegistry::MimePackagePath(const std::string &ExtKey) const
{
    const std::string ext = !ExtKey.empty() && ExtKey[0] == '.' ? ExtKey.substr(1) : ExtKey;
    return FOptions.DataHome + QStringLiteral("/mime/packages/kavrin-") + Slug(ext) + QStringLiteral(".xml");
}

QString TXdgRegistry::DesktopEntryPath(const std::string &ProgID) const
{
    return FOptions.DataHome + QStringLiteral("/applications/") + DesktopEntryName(ProgID);
}

QString TXdgRegistry::MimeAppsPath() const
{
    return FOptions.ConfigHome + QStringLiteral("/mimeapps.list");
}

QString TXdgRegistry::TypeIconName(const std::string &ProgID)
{
    return MimeTypeFor(ProgID).replace('/', '-');
}

QString TXdgRegistry::IconPath(int Size, const QString &Context, const QString &Name) const
{
    return QStringLiteral("%1/icons/hicolor/%2x%2/%3/%4.png").arg(FOptions.DataHome).arg(Size).arg(Context, Name);
}

QString TXdgRegistry::MimeTypeFor(const std::string &ProgID)
{
    return QStringLiteral("application/x-") + Slug(ProgID);
}

QString TXdgRegistry::DesktopEntryName(const std::string &ProgID)
{
    return QStringLiteral("kavrin-") + Slug(ProgID) + QStringLiteral(".desktop");
}

// A missing value and one that is not a string both read as empty, so callers need only one test
// for "nothing set".
std::string TXdgRegistry::DefaultValue(const std::string &Path) const
{
    const TMemoryRegistry::TValue *value = FKeys.Value(Path, "");
    return value != nullptr && value->Kind == TMemoryRegistry::TValue::rdString ? value->Text : std::string();
}

bool TXdgRegistry::OpenKey(const std::string &Path)
{
    if (!FKeys.OpenKey(Path))
        return false;
    // Changed only after FKeys has opened the key, so both keep meaning the same key; WriteString
    // relies on this to choose the file.
    FCurrent = SplitRegistryPath(Path);
    return true;
}

bool TXdgRegistry::WriteString(const std::string &Name, const std::string &Data)
{
    if (!FKeys.WriteString(Name, Data))
        return false;
    if (!Name.empty() || FCurrent.empty())
        return true;
    if (IsExtensionKey(FCurrent))
        return WritePackage(FCurrent[0]);
    if (FCurrent.size() == 1) {
        // The description of a type: the comment of every package naming it.
        for (const std::string &key : FKeys.Keys())
            if (IsExtensionKey({key}) && SameName(DefaultValue(key), FCurrent[0]) && !WritePackage(key))
                return false;
        return true;
    }
    if (IsOpenCommandKey(FCurrent))
        return WriteDesktopEntry(FCurrent[0]);
    if (IsIconKey(FCurrent))
        return WriteTypeIcons(FCurrent[0]);
    return true;
}

// Binary values stay in memory; no file is generated from them.
bool TXdgRegistry::WriteBinaryData(const std::string &Name, const std::vector<std::uint8_t> &Data)
{
    return FKeys.WriteBinaryData(Name, Data);
}

bool TXdgRegistry::DeleteKey(const std::string &Path)
{
    const std::vector<std::string> parts = SplitRegistryPath(Path);
    if (!FKeys.DeleteKey(Path))
        return false;
    if (IsExtensionKey(parts))
        return RemoveFile(MimePackagePath(parts[0]), FMimeChanged);
    if (parts.size() == 1)
        return RemoveDesktopEntry(parts[0]) && RemoveIcons(QStringLiteral("mimetypes"), TypeIconName(parts[0]));
    if (HoldsOpenCommand(parts))
        return RemoveDesktopEntry(parts[0]);
    if (IsIconKey(parts))
        return RemoveIcons(QStringLiteral("mimetypes"), TypeIconName(parts[0]));
    return true;
}

bool TXdgRegistry::WritePackage(const std::string &ExtKey)
{
    const std::string progID = DefaultValue(ExtKey);
    if (progID.empty())
        return RemoveFile(MimePackagePath(ExtKey), FMimeChanged);

    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    writer.writeStartElement(QStringLiteral("mime-info"));
    writer.writeStartElement(QStringLiteral("mime-type"));
    writer.writeAttribute(QStringLiteral("type"), MimeTypeFor(progID));
    if (const TMemoryRegistry::TValue *description = FKeys.Value(progID, ""))
        writer.writeTextElement(QStringLiteral("comment"), QString::fromStdString(description->Text));
    writer.writeEmptyElement(QStringLiteral("icon"));
    writer.writeAttribute(QStringLiteral("name"), TypeIconName(progID));
    writer.writeEmptyElement(QStringLiteral("glob"));
    writer.writeAttribute(QStringLiteral("pattern"), '*' + QString::fromStdString(ExtKey));
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();

    if (!WriteWholeFile(MimePackagePath(ExtKey), xml))
        return false;
    FMimeChanged = true;
    return true;
}

bool TXdgRegistry::WriteDesktopEntry(const std::string &ProgID)
{
    const QStringList command =
        SplitCommand(QString::fromStdString(DefaultValue(ProgID + "\\Shell\\Open\\command")));
    if (command.isEmpty())
        return true; // no command (yet): nothing to start

    QStringList exec;
    for (const QString &argument : command)
        exec << (argument == QLatin1String("%1") ? QStringLiteral("%f") : ExecArgument(argument));
    const QString apps = QStringLiteral("apps");
    bool icon = false;
    if (!RemoveIcons(apps, FOptions.ProgramIconName)
        || !InstallIcons(FOptions.ProgramIcons, apps, FOptions.ProgramIconName, icon))
        return false;

    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\n");
    entry += QStringLiteral("Name=") + EscapeDesktopValue(FOptions.ApplicationName) + '\n';
    entry += QStringLiteral("Exec=") + EscapeDesktopValue(exec.join(' ')) + '\n';
    if (icon)
        entry += QStringLiteral("Icon=") + EscapeDesktopValue(FOptions.ProgramIconName) + '\n';
    entry += QStringLiteral("MimeType=") + MimeTypeFor(ProgID) + QStringLiteral(";\n");
    entry += QStringLiteral("NoDisplay=true\nTerminal=false\n");

    if (!WriteWholeFile(DesktopEntryPath(ProgID), entry.toUtf8()))
        return false;
    FDesktopChanged = true;
    return SetDefaultApplication(MimeAppsPath(), MimeTypeFor(ProgID), DesktopEntryName(ProgID));
}

bool TXdgRegistry::RemoveDesktopEntry(const std::string &ProgID)
{
    return RemoveFile(DesktopEntryPath(ProgID), FDesktopChanged)
        && RemoveIcons(QStringLiteral("apps"), FOptions.ProgramIconName)
        && RemoveDefaultApplication(MimeAppsPath(), MimeTypeFor(ProgID), DesktopEntryName(ProgID));
}

// The file type's icons: the pictures of the icon file that DefaultIcon
// names, in place of those installed before.
bool TXdgRegistry::WriteTypeIcons(const std::string &ProgID)
{
    const QString name = TypeIconName(ProgID);
    const QString file = IconFileOf(QString::fromStdString(DefaultValue(ProgID + "\\DefaultIcon")));
    bool installed = false;
    return RemoveIcons(QStringLiteral("mimetypes"), name)
        && (file.isEmpty() || InstallIcons({file}, QStringLiteral("mimetypes"), name, installed));
}

bool TXdgRegistry::InstallIcons(const QStringList &Files, const QString &Context, const QString &Name,
                                bool &Installed)
{
    for (const auto &[size, picture] : SquarePictures(Files)) {
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
            return false;
        if (!WriteWholeFile(IconPath(size, Context, Name), png))
            return false;
        Installed = true;
        FIconsChanged = true;
    }
    return true;
}

// Removes the icon Name of Context from every size folder of the theme.
bool TXdgRegistry::RemoveIcons(const QString &Context, const QString &Name)
{
    const QString theme = FOptions.DataHome + QStringLiteral("/icons/hicolor");
    for (const QString &folder : QDir(theme).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!RemoveFile(QStringLiteral("%1/%2/%3/%4.png").arg(theme, folder, Context, Name), FIconsChanged))
            return false;
    return true;
}

bool TXdgRegistry::Commit()
{
    if (FMimeChanged) {
        FMimeChanged = false;
        FOptions.RunTool(QStringLiteral("update-mime-database"), {FOptions.DataHome + QStringLiteral("/mime")});
    }
    if (FDesktopChanged) {
        FDesktopChanged = false;
        FOptions.RunTool(QStringLiteral("update-desktop-database"),
                         {FOptions.DataHome + QStringLiteral("/applications")});
    }
    if (FIconsChanged) {
        // A running desktop reads the icon theme again when its folder's
        // time changes.
        FIconsChanged = false;
        ::utime(QFile::encodeName(FOptions.DataHome + QStringLiteral("/icons/hicolor")).constData(), nullptr);
    }
    return true;
}

void TXdgRegistry::RunToolBestEffort(const QString &Program, const QStringList &Arguments)
{
    QProcess process;
    // With all three streams on the null device the tool cannot wait for input or print into the
    // program's own output.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(Program, Arguments);
    if (!process.waitForStarted(5000))
        return; // not installed, or cannot run
    // The calling thread is blocked meanwhile: up to 5 s for the start, 30 s for the run and 1 s
    // for the end after a kill.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}
