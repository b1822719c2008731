// The registry of file types on a Linux desktop: the keys that the
// registration routines write become the files through which the desktop
// opens a file type with a program (freedesktop.org shared MIME info,
// desktop entries and the default-application list).
//
// What the keys turn into, with <ext> and <type> the extension and the type
// name (ProgID) made safe for file names (lower case, every character but a
// letter or digit becomes '-'):
//  - key ".<ext>", default value ProgID: the MIME package
//    $XDG_DATA_HOME/mime/packages/kavrin-<ext>.xml declaring the type
//    application/x-<type> for "*.<ext>", its comment the default value of the
//    key ProgID (the description), its icon application-x-<type>;
//  - key ProgID\Shell\Open\command, default value the open command: the
//    desktop entry $XDG_DATA_HOME/applications/kavrin-<type>.desktop, whose
//    Exec runs the command with "%1" as the file (%f), an argument quoted
//    only when it holds a blank or another character that the desktop entry
//    format reserves (so that readers which split Exec at blanks take the
//    program as it is), and whose Icon names
//    the program's icon, installed from the program's icon files as
//    $XDG_DATA_HOME/icons/hicolor/<n>x<n>/apps/<program icon name>.png; and
//    the line "application/x-<type>=kavrin-<type>.desktop" in the group
//    [Default Applications] of $XDG_CONFIG_HOME/mimeapps.list;
//  - key ProgID\DefaultIcon, default value an icon file (a trailing ",0"
//    resource index is dropped): every square picture in it becomes
//    $XDG_DATA_HOME/icons/hicolor/<n>x<n>/mimetypes/application-x-<type>.png
//    (a file that cannot be read gives no icon);
//  - deleting ".<ext>" removes its MIME package; deleting ProgID (or the key
//    of its command) removes the desktop entry, the program's icons and the
//    mimeapps.list line, but only where that line names this entry (and the
//    group [Default Applications] when that line was all it held and it ends
//    the file, as registering leaves it when the group was missing; a list
//    left empty is removed);
//    deleting ProgID or its DefaultIcon removes the file type's icons.
// Other keys and values (EditFlags, AlwaysShowExt) are kept in memory and
// have no file of their own. Only these files are written or removed; the
// other lines of mimeapps.list stay as they are.
//
// The files are generated from the keys written through this object, so a
// package gets its comment once both keys are written, as the registration
// does. A file that cannot be written or removed fails the operation.
// Commit brings the desktop's databases up to date for what was changed
// (update-mime-database, update-desktop-database, the icon theme's time);
// nothing is done on destruction, so changes not committed reach the files
// only. The tools go through the tool runner: a window hands them to its
// TDesktopTools, which runs them in the background. Best effort: what a tool
// answers is not looked at, and a missing or failing tool is passed over.
#pragma once

#include "Registry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class TXdgRegistry : public TClassesRegistry {
public:
    // Runs one tool with a fixed argument list (no shell), or hands the run
    // over to be made later.
    using TToolRunner = std::function<void(const QString &Program, const QStringList &Arguments)>;

    struct TOptions {
        QString DataHome;   // empty: $XDG_DATA_HOME, or ~/.local/share
        QString ConfigHome; // empty: $XDG_CONFIG_HOME, or ~/.config
        QString ApplicationName = QStringLiteral("Kavrin"); // Name= of the desktop entry
        // Image files of the program's icon (one picture or several sizes
        // each, resource paths allowed); none: the entry names no icon.
        QStringList ProgramIcons;
        QString ProgramIconName = QStringLiteral("kavrin");
        // Empty: RunToolBestEffort, which waits for each tool; a window
        // passes its TDesktopTools instead.
        TToolRunner RunTool;
    };

    TXdgRegistry();
    explicit TXdgRegistry(TOptions Options);
    TXdgRegistry(const TXdgRegistry &) = delete;
    TXdgRegistry &operator=(const TXdgRegistry &) = delete;

    bool OpenKey(const std::string &Path) override;
    bool WriteString(const std::string &Name, const std::string &Data) override;
    bool WriteBinaryData(const std::string &Name, const std::vector<std::uint8_t> &Data) override;
    bool DeleteKey(const std::string &Path) override;

    // Runs the update tools for the folders changed since the last commit
    // and marks the icon theme as changed when icons were. Always true: the
    // tools are best effort, and their answer may come later.
    bool Commit() override;

    // Starts Program with Arguments, waits a bounded time, ignores the
    // outcome (a tool that is not installed included).
    static void RunToolBestEffort(const QString &Program, const QStringList &Arguments);

    QString DataHome() const { return FOptions.DataHome; }
    QString ConfigHome() const { return FOptions.ConfigHome; }
    QString MimePackagePath(const std::string &ExtKey) const;   // ExtKey ".spr"
    QString DesktopEntryPath(const std::string &ProgID) const;
    QString MimeAppsPath() const;
    static QString MimeTypeFor(const std::string &ProgID);      // application/x-<type>
    static QString DesktopEntryName(const std::string &ProgID); // kavrin-<type>.desktop
    static QString TypeIconName(const std::string &ProgID);     // application-x-<type>
    // $XDG_DATA_HOME/icons/hicolor/<Size>x<Size>/<Context>/<Name>.png
    QString IconPath(int Size, const QString &Context, const QString &Name) const;

private:
    bool WritePackage(const std::string &ExtKey);
    bool WriteDesktopEntry(const std::string &ProgID);
    bool RemoveDesktopEntry(const std::string &ProgID);
    bool InstallIcons(const QStringList &Files, const QString &Context, const QString &Name, bool &Installed);
    bool RemoveIcons(const QString &Context, const QString &Name);
    bool WriteTypeIcons(const std::string &ProgID);
    std::string DefaultValue(const std::string &Path) const;

    TOptions FOptions;
    TMemoryRegistry FKeys;
    std::vector<std::string> FCurrent; // parts of the open key's path
    bool FMimeChanged = false;
    bool FDesktopChanged = false;
    bool FIconsChanged = false;
};
