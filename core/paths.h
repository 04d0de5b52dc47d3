#pragma once
// Folders, search path lists, name resolution and file-name texts.
//
// Two folders: the program folder holds the read-only installed data (shipped libraries,
// default limits); the user folder ($QUASIVOLT_HOME, else ~/.local/share/quasivolt) holds
// everything the program writes. Path texts from files and the user may separate folders
// with '\' or '/'; paths this module builds use '/'. A file is opened by its real name,
// falling back to a case-insensitive match of each missing folder or file name.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_id.h"

namespace qv {

// Path kinds: the search lists of DATA, LIBRARY and PICTURE files, the program folder and,
// for GetPathEntry only, the SPICE library index folder.
enum PathKind : int {
  kPathData = 0,
  kPathLibrary = 1,
  kPathPicture = 2,
  kPathProgram = 3,
  kPathLibraryIndex = 4,
};
inline constexpr int kPathListCount = 3;

inline constexpr MessageId kMsgMacroExtension = 12517;  // "%EMacro file's extension must be CIR or MAC."
inline constexpr MessageId kMsgBadDotPath = 10945;      // "%EIncorrect .Path format. ..."
inline constexpr MessageId kMsgMissingQuotes = 15047;   // "%EMissing Quotes in %s." (netlist reader's text)

struct PathState {
  std::string g_programDirectory;  // installed read-only data; empty until set
  std::string g_userDirectory;     // the user's writable folder; empty until first use
  std::string userPaths[kPathListCount];     // edited in the Paths dialog, saved in settings
  std::string circuitPaths[kPathListCount];  // ".PATH" additions of the circuit being compiled
};

PathState& Paths();

// ---- Folders ----------------------------------------------------------------------
// The program folder from the running program (<bin>/../share/quasivolt when installed,
// else the program's own folder) and the user folder from the environment.
void InitProgramDirectories();
// Test seam: forgets both folders (a test's own program folder).
void FreeProgramDirectories();
// Sets the program folder explicitly (start-up option, tests).
void SetProgramDirectory(std::string_view folder);
// The user folder: $QUASIVOLT_HOME when set, else ~/.local/share/quasivolt (read once).
const std::string& UserDirectory();
// Test seam: reads the user folder from the environment again at its next use (a test's
// new home).
void ForgetUserDirectory();
const std::string& ProgramDirectory();
// Creates the user folder when missing; 0 or 15950 + errno.
MessageId EnsureUserDirectory();

// Whether a path lies in the program folder, whose files the program reads but never
// writes (an installation is read-only to its users). A program folder inside the user
// folder is the user's own, and false.
bool IsInProgramDirectory(std::string_view path);
// Where a file is written: the path itself, or for a file of the program folder the user's
// own copy, a file of the same name in the user's data folder (the name numbered when that
// is taken; the folder is made).
std::string WritablePathOf(std::string_view path);
std::string ProgramFilePath(std::string_view name);
std::string UserFilePath(std::string_view name);
std::string ProgramFileWithExtension(std::string_view path, std::string_view extension);
// A new, unique temporary file for the name (its stem and extension are kept): in TEMP
// (first entry of a ';' list), else TMP, else TMPDIR, else the user folder. The file is
// created empty so that no other process can take the name; 0 or 15950 + errno.
MessageId MakeTempFilePath(std::string& out, std::string_view name);

// ---- Path texts -------------------------------------------------------------------
// The text with every '\' turned into '/'.
std::string NativePath(std::string_view text);
bool IsFolderSeparator(char c);
// True when the name has a folder part (a '/' or '\').
bool HasFolderPart(std::string_view name);
std::string TrimPathBlanks(std::string_view text);
// The real name of an existing path, matching each missing folder or file name without
// regard to case; the native form of the path unchanged when nothing matches.
std::string FindPathIgnoringCase(std::string_view path);
// fopen of the native, case-matched name. The mode may hold the letters of the other
// platform's text and commit modes ('t', 'c'), which are dropped.
std::FILE* OpenFileIgnoringCase(std::string_view name, const char* mode);

// ---- Path lists -------------------------------------------------------------------
// Kinds 0 to 2: the circuit's list, ';', the user's list (or either alone); kind 3 the
// program folder; any other kind an empty text.
std::string GetPathList(int kind);
// The first entry of the kind's list.
std::string GetDefaultPath(int kind);
// Entry number index (from 0) of the kind's list, blanks trimmed; false and empty when
// there is none. Kind 4, index 0 is the SPICE library index folder (user folder/inx).
bool GetPathEntry(int kind, std::string& out, int index);
// Takes the next entry off the front of the list (leading and trailing ';' skipped).
// False with an empty entry when none is left, or when the entry is longer than
// size - 1 characters (the entry then holds its first size - 1 characters).
bool NextPathListEntry(std::string_view& list, std::string& entry, std::size_t size = 4096);
// A ".PATH DATA|LIBRARY|PICTURE list" command: appends the list to the circuit's list of
// the kind. 0 also for a text that is no .PATH command; 10945 for another keyword.
MessageId AddDotPathLine(std::string_view text);
// Test seam: forgets the circuit's .PATH lists.
void ClearDotPaths();
// Sets missing (or, with reset, all) user paths to their defaults: DATA the user folder's
// data/, LIBRARY the user folder's library/ then the program folder's, PICTURE the DATA
// default.
void InitDefaultPaths(bool reset);
std::string DefaultDataPath();
std::string DefaultLibraryPath();
// The first entry of the list that does not exist: 0 with it in out; 1 with an empty out
// when every entry exists.
int FindMissingPath(std::string_view list, std::string& out);

// ---- Name resolution (each trims blanks first) ------------------------------------
// A bare name gets the kind's default path in front; then the absolute, normalised form.
MessageId MakeFullPath(std::string& path, int kind);
// Finds a bare name along the kind's list (a name with a folder only goes through
// MakeFullPath): 0 with the full, real path, else 15950 + errno with the trimmed name.
MessageId ResolveFilePath(std::string& path, int kind);
// ResolveFilePath without the existence result: always 0.
MessageId CompleteFilePath(std::string& path, int kind);
// Replaces the folder of a name by the kind's default path.
void ApplyDefaultPath(std::string& path, int kind);
MessageId CheckMacroFileName(std::string& out, std::string_view name);
// The file of the user's data folder that belongs to one source file (a circuit's kept
// results, a batch list's report): the source's base name, "_", an FNV-1a hash of its
// whole absolute path (8 hex digits) and the extension (without its dot). Sources of one
// name in different folders get files of their own.
std::string KeyedDataPath(const std::string& sourcePath, std::string_view extension);

// ---- File names (both separators accepted) ----------------------------------------
std::string GetFileBaseName(std::string_view path);
std::string GetFileName(std::string_view path);
std::string GetFileDirectory(std::string_view path);  // with its trailing separator
std::string GetFileExtension(std::string_view path);  // with its dot, or empty
// Position of the last '.' after the last separator, or npos.
std::size_t FindExtension(std::string_view path);
// The extension is given without its dot; an equal extension (any case) stays.
void ForceExtension(std::string& path, std::string_view extension);
bool IsCircuitFileName(std::string_view path);
// Whether a file name's extension is a Touchstone one: "." then one of S Y Z H G A T,
// digits, and "P" (any case): the files the conversion command offers to rewrite.
bool IsTouchstoneFileName(std::string_view path);
bool AddMacroExtension(std::string& path);

// ---- File system ------------------------------------------------------------------
// 0 when the file or folder exists (case-insensitive fallback), else 15950 + errno.
MessageId FileExists(std::string_view path);
bool CanWriteFile(std::string_view path);
long long FileLength(std::FILE* file);
std::int64_t FileModificationTime(std::string_view path);

// Wildcard search ('*' and '?', without regard to case) in one folder, names in sorted
// order.
class FileFinder {
 public:
  void Init();
  // The first matching name (without folder), or empty.
  std::string FindFirst(std::string_view pattern);
  // The next matching name into the buffer; empty when there is no further match.
  void FindNext(std::string& buffer);

 private:
  std::vector<std::string> names_;
  std::size_t next_ = 0;
};

bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace qv
