// Where the program keeps its settings file and which folder stands for "the
// program's folder" in the settings' defaults.
//
// Portable use (the executable's folder is writable: a build tree, an
// unpacked copy): the settings file lies beside the executable and is named
// after it ("kavrin" -> "kavrin.ini"); the program's folder is the
// executable's folder.
//
// Installed use (the executable's folder is not writable): the settings file
// is $XDG_CONFIG_HOME/kavrin/<name>.ini (~/.config/... by default), and the
// home folder stands for the program's folder: it is the default sprite,
// script and image directory and the folder a bare background picture name
// is looked for in.
#pragma once

#include <QString>

struct TAppPaths {
    QString ExecutablePath;  // full path of the executable
    QString ExecutableDir;   // its folder, no trailing separator
    QString ProgramDir;      // the folder the settings use as the program's folder
    QString IniFileName;     // full path of the settings file
    bool Portable = true;

    // The paths of the running program.
    static TAppPaths Resolve();
    // The paths for an executable at ExecutablePath, with ConfigHome the
    // user's configuration folder and Home the home folder.
    static TAppPaths ForExecutable(const QString &ExecutablePath, const QString &ConfigHome,
                                   const QString &Home);
    // All in one folder (tests): the settings file Dir/kavrin.ini, the
    // program's folder Dir.
    static TAppPaths InFolder(const QString &Dir);
};
