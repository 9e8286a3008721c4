// Arabic letters to their presentation forms (isolated, final, initial, medial), for system
// fonts that do not shape by themselves; and a copy of red into alpha for coverage images.
#include "engine/graphics/TorvelBitmapFont.h"

#include "engine/graphics/TorvelPixelFormat.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"

#include <algorithm>

namespace {
// For U+0621 to U+063A and U+0641 to U+064A: the isolated form and whether the letter has
// initial and medial forms of its own (two forms only: the final follows the isolated one).
struct ArabicLetter {
    char16_t letter;
    char16_t isolated;
    bool fourForms;
};
const ArabicLetter kLetters[36] = {
    {0x0621, 0xFE80, false}, {0x0622, 0xFE81, false}, {0x0623, 0xFE83, false},
    {0x0624, 0xFE85, false}, {0x0625, 0xFE87, false}, {0x0626, 0xFE89, true},
    {0x0627, 0xFE8D, false}, {0x0628, 0xFE8F, true},  {0x0629, 0xFE93, false},
    {0x062A, 0xFE95, true},  {0x062B, 0xFE99, true},  {0x062C, 0xFE9D, true},
    {0x062D, 0xFEA1, true},  {0x062E, 0xFEA5, true},  {0x062F, 0xFEA9, false},
    {0x0630, 0xFEAB, false}, {0x0631, 0xFEAD, false}, {0x0632, 0xFEAF, false},
    {0x0633, 0xFEB1, true},  {0x0634, 0xFEB5, true},  {0x0635, 0xFEB9, true},
    {0x0636, 0xFEBD, true},  {0x0637, 0xFEC1, true},  {0x0638, 0xFEC5, true},
    {0x0639, 0xFEC9, true},  {0x063A, 0xFECD, true},  {0x0641, 0xFED1, true},
    {0x0642, 0xFED5, true},  {0x0643, 0xFED9, true},  {0x0644, 0xFEDD, true},
    {0x0645, 0xFEE1, true},  {0x0646, 0xFEE5, true},  {0x0647, 0xFEE9, true},
    {0x0648, 0xFEED, false}, {0x0649, 0xFEEF, false}, {0x064A, 0xFEF1, true},
};

const ArabicLetter* Find(char16_t c)
{
    for (const ArabicLetter& l : kLetters) {
        if (l.letter == c) {
            return &l;
        }
    }
    return nullptr;
}
} // namespace

int TorvelIsArabicDualJoining(unsigned c)
{
    switch (c) {
    case 0x062C:
    case 0x062D:
    case 0x062E:
    case 0x0647:
    case 0x0639:
    case 0x063A:
    case 0x0641:
    case 0x0642:
    case 0x062B:
    case 0x0635:
    case 0x0636:
    case 0x0637:
    case 0x0643:
    case 0x0645:
    case 0x0646:
    case 0x062A:
    case 0x0644:
    case 0x0628:
    case 0x064A:
    case 0x0633:
    case 0x0634:
    case 0x0638: return 1;
    default: return 0;
    }
}

int TorvelIsArabicRightJoining(unsigned c)
{
    return (c >= 0x0622 && c <= 0x0625) || c == 0x0627 || c == 0x0629 ||
           (c >= 0x062F && c <= 0x0632) || c == 0x0648 || c == 0x0649;
}

CTorvelString CTorvelBitmapFont::ShapeArabic(const CTorvelString& text)
{
    CTorvelString out(text);
    const char16_t* in = text.Data();
    const int n = text.Length();
    for (int i = 0; i < n; ++i) {
        const ArabicLetter* l = Find(in[i]);
        if (l == nullptr) {
            continue;
        }
        const bool fromPrevious = i > 0 && TorvelIsArabicDualJoining(in[i - 1]);
        const bool toNext = i + 1 < n && (TorvelIsArabicDualJoining(in[i + 1]) ||
                                          TorvelIsArabicRightJoining(in[i + 1]));
        // 0 isolated, 1 final, 2 initial, 3 medial.
        int form = (fromPrevious ? 1 : 0) + (toNext ? 2 : 0);
        if (!l->fourForms) {
            form &= 1; // letters that join only to the right have no initial or medial form
        }
        if (l->letter == 0x0621) {
            form = 0;
        }
        out.SetAt(i, (char16_t)(l->isolated + form));
    }
    return out;
}

void TorvelCopyRedToAlpha(CTorvelSurface* surface, const CRect* rect)
{
    if (surface == nullptr || rect == nullptr) {
        return;
    }
    const int format = surface->GetPixelFormat();
    uint8_t* pixels = surface->GetPixels();
    if (pixels == nullptr || (format != TE_PIXEL_ARGB8888 && format != TE_PIXEL_RGBA8888)) {
        return;
    }
    // Byte of red in memory: R, G, B, A for format 7; the word 0xAARRGGBB (B, G, R, A) for 6.
    const int red = format == TE_PIXEL_RGBA8888 ? 0 : 2;
    const int left = std::max(rect->left, 0), top = std::max(rect->top, 0);
    const int right = std::min(rect->right, surface->GetWidth());
    const int bottom = std::min(rect->bottom, surface->GetHeight());
    for (int y = top; y < bottom; ++y) {
        uint8_t* row = pixels + (size_t)y * surface->GetPitch();
        for (int x = left; x < right; ++x) {
            row[x * 4 + 3] = row[x * 4 + red];
        }
    }
}
