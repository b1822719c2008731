// Colour words and blending (filled by the colour routines).
#pragma once
