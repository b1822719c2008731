// The settings file: a profile (".ini") file read and written the way the
// program has always kept its settings.
//
//  - "[Section]" lines open sections, "Key=Value" lines hold values; section
//    and key names match without regard to letter case (ASCII); the first
//    of two equal keys wins. Every other line (comments, unknown keys, blank
//    lines) is kept, and so is the order of the file.
//  - No escaping: a backslash, a comma or a percent sign is an ordinary
//    character. Blanks around names and values are dropped, and one pair of
//    matching quotes around a value is removed on reading.
//  - A missing file reads as empty and is created by the first write; a
//    missing key reads as its default; a key present with an empty value
//    reads as the empty text, and as the default for a number or a flag.
//  - Numbers: written as signed decimal; read as decimal with an optional
//    sign, or hexadecimal after "$", "0x" or "0X" (up to 32 bits, so
//    "$80000000" is the lowest number); anything else reads as the default.
//  - Flags: written "1" and "0"; read as a number, any number but 0 is true.
//  - Every write reaches the disk at once (or at the end of a batch, see
//    BeginUpdate), by replacing the whole file
//    atomically (a temporary file in the same folder, then a rename). A
//    failed write raises "Unable to write to <file>"; the file on disk is
//    then as it was. Writing the value a key already holds writes nothing.
//    Deleting a key never reports a failure.
//  - A value that holds a line break cannot be stored: writing it deletes the
//    key instead, so that the default applies. A value with blanks at either
//    end, or one that is itself quoted, is written in double quotes so that
//    it reads back unchanged.
#pragma once

#include "SysUtils.h"

#include <QString>
#include <QStringList>

class EIniFileError : public Exception {
    using Exception::Exception;
};

class TIniFile {
public:
    // Reads FileName (a missing or unreadable file reads as empty, and so
    // does one that is no regular file or holds more than 4 GiB).
    explicit TIniFile(const QString &FileName);
    virtual ~TIniFile() = default;

    QString FileName() const { return FFileName; }

    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const;
    int ReadInteger(const QString &Section, const QString &Ident, int Default) const;
    bool ReadBool(const QString &Section, const QString &Ident, bool Default) const;
    bool ValueExists(const QString &Section, const QString &Ident) const;
    bool SectionExists(const QString &Section) const;

    void WriteString(const QString &Section, const QString &Ident, const QString &Value);
    void WriteInteger(const QString &Section, const QString &Ident, int Value);
    void WriteBool(const QString &Section, const QString &Ident, bool Value);
    void DeleteKey(const QString &Section, const QString &Ident) noexcept;
    void EraseSection(const QString &Section);

    // The number a value text stands for, by the reading rules above.
    static bool TryParseInteger(const QString &Text, int &Value);

    // Writes made between BeginUpdate and EndUpdate reach the disk together,
    // in one replacement of the file at EndUpdate, instead of one each.
    // EndUpdate fails as a single write would ("Unable to write to <file>"),
    // except when the batch only deleted keys. Calls may nest; only the
    // outermost EndUpdate writes. Without it, nothing of the batch is written.
    void BeginUpdate();
    void EndUpdate();

    // The file's text as it would be written now.
    QByteArray Text() const;

private:
    int FindSection(const QString &Section) const;                 // header line, -1 when absent
    int SectionEnd(int Header) const;                              // first line after the section
    int FindKey(int Header, const QString &Ident) const;           // -1 when absent
    bool ReadRaw(const QString &Section, const QString &Ident, QString &Value) const;
    // Replaces the file with the text now, or at the end of the batch.
    // Deleted says the change only deleted keys.
    void Flush(bool Deleted = false);
    void WriteFile();

    QString FFileName;
    QStringList FLines;
    bool FCrLf = false;
    int FUpdating = 0;          // nesting depth of BeginUpdate
    bool FPendingWrite = false; // the batch changed a value or a section
    bool FPendingDelete = false; // the batch deleted keys
};

// The settings writer: the ini file plus writers that delete the key
// instead of writing it when the value equals its default.
class TExtIniFile : public TIniFile {
public:
    using TIniFile::TIniFile;

    // Exact comparison: letter case counts.
    void WriteStringDef(const QString &Section, const QString &Ident, const QString &Value, const QString &Default);
    void WriteBoolDef(const QString &Section, const QString &Ident, bool Value, bool Default);
    void WriteIntegerDef(const QString &Section, const QString &Ident, int Value, int Default);
};
