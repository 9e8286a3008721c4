#pragma once
// A small bitmap font made by the tests: solid rectangles as glyphs, so that every pixel a
// text covers can be worked out by hand.
//   'A' 3 x 4 at (0, 0), xoffset 0, yoffset 1, advance 4
//   'B' 2 x 4 at (4, 0), xoffset 1, yoffset 1, advance 4
//   'c' 2 x 2 at (8, 0), coverage 128, xoffset 0, yoffset 0, advance 3
//   ' ' no pixels, advance 2
//   every other printable code up to 126: 1 x 1 at (12, 0), no offsets, advance 1
// on one 16 x 8 page; line height 6.
#include <cstdint>
#include <string>
#include <vector>

struct FontFixtureGlyph {
    int id, x, y, width, height, xoffset, yoffset, xadvance;
};

// The glyph table above.
std::vector<FontFixtureGlyph> FontFixtureGlyphs();
// The scratch folder (or a temporary one) joined with the name.
std::string FontFixturePath(const std::string& name);
// Writes the page "tiny_0.png" and "tiny.xml" into the scratch folder; answers the XML path.
std::string WriteFontFixture();
// Writes the description text as the named file in the scratch folder; answers its path.
std::string WriteFontText(const std::string& name, const std::string& text);
// A description of the glyphs with the given page file and line height.
std::string FontFixtureXml(const std::string& pageFile, int lineHeight);
