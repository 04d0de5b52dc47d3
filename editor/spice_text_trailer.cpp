/*
 * Reads and writes the ";$" lines that keep a SPICE text's colours, font and dialect at its end.
 * Reading walks upwards from the last line, applies and cuts off one line at a time, and stops at
 * the first line that does not belong. Colours are only collected during that walk and stored
 * after it, since a version line met later changes how they are understood. Documents hold colours
 * as indexes into the colour table, so both directions convert between index and colour value.
 */
#include "editor/spice_text_trailer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "circuit/cir_doc.h"
#include "core/color_table.h"
#include "core/key_writers.h"
#include "core/keyed_file.h"

namespace qv {
namespace {

// Colours are written as the system value: red in the low byte, blue in the high one.
ColorRef ColorOfIndex(int index) {
  if (index >= 0 && index < kColorTableRows) return Colors().rows[static_cast<std::size_t>(index)].color;
  return 0;
}

// Skips leading white space and reads hex digits up to the first other character; a text without
// digits gives 0, which is black.
ColorRef ParseHexColor(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i]))) ++i;
  ColorRef color = 0;
  for (; i < value.size() && std::isxdigit(static_cast<unsigned char>(value[i])); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(value[i])));
    color = color << 4 | static_cast<ColorRef>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return color;
}

// Turns 0xff0000, which is blue as a system value, into 0x0000ff, which is red.
ColorRef SwapRedBlue(ColorRef c) { return Rgb(ColorBlue(c), ColorGreen(c), ColorRed(c)); }

struct TrailerValues {
  std::optional<int> text, comment, background;
  bool version = false;
};

// Applies one trailer line (after ";$"); false when its key is not one of the table's.
bool ApplyTrailerLine(std::string_view line, CTxtDoc& document, TrailerValues& values) {
  // Keys are compared from the start of the line and with their case, so "text=#" does not match
  // inside "comment_text=#".
  auto after = [&](std::string_view key, std::string_view& rest) {
    if (line.substr(0, key.size()) != key) return false;
    rest = line.substr(key.size());
    return true;
  };
  std::string_view rest;
  if (after("version=", rest)) {
    ParseVersionText(rest);
    values.version = true;
  } else if (after("text=#", rest)) {
    values.text = FindNearestColorIndex(ParseHexColor(rest));
  } else if (after("comment_text=#", rest)) {
    values.comment = FindNearestColorIndex(ParseHexColor(rest));
  } else if (after("bgcolor=#", rest)) {
    values.background = FindNearestColorIndex(ParseHexColor(rest));
  } else if (after("face=", rest)) {
    document.textFont.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(rest));
  } else if (after("size=", rest)) {
    // The value is copied into a string because atoi needs a terminating null, which a view into
    // the text lacks. Text that is no number gives 0.
    document.textFont.height = static_cast<std::int16_t>(std::atoi(std::string(rest).c_str()));
  } else if (after("style=", rest)) {
    document.textFont.style = static_cast<std::uint8_t>(std::atoi(std::string(rest).c_str()));
  } else if (after("SpiceType=", rest)) {
    document.spiceDialect = SpiceDialectFromName(rest);
    return true;  // the dialect alone is no display setting
  } else {
    return false;
  }
  // Reached by every known key except SpiceType, the version line included.
  document.displaySettings = 1;
  return true;
}

}  // namespace

void ReadSpiceTextTrailer(std::string& text, CTxtDoc& document) {
  // Only the scan position moves back here. A text without a trailer therefore keeps its final
  // line ends.
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
  TrailerValues values;
  while (end > 0) {
    std::size_t start = end;
    while (start > 0 && text[start - 1] != '\n') {
      if (text[start - 1] == '\r') return;  // a CR inside the line ends the scan
      --start;
    }
    // The line must start the text or follow a CR LF, and begin with ";$".
    const bool atLineStart = start == 0 || (start >= 2 && text[start - 2] == '\r');
    if (!atLineStart || text.compare(start, 2, ";$") != 0) break;
    // Lines are taken from the bottom up, so of two lines with the same key the upper one has the
    // last word.
    if (!ApplyTrailerLine(std::string_view(text).substr(start + 2, end - start - 2), document, values)) break;
    text.resize(start);
    if (start < 2) break;
    // Steps over the CR LF before the removed line, so that the next round sees the line above it.
    end = start - 2;
  }
  // A version line marks colours in red-green-blue order from the high byte.
  auto apply = [&](const std::optional<int>& index, auto&& store) {
    if (!index) return;
    int chosen = *index;
    // The index already stands for the colour read in system order, so its table colour is swapped
    // and matched again. "#ff0000" is first taken as blue and ends as the entry nearest to red.
    if (values.version) chosen = FindNearestColorIndex(SwapRedBlue(ColorOfIndex(chosen)));
    store(chosen);
  };
  apply(values.text, [&](int i) { document.textFont.colour = static_cast<std::uint8_t>(i); });
  apply(values.comment, [&](int i) { document.commentColor = i; });
  apply(values.background, [&](int i) { document.backgroundColor = i; });
}

std::string SpiceTextTrailer(std::string_view text, const CTxtDoc& document) {
  std::string out;
  const bool dialect = document.spiceDialect != kDialectNotDetected;
  // The reader accepts a trailer line only at the start of the text or after a line end, so
  // unfinished last lines are closed first. Empty text needs nothing.
  if ((document.displaySettings || dialect) && !text.empty() && text.back() != '\n') out += "\r\n";
  char line[300];
  if (document.displaySettings) {
    const FontSpec& font = document.textFont;
    // Values go out in system order and no version line is written, so they are read back without
    // a swap. Leading zeros are not written either: red comes out as "ff".
    std::snprintf(line, sizeof line, ";$text=#%x\r\n", ColorOfIndex(font.colour));
    out += line;
    std::snprintf(line, sizeof line, ";$comment_text=#%x\r\n", ColorOfIndex(document.commentColor));
    out += line;
    std::snprintf(line, sizeof line, ";$bgcolor=#%x\r\n", ColorOfIndex(document.backgroundColor));
    out += line;
    const std::vector<std::string>& faces = FontFaceTable();
    // A face index outside the table writes an empty name.
    const std::string face = font.faceIndex < faces.size() ? faces[font.faceIndex] : std::string();
    out += ";$face=" + face + "\r\n";
    std::snprintf(line, sizeof line, ";$size=%d\r\n;$style=%d\r\n", font.height, font.style);
    out += line;
  }
  if (dialect) {
    const char* name = SpiceDialectName(document.spiceDialect);
    out += std::string(";$SpiceType=") + (name ? name : "") + "\r\n";
  }
  return out;
}

}  // namespace qv
