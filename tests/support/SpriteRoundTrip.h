// The property every sprite file must keep, shared by the fuzzer and the
// replay of its findings: a file that loads and is saved gives bytes that
// load again, read back as the sprite that was saved (the same blocks,
// images, rows and steps, SpriteCompare.h), and save to the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Empty when the property holds (a file that does not load, or a save that
// is refused, holds it trivially: nothing would be written); else what went
// wrong.
std::string CheckLoadSaveReload(const std::uint8_t *Data, std::size_t Size);
