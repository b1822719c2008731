// Small shared routines: colour words and blending, text replacement,
// relative paths, file-type registration.
#pragma once

#include "MiscColors.h"
