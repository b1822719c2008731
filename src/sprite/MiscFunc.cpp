#include "MiscFunc.h"

#include <exception>
#include <vector>

std::string ReplaceString(const std::string &NewText, const std::string &OldText, const std::string &S)
{
    std::string result = S;
    if (NewText == OldText || OldText.empty())
        return result;

    if (NewText.size() < OldText.size()) {
        // Every replacement shortens the text, so this ends. Searching again
        // from the first character finds nothing before Pos - |OldText| + 1:
        // the text in front of the replacement is unchanged, so a new
        // occurrence must reach into it. Starting there is the same search,
        // without walking the unchanged head again.
        std::size_t from = 0;
        for (;;) {
            std::size_t pos = result.find(OldText, from);
            if (pos == std::string::npos)
                return result;
            result.replace(pos, OldText.size(), NewText);
            from = pos >= OldText.size() - 1 ? pos - (OldText.size() - 1) : 0;
        }
    }

    // One pass: the inserted text is not searched again.
    std::string out;
    std::size_t from = 0;
    for (;;) {
        std::size_t pos = result.find(OldText, from);
        if (pos == std::string::npos)
            break;
        out.append(result, from, pos - from);
        out += NewText;
        from = pos + OldText.size();
    }
    out.append(result, from, std::string::npos);
    return out;
}

namespace {

// The folder names of the folder part of Path (up to its last "/"), the root
// left out; empty names (from doubled separators) are dropped, since "a//b"
// names the same folder as "a/b".
std::vector<std::string> FolderNames(const std::string &Path)
{
    std::vector<std::string> names;
    const std::size_t end = Path.rfind('/');
    if (end == std::string::npos)
        return names;
    std::size_t start = 0;
    while (start < end) {
        std::size_t sep = Path.find('/', start);
        if (sep > start)
            names.push_back(Path.substr(start, sep - start));
        start = sep + 1;
    }
    return names;
}

std::string RelativeRule(const std::string &Base, const std::string &Dest)
{
    const bool baseAbsolute = !Base.empty() && Base[0] == '/';
    const bool destAbsolute = !Dest.empty() && Dest[0] == '/';
    if (baseAbsolute != destAbsolute)
        return Dest;

    const std::vector<std::string> from = FolderNames(Base);
    const std::vector<std::string> to = FolderNames(Dest);
    std::size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;

    std::string result;
    for (std::size_t i = common; i < from.size(); ++i)
        result += "../";
    for (std::size_t i = common; i < to.size(); ++i)
        result += to[i] + "/";
    const std::size_t lastSep = Dest.rfind('/');
    result += lastSep == std::string::npos ? Dest : Dest.substr(lastSep + 1);
    return result;
}

} // namespace

std::string RelativePath(const std::string &Base, const std::string &Dest, std::int32_t MaxUp)
{
    std::string result = RelativeRule(Base, Dest);
    if (MaxUp < 0)
        return result;

    // "../" MaxUp times and "..": climbing MaxUp + 1 levels. A pattern longer
    // than the path cannot occur in it, so it is not built.
    const std::size_t levels = static_cast<std::size_t>(MaxUp);
    if (levels * 3 + 2 <= result.size()) {
        std::string up;
        for (std::size_t i = 0; i < levels; ++i)
            up += "../";
        up += "..";
        if (result.find(up) != std::string::npos)
            result = Dest;
    }

    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

std::string OpenCommandFor(const std::string &ExePath)
{
    std::string command = "\"";
    for (char c : ExePath) {
        if (c == '"' || c == '\\')
            command += '\\';
        command += c;
    }
    command += "\" \"%1\"";
    return command;
}

namespace {

// Runs the registry work of a file-type routine, then commits it, also when
// the work stopped at a failure: nothing is undone, so what was written
// takes effect as it stands. Answers true when every operation and the
// commit succeeded.
//
// Silent by design: an operation or a commit that fails (answers false, or
// throws) ends the routine's work without a word, neither the information
// box nor an error box, and the caller hears nothing; the routines tell the
// user only of success. Only the registry's failures are caught here: the
// message that follows is not.
template <class F> bool RegistryWork(TClassesRegistry &Registry, F &&Work)
{
    bool done = false;
    try {
        done = Work();
    } catch (const std::exception &) {
        done = false;
    }
    try {
        done = Registry.Commit() && done;
    } catch (const std::exception &) {
        done = false;
    }
    return done;
}

} // namespace

void RegisterFileType(TClassesRegistry &Registry, const TInformationSink &Tell, const std::string &Ext,
                      const std::string &ProgID, const std::string &Description, const std::string &ExePath,
                      const std::string &IconSpec)
{
    const bool done = RegistryWork(Registry, [&] {
        return Registry.OpenKey("." + Ext) && Registry.WriteString("", ProgID)
            && Registry.OpenKey(ProgID) && Registry.WriteString("", Description)
            && Registry.WriteBinaryData("EditFlags", {0x00, 0x00, 0x01, 0x00})
            && Registry.WriteString("AlwaysShowExt", "")
            && Registry.OpenKey(ProgID + "\\Shell\\Open\\command")
            && Registry.WriteString("", OpenCommandFor(ExePath))
            && Registry.OpenKey(ProgID + "\\DefaultIcon") && Registry.WriteString("", IconSpec);
    });
    if (!done)
        return;
    const std::size_t lastSep = ExePath.rfind('/');
    const std::string program = lastSep == std::string::npos ? ExePath : ExePath.substr(lastSep + 1);
    if (Tell)
        Tell("." + Ext + " has been registered to " + program);
}

void UnregisterFileType(TClassesRegistry &Registry, const TInformationSink &Tell, const std::string &Ext,
                        const std::string &ProgID)
{
    const bool done =
        RegistryWork(Registry, [&] { return Registry.DeleteKey("." + Ext) && Registry.DeleteKey(ProgID); });
    if (!done)
        return;
    if (Tell)
        Tell("." + Ext + " has been unregistered.");
}
