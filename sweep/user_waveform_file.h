#pragma once
// User waveform files (.USR): named sampled curves, each a label, the variable it is
// sampled over (T, F, a DC input or TEMP) and a table of points. User sources play a
// waveform (repeating it after its end when asked); CurveX/CurveY and WaveformX/WaveformY
// read one of its columns; plots save curves into such files and delete them again.
//
// A file is written to a temporary file beside it and renamed over it only when every
// write succeeded, so a failed save leaves the old file as it was. Every count a file gives
// is checked before it is used.
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgUserFileFormat = 5355;      // "This File is not a recognizable format."
inline constexpr MessageId kMsgUserWaveformMissing = 13547;  // "Can't find expression in %s."
inline constexpr MessageId kMsgUserWaveformShort = 13548;    // "Found %d data points out of %d."
inline constexpr MessageId kMsgUserFileConvert = 13549;      // conversion question
inline constexpr MessageId kMsgUserFileWrite = 24415;        // "Can't write the user waveform file '%s'."

// More points than this in one waveform are refused as a broken file.
inline constexpr int kMaxUserWaveformPoints = 10000000;

// One waveform block as written: the keys and the rows (2, 3 or 5 numbers each).
struct UserWaveformBlock {
  std::string label;
  std::string mainX = "T";
  std::string labelX;
  std::string labelY;
  std::string format = "SimpleNoX";  // Simple, SimpleNoX, Complex or ComplexNoX
  std::vector<std::vector<double>> rows;
};

// What a read waveform holds: the main variable and one complex column per point.
struct UserWaveform {
  std::vector<double> x;
  std::vector<double> re, im;
  bool ascending = true;
};

// Which column a read takes: a user source's Y, or a curve's X or Y.
enum class UserWaveformColumn { SourceY, CurveX, CurveY };

// The path with the extension USR (found whatever the case of its letters).
std::string UserWaveformPath(const std::string& path);
// The path of an existing file whose letters differ in case from the text (each missing
// component looked up without regard to case); the text itself when none is found.
std::string ResolveCaseOfPath(const std::string& text);

// Finds the waveform of the label (any case; an empty label is "Label vs T" for a source)
// over the main variable (a SimpleNoX or ComplexNoX block fits any) and loads the column.
// A source whose label is found over another variable gets one point of value 1. A file
// of an older layout is converted first when the user agrees (times over the transient
// range given). `warning` receives the text of 13548 when the file ends early after
// more than three rows (the rows read make the waveform).
MessageId ReadUserWaveform(const std::string& path, std::string label, const std::string& mainX,
                           UserWaveformColumn column, UserWaveform& out, std::string* warning = nullptr,
                           double timeStart = 0.0, double timeEnd = 1.0);

// Writes the block into the file, replacing a waveform of the same label (which moves to
// the end); creates the file when it does not exist.
MessageId SaveUserWaveform(const std::string& path, const UserWaveformBlock& block);
// Rewrites the file without the waveform of the label.
MessageId RemoveUserWaveform(const std::string& path, const std::string& label);
// Converts a file of an older layout in place (times over the transient range).
MessageId ConvertOldUserFile(const std::string& path, double timeStart, double timeEnd);
// The labels of the file's [Menu] list, in file order.
std::vector<std::string> ListUserWaveforms(const std::string& path);

// A user waveform file of the curve menus: its name (without folder) and its labels.
struct UserCurveFile {
  std::string name;
  std::vector<std::string> labels;
};
// The .USR files of the folders of a ";"-separated path list (each folder's files by name)
// that list waveforms.
std::vector<UserCurveFile> UserCurveFilesOnPath(const std::string& pathList);
// The text a curve menu item inserts: CurveX("<file name up to its first '.'>","<label>"),
// or CurveY(...).
std::string UserCurveCall(bool y, const std::string& fileName, const std::string& label);

// Plays a waveform as a user source: linear between points, repeating after its end until
// the repeat limit (-1 for ever) is reached, then holding the last value.
struct UserWaveformSampler {
  int searchStart = 0;
  int lastIndex = 0;
  int repeatLimit = -1;
  int repeatCount = 0;
  double offset = 0.0;
  void BeginRun() { searchStart = lastIndex = repeatCount = 0, offset = 0.0; }
  void AcceptPoint() { searchStart = lastIndex; }
  void Sample(const UserWaveform& waveform, double v, double& re, double& im);
};

}  // namespace qv
