/*
 * Holds an ini file as a list of text lines and answers reads by searching them, so comments and
 * unknown entries survive a rewrite. Reads go through FindSection, FindKey and ReadRaw, which
 * ignore case and take the first match. A change edits FLines and then calls Flush, which writes
 * the whole file or, between BeginUpdate and EndUpdate, only notes that a write is due. The Def
 * writers of TExtIniFile delete a key whose value equals its default.
 */
#include "ExtIniFileUnit.h"

#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section a line opens, or a null string.
QString SectionName(const QString &line)
{
    // Text after the closing bracket is ignored: "[Main] x" opens Main. A "[" without "]" opens no
    // section, and the line belongs to the section before it.
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return QString();
    const int close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return QString();
    return trimmed.mid(1, close - 1).trimmed();
}

bool IsComment(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// The size test keeps a lone quote mark from counting as both opening and closing; the marks at
// both ends have to be the same.
bool Quoted(const QString &value)
{
    return value.size() >= 2 &&
           ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
            (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''))));
}

// The text a value is written as: quoted when reading would change it.
QString EncodeValue(const QString &value)
{
    // Quotes inside are not doubled, because ReadRaw strips just one outer pair: a value "x" that
    // has its own quotes is written as ""x"" and comes back unchanged.
    if (value != value.trimmed() || Quoted(value))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

// A line break would split the entry into two lines of the file.
bool Storable(const QString &value)
{
    return !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'));
}

} // namespace

TIniFile::TIniFile(const QString &FileName) : FFileName(FileName)
{
    // Read without blocking and only when it is a regular file: a FIFO, a
    // device or a folder in the file's place reads as an unreadable file
    // does, as empty.
    std::vector<std::uint8_t> data;
    try {
        data = ReadWholeFile(QFile::encodeName(FileName).toStdString());
    } catch (...) {
        // Silent: a settings file that cannot be read gives every setting
        // its default; writing it reports its own failure.
        return;
    }
    // bytes only points into data and copies nothing, so data has to outlive it; the decoded text
    // below is a copy of its own.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
    // A single CR LF anywhere makes Text write CR LF on all lines.
    FCrLf = bytes.contains("\r\n");
    QString text = QString::fromUtf8(bytes);
    // A byte order mark left in place would hide a section header on the first line. It is not
    // written back.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FLines = text.split(QLatin1Char('\n'));
    // The line end at the end of the file yields one empty piece too many. Text adds that line end
    // again, so without this step the file would grow by a blank line with each rewrite.
    if (!FLines.isEmpty() && FLines.constLast().isEmpty())
        FLines.removeLast();
}

int TIniFile::FindSection(const QString &Section) const
{
    for (int i = 0; i < FLines.size(); ++i) {
        const QString name = SectionName(FLines[i]);
        if (!name.isNull() && SameName(name, Section))
            return i;
    }
    return -1;
}

// Gives the index one past the section's last line, so blank lines and comments ahead of the next
// header belong to this section.
int TIniFile::SectionEnd(int Header) const
{
    int i = Header + 1;
    while (i < FLines.size() && SectionName(FLines[i]).isNull())
        ++i;
    return i;
}

int TIniFile::FindKey(int Header, const QString &Ident) const
{
    const int end = SectionEnd(Header);
    for (int i = Header + 1; i < end; ++i) {
        const QString &line = FLines[i];
        if (IsComment(line))
            continue;
        // The first "=" separates name and value, so "a=b=c" is the key a with the value b=c.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && SameName(line.left(eq).trimmed(), Ident))
            return i;
    }
    return -1;
}

bool TIniFile::ReadRaw(const QString &Section, const QString &Ident, QString &Value) const
{
    const int header = FindSection(Section);
    if (header < 0)
        return false;
    const int line = FindKey(header, Ident);
    if (line < 0)
        return false;
    const QString &text = FLines[line];
    // Blanks are trimmed before the quotes come off, so that blanks inside the quotes are kept.
    // Value is left alone when the key is not found.
    Value = text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (Quoted(Value))
        Value = Value.mid(1, Value.size() - 2);
    return true;
}

bool TIniFile::ValueExists(const QString &Section, const QString &Ident) const
{
    QString value;
    return ReadRaw(Section, Ident, value);
}

bool TIniFile::SectionExists(const QString &Section) const
{
    return FindSection(Section) >= 0;
}

// A key with nothing after its "=" gives an empty text, not Default.
QString TIniFile::ReadString(const QString &Section, const QString &Ident, const QString &Default) const
{
    QString value;
    return ReadRaw(Section, Ident, value) ? value : Default;
}

// Takes an optional sign, then decimal digits or hexadecimal ones after "$" or "0x": "$FF" gives
// 255 and "-0x10" gives -16. Value is set only on success.
bool TIniFile::TryParseInteger(const QString &Text, int &Value)
{
    QString text = Text.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(QLatin1Char('$'))) {
        base = 16;
        text.remove(0, 1);
    } else if (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"))) {
        base = 16;
        text.remove(0, 2);
    }
    if (text.isEmpty() || text.size() > 20)
        return false;
    // Rejects what toULongLong might let through, such as a second sign or a blank after the sign.
    // The test against 127 is needed because isDigit also accepts digits of other scripts.
    for (QChar c : text)
        if (!(base == 16 ? isxdigit(c.toLatin1()) : c.isDigit()) || c.unicode() > 127)
            return false;
    bool ok = false;
    const qulonglong magnitude = text.toULongLong(&ok, base);
    if (!ok)
        return false;
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFull)
            return false;
        // Hexadecimal stands for a pattern of 32 bits, so "$FFFFFFFF" gives -1. The sign is
        // applied in unsigned arithmetic, where negating 0x80000000 cannot overflow.
        const qint32 bits = qint32(quint32(magnitude));
        Value = negative ? qint32(0u - quint32(bits)) : bits;
        return true;
    }
    // The magnitude is checked before it is given its sign, so that no
    // number of 64 bits overflows on the way.
    if (magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return false;
    // Negated in 64 bits, because 2147483648, the magnitude of the lowest int, does not fit an
    // int.
    Value = int(negative ? -qint64(magnitude) : qint64(magnitude));
    return true;
}

int TIniFile::ReadInteger(const QString &Section, const QString &Ident, int Default) const
{
    QString text;
    int value = 0;
    // A value that is not a number, or is out of range, gives Default just as a missing key does.
    if (ReadRaw(Section, Ident, text) && TryParseInteger(text, value))
        return value;
    return Default;
}

bool TIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) const
{
    // Every number but 0 is true; a word such as "true" is not a number and gives Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    // A value that cannot be stored also removes the old entry, so the next read gives the
    // caller's default and not an outdated value.
    if (!Storable(Value)) {
        DeleteKey(Section, Ident);
        return;
    }
    const QString line = Ident + QLatin1Char('=') + EncodeValue(Value);
    int header = FindSection(Section);
    if (header < 0) {
        if (!FLines.isEmpty() && !FLines.constLast().trimmed().isEmpty())
            FLines.append(QString());
        FLines.append(QLatin1Char('[') + Section + QLatin1Char(']'));
        FLines.append(line);
    } else if (const int at = FindKey(header, Ident); at >= 0) {
        if (FLines[at] == line)
            return; // the file already says so: nothing to write
        FLines[at] = line;
    } else {
        int end = SectionEnd(header);
        // Steps back over blank lines so that the new key joins the section's entries and the gap
        // before the next header stays. With the header at 0, a key at 1, a blank line at 2 and
        // the next header at 3, the key goes in at 2.
        while (end - 1 > header && FLines[end - 1].trimmed().isEmpty())
            --end;
        FLines.insert(end, line);
    }
    Flush();
}

void TIniFile::WriteInteger(const QString &Section, const QString &Ident, int Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

void TIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::DeleteKey(const QString &Section, const QString &Ident) noexcept
{
    try {
        const int header = FindSection(Section);
        if (header < 0)
            return;
        const int at = FindKey(header, Ident);
        if (at < 0)
            return;
        FLines.removeAt(at);
        // Passing true notes the change as a deletion, which lets EndUpdate swallow a failed write
        // as this method does.
        Flush(true);
    } catch (...) {
        // Deleting a key never reports a failure: the ini-file class the
        // settings are written with does not (writing a value does).
    }
}

void TIniFile::EraseSection(const QString &Section)
{
    int header = FindSection(Section);
    if (header < 0)
        return;
    // A file may hold the same section more than once, so the search repeats until none is left;
    // the file is written once, after the loop.
    while (header >= 0) {
        FLines.erase(FLines.begin() + header, FLines.begin() + SectionEnd(header));
        header = FindSection(Section);
    }
    Flush();
}

QByteArray TIniFile::Text() const
{
    const QString eol = FCrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = FLines.join(eol);
    if (!FLines.isEmpty())
        text += eol;
    return text.toUtf8();
}

void TIniFile::Flush(bool Deleted)
{
    // Two separate flags, because EndUpdate reports a failure only when a value was written or a
    // section erased.
    if (FUpdating > 0) {
        (Deleted ? FPendingDelete : FPendingWrite) = true;
        return;
    }
    WriteFile();
}

void TIniFile::WriteFile()
{
    try {
        const QString dir = QFileInfo(FFileName).absolutePath();
        if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
            throw EIniFileError("");
        const QByteArray bytes = Text();
        WriteFileAtomically(QFile::encodeName(FFileName).toStdString(), bytes.constData(), std::size_t(bytes.size()));
    } catch (...) {
        // Every failure above, whatever its type, leaves as one EIniFileError that names the file.
        throw EIniFileError("Unable to write to " + FFileName.toStdString());
    }
}

void TIniFile::BeginUpdate()
{
    ++FUpdating;
}

void TIniFile::EndUpdate()
{
    // Pairs may be nested, and only the outermost EndUpdate writes. The test for 0 comes first, so
    // a call without BeginUpdate does not push the count below zero.
    if (FUpdating == 0 || --FUpdating > 0)
        return;
    const bool write = FPendingWrite, deleted = FPendingDelete;
    // Cleared before writing, so that a write that throws leaves no flag set for the next update.
    FPendingWrite = FPendingDelete = false;
    // Changes of both kinds lead to a single write, whose failure is reported.
    if (write) {
        WriteFile();
    } else if (deleted) {
        try {
            WriteFile();
        } catch (...) {
            // Only keys were deleted, which never reports a failure (see
            // DeleteKey).
        }
    }
}

void TExtIniFile::WriteStringDef(const QString &Section, const QString &Ident, const QString &Value,
                                 const QString &Default)
{
    // As the key is then absent, a reader has to pass the same Default to get this value back.
    if (Value == Default)
        DeleteKey(Section, Ident);
    else
        WriteString(Section, Ident, Value);
}

void TExtIniFile::WriteBoolDef(const QString &Section, const QString &Ident, bool Value, bool Default)
{
    if (Value == Default)
        DeleteKey(Section, Ident);
    else
        WriteBool(Section, Ident, Value);
}

void TExtIniFile::WriteIntegerDef(const QString &Section, const QString &Ident, int Value, int Default)
{
    if (Value == Default)
        DeleteKey(Section, Ident);
    else
        WriteInteger(Section, Ident, Value);
}
