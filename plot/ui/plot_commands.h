#pragma once
// Command ids of the plot windows (menus, keys and tool buttons share them).
namespace qv::plotcmd {

inline constexpr int kRun = 16068;
inline constexpr int kStop = 16069;
inline constexpr int kPause = 16067;
inline constexpr int kContinue = 16070;
inline constexpr int kPrintValues = 334;
inline constexpr int kNumericOutput = 17150;
inline constexpr int kExitAnalysis = 17153;
inline constexpr int kCloseAnalysis = 17216;  // F3

inline constexpr int kSelectMode = 17561;
inline constexpr int kScaleMode = 17576;
inline constexpr int kCursorMode = 17577;
// Drawing modes: a press and drag makes the object (Text asks for its text).
inline constexpr int kTextMode = 17563;
inline constexpr int kLineMode = 17568;
inline constexpr int kEllipseMode = 17569;
inline constexpr int kRectangleMode = 17570;
inline constexpr int kDiamondMode = 17571;
inline constexpr int kHorizontalTagMode = 17581;
inline constexpr int kVerticalTagMode = 17582;
inline constexpr int kPointTagMode = 17583;
inline constexpr int kPolygonMode = 17588;  // clicks add points; a double click or Esc ends it
inline constexpr int kChangeObjectColor = 17450;
inline constexpr int kChangeFont = 17452;  // the selected objects' font, else the plot font
inline constexpr int kEditSelectedObject = 17644;  // Enter

// Object editing: the edit commands of the main window, as the plot view takes them.
inline constexpr int kObjectUndo = 57643;
inline constexpr int kObjectRedo = 57644;
inline constexpr int kObjectCut = 57635;
inline constexpr int kObjectCopy = 57634;
inline constexpr int kObjectPaste = 57637;
inline constexpr int kObjectDelete = 57632;
// Go To: a value on the X or Y axis, or the same X on another branch.
inline constexpr int kGoToX = 17182;
inline constexpr int kGoToY = 17183;
inline constexpr int kGoToBranch = 17194;
inline constexpr int kGoToPerformance = 17190;

inline constexpr int kAutoScale = 17168;
inline constexpr int kRestoreLimitScales = 17632;
inline constexpr int kZoomIn = 17504;
inline constexpr int kZoomOut = 17505;
inline constexpr int kShiftLeft = 17634;
inline constexpr int kShiftRight = 17635;
inline constexpr int kShiftUp = 17636;
inline constexpr int kShiftDown = 17637;
inline constexpr int kPreviousCurve = 768;
inline constexpr int kNextCurve = 769;
inline constexpr int kNormalizeCursor = 17268;
inline constexpr int kNormalizeMinimum = 17269;
inline constexpr int kNormalizeMaximum = 17270;
inline constexpr int kAlignCursors = 17188;
inline constexpr int kSameYScales = 20218;
inline constexpr int kTagLeft = 17184;
inline constexpr int kTagRight = 17185;
inline constexpr int kTagHorizontal = 17186;
inline constexpr int kTagVertical = 17187;
inline constexpr int kLabelBranches = 18687;
inline constexpr int kLabelDataPoints = 40021;
inline constexpr int kViewOptionFirst = 18400;  // Data Points .. Baseline: the view option bits
inline constexpr int kViewOptionLast = 18406;
inline constexpr int kPlusMark = 18407;
inline constexpr int kMinorLogGrids25 = 18408;
inline constexpr int kLabelAllMinorGrids = 18409;
inline constexpr int kHorizontalCursor = 18047;
inline constexpr int kThumbnail = 24101;
inline constexpr int kEnableXScaling = 24300;
inline constexpr int kEnableYScaling = 24301;
inline constexpr int kKeepXScalesSame = 24302;
inline constexpr int kTrackerCursor = 16500;
inline constexpr int kTrackerIntercept = 16501;
inline constexpr int kTrackerMouse = 16502;
inline constexpr int kTrackerBranchInfo = 16503;
inline constexpr int kKeepCursorsOnSameBranch = 17193;
inline constexpr int kDeleteAllObjects = 17167;
// Cursor functions 18670 .. 18678 and Bottom, Top (18685, 18686); step keys 760 .. 767.
inline constexpr int kFirstCursorFunction = 18670;
inline constexpr int kLastCursorFunction = 18678;
inline constexpr int kStepLeftCursorFirst = 760;
inline constexpr int kStepRightCursorLast = 767;

}  // namespace qv::plotcmd
