// Drawing every frame image of a sprite in memory, for the fuzzer and the
// replay of its findings: every rendition and shadow mode, on a surface and
// into a pixel array as the frame view and the image writers draw, and the
// writers' Targa and bitmap bytes made from them. The sanitizers watch the
// drawing; the checks here watch its results:
// - a picture drawn at an offset onto a smaller target (cut on all four sides)
//   is the same part of the whole picture;
// - a surface that hands out its lines and one that does not (every pixel
//   through its read and write hooks) get the same pixels;
// - the Targa and bitmap bytes read back to the pixels drawn.
#pragma once

#include <string>

class TCTPSpriteFile;

// Empty when every check holds; else the first fault, naming the block, the
// image and the rendition. Draws the images in block order until their
// pixels reach a budget (see the source for why there is one).
std::string DrawEveryImage(const TCTPSpriteFile &Sprite);
