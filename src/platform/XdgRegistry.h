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
//    key ProgID (the description);
//  - key ProgID\Shell\Open\command, default value the open command, and
//    ProgID\DefaultIcon: the desktop entry
//    $XDG_DATA_HOME/applications/kavrin-<type>.desktop, whose Exec runs the
//    command with "%1" as the file (%f), and the line
//    "application/x-<type>=kavrin-<type>.desktop" in the group
//    [Default Applications] of $XDG_CONFIG_HOME/mimeapps.list;
//  - deleting ".<ext>" removes its MIME package; deleting ProgID (or the key
//    of its command) removes the desktop entry and the mimeapps.list line,
//    but only where that line names this entry.
// Other keys and values (EditFlags, AlwaysShowExt) are kept in memory and
// have no file of their own. Only these files are written or removed; the
// other lines of mimeapps.list stay as they are.
//
// The files are generated from the keys written through this object, so a
// package gets its comment once both keys are written, as the registration
// does. A file that cannot be written or removed fails the operation.
// The desktop's databases are brought up to date (update-mime-database,
// update-desktop-database) by UpdateDatabases and on destruction, best
// effort: a missing or failing tool is ignored.
#pragma once

#include "Registry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class TXdgRegistry : public TClassesRegistry {
public:
    // Runs one tool with a fixed argument list (no shell) and waits for it.
    using TToolRunner = std::function<void(const QString &Program, const QStringList &Arguments)>;

    struct TOptions {
        QString DataHome;   // empty: $XDG_DATA_HOME, or ~/.local/share
        QString ConfigHome; // empty: $XDG_CONFIG_HOME, or ~/.config
        QString ApplicationName = QStringLiteral("Kavrin"); // Name= of the desktop entry
        TToolRunner RunTool; // empty: RunToolBestEffort
    };

    TXdgRegistry();
    explicit TXdgRegistry(TOptions Options);
    ~TXdgRegistry() override;
    TXdgRegistry(const TXdgRegistry &) = delete;
    TXdgRegistry &operator=(const TXdgRegistry &) = delete;

    bool OpenKey(const std::string &Path) override;
    bool WriteString(const std::string &Name, const std::string &Data) override;
    bool WriteBinaryData(const std::string &Name, const std::vector<std::uint8_t> &Data) override;
    bool DeleteKey(const std::string &Path) override;

    // Runs the update tools for the folders changed since the last call.
    void UpdateDatabases();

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

private:
    bool WritePackage(const std::string &ExtKey);
    bool WriteDesktopEntry(const std::string &ProgID);
    bool RemoveDesktopEntry(const std::string &ProgID);
    std::string DefaultValue(const std::string &Path) const;

    TOptions FOptions;
    TMemoryRegistry FKeys;
    std::vector<std::string> FCurrent; // parts of the open key's path
    bool FMimeChanged = false;
    bool FDesktopChanged = false;
};
