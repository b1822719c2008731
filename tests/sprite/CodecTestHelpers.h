// Small helpers shared by the core tests.
#pragma once

#include "CTPGraphUnit.h"
#include "SysUtils.h"

#include <functional>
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
