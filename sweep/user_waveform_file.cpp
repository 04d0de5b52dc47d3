/*
 * Reads, rewrites, converts and plays files of sampled curves. Reading splits a file into raw
 * blocks of keys and row lines; numbers are taken from the rows only when one waveform is loaded,
 * so a rewrite carries the other waveforms' rows over as text. Saving, removing and converting all
 * build the whole new text in memory and end in the same replace step. Loading asks before it
 * converts an older layout, whereas listing labels does not ask. The sampler works on a loaded
 * waveform and keeps its position and repetitions between calls.
 */
#include "sweep/user_waveform_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/number_eval.h"
#include "core/report_message.h"
#include "core/text_utils.h"

namespace qv {
namespace {

constexpr int kMaxFieldCharacters = 49;
constexpr int kStyleYesNoQuestion = 4 | 0x30;  // Yes and No, the exclamation icon
constexpr int kOldLayoutPoints = 256;
constexpr int kMaxOldLayoutWaveforms = 100000;
constexpr const char* kMenuComments[] = {";Simple    = T,X,Y",   ";SimpleNoX = T,Y",
                                         ";Complex   = F,Xr,Xi,Yr,Yi", ";ComplexNoX= F,Yr,Yi",
                                         ";FormatType = Simple | Complex | SimpleNoX | ComplexNoX",
                                         ";Format=FormatType"};

// A block as read: its keys, its count and its row lines as written.
struct RawBlock {
  std::string label, mainX, labelX, labelY, format;
  bool hasLabelX = false, hasLabelY = false, hasFormat = false;
  // Stays -1 when the block has no count line, which makes a read pass the block over. It may
  // exceed rows.size() when the file ends early.
  int count = -1;
  std::vector<std::string> rows;
};

// The menu and the blocks are read independently: listing uses the menu, while a rewrite builds a
// new menu from the labels of the blocks.
struct UserFile {
  std::vector<std::string> menu;
  std::vector<RawBlock> blocks;
};

// Appends to lines without clearing them. The file is opened as binary, so the '\r' of a CRLF
// ending is removed here.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

bool IsSkipped(const std::string& line) {
  const std::size_t at = line.find_first_not_of(" \t");
  return at == std::string::npos || line[at] == ';';
}

// Splits at the first '=', so a value may itself contain one: "Label=A=B" gives the key "Label"
// and the value "A=B".
bool SplitKey(const std::string& line, std::string& key, std::string& value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = line.substr(0, eq);
  value = line.substr(eq + 1);
  TrimSpace(key);
  TrimSpace(value);
  return true;
}

// A whole, non-negative count within the limit; none otherwise.
std::optional<int> ReadCount(const std::string& text, int limit) {
  std::string t = text;
  TrimSpace(t);
  // Ten digits at most keep std::stoll within long long; the limit is then compared before the
  // value is narrowed to int.
  if (t.empty() || t.size() > 10 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const long long value = std::stoll(t);
  if (value > limit) return std::nullopt;
  return static_cast<int>(value);
}

// Parses a file of the present layout; 5355 for anything else. `start` is the index of
// the first line ("[Main]").
MessageId ParseUserFile(const std::vector<std::string>& lines, std::size_t start, UserFile& file) {
  // The [Main] keys end at the next line starting with '['. That line must be [Menu], or the file
  // is refused below.
  std::size_t i = start + 1;
  std::string key, value, type, version;
  for (; i < lines.size() && lines[i].rfind('[', 0) != 0; ++i) {
    if (IsSkipped(lines[i]) || !SplitKey(lines[i], key, value)) continue;
    if (EqualNoCase(key, "FileType")) type = value;
    if (EqualNoCase(key, "Version")) version = value;
  }
  if (!EqualNoCase(type, "USR") || version != "2.00" || i >= lines.size() || !EqualNoCase(lines[i], "[Menu]"))
    return kMsgUserFileFormat;
  RawBlock* block = nullptr;
  for (++i; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (EqualNoCase(line, "[Waveform]")) {
      file.blocks.emplace_back();
      // Adding a block can move the earlier ones in memory, so the pointer is taken again after
      // each emplace_back.
      block = &file.blocks.back();
      continue;
    }
    if (IsSkipped(line) || !SplitKey(line, key, value)) continue;
    // Outside a block only menu entries count. This holds before the first [Waveform] and again
    // after the rows of each block.
    if (!block) {
      if (EqualNoCase(key, "WaveformMenu")) file.menu.push_back(value);
      continue;
    }
    if (EqualNoCase(key, "Label")) block->label = value;
    else if (EqualNoCase(key, "MainX")) block->mainX = value;
    else if (EqualNoCase(key, "LabelX")) block->labelX = value, block->hasLabelX = true;
    else if (EqualNoCase(key, "LabelY")) block->labelY = value, block->hasLabelY = true;
    else if (EqualNoCase(key, "Format")) block->format = value, block->hasFormat = true;
    else if (EqualNoCase(key, "Data Point Count")) {
      const std::optional<int> count = ReadCount(value, kMaxUserWaveformPoints);
      if (!count) return kMsgUserFileFormat;
      // Rows are taken by number and not by content: a blank line, a line starting with ';' or
      // even "[Waveform]" inside the counted range is stored as a row.
      block->count = *count;
      // The rows follow whatever they hold; a file that ends early keeps what it has.
      for (int r = 0; r < *count && i + 1 < lines.size(); ++r) block->rows.push_back(lines[++i]);
      // The count line closes the block, so its other keys have to stand before it; a key after
      // the rows is ignored.
      block = nullptr;
    }
  }
  return kMsgOk;
}

// Index of the first line that is neither blank nor a comment, or lines.size() when there is none;
// callers must test for that before indexing.
std::size_t FirstLine(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!IsSkipped(lines[i])) return i;
  return lines.size();
}

// The next number of a row: blanks, one comma, blanks, then up to 49 characters before a
// blank or a comma (scale suffixes read; 0 when the text is no number).
double ReadRowNumber(const char*& p) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (blank(*p)) ++p;
  // Only one comma is consumed, so an empty field reads as 0 and the columns keep their places:
  // "1,,3" gives 1, 0 and 3. Past the end of the row every further number is 0.
  if (*p == ',') ++p;
  while (blank(*p)) ++p;
  std::string field;
  while (*p && !blank(*p) && *p != ',' && static_cast<int>(field.size()) < kMaxFieldCharacters) field += *p++;
  return field.empty() ? 0.0 : EvaluateNumberTextOrZero(field.c_str());
}

std::string FormatRow(const std::vector<double>& row) {
  std::string out;
  for (std::size_t i = 0; i < row.size(); ++i) {
    char text[40];
    // Ten significant digits are kept: 1/3 is written as 0.3333333333, so a saved value can differ
    // slightly from the one in memory.
    std::snprintf(text, sizeof text, "%.10G", row[i]);
    if (i) out += ',';
    out += text;
  }
  return out;
}

// Writes the FileType, Version and [Menu] lines that ParseUserFile insists on. The fixed menu
// comments contain '=', and only their leading ';' keeps them from being read as keys.
void WriteHeader(std::string& out, const std::vector<std::string>& labels) {
  out += "[Main]\nFileType=USR\nVersion=2.00\nProgram=Quasivolt\n\n[Menu]\n";
  for (const char* line : kMenuComments) out += std::string(line) + "\n";
  for (const std::string& label : labels) out += "WaveformMenu=" + label + "\n";
}

// Optional keys are written only if the block had them, so an incomplete block stays incomplete
// through a rewrite.
void WriteBlock(std::string& out, const RawBlock& b) {
  out += "\n[Waveform]\nLabel=" + b.label + "\nMainX=" + b.mainX + "\n";
  if (b.hasLabelX) out += "LabelX=" + b.labelX + "\n";
  if (b.hasLabelY) out += "LabelY=" + b.labelY + "\n";
  if (b.hasFormat) out += "Format=" + b.format + "\n";
  // The count comes from the rows held, not from b.count: a block that announced 100 points but
  // had 40 is written with 40.
  out += "Data Point Count=" + std::to_string(b.rows.size()) + "\n";
  for (const std::string& row : b.rows) out += row + "\n";
}

// Writes the text to a temporary file beside the path and renames it over the path; the
// old file stays when anything fails.
MessageId ReplaceFile(const std::string& path, const std::string& text) {
  const std::string temporary = std::filesystem::path(path).replace_extension("$$$").string();
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) {
      out << text;
      // Flushing before the state is tested brings out write errors that would otherwise appear
      // only when the stream closes.
      out.flush();
      written = static_cast<bool>(out);
    }
  }
  std::error_code error;
  // The inner scope has closed the stream by now; Windows does not normally rename a file that is
  // still open.
  if (written) std::filesystem::rename(temporary, path, error);
  if (!written || error) {
    std::filesystem::remove(temporary, error);
    ReportMessage("E", kMsgUserFileWrite, path.c_str());
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

// Reads a file of the present layout (converting an older one when the user agrees).
// `declined` is set when the user keeps the old layout.
MessageId LoadUserFile(const std::string& path, UserFile& file, bool& declined, double timeStart, double timeEnd) {
  declined = false;
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return static_cast<MessageId>(15950 + (errno ? errno : ENOENT));
  std::size_t first = FirstLine(lines);
  // Any other first line, or no usable line at all, is treated as an older layout and leads to the
  // question.
  if (first >= lines.size() || !EqualNoCase(lines[first], "[Main]")) {
    if (ReportMessage("MES", "File:", path.c_str(), kMsgUserFileConvert, kStyleYesNoQuestion) != kButtonYes) {
      declined = true;
      return kMsgOk;
    }
    if (MessageId r = ConvertOldUserFile(path, timeStart, timeEnd)) return r;
    // ReadLines appends, so the old lines must go before the converted file is read back.
    lines.clear();
    if (!ReadLines(path, lines)) return kMsgUserFileFormat;
    first = FirstLine(lines);
  }
  return ParseUserFile(lines, first, file);
}

}  // namespace

// A part attribute is upper-cased when it is expanded, and names of files from other
// systems differ in case.
std::string ResolveCaseOfPath(const std::string& text) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (text.empty() || fs::exists(text, error)) return text;
  fs::path resolved;
  for (const fs::path& part : fs::path(text)) {
    fs::path next = resolved / part;
    if (resolved.empty() || fs::exists(next, error)) {
      resolved = resolved.empty() ? part : next;
      continue;
    }
    bool found = false;
    // The error_code overloads end the loop on an unreadable folder instead of throwing. If
    // several names differ only in case, the first one the folder listing returns is taken.
    for (fs::directory_iterator it(resolved, error), end; !error && it != end; it.increment(error)) {
      if (EqualNoCase(it->path().filename().string(), part.string())) {
        resolved = it->path();
        found = true;
        break;
      }
    }
    if (!found) return text;
  }
  return resolved.string();
}

// Any other extension is replaced, not extended: "rc" and "rc.txt" both become "rc.USR", while
// "rc.usr" is kept as written.
std::string UserWaveformPath(const std::string& path) {
  std::filesystem::path p(path);
  if (!EqualNoCase(p.extension().string(), ".USR")) p.replace_extension("USR");
  return ResolveCaseOfPath(p.string());
}

// Takes the first complete block with the label whose main variable fits. The output is reset
// first, so nothing of an earlier read remains in it.
MessageId ReadUserWaveform(const std::string& rawPath, std::string label, const std::string& mainX,
                           UserWaveformColumn column, UserWaveform& out, std::string* warning, double timeStart,
                           double timeEnd) {
  out = UserWaveform{};
  const bool source = column == UserWaveformColumn::SourceY;
  if (source && label.empty()) label = "Label vs T";
  const std::string path = UserWaveformPath(rawPath);
  UserFile file;
  bool declined = false;
  if (MessageId r = LoadUserFile(path, file, declined, timeStart, timeEnd)) return r;
  // Keeping the old layout is no error, but it leaves the waveform without points; callers must
  // accept an empty x, as Sample does by giving 0.
  if (declined) return kMsgOk;
  for (const RawBlock& b : file.blocks) {
    // A block lacking one of these keys or a positive count is passed over, so a later block with
    // the same label can still be used.
    if (!EqualNoCase(b.label, label) || !b.hasLabelX || !b.hasLabelY || !b.hasFormat || b.count <= 0) continue;
    const bool complex = EqualNoCase(b.format, "Complex") || EqualNoCase(b.format, "ComplexNoX");
    const bool noX = EqualNoCase(b.format, "SimpleNoX") || EqualNoCase(b.format, "ComplexNoX");
    if (!noX && !EqualNoCase(b.mainX, mainX)) {
      if (!source) continue;
      // The label over another variable: a source plays the constant 1.
      out.x = {0.0};
      out.re = {1.0};
      out.im = {0.0};
      return kMsgOk;
    }
    const int rows = static_cast<int>(b.rows.size());
    // With 100 points announced and 40 rows present, the 40 are loaded and the warning reads
    // "Found 40 data points out of 100."; with two rows or fewer the read fails.
    if (rows < b.count) {
      if (rows <= 2) return kMsgUserFileFormat;
      if (warning) {
        char text[80];
        std::snprintf(text, sizeof text, "Found %d data points out of %d.", rows, b.count);
        *warning = text;
      }
    }
    for (const std::string& row : b.rows) {
      const char* p = row.c_str();
      const double m = ReadRowNumber(p);
      // Without an X column the main variable serves as X. The SimpleNoX row "1,5" gives m = 1, xr
      // = 1, yr = 5; the Simple row "1,2,5" gives m = 1, xr = 2, yr = 5.
      double xr = m, xi = 0.0;
      if (!noX) {
        xr = ReadRowNumber(p);
        if (complex) xi = ReadRowNumber(p);
      }
      const double yr = ReadRowNumber(p);
      const double yi = complex ? ReadRowNumber(p) : 0.0;
      // Equal neighbours still count as ascending; a single step back clears the flag for the
      // whole waveform.
      if (!out.x.empty() && m < out.x.back()) out.ascending = false;
      out.x.push_back(m);
      out.re.push_back(column == UserWaveformColumn::CurveX ? xr : yr);
      out.im.push_back(column == UserWaveformColumn::CurveX ? xi : yi);
    }
    return kMsgOk;
  }
  return kMsgUserWaveformMissing;
}

namespace {

// Rewrites the file without the waveform of the label and, when `added` is given, with
// that waveform at its end (a file that does not exist yet starts empty).
MessageId RewriteUserFile(const std::string& path, const std::string& label, const RawBlock* added) {
  UserFile file;
  std::error_code error;
  // Removing always loads the file, so a missing one is reported as an error; saving skips the
  // load when there is nothing to read yet.
  if (!added || std::filesystem::exists(path, error)) {
    bool declined = false;
    // No run supplies a time range here, so an older file converted on this path gets times over 0
    // to 1 where it holds none itself.
    if (MessageId r = LoadUserFile(path, file, declined, 0.0, 1.0)) {
      ReportMessage("tE", path.c_str(), r);
      return kMsgAlreadyReported;
    }
    if (declined) return kMsgOk;
  }
  std::vector<std::string> labels;
  // These point into file.blocks and to the caller's block, so neither may change before the text
  // is built.
  std::vector<const RawBlock*> kept;
  for (const RawBlock& b : file.blocks) {
    // Every block with the label is dropped, duplicates included, and its menu entry goes with it
    // because the menu is rebuilt from the kept blocks.
    if (EqualNoCase(b.label, label)) continue;
    labels.push_back(b.label);
    kept.push_back(&b);
  }
  if (added) {
    labels.push_back(added->label);
    kept.push_back(added);
  }
  std::string text;
  WriteHeader(text, labels);
  for (const RawBlock* b : kept) WriteBlock(text, *b);
  return ReplaceFile(path, text);
}

}  // namespace

MessageId SaveUserWaveform(const std::string& rawPath, const UserWaveformBlock& block) {
  RawBlock added;
  added.label = block.label;
  added.mainX = block.mainX;
  added.labelX = block.labelX;
  added.labelY = block.labelY;
  added.format = block.format;
  // The flags are set even for empty texts: without them WriteBlock would omit the keys and
  // ReadUserWaveform would pass the block over.
  added.hasLabelX = added.hasLabelY = added.hasFormat = true;
  for (const std::vector<double>& row : block.rows) added.rows.push_back(FormatRow(row));
  return RewriteUserFile(UserWaveformPath(rawPath), block.label, &added);
}

MessageId RemoveUserWaveform(const std::string& rawPath, const std::string& label) {
  return RewriteUserFile(UserWaveformPath(rawPath), label, nullptr);
}

// Handles two layouts, told apart by the first line: "Version=1" with several waveforms of time
// and value lines, or one waveform of bare values. Everything is parsed before anything is
// written, so a format error leaves the file untouched.
MessageId ConvertOldUserFile(const std::string& path, double timeStart, double timeEnd) {
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return kMsgUserFileFormat;
  std::size_t at = 0;
  // Gives the next line trimmed, or false at the end. Blank lines are not skipped, because in
  // these layouts the position of a line decides its meaning.
  auto next = [&](std::string& line) {
    if (at >= lines.size()) return false;
    line = lines[at++];
    TrimSpace(line);
    return true;
  };
  std::vector<RawBlock> blocks;
  auto addBlock = [&](const std::string& label, const std::vector<std::vector<double>>& rows) {
    RawBlock b;
    b.label = b.labelY = label;
    b.mainX = b.labelX = "T";
    b.format = "Simple";
    b.hasLabelX = b.hasLabelY = b.hasFormat = true;
    for (const auto& row : rows) b.rows.push_back(FormatRow(row));
    blocks.push_back(std::move(b));
  };
  std::string line;
  if (!next(line)) return kMsgUserFileFormat;
  if (line == "Version=1") {
    std::string n, m;
    if (!next(n) || !next(m)) return kMsgUserFileFormat;
    const double points = EvaluateNumberTextOrZero(n.c_str());
    // Text that is no number evaluates to 0 and so takes the default of 256 points. The limit is
    // applied as a double, before the cast, so a huge number cannot overflow int.
    const int count = points < 1 ? kOldLayoutPoints : static_cast<int>(std::min<double>(points, kMaxUserWaveformPoints));
    const std::optional<int> waveforms = ReadCount(m, kMaxOldLayoutWaveforms);
    if (!waveforms) return kMsgUserFileFormat;
    for (int w = 0; w < *waveforms; ++w) {
      std::string label;
      if (!next(label)) return kMsgUserFileFormat;
      std::vector<std::vector<double>> rows;
      for (int i = 0; i < count; ++i) {
        std::string t, v;
        // Each point takes two lines, time then value. Unlike the single waveform layout below, a
        // missing line here refuses the whole file.
        if (!next(t) || !next(v)) return kMsgUserFileFormat;
        const double time = EvaluateNumberTextOrZero(t.c_str());
        // The Simple format has the columns T, X and Y, so the time is written twice.
        rows.push_back({time, time, EvaluateNumberTextOrZero(v.c_str())});
      }
      addBlock(label, rows);
    }
  } else {
    // One waveform of values over the transient range.
    const bool firstIsValue = line.find('.') != std::string::npos;
    // The first line is a value if it contains a '.', and a count otherwise: "0.5" is the first of
    // up to 256 values, while "5" announces five.
    int count = kOldLayoutPoints;
    if (!firstIsValue) {
      const double n = EvaluateNumberTextOrZero(line.c_str());
      count = n < 1 ? kOldLayoutPoints : static_cast<int>(std::min<double>(n, kMaxUserWaveformPoints));
    }
    // Both ends of the range are included: 5 points over 0 to 1 are 0.25 apart. The spacing
    // follows the expected count even if the file ends sooner.
    const double step = count > 1 ? (timeEnd - timeStart) / (count - 1) : 0.0;
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < count; ++i) {
      std::string v;
      if (i == 0 && firstIsValue) v = line;
      else if (!next(v)) break;
      const double time = timeStart + step * i;
      rows.push_back({time, time, EvaluateNumberTextOrZero(v.c_str())});
    }
    // Labels are compared without regard to case, so a source with an empty label, which looks for
    // "Label vs T", finds this waveform.
    addBlock("label vs T", rows);
  }
  std::vector<std::string> labels;
  for (const RawBlock& b : blocks) labels.push_back(b.label);
  std::string text;
  WriteHeader(text, labels);
  for (const RawBlock& b : blocks) WriteBlock(text, b);
  return ReplaceFile(path, text);
}

// Works without any question to the user, so it can run over whole folders: an unreadable, older
// or malformed file simply gives no labels.
std::vector<std::string> ListUserWaveforms(const std::string& rawPath) {
  std::vector<std::string> lines;
  UserFile file;
  if (!ReadLines(UserWaveformPath(rawPath), lines)) return {};
  const std::size_t first = FirstLine(lines);
  if (first >= lines.size() || !EqualNoCase(lines[first], "[Main]") || ParseUserFile(lines, first, file)) return {};
  return file.menu;
}

std::vector<UserCurveFile> UserCurveFilesOnPath(const std::string& pathList) {
  namespace fs = std::filesystem;
  std::vector<UserCurveFile> files;
  std::string_view rest(pathList);
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    std::string folder(rest.substr(0, end));
    // Without a further ';' the remainder becomes empty, which ends the loop after this folder.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    TrimSpace(folder);
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) continue;
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
      if (entry.is_regular_file(ec) && EqualNoCase(entry.path().extension().string(), ".USR")) found.push_back(entry.path());
    // A directory listing has no defined order; sorting keeps the resulting menu the same from one
    // call to the next.
    std::sort(found.begin(), found.end());
    for (const fs::path& path : found) {
      UserCurveFile file{path.filename().string(), ListUserWaveforms(path.string())};
      if (!file.labels.empty()) files.push_back(std::move(file));
    }
  }
  return files;
}

// A name without a '.' is used whole, since find then gives npos. UserWaveformPath puts the
// extension back on a bare name.
std::string UserCurveCall(bool y, const std::string& fileName, const std::string& label) {
  return std::string(y ? "CurveY" : "CurveX") + "(\"" + fileName.substr(0, fileName.find('.')) + "\",\"" + label +
         "\")";
}

// Maps v into the current repetition through offset, then searches forward from searchStart. The
// index found goes to lastIndex, and AcceptPoint makes it the next start. The search relies on
// ascending x.
void UserWaveformSampler::Sample(const UserWaveform& w, double v, double& re, double& im) {
  re = im = 0.0;
  const int count = static_cast<int>(w.x.size());
  if (count < 1) return;
  const double end = w.x.back();
  double u = v - offset;
  if (searchStart > count - 1 || u > end) {
    // Past the end: the next repetition, or the last value held.
    const long long periods = end > 0.0 ? static_cast<long long>(std::floor(u / end)) : 1;
    const long long repetitions = std::max<long long>(periods, 1);
    // With limit 2 and end 1, v = 1.5 begins the second play; at v = 2.5 u is 1.5, the count
    // reaches 2 and the last value is held. The limit thus counts the first play too.
    if (repeatLimit != -1 && repeatCount + repetitions >= repeatLimit) {
      repeatCount = repeatLimit;
      re = w.re.back();
      im = w.im.back();
      return;
    }
    // An end at or below 0 gives no period to move on by, so the last value is held whatever the
    // limit.
    if (end <= 0.0) {
      re = w.re.back();
      im = w.im.back();
      return;
    }
    repeatCount += static_cast<int>(std::min<long long>(repetitions, 1 << 30));
    // Whole periods are skipped at once: with end 1 and offset 0, v = 2.5 adds 2 to the offset and
    // leaves u = 0.5.
    offset += end * static_cast<double>(repetitions);
    searchStart = lastIndex = 0;
    u = v - offset;
  }
  // A period runs from 0 to the last x, so a waveform starting at x = 1 holds its first value
  // until u gets there, in each repetition as well.
  if (u < w.x.front()) {
    re = w.re.front();
    im = w.im.front();
    lastIndex = 0;
    return;
  }
  // A value before the saved position restarts the search at 0, as the loop below only moves
  // forward.
  int k = u < w.x[static_cast<std::size_t>(std::clamp(searchStart, 0, count - 1))] ? 0 : std::clamp(searchStart, 0, count - 1);
  while (k < count - 1 && w.x[static_cast<std::size_t>(k)] < u) ++k;
  const auto at = static_cast<std::size_t>(k);
  if (w.x[at] == u || k == 0 || (k == count - 1 && u >= w.x[at])) {
    re = w.re[at];
    im = w.im[at];
    lastIndex = k;
    return;
  }
  // Here u lies between points i and at. With x from 1 to 3, re from 10 to 20 and u = 2, f is 0.5
  // and re becomes 15.
  const std::size_t i = at - 1;
  const double span = w.x[at] - w.x[i];
  const double f = span == 0.0 ? 0.0 : (u - w.x[i]) / span;
  re = w.re[i] + f * (w.re[at] - w.re[i]);
  im = w.im[i] + f * (w.im[at] - w.im[i]);
  // The left end of the interval is remembered, so a later value in the same interval is still
  // found by the forward search.
  lastIndex = static_cast<int>(i);
}

}  // namespace qv
