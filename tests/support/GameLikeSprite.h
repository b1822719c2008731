// Sprite files shaped like the game's own, for the fuzzer's seeds and the
// benchmarks. The figures come from measurements of real files:
// - about 27% of a frame's rows are empty (most of them above and below the
//   figure);
// - a present row holds about 32 words in about 13 runs;
// - two thirds of the runs are feathered single pixels, with alpha spread
//   evenly over 0 to 255, in sequences of 1 to 20 and more;
// - transparent runs are 0 to 48 pixels long, colour runs mostly under 8,
//   shadow runs mostly under 16;
// - each row ends with a last transparent run up to the frame's width.
// Everything is made by the fixture writer from a seed, so the same seed
// always gives the same bytes.
#pragma once

#include "SpriteFixture.h"

#include <cstdint>
#include <random>
#include <vector>

namespace fixture {

using GameLikeRandom = std::mt19937;

// The rows of one frame image of Width x Height pixels, in colour layout 1.
std::vector<Row> GameLikeRows(int Width, int Height, GameLikeRandom &Random);

// A block of NumFrames frames per heading, each image a game-like frame, and
// a sequence that steps through the frames once.
Block GameLikeBlock(bool Penta, int Width, int Height, int NumFrames, GameLikeRandom &Random);

// A unit file (version 1.3) with Move and Attack blocks of 5 headings and
// Idle and VictoryDeath blocks of one, each of MinFrames to MaxFrames frames
// of 96 x 72 pixels.
Bytes GameLikeUnit(std::uint32_t Seed, int MinFrames = 5, int MaxFrames = 20);

// An effect file with an Effects block of 5 to 20 frames of 250 x 200 pixels.
Bytes GameLikeEffect(std::uint32_t Seed, int MinFrames = 5, int MaxFrames = 20);

// A packed single-animation file (kind 1, version 2.1) of 5 to 20 frames of
// 96 x 72 pixels.
Bytes GameLikePacked(std::uint32_t Seed, int MinFrames = 5, int MaxFrames = 20);

} // namespace fixture
