#pragma once
// The glyphs of an installed font, as coverage bitmaps for graphics/TextImage.h,
// rasterized by the system once.
#include "graphics/TextImage.h"

// The table of the font `face` at `height` pixels a line, bold. False, with
// the table empty, when the system makes no such font.
bool MakeSystemFont(const wchar_t* face, int height, TextFont& font);
