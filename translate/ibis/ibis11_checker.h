#pragma once
// The checker of IBIS 1.0 and 1.1 files: reads the file twice (headers and [Model] blocks,
// then [Component] blocks, so a pin may name a model defined anywhere) and writes its
// findings and a summary into the check log. It builds nothing for the translation.
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qv::ibis {

// The one entry: the outcome is in the check log.
void CHK11_CheckFile(std::string_view path);

// ---- Services of the frame that the model and component checks use ------------------

inline constexpr int kChk11MaxItems = 6;
inline constexpr std::size_t kChk11ItemChars = 41;

// Message kinds.
inline constexpr int kChk11Bug = 1;
inline constexpr int kChk11Error = 2;
inline constexpr int kChk11ErrorAtLine = 3;
inline constexpr int kChk11Warning = 4;

// Keyword ids of the 1.1 keyword table.
enum Ibis11Keyword : int {
  kChk11IbisVer = 0, kChk11CommentChar, kChk11FileName, kChk11FileRev, kChk11Date, kChk11Source,
  kChk11Notes, kChk11Disclaimer, kChk11Component, kChk11Manufacturer, kChk11Package, kChk11Pin,
  kChk11Model, kChk11VoltageRange, kChk11Pulldown, kChk11Pullup, kChk11GndClamp, kChk11PowerClamp,
  kChk11Ramp, kChk11End, kChk11KeywordCount,
};
inline constexpr int kChk11DataLine = -1;

struct Chk11Items {
  int count = 0;
  std::string item[kChk11MaxItems];
};

// A number of the checker: its state is ' ' (plain), a scale letter, or 'N' (NA).
struct Chk11Number {
  double value = 0.0;
  char state = ' ';
};

struct Chk11State {
  std::FILE* file = nullptr;
  std::string path;
  std::string baseName;
  int pass = 1;
  long lineNumber = 0;
  char commentChar = '|';
  bool columnCheck = true;
  std::string line;
  int lineId = kChk11DataLine;
  bool consumed = true;
  bool endOfFile = false;
  bool skipData = false;
  long bugs = 0, errors = 0, warnings = 0;
  long keywordLines = 0;
  bool ibisVerSeen = false, ibisVerValid = false;
  std::string ibisVersion, fileName, fileRev, date;
  bool fileNameSeen = false, fileRevSeen = false, dateSeen = false;
  bool sourceSeen = false, notesSeen = false, endSeen = false, endReached = false;
  std::set<std::string> modelNames;
  long componentsPassed = 0;
};
Chk11State& Chk11();

void CHK11_Message(int id, const char* a = "", const char* b = "", const char* c = "", const char* d = "");
// The next line: false at the end of the file; a line a block did not take is given again.
bool CHK11_NextLine();
// The current line has been handled.
void CHK11_Take();
Chk11Items CHK11_KeywordItems();
Chk11Items CHK11_LineItems();
std::string CHK11_GetValue(int keyword);
bool CHK11_ParseNumber(bool naAllowed, const std::string& item, const char* name, Chk11Number& number);
bool CHK11_ParseSlope(bool naAllowed, const std::string& item, const char* name, Chk11Number& dv, Chk11Number& dt);
bool CHK11_CompareNoCase(std::string_view a, std::string_view b);
std::string CHK11_KeywordLabel(const char* name);
std::string CHK11_DataLabel(const char* name);
// Skips the data lines that follow the current keyword (up to the next keyword).
void CHK11_SkipData();

// The [Model] and [Component] checks.
bool CHK11_Model();
bool CHK11_Component();
bool CHK11_IsKnownModel(const std::string& name);

}  // namespace qv::ibis
