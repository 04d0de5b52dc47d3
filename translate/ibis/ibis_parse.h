#pragma once
// The IBIS reader's frame: one parse of a component (.ibs), package (.pkg) or board
// description (.ebd) file, its line loop, keyword recognition with its context remaps,
// the keyword groups that decide which record receives a line, the [IBIS Ver] pre-scan.
// Every keyword line and data line goes to the handler of its keyword's group.
#include <string>
#include <string_view>

namespace qv::ibis {

// Keyword ids (the same in the 2.x and 3.x tables).
enum IbisKeywordId : int {
  kKwIbisVer = 0,
  kKwCommentChar = 1,
  kKwFileName = 2,
  kKwFileRev = 3,
  kKwDate = 4,
  kKwSource = 5,
  kKwNotes = 6,
  kKwDisclaimer = 7,
  kKwCopyright = 8,
  kKwComponent = 9,
  kKwManufacturer = 10,
  kKwPackage = 11,
  kKwPin = 12,
  kKwPackageModel = 13,
  kKwPinMapping = 14,
  kKwDiffPin = 15,
  kKwSeriesSwitchGroups = 16,
  kKwSeriesPinMapping = 17,
  kKwModel = 18,
  kKwTemperatureRange = 19,
  kKwVoltageRange = 20,
  kKwPullupReference = 21,
  kKwPulldownReference = 22,
  kKwPowerClampReference = 23,
  kKwGndClampReference = 24,
  kKwPulldown = 25,
  kKwPullup = 26,
  kKwGndClamp = 27,
  kKwPowerClamp = 28,
  kKwRgnd = 29,
  kKwRpower = 30,
  kKwRac = 31,
  kKwCac = 32,
  kKwRamp = 33,
  kKwRisingWaveform = 34,
  kKwFallingWaveform = 35,
  kKwTTgnd = 36,
  kKwTTpower = 37,
  kKwModelSpec = 38,
  kKwDriverSchedule = 39,
  kKwOn = 40,
  kKwOff = 41,
  kKwRSeries = 42,
  kKwLSeries = 43,
  kKwRlSeries = 44,
  kKwCSeries = 45,
  kKwLcSeries = 46,
  kKwRcSeries = 47,
  kKwSeriesCurrent = 48,
  kKwSeriesMosfet = 49,
  kKwAddSubmodel = 50,
  kKwDefinePackageModel = 51,
  kKwPackageManufacturer = 52,
  kKwOem = 53,
  kKwDescription = 54,
  kKwNumberOfPins = 55,
  kKwPinNumbers = 56,
  kKwModelData = 57,
  kKwResistanceMatrix = 58,
  kKwInductanceMatrix = 59,
  kKwCapacitanceMatrix = 60,
  kKwBandwidth = 61,
  kKwRow = 62,
  kKwEndModelData = 63,
  kKwEndPackageModel = 64,
  kKwNumberOfSections = 65,
  kKwBeginBoardDescription = 66,
  kKwBoardManufacturer = 67,
  kKwBoardNumberOfPins = 68,
  kKwPinList = 69,
  kKwPathDescription = 70,
  kKwReferenceDesignatorMap = 71,
  kKwEndBoardDescription = 72,
  kKwModelSelector = 73,
  kKwSubmodel = 74,
  kKwSubmodelSpec = 75,
  kKwGndPulseTable = 76,
  kKwPowerPulseTable = 77,
  kKwSubmodelPulldown = 78,
  kKwSubmodelPullup = 79,
  kKwSubmodelGndClamp = 80,
  kKwSubmodelPowerClamp = 81,
  kKwSubmodelRamp = 82,
  kKwSubmodelRisingWaveform = 83,
  kKwSubmodelFallingWaveform = 84,
  kKwEnd = 85,
  kKwNone = 86,  // NOT_KEY: no keyword, or an unknown one
};

// Line classes.
inline constexpr int kLineComment = 0;
inline constexpr int kLineKeyword = 1;
inline constexpr int kLineData = 2;

struct IbisKeywordRow {
  const char* text;  // upper case, '_' for blanks
  int id;
};
// The 2.x table (50 rows) and the 3.x table (87 rows), each ending with NOT_KEY.
extern const IbisKeywordRow IbisKeywordTable[];
extern const IbisKeywordRow Ibis3KeywordTable[];

struct IbisParserState {
  int version = 0;   // 2 or 3 after [IBIS Ver]; kept from file to file
  int fileType = 0;  // 1 .ibs, 2 .pkg, 3 .ebd
  std::string fileName;
  unsigned long lineNumber = 0;
  int currentKeyword = kKwNone;
  char commentChar = '|';
  int endSeen = 0;
  int ibisVerSeen = 0;
  int inSubmodel = 0;
  int tabReported = 0;
  int unterminatedGroup = 0;
};
IbisParserState& IbisParser();

// Creates a new root, reads the file into it, runs the checks after the file and writes
// the summary.
void PARSE_ParseFile(std::string_view path, int fileType);
// The line loop alone into the current root: 1 read, 0 not opened.
int ReadIbisLines(std::string_view path, int fileType);
void DispatchIbisKeyword(std::string_view line, int lineClass, int fileType);
void DispatchIbis2Keyword(std::string_view line, int lineClass, int fileType);
int PARSE_LookUpKeyword(std::string_view line, const IbisKeywordRow* table, int previous, int& current);
void PARSE_OpenGroup(int fileType, int keyword);
void PARSE_OpenGroup2(int fileType, int keyword);
void PARSE_CloseGroup(int previous, int next);
void PARSE_CloseGroup2(int previous, int next);
// The checks after a whole file was read; noRecursion keeps a board description's check
// from reading the files it references (set for those nested reads).
void PARSE_Finish(int fileType, int noRecursion = 0);
unsigned long PARSE_GetLineNumber();
std::string PARSE_GetFilePath();
// The [IBIS Ver] pre-scan: 0 (none found), 1, 2 or 3; lineCounter grows per line read.
int CMN_GetIbisVersion(std::string_view path, unsigned long& lineCounter, int fileType);

}  // namespace qv::ibis
