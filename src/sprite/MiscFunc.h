// Small shared routines: colour words and blending, text replacement,
// relative paths, file-type registration.
#pragma once

#include "MiscColors.h"

#include "Registry.h"

#include <cstdint>
#include <string>

// S with every occurrence of OldText replaced by NewText (note the order:
// the replacement comes first). Letter case counts; an empty OldText occurs
// nowhere, and a NewText equal to OldText leaves S as it is.
// While NewText is shorter than OldText, each search starts again from the
// first character, so an occurrence that a replacement forms with its
// neighbours is replaced too: ("%", "%t", "%%tt") gives "%%". Otherwise the
// text is walked once from left to right and the inserted text is not
// searched again, so the routine always ends: ("X%tX", "%t", "a%tb") gives
// "aX%tXb".
std::string ReplaceString(const std::string &NewText, const std::string &OldText, const std::string &S);

// The path of Dest relative to the folder of Base (the part of Base up to
// and including its last "/"), without trailing "/". Folder names compare
// with letter case counting. Dest comes back itself, without trailing "/",
// when one path is absolute and the other is not, and when the relative path
// would climb more than MaxUp levels; "/" stays "/". With a negative MaxUp
// the relative path comes back as it is, trailing "/" included.
// RelativePath("/img/", "/img/pix/", 1) gives "pix",
// RelativePath("/img/sub/", "/other/", 1) gives "/other".
std::string RelativePath(const std::string &Base, const std::string &Dest, std::int32_t MaxUp);

// Writes the keys of the file type with extension Ext (without its dot)
// through Registry, in this order: "." + Ext = ProgID; ProgID = Description,
// with EditFlags (binary 00 00 01 00) and an empty AlwaysShowExt;
// ProgID\Shell\Open\command = the quoted ExePath followed by " \"%1\"";
// ProgID\DefaultIcon = IconSpec; then commits the registry. Then tells the
// user ".<Ext> has been registered to <file name of ExePath>". At the first
// operation that fails it stops: what was written stays and is committed,
// and nothing is told; a commit that fails tells nothing either.
void RegisterFileType(TClassesRegistry &Registry, const TInformationSink &Tell, const std::string &Ext,
                      const std::string &ProgID, const std::string &Description, const std::string &ExePath,
                      const std::string &IconSpec);

// Deletes the keys "." + Ext and ProgID with everything under them (a
// missing key is no failure) and commits the registry, then tells the user
// ".<Ext> has been unregistered.". A failure ends it without a word (what
// was deleted before it is committed all the same).
void UnregisterFileType(TClassesRegistry &Registry, const TInformationSink &Tell, const std::string &Ext,
                        const std::string &ProgID);

// The open command for a program: ExePath in double quotes (a double quote
// or backslash inside it escaped with a backslash), a blank and "%1" in
// double quotes.
std::string OpenCommandFor(const std::string &ExePath);
