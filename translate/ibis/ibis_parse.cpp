/*
 * Reads an IBIS file line by line and sends its keyword and data lines to the handler of the group
 * they belong to. ReadIbisLines classifies each line, cuts off comments and picks the 2.x or 3.x
 * dispatcher by version. The dispatcher looks the keyword up, closes the previous keyword's group,
 * opens the new one and forwards the line. Data lines name no keyword, so they follow the last one
 * kept in g_parser, the state shared by the whole parse. PARSE_ParseFile creates the root first
 * and runs the checks and the summary afterwards.
 */
#include "translate/ibis/ibis_parse.h"

#include <cstring>

#include "core/state_registry.h"
#include "translate/ibis/ibis_after_parse.h"
#include "translate/ibis/ibis_board.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_component.h"
#include "translate/ibis/ibis_header.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_model.h"
#include "translate/ibis/ibis_model_selector.h"
#include "translate/ibis/ibis_package_model.h"
#include "translate/ibis/ibis_root.h"
#include "translate/ibis/ibis_series_elements.h"
#include "translate/ibis/ibis_submodel.h"

namespace qv::ibis {

// Rows are searched in order and the first match wins, so the rows of ids 52, 67, 68 and
// 78 to 84 are reached only through the context remaps of the look-up.
const IbisKeywordRow Ibis3KeywordTable[] = {
    {"IBIS_VER", 0}, {"FILE_NAME", 2}, {"FILE_REV", 3}, {"DATE", 4}, {"SOURCE", 5},
    {"NOTES", 6}, {"DISCLAIMER", 7}, {"COPYRIGHT", 8}, {"COMPONENT", 9}, {"MANUFACTURER", 10},
    {"PACKAGE", 11}, {"PIN", 12}, {"PACKAGE_MODEL", 13}, {"PIN_MAPPING", 14}, {"DIFF_PIN", 15},
    {"SERIES_SWITCH_GROUPS", 16}, {"SERIES_PIN_MAPPING", 17}, {"MODEL", 18},
    {"TEMPERATURE_RANGE", 19}, {"VOLTAGE_RANGE", 20}, {"PULLUP_REFERENCE", 21},
    {"PULLDOWN_REFERENCE", 22}, {"POWER_CLAMP_REFERENCE", 23}, {"GND_CLAMP_REFERENCE", 24},
    {"PULLDOWN", 25}, {"PULLUP", 26}, {"GND_CLAMP", 27}, {"POWER_CLAMP", 28}, {"RGND", 29},
    {"RPOWER", 30}, {"RAC", 31}, {"CAC", 32}, {"RAMP", 33}, {"RISING_WAVEFORM", 34},
    {"FALLING_WAVEFORM", 35}, {"TTGND", 36}, {"TTPOWER", 37}, {"MODEL_SPEC", 38},
    {"DRIVER_SCHEDULE", 39}, {"ON", 40}, {"OFF", 41}, {"R_SERIES", 42}, {"L_SERIES", 43},
    {"RL_SERIES", 44}, {"C_SERIES", 45}, {"LC_SERIES", 46}, {"RC_SERIES", 47},
    {"SERIES_CURRENT", 48}, {"SERIES_MOSFET", 49}, {"ADD_SUBMODEL", 50},
    {"DEFINE_PACKAGE_MODEL", 51}, {"MANUFACTURER", 52}, {"OEM", 53}, {"DESCRIPTION", 54},
    {"NUMBER_OF_PINS", 55}, {"PIN_NUMBERS", 56}, {"MODEL_DATA", 57}, {"RESISTANCE_MATRIX", 58},
    {"INDUCTANCE_MATRIX", 59}, {"CAPACITANCE_MATRIX", 60}, {"BANDWIDTH", 61}, {"ROW", 62},
    {"END_MODEL_DATA", 63}, {"END_PACKAGE_MODEL", 64}, {"NUMBER_OF_SECTIONS", 65},
    {"BEGIN_BOARD_DESCRIPTION", 66}, {"MANUFACTURER", 67}, {"NUMBER_OF_PINS", 68},
    {"PIN_LIST", 69}, {"PATH_DESCRIPTION", 70}, {"REFERENCE_DESIGNATOR_MAP", 71},
    {"END_BOARD_DESCRIPTION", 72}, {"MODEL_SELECTOR", 73}, {"SUBMODEL", 74},
    {"SUBMODEL_SPEC", 75}, {"GND_PULSE_TABLE", 76}, {"POWER_PULSE_TABLE", 77},
    {"PULLDOWN", 78}, {"PULLUP", 79}, {"GND_CLAMP", 80}, {"POWER_CLAMP", 81}, {"RAMP", 82},
    {"RISING_WAVEFORM", 83}, {"FALLING_WAVEFORM", 84}, {"COMMENT_CHAR", 1}, {"END", 85},
    {"NOT_KEY", 86},
};

// Keywords that exist only in 3.x have no row here, so [Submodel] under version 2 gives the
// invalid keyword error. Id 52 is again reached only through the remap in the look-up. NOT_KEY
// must stay last, because it ends the search.
const IbisKeywordRow IbisKeywordTable[] = {
    {"IBIS_VER", 0}, {"FILE_NAME", 2}, {"FILE_REV", 3}, {"DATE", 4}, {"SOURCE", 5},
    {"NOTES", 6}, {"DISCLAIMER", 7}, {"COPYRIGHT", 8}, {"COMPONENT", 9}, {"MANUFACTURER", 10},
    {"PACKAGE", 11}, {"PIN", 12}, {"PACKAGE_MODEL", 13}, {"PIN_MAPPING", 14}, {"DIFF_PIN", 15},
    {"MODEL", 18}, {"TEMPERATURE_RANGE", 19}, {"VOLTAGE_RANGE", 20}, {"PULLUP_REFERENCE", 21},
    {"PULLDOWN_REFERENCE", 22}, {"POWER_CLAMP_REFERENCE", 23}, {"GND_CLAMP_REFERENCE", 24},
    {"PULLDOWN", 25}, {"PULLUP", 26}, {"GND_CLAMP", 27}, {"POWER_CLAMP", 28}, {"RGND", 29},
    {"RPOWER", 30}, {"RAC", 31}, {"CAC", 32}, {"RAMP", 33}, {"RISING_WAVEFORM", 34},
    {"FALLING_WAVEFORM", 35}, {"DEFINE_PACKAGE_MODEL", 51}, {"MANUFACTURER", 52}, {"OEM", 53},
    {"DESCRIPTION", 54}, {"NUMBER_OF_PINS", 55}, {"PIN_NUMBERS", 56}, {"MODEL_DATA", 57},
    {"RESISTANCE_MATRIX", 58}, {"INDUCTANCE_MATRIX", 59}, {"CAPACITANCE_MATRIX", 60},
    {"BANDWIDTH", 61}, {"ROW", 62}, {"END_MODEL_DATA", 63}, {"END_PACKAGE_MODEL", 64},
    {"COMMENT_CHAR", 1}, {"END", 85}, {"NOT_KEY", 86},
};

namespace {

// ResetParser puts every field back to its default, the version included; starting another file
// keeps the version.
IbisParserState g_parser;
void ResetParser() { g_parser = IbisParserState{}; }
const bool g_registered = RegisterStateReset(&ResetParser);

constexpr std::size_t kLineBuffer = 1024;
constexpr std::size_t kLineLimit = 80;

// Both ends are included. The group tests below rely on a group's ids being contiguous in
// IbisKeywordId, so a new id has to fall inside its group's range.
bool In(int id, int low, int high) { return id >= low && id <= high; }

// Accepts a value such as "*_char": one character followed by _char in lower case. Only blanks or
// a comment opened by the new character may come after it, so "*_char * note" passes. A refused
// definition leaves the old character in force.
void PARSE_CommentChar(std::string_view value) {
  CMN_SkipSpace(value);
  if (value.size() < 6 || value.substr(1, 5) != "_char") {
    IBIS_ErrorAtLine("Invalid Comment Character Definition.");
    return;
  }
  const char c = value[0];
  // These characters occur in names, numbers and keywords, so none may open a comment. strchr also
  // matches its terminator, which refuses a NUL.
  if (std::strchr("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ[]._/=+-", c)) {
    IBIS_ErrorAtLine("Invalid Comment Character '%c'.", c);
    return;
  }
  g_parser.commentChar = c;
  value.remove_prefix(6);
  CMN_SkipSpace(value);
  if (!value.empty() && value[0] != c) IBIS_ErrorAtLine("Too Many Line Items For Keyword COMMENT_CHAR.");
}

void PARSE_End(std::string_view line) {
  CMN_SkipKeyword(line);
  if (!line.empty()) IBIS_ErrorAtLine("Extraneous data on End keyword line.");
  g_parser.endSeen = 1;
}

void UnknownData(std::string_view line) {
  const std::string text(line);
  IBIS_ErrorAtLine("Data for unknown keyword.\n%s", text.c_str());
}

}  // namespace

IbisParserState& IbisParser() { return g_parser; }
unsigned long PARSE_GetLineNumber() { return g_parser.lineNumber; }
std::string PARSE_GetFilePath() { return g_parser.fileName.substr(0, 1024); }

// Turns the bracketed text into a keyword id. "[IBIS Ver] 3.2" has ']' at index 9, so the 8
// characters "IBIS Ver" become "IBIS_Ver" and match id 0 in any letter case. Ids that depend on
// context are then remapped. It returns 0 on failure, and both dispatchers then make kKwNone the
// current keyword.
int PARSE_LookUpKeyword(std::string_view line, const IbisKeywordRow* table, int previous, int& current) {
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) {
    IBIS_ErrorAtLine("Keyword Missing Ending Bracket (']').");
    return 0;
  }
  const std::size_t length = close - 1;
  if (length < 1 || length > 77) {
    IBIS_ErrorAtLine("Invalid Keyword.");
    return 0;
  }
  std::string text(line.substr(1, length));
  for (char& c : text)
    if (c == ' ') c = '_';
  const IbisKeywordRow* row = table;
  for (; row->id != kKwNone; ++row)
    if (CMN_EqualNoCase(text, row->text)) break;
  if (row->id == kKwNone) {
    IBIS_ErrorAtLine("Invalid Keyword: %s", text.c_str());
    current = kKwNone;
    return 0;
  }
  current = row->id;
  // The search stops at the component's MANUFACTURER row. After ids 51 to 54 the keyword means the
  // package's manufacturer, and directly after [Begin Board Description] the board's; without the
  // remap both would go to the component handler.
  if (current == kKwManufacturer) {
    if (In(previous, kKwDefinePackageModel, kKwDescription)) current = kKwPackageManufacturer;
    else if (previous == kKwBeginBoardDescription || previous == kKwBoardManufacturer) current = kKwBoardManufacturer;
  }
  if (current == kKwNumberOfPins && g_parser.fileType == kIbisFileEbd) current = kKwBoardNumberOfPins;
  // Inside a submodel these keywords move to ids 78 to 84, within the submodel's range. [Pullup]
  // becomes 79 instead of 26, so its data does not go to the model handler.
  if (g_parser.inSubmodel) {
    switch (current) {
      case kKwPulldown: current = kKwSubmodelPulldown; break;
      case kKwPullup: current = kKwSubmodelPullup; break;
      case kKwGndClamp: current = kKwSubmodelGndClamp; break;
      case kKwPowerClamp: current = kKwSubmodelPowerClamp; break;
      case kKwRamp: current = kKwSubmodelRamp; break;
      case kKwRisingWaveform: current = kKwSubmodelRisingWaveform; break;
      case kKwFallingWaveform: current = kKwSubmodelFallingWaveform; break;
      default: break;
    }
  }
  return 1;
}

namespace {

const char* IllegalText(int fileType) {
  return fileType == kIbisFileIbs   ? "Illegal keyword for a '.ibs' file."
         : fileType == kIbisFilePkg ? "Illegal keyword for a '.pkg' file."
                                    : "Illegal keyword for a '.ebd' file.";
}

void OpenHeader() {
  if (g_parser.ibisVerSeen) IBIS_ErrorAtLine("Duplicate IBIS_Ver keyword.");
  g_parser.ibisVerSeen = 1;
  HDR_Open();
}

}  // namespace

// Starts the record when a keyword opens a group; other keywords do nothing here. An opener in the
// wrong kind of file gives its error here, and the dispatcher then drops the group's lines without
// a further message.
void PARSE_OpenGroup(int fileType, int keyword) {
  const bool ibs = fileType == kIbisFileIbs;
  switch (keyword) {
    case kKwIbisVer: OpenHeader(); break;
    case kKwComponent:
      if (ibs) CMPNT_Open();
      else IBIS_ErrorAtLine("%s", IllegalText(fileType));
      break;
    case kKwModel:
      if (ibs) MDL_Init();
      else IBIS_ErrorAtLine("%s", IllegalText(fileType));
      break;
    case kKwDefinePackageModel:
      if (fileType != kIbisFileEbd) PKGMDL_Init();
      else IBIS_ErrorAtLine("%s", IllegalText(fileType));
      break;
    case kKwBeginBoardDescription:
      if (fileType == kIbisFileEbd) EBDMDL_Init();
      else IBIS_ErrorAtLine("%s", IllegalText(fileType));
      break;
    case kKwModelSelector:
      if (ibs) MSEL_Init();
      else IBIS_ErrorAtLine("%s", IllegalText(fileType));
      break;
    case kKwSubmodel:
      if (ibs) SUBMDL_Init();
      else IBIS_ErrorAtLine("%s", IllegalText(fileType));
      break;
    default: break;
  }
}

void PARSE_OpenGroup2(int fileType, int keyword) {
  switch (keyword) {
    case kKwIbisVer: OpenHeader(); break;
    case kKwComponent:
    case kKwModel:
      if (fileType != kIbisFileIbs) IBIS_ErrorAtLine("%s", IllegalText(kIbisFilePkg));
      else if (keyword == kKwComponent) CMPNT_Open();
      else MDL_Init();
      break;
    case kKwDefinePackageModel: PKGMDL_Init(); break;
    default: break;
  }
}

// Runs on every recognised keyword, not just where a group ends: after [Pin], a [Pin Mapping]
// calls CMPNT_Close with 14 and a [Model] calls it with 18, so the handler can tell the cases
// apart by next. kKwNone, the state before the first keyword, closes nothing.
void PARSE_CloseGroup(int previous, int next) {
  if (previous == kKwIbisVer || In(previous, kKwFileName, kKwCopyright)) HDR_Close(next);
  else if (In(previous, kKwComponent, kKwSeriesPinMapping)) CMPNT_Close(next);
  else if (In(previous, kKwModel, kKwAddSubmodel)) MDL_CloseKeyword(previous, next);
  else if (In(previous, kKwDefinePackageModel, kKwNumberOfSections)) PKGMDL_Close(next);
  else if (In(previous, kKwBeginBoardDescription, kKwEndBoardDescription)) EBDMDL_Close(previous, next);
  else if (previous == kKwModelSelector) MSEL_Close(next);
  else if (In(previous, kKwSubmodel, kKwSubmodelFallingWaveform)) SUBMDL_Close(previous, next);
}

// The ranges are shorter than in PARSE_CloseGroup because the 2.x table ends these groups at ids
// 15, 35 and 64.
void PARSE_CloseGroup2(int previous, int next) {
  if (previous == kKwIbisVer || In(previous, kKwFileName, kKwCopyright)) HDR_Close(next);
  else if (In(previous, kKwComponent, kKwDiffPin)) CMPNT_Close(next);
  else if (In(previous, kKwModel, kKwFallingWaveform)) MDL_CloseKeyword(previous, next);
  else if (In(previous, kKwDefinePackageModel, kKwEndPackageModel)) PKGMDL_Close(next);
}

// A keyword line first becomes the current keyword and is then forwarded too. A data line is only
// forwarded, so the rows below [Pin] reach CMPNT_Keyword with id 12 and kLineData.
void DispatchIbisKeyword(std::string_view line, int lineClass, int fileType) {
  IbisTouchData();
  if (lineClass == kLineKeyword) {
    // Reported at the next keyword line and then cleared, so one missing terminator gives one
    // message.
    if (g_parser.unterminatedGroup) {
      IBIS_ErrorAtLine("Previous keyword not terminated properly. Possibly missing a \"/\"\n");
      g_parser.unterminatedGroup = 0;
    }
    const int previous = g_parser.currentKeyword;
    int current = g_parser.currentKeyword;
    if (!PARSE_LookUpKeyword(line, Ibis3KeywordTable, previous, current)) {
      g_parser.currentKeyword = kKwNone;
      return;
    }
    g_parser.currentKeyword = current;
    // The old group is finished before the new one starts. In the reverse order, a [Model]
    // following another [Model] would close the record it had just opened.
    PARSE_CloseGroup(previous, current);
    PARSE_OpenGroup(fileType, current);
  }
  const int id = g_parser.currentKeyword;
  const bool ibs = fileType == kIbisFileIbs;
  if (id == kKwIbisVer || In(id, kKwFileName, kKwCopyright)) {
    HDR_Keyword(lineClass, id, line);
  } else if (In(id, kKwComponent, kKwSeriesPinMapping)) {
    if (ibs) CMPNT_Keyword(lineClass, id, line);
  } else if (In(id, kKwModel, kKwAddSubmodel)) {
    // The flag affects the next look-up, as this keyword's own is already done. [Model] ends the
    // submodel remap and [Submodel] below starts it.
    if (id == kKwModel) g_parser.inSubmodel = 0;
    if (ibs) MDL_Dispatch(lineClass, id, line);
  } else if (In(id, kKwDefinePackageModel, kKwNumberOfSections)) {
    if (fileType != kIbisFileEbd) PKGMDL_Dispatch(lineClass, id, line);
  } else if (In(id, kKwBeginBoardDescription, kKwEndBoardDescription)) {
    if (fileType == kIbisFileEbd) EBDMDL_Dispatch(lineClass, id, line);
  } else if (id == kKwModelSelector) {
    if (ibs) MSEL_Dispatch(lineClass, id, line);
  } else if (In(id, kKwSubmodel, kKwSubmodelFallingWaveform)) {
    if (id == kKwSubmodel) g_parser.inSubmodel = 1;
    if (ibs) SUBMDL_Dispatch(lineClass, id, line);
  } else if (id == kKwEnd) {
    if (lineClass == kLineKeyword) PARSE_End(line);
  } else if (id == kKwNone) {
    UnknownData(line);
  }
}

// Follows the same steps as DispatchIbisKeyword with the 2.x table. It has no board, selector or
// submodel branch, because that table has no rows for them.
void DispatchIbis2Keyword(std::string_view line, int lineClass, int fileType) {
  IbisTouchData();
  if (lineClass == kLineKeyword) {
    const int previous = g_parser.currentKeyword;
    int current = g_parser.currentKeyword;
    if (!PARSE_LookUpKeyword(line, IbisKeywordTable, previous, current)) {
      g_parser.currentKeyword = kKwNone;
      return;
    }
    g_parser.currentKeyword = current;
    PARSE_CloseGroup2(previous, current);
    PARSE_OpenGroup2(fileType, current);
  }
  const int id = g_parser.currentKeyword;
  const bool ibs = fileType == kIbisFileIbs;
  if (id == kKwIbisVer || In(id, kKwFileName, kKwCopyright)) {
    HDR_Keyword(lineClass, id, line);
  } else if (In(id, kKwComponent, kKwDiffPin)) {
    if (ibs) CMPNT_Keyword(lineClass, id, line);
  } else if (In(id, kKwModel, kKwFallingWaveform)) {
    if (ibs) MDL_Dispatch(lineClass, id, line);
  } else if (In(id, kKwDefinePackageModel, kKwEndPackageModel)) {
    PKGMDL_Dispatch(lineClass, id, line);
  } else if (id == kKwEnd) {
    if (lineClass == kLineKeyword) PARSE_End(line);
  } else if (id == kKwNone) {
    UnknownData(line);
  }
}

// No record of an earlier file is being read when a file starts.
void ClearCurrentRecords() {
  HDR_ClearCurrent();
  ComponentParse().current = nullptr;
  ModelParse().current = nullptr;
  SeriesParse() = SeriesState{};
  MSEL_ClearCurrent();
  PKGMDL_ClearCurrent();
  EBDMDL_ClearCurrent();
  SUBMDL_ClearCurrent();
}

// The state is reset before the file is opened, so a failed open also leaves it reset. The version
// carried over decides which table serves the lines before this file's own [IBIS Ver]; version 0
// means the 2.x table.
int ReadIbisLines(std::string_view path, int fileType) {
  (void)g_registered;
  ClearCurrentRecords();
  const int version = g_parser.version;
  const int unterminated = g_parser.unterminatedGroup;
  g_parser = IbisParserState{};
  g_parser.version = version;
  g_parser.unterminatedGroup = unterminated;
  g_parser.fileType = fileType;
  std::FILE* stream = nullptr;
  if (!CMN_OpenFile(path.substr(0, 1024), fileType, g_parser.fileName, stream)) return 0;
  {
    // The enclosing braces end the reader's life before fclose releases the stream it reads from.
    IbisLineReader reader(stream);
    std::string line;
    line.reserve(kLineBuffer);
    while (true) {
      // The line number counts the line being read, so a character reported while reading
      // names its own line.
      ++g_parser.lineNumber;
      // No line was read at the end of the file, so the count goes back to the last real line.
      if (!reader.ReadLine(line, kLineBuffer)) {
        --g_parser.lineNumber;
        break;
      }
      if (line.size() > kLineLimit) IBIS_ErrorAtLine("Exceeds %d chararacters.", static_cast<int>(kLineLimit));
      if (!g_parser.tabReported && line.find('\t') != std::string::npos) {
        IBIS_WarningAtLine("IBIS files should not contain tab characters.");
        g_parser.tabReported = 1;
      }
      std::string_view text = line;
      CMN_SkipSpace(text);
      const bool indented = text.size() != line.size();
      int lineClass = kLineData;
      if (text.empty() || text[0] == g_parser.commentChar) {
        lineClass = kLineComment;
      } else if (text[0] == '[') {
        lineClass = kLineKeyword;
        if (indented) {
          if (In(g_parser.currentKeyword, kKwSource, kKwCopyright)) lineClass = kLineData;
          else IBIS_ErrorAtLine("Keywords Must Begin In Column 1.");
        }
      }
      if (g_parser.endSeen && lineClass != kLineComment) {
        IBIS_ErrorAtLine("Non-comment line exists after 'End' keyword.");
        continue;
      }
      // Must come before the comment cut below, which with the default '|' would remove the value
      // from "[Comment Char] |_char". The current keyword is left alone, so the open group goes
      // on. The size test keeps substr(14) in range.
      if (lineClass == kLineKeyword &&
          (CMN_EqualNoCaseN(text, "[COMMENT_CHAR]", 14) || CMN_EqualNoCaseN(text, "[COMMENT CHAR]", 14)) &&
          text.size() >= 14) {
        std::string_view value = text.substr(14);
        CMN_SkipSpace(value);
        PARSE_CommentChar(value);
        continue;
      }
      if (lineClass == kLineComment) continue;
      // The first character is neither blank nor the comment character, so something remains after
      // the cut and the handlers do not get an empty line.
      const std::size_t cut = text.find(g_parser.commentChar);
      if (cut != std::string_view::npos) text = text.substr(0, cut);
      text = CMN_TrimRight(text);
      // Chosen anew for each line, so a version set by the [IBIS Ver] line applies from the next
      // line on.
      if (g_parser.version < 3) DispatchIbis2Keyword(text, lineClass, fileType);
      else DispatchIbisKeyword(text, lineClass, fileType);
    }
  }
  // A substitute [END] takes the normal path, so the last open group is closed just as a real End
  // line would close it.
  if (!g_parser.endSeen) {
    IBIS_Error("Required keyword 'End' not found.");
    if (g_parser.version < 3) DispatchIbis2Keyword("[END]", kLineKeyword, fileType);
    else DispatchIbisKeyword("[END]", kLineKeyword, fileType);
  }
  std::fclose(stream);
  return 1;
}

void PARSE_Finish(int fileType, int noRecursion) {
  if (fileType == kIbisFileIbs) {
    IBIS_CheckAfterParse();
  } else if (IBIS* root = IBIS_GetCurrent()) {
    if (root->boards) EBDMDL_CheckBoards(root->boards.get(), noRecursion);
  }
}

void PARSE_ParseFile(std::string_view path, int fileType) {
  if (!IBIS_Create()) {
    IBIS_Error("Unable to create IBIS.");
    return;
  }
  // A file that cannot be opened leaves only its own error before the summary.
  if (ReadIbisLines(path.substr(0, 1024), fileType)) PARSE_Finish(fileType);
  IBIS_Summary();
}

// The first line that starts with '[' after any blanks decides, and reading stops there. "[IBIS
// Ver] 2.1" gives 2; a first digit outside 1 to 3, or another keyword in that place, gives 0. It
// does not touch g_parser, and the caller must initialise lineCounter.
int CMN_GetIbisVersion(std::string_view path, unsigned long& lineCounter, int fileType) {
  std::string name;
  std::FILE* stream = nullptr;
  if (!CMN_OpenFile(path.substr(0, 1024), fileType, name, stream)) return 0;
  int version = 0;
  {
    IbisLineReader reader(stream);
    std::string line;
    while (reader.ReadLine(line, kLineLimit + 1, false)) {
      ++lineCounter;
      std::string_view text = line;
      CMN_SkipSpace(text);
      if (text.empty() || text[0] != '[') continue;
      if (CMN_EqualNoCaseN(text, "[IBIS Ver]", 10) || CMN_EqualNoCaseN(text, "[IBIS_Ver]", 10)) {
        if (text.size() >= 10) {
          std::string_view value = text.substr(10);
          CMN_SkipSpace(value);
          if (!value.empty() && value[0] >= '1' && value[0] <= '3') version = value[0] - '0';
        }
      }
      break;
    }
  }
  std::fclose(stream);
  return version;
}

}  // namespace qv::ibis
