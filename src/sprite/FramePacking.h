// The packed frame records of single-animation files of kind 1, version 2.1.
//
// A packed payload is a list of items, grouped under 16-bit little-endian
// control words whose bits, from bit 0 up, say what each item is: a clear bit
// one literal byte; a set bit a two-byte copy item b0 b1, which copies
// (b0 and $0F) + 1 bytes from ((b0 and $F0) shl 4) or b1 bytes back in the
// output (the copy may overlap what it writes). A control word read when the
// payload has no bytes left after it ends the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Unpacks Size bytes at Data into exactly Expected bytes. EInvalidSpriteFile
// ("Error in AnimBlock load") for a copy from 0 or from before the start of
// the output, for output beyond Expected, and for a payload that unpacks to
// fewer bytes.
std::vector<std::uint8_t> UnpackFrameRecord(const std::uint8_t *Data, std::size_t Size, std::uint32_t Expected);
// The same into the Expected bytes at Out; what Out holds after a refusal is
// not to be used.
void UnpackFrameRecord(const std::uint8_t *Data, std::size_t Size, std::uint8_t *Out, std::uint32_t Expected);
