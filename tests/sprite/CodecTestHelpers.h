// Small helpers shared by the core tests.
#pragma once

#include "CTPGraphUnit.h"
#include "SysUtils.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

// What a call threw, as "<kind>: <message>", or "none".
inline std::string ErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EInvalidSpriteFile &e) {
        return "EInvalidSpriteFile: " + e.Message();
    } catch (const EReadError &e) {
        return "EReadError: " + e.Message();
    } catch (const EListError &e) {
        return "EListError: " + e.Message();
    } catch (const Exception &e) {
        return "Exception: " + e.Message();
    }
    return "none";
}

inline const std::string UnknownFormat = "EInvalidSpriteFile: Unknown fileformat";
inline const std::string BlockLoadError = "EInvalidSpriteFile: Error in AnimBlock load";
inline const std::string ReadError = "EReadError: Stream read error";

// A temporary folder for files written by a test, removed with everything in
// it when the test ends.
class TempDir {
public:
    TempDir()
    {
        char templ[] = "/tmp/kavrin-codec-XXXXXX";
        FPath = ::mkdtemp(templ);
    }
    ~TempDir() { std::filesystem::remove_all(FPath); }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string File(const std::string &name) const { return (FPath / name).string(); }
    std::size_t EntryCount() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(FPath), {}));
    }

private:
    std::filesystem::path FPath;
};
