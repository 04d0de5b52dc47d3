#pragma once
// The six-byte font description of attribute, grid and shape texts is the program's shared
// FontSpec (height, face index, style bits, colour index).
#include "core/font_spec.h"
