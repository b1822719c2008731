// Comparing two sprites by what a sprite file holds: the header, the footer of
// a unit file, and for every block its fields, its images (rows and their
// words) and its steps. Used to check that a saved file reads back as it was
// saved.
//
// Left out, because a file does not carry them or a save rightly rewrites
// them: the block table and the single-block position (where things were in
// the file), the images' record sizes (how they were stored), a block's
// position in the file and its view counters (current frame, step and
// heading), heading points 1 to 4 of a block stored with one point, and
// everything of a block without frames, which a file holds as absent: of such
// a block only that it has no frames is compared.
#pragma once

#include <string>

class TCTPSpriteFile;

// Empty when A and B hold the same; else the first difference found, as a
// short text that names the block, the image, the row or the step.
std::string SpriteDifference(const TCTPSpriteFile &A, const TCTPSpriteFile &B);

inline bool SameSprite(const TCTPSpriteFile &A, const TCTPSpriteFile &B) { return SpriteDifference(A, B).empty(); }
