#pragma once
// Touchstone files: the frequency-domain parameters of an N-port (S, Y, Z, H, G, A or T
// kind) at a list of frequencies. The reader fills a TouchstoneData record and an array of
// points (frequency in hertz, N x N complex matrix row by row); the writer formats points
// back as Touchstone text with an option line of the caller's choice.
//
// Every reader failure is reported once (against the part when one is given) and gives
// 15055; lines the reader refuses are named by their line number in the file.
#include <cstdio>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "core/complex_math.h"
#include "core/message_id.h"

namespace qv {

// Number formats of the value pairs.
inline constexpr int kTouchstoneMa = 0, kTouchstoneDb = 1, kTouchstoneRi = 4;

struct TouchstonePoint {
  double frequency = 0;               // hertz
  std::vector<ComplexNumber> matrix;  // N x N, element (i, j) at i N + j
};

struct TouchstoneData {
  const void* part = nullptr;  // messages are reported against it (may be null)
  int portCount = 0;           // N, from the file name's extension
  std::vector<int> plusNodes, minusNodes;
  std::string path;            // the resolved file path
  double unitFactor = 1e9;     // frequency unit: GHz unless the option line says otherwise
  double referenceResistance = 50;
  int format = kTouchstoneMa;
  int pointCount = 0;
  char kind = 'S';
};

// The port count an extension names: the number after its first letter (".s2p" 2,
// ".y10p" 10); 0 when the extension has no such number.
int TouchstonePortCount(std::string_view path);

// Parses an option line ("# MHZ S MA R 50", the "#" included) into the data; items in any
// order, the last of a kind wins. 0, or 15055 after reporting.
MessageId ParseTouchstoneOptions(std::string_view line, TouchstoneData& data, int lineNumber = 0);

// Reads the data lines of an open text with the data's port count into points (replaced);
// option lines before the table set the data's unit, kind, format and R. optionLine, when
// given, receives the first option line as written. 0, or 15055 after reporting.
MessageId ReadTouchstoneText(std::istream& in, TouchstoneData& data, std::vector<TouchstonePoint>& points,
                             std::string* optionLine = nullptr);
// The same on the file data.path.
MessageId ReadTouchstoneFile(std::vector<TouchstonePoint>& points, TouchstoneData& data,
                             std::string* optionLine = nullptr);

// "# GHz S MA R 50": the data's unit, the kind and the format given.
std::string TouchstoneOptionLine(const TouchstoneData& data, char kind, int format);

// The pair a complex value is written as in a format: MA (magnitude, degrees), DB (20 log10
// magnitude, at least -500 dB, degrees), RI (real, imaginary).
void EncodeTouchstoneValue(const ComplexNumber& value, int format, double& first, double& second);

// The option line and the rows of the points (values encoded in the format); a 2-port
// row holds 11, 21, 12, 22, other port counts write rows of the matrix, four pairs a line.
std::string FormatTouchstoneText(const TouchstoneData& data, char kind, int format,
                                 const std::vector<TouchstonePoint>& points);

}  // namespace qv
