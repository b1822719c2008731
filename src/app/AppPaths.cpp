/*
 * Decides where the settings file lies and which folder counts as the program's; paths are only
 * composed and no file or folder is created.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool CanWriteIn(const QString &Dir, const QString &FileName)
{
    QFileInfo file(QDir(Dir).filePath(FileName));
    // An existing file decides alone: a writable settings file in a read-only folder still means
    // portable use, and a read-only one in a writable folder does not.
    if (file.exists())
        return file.isFile() && file.isWritable();
    QFileInfo dir(Dir);
    return dir.isDir() && dir.isWritable();
}

} // namespace

TAppPaths TAppPaths::ForExecutable(const QString &ExecutablePath, const QString &ConfigHome,
                                   const QString &Home)
{
    TAppPaths paths;
    QFileInfo exe(ExecutablePath);
    paths.ExecutablePath = exe.absoluteFilePath();
    paths.ExecutableDir = exe.absolutePath();
    // Only the part after the last dot is cut: an executable named "kavrin-1.2" gets
    // "kavrin-1.ini".
    const QString iniName = exe.completeBaseName() + QStringLiteral(".ini");
    if (CanWriteIn(paths.ExecutableDir, iniName)) {
        paths.Portable = true;
        paths.ProgramDir = paths.ExecutableDir;
        paths.IniFileName = QDir(paths.ExecutableDir).filePath(iniName);
    } else {
        paths.Portable = false;
        paths.ProgramDir = QDir::cleanPath(Home);
        paths.IniFileName = QDir(ConfigHome).filePath(QStringLiteral("kavrin/") + iniName);
    }
    return paths;
}

TAppPaths TAppPaths::Resolve()
{
    QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Falls back to ~/.config when Qt names no location.
    if (configHome.isEmpty())
        configHome = QDir::home().filePath(QStringLiteral(".config"));
    return ForExecutable(QCoreApplication::applicationFilePath(), configHome, QDir::homePath());
}

TAppPaths TAppPaths::InFolder(const QString &Dir)
{
    // Portable keeps its default of true, and the folder's access rights are not looked at.
    TAppPaths paths;
    paths.ExecutableDir = QDir::cleanPath(Dir);
    paths.ExecutablePath = QDir(Dir).filePath(QStringLiteral("kavrin"));
    paths.ProgramDir = paths.ExecutableDir;
    paths.IniFileName = QDir(Dir).filePath(QStringLiteral("kavrin.ini"));
    return paths;
}
