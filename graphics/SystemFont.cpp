/*
 * Renders the characters kFirst to kLast of a system font through GDI into one shared coverage
 * table, with a glyph record for each. The font must be selected into the memory DC before its
 * metrics and outlines are read. Any failing step empties the output, so the caller gets a
 * complete font or none.
 */
#include "graphics/SystemFont.h"

#include <windows.h>

namespace {

// GGO_GRAY8_BITMAP's levels: 0 to 64.
constexpr unsigned kGrayLevels = 64;

// Appends the glyph of `character` to the table; its bitmap rows come
// DWORD-aligned and are packed to `width` bytes.
bool AddGlyph(HDC dc, LONG ascent, wchar_t character, TextFont& font, TextGlyph& glyph,
              std::vector<uint8_t>& scratch)
{
    // A FIXED holds its fraction before its whole part, so {0, 1} is 1.0 and the glyph keeps its
    // shape.
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    // The first call, with no buffer, returns the byte count and fills the metrics.
    GLYPHMETRICS metrics = {};
    const DWORD size =
        GetGlyphOutlineW(dc, character, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &identity);
    if (size == GDI_ERROR)
        return false;
    // Set before the blank glyph returns, since a space must still move the pen.
    glyph.advance = static_cast<int16_t>(metrics.gmCellIncX);
    // A blank glyph (a space) has metrics but no bitmap.
    if (size == 0)
        return true;
    scratch.resize(size);
    if (GetGlyphOutlineW(dc, character, GGO_GRAY8_BITMAP, &metrics, size, scratch.data(),
                         &identity) == GDI_ERROR)
        return false;
    const unsigned width = metrics.gmBlackBoxX;
    const unsigned height = metrics.gmBlackBoxY;
    // Rounds up to a multiple of 4: a width of 5 gives 8 bytes a row, of which 3 are padding.
    const unsigned pitch = (width + 3) & ~3u;
    // Keeps the loop below from reading past the end of `scratch`.
    if (static_cast<size_t>(pitch) * height > size)
        return false;
    // Taken before the loop appends, so it is the index of this glyph's first byte.
    glyph.coverage = static_cast<uint32_t>(font.coverage.size());
    glyph.width = static_cast<uint16_t>(width);
    glyph.height = static_cast<uint16_t>(height);
    glyph.left = static_cast<int16_t>(metrics.gmptGlyphOrigin.x);
    // The origin is the bitmap's top above the baseline.
    glyph.top = static_cast<int16_t>(ascent - metrics.gmptGlyphOrigin.y);
    for (unsigned row = 0; row < height; ++row)
        for (unsigned column = 0; column < width; ++column) {
            // Scaled to 0 to 255: level 32 gives 32 * 255 / 64 = 127, and level 64 gives 255.
            const unsigned level = scratch[row * pitch + column];
            font.coverage.push_back(
                static_cast<uint8_t>(level >= kGrayLevels ? 255 : level * 255 / kGrayLevels));
        }
    return true;
}

}  // namespace

bool MakeSystemFont(const wchar_t* face, int height, TextFont& font)
{
    font = TextFont{};
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return false;
    HFONT handle = CreateFontW(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                               FIXED_PITCH | FF_MODERN, face);
    HGDIOBJ previous = handle ? SelectObject(dc, handle) : nullptr;
    bool made = previous != nullptr;
    TEXTMETRICW metrics = {};
    made = made && GetTextMetricsW(dc, &metrics);
    font.lineHeight = static_cast<int16_t>(metrics.tmHeight);
    std::vector<uint8_t> scratch;
    for (int code = TextFont::kFirst; made && code <= TextFont::kLast; ++code)
        made = AddGlyph(dc, metrics.tmAscent, static_cast<wchar_t>(code), font,
                        font.glyphs[code - TextFont::kFirst], scratch);
    // GDI does not delete a font that is still selected into a DC, so the earlier one goes back
    // first.
    if (previous)
        SelectObject(dc, previous);
    if (handle)
        DeleteObject(handle);
    DeleteDC(dc);
    if (!made)
        font = TextFont{};
    return made;
}
