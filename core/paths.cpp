/*
 * Turns file names written with either separator and in any letter case into real paths, using a
 * program folder, a user folder and search lists kept in one shared state. Both folders are worked
 * out at first use and then kept until cleared. Resolving a name trims it, tries it in each folder
 * of its kind's list through the case-insensitive lookup, and makes the outcome absolute.
 * InitDefaultPaths has to fill the lists first: with an empty list a bare name is taken relative
 * to the current folder.
 */
#include "core/paths.h"

#include "core/dot_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>

#include "core/file_base.h"
#include "core/last_error.h"
#include "core/path_groups.h"
#include "core/state_registry.h"

namespace qv {
namespace fs = std::filesystem;

namespace {

PathState g_paths;

// Emptying the folder texts also makes both folders be worked out again at their next use.
void ResetPaths() { g_paths = PathState{}; }
const bool g_registered = RegisterStateReset(&ResetPaths);

// Path texts longer than this are refused as search candidates (the system's limit).
constexpr std::size_t kPathLimit = 4096;

// Only A to Z are folded, whatever the locale; other bytes, such as those of accented letters in
// UTF-8, have to match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::size_t LastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

bool EndsWithSeparator(std::string_view text) {
  return !text.empty() && IsFolderSeparator(text.back());
}

// Joins a folder and a name with one '/'.
std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // An empty folder adds no separator, so the name stays relative instead of landing in the root
  // folder.
  if (!out.empty() && !EndsWithSeparator(out)) out += '/';
  out += name;
  return out;
}

bool PathExistsExactly(const std::string& native) {
  struct stat st;
  // stat follows links, so a link whose target is gone counts as missing, as does a path that may
  // not be looked up.
  return ::stat(native.c_str(), &st) == 0;
}

// The program's own folder, read from the running executable.
std::string ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec).string();
  return exe.parent_path().string();
}

// Filters the mode before it reaches fopen: "rt" becomes "r" and "wbc" becomes "wb". A null mode,
// or one with no letter left, opens for reading.
std::string KeepOpenModeLetters(const char* mode) {
  std::string out;
  for (const char* m = mode; m && *m; ++m)
    if (*m == 'r' || *m == 'w' || *m == 'a' || *m == '+' || *m == 'b') out += *m;
  if (out.empty()) out = "r";
  return out;
}

}  // namespace

PathState& Paths() {
  (void)g_registered;
  return g_paths;
}

// ---- Folders ------------------------------------------------------------------------

void InitProgramDirectories() {
  std::string exeFolder = ExecutableFolder();
  std::error_code ec;
  fs::path installed = fs::path(exeFolder) / ".." / "share" / "quasivolt";
  if (fs::is_directory(installed, ec))
    g_paths.g_programDirectory = fs::weakly_canonical(installed, ec).string();
  else
    g_paths.g_programDirectory = exeFolder;
  // Cleared first because UserDirectory reads the environment only while this text is empty.
  g_paths.g_userDirectory.clear();
  UserDirectory();
}

void FreeProgramDirectories() {
  g_paths.g_programDirectory.clear();
  g_paths.g_userDirectory.clear();
}

void SetProgramDirectory(std::string_view folder) {
  // Trailing slashes come off, but the size test keeps a lone "/". An empty folder leaves the text
  // empty, which makes the next ProgramDirectory call detect the folder itself.
  g_paths.g_programDirectory = NativePath(folder);
  while (g_paths.g_programDirectory.size() > 1 && g_paths.g_programDirectory.back() == '/')
    g_paths.g_programDirectory.pop_back();
}

// The reference is to the shared text, so clearing the folder also changes what an earlier caller
// holds. Without a usable HOME the folder goes under /tmp.
const std::string& UserDirectory() {
  if (g_paths.g_userDirectory.empty()) {
    const char* home = std::getenv("QUASIVOLT_HOME");
    if (home && *home) {
      g_paths.g_userDirectory = NativePath(home);
    } else {
      const char* user = std::getenv("HOME");
      g_paths.g_userDirectory = JoinPath(user && *user ? user : "/tmp", ".local/share/quasivolt");
    }
    while (g_paths.g_userDirectory.size() > 1 && g_paths.g_userDirectory.back() == '/')
      g_paths.g_userDirectory.pop_back();
  }
  return g_paths.g_userDirectory;
}

void ForgetUserDirectory() { g_paths.g_userDirectory.clear(); }

const std::string& ProgramDirectory() {
  if (g_paths.g_programDirectory.empty()) InitProgramDirectories();
  return g_paths.g_programDirectory;
}

MessageId EnsureUserDirectory() {
  std::error_code ec;
  fs::create_directories(UserDirectory(), ec);
  if (ec) {
    SetLastErrorText(UserDirectory());
    return ErrnoValueToMessageId(ec.value());
  }
  return kMsgOk;
}

namespace {

// Whether the path lies in the folder (both made absolute, links resolved).
bool PathInFolder(std::string_view path, std::string_view folderPath) {
  std::error_code ec;
  // weakly_canonical resolves the part of a path that exists and keeps the rest, so a file that is
  // yet to be created can be tested too.
  const fs::path folder = fs::weakly_canonical(fs::absolute(fs::path(NativePath(folderPath)), ec), ec);
  if (ec || folder.empty()) return false;
  const fs::path file = fs::weakly_canonical(fs::absolute(fs::path(NativePath(path)), ec), ec);
  if (ec) return false;
  auto f = folder.begin(), p = file.begin();
  // Whole components are compared, not text: /a/bc/x is not in /a/b, because "bc" differs from
  // "b". An empty component, which a trailing slash leaves at the end of the folder, matches
  // anything.
  for (; f != folder.end() && p != file.end(); ++f, ++p)
    if (*f != *p && !f->empty()) return false;
  // The path is inside once the folder's components are used up, or only its trailing empty one is
  // left. The folder itself therefore counts as inside.
  return f == folder.end() || (f->empty() && std::next(f) == folder.end());
}

}  // namespace

bool IsInProgramDirectory(std::string_view path) {
  if (ProgramDirectory().empty() || !PathInFolder(path, ProgramDirectory())) return false;
  // A program folder inside the user's own (a portable copy) is the user's to write.
  return !PathInFolder(ProgramDirectory(), UserDirectory());
}

std::string WritablePathOf(std::string_view path) {
  if (!IsInProgramDirectory(path)) return std::string(path);
  const std::string name = GetFileName(path);
  const std::string extension = GetFileExtension(name);
  const std::string stem = name.substr(0, name.size() - extension.size());
  std::string copy = JoinPath(DefaultDataPath(), name);
  std::error_code ec;
  // The number goes between stem and extension: with amp.cir and amp1.cir taken, the result is
  // amp2.cir.
  for (int n = 1; fs::exists(copy, ec); ++n) copy = JoinPath(DefaultDataPath(), stem + std::to_string(n) + extension);
  fs::create_directories(DefaultDataPath(), ec);
  return copy;
}

std::string ProgramFilePath(std::string_view name) { return JoinPath(ProgramDirectory(), NativePath(name)); }

std::string UserFilePath(std::string_view name) { return JoinPath(UserDirectory(), NativePath(name)); }

std::string ProgramFileWithExtension(std::string_view path, std::string_view extension) {
  // Only the file name of the path is used; its own folder is dropped.
  std::string out = JoinPath(ProgramDirectory(), GetFileName(path));
  ForceExtension(out, extension);
  return out;
}

MessageId MakeTempFilePath(std::string& out, std::string_view name) {
  std::string folder;
  for (const char* variable : {"TEMP", "TMP", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::string_view text(value);
    // A value that starts with ';' has an empty first entry, so the loop goes on to the next
    // variable.
    folder = NativePath(text.substr(0, text.find(';')));
    if (!folder.empty()) break;
  }
  if (folder.empty()) {
    if (MessageId id = EnsureUserDirectory()) return id;
    folder = UserDirectory();
  }
  std::string fileName = GetFileName(name);
  std::size_t dot = FindExtension(fileName);
  std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
  // A name such as ".txt" is all extension and has no stem, hence the stand-by stem.
  if (stem.empty()) stem = "qv";
  // Both are static, so the sequence and the count run on from call to call. Mixing in the process
  // id keeps two processes apart even if the random device gave them equal seeds.
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  static unsigned counter = 0;
  int lastErrno = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For out.txt the whole name looks like out-1234-1-0a1b2c3d.txt: process id, count, then 8 hex
    // digits of the random number.
    char unique[64];
    std::snprintf(unique, sizeof unique, "-%d-%u-%08llx", static_cast<int>(::getpid()), ++counter,
                  static_cast<unsigned long long>(random() & 0xffffffffu));
    std::string candidate = JoinPath(folder, stem + unique + extension);
    // O_EXCL reserves the name: no other process can create or link it in between.
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      ::close(fd);
      out = candidate;
      return kMsgOk;
    }
    lastErrno = errno;
    // Only a taken name is worth another try; a missing or read-only folder would refuse each new
    // name in the same way.
    if (lastErrno != EEXIST) break;
  }
  SetLastErrorText(folder);
  return ErrnoValueToMessageId(lastErrno ? lastErrno : EEXIST);
}

// ---- Path texts ---------------------------------------------------------------------

bool IsFolderSeparator(char c) { return c == '/' || c == '\\'; }

std::string NativePath(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool HasFolderPart(std::string_view name) { return name.find_first_of("/\\") != std::string_view::npos; }

std::string TrimPathBlanks(std::string_view text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(begin, end - begin + 1));
}

std::string FindPathIgnoringCase(std::string_view path) {
  std::string native = NativePath(path);
  // The exact spelling wins, and in that case no folder has to be listed.
  if (native.empty() || PathExistsExactly(native)) return native;
  // Walk the components: keep each one that exists, else take the first name of its
  // folder (in sorted order) that equals it without regard to case.
  std::string built;
  std::size_t pos = 0;
  if (native[0] == '/') {
    built = "/";
    pos = 1;
  }
  // Empty components add nothing but their slash is kept, so "DATA/" can become "data/" with its
  // trailing separator.
  while (pos <= native.size()) {
    std::size_t next = native.find('/', pos);
    if (next == std::string::npos) next = native.size();
    std::string component = native.substr(pos, next - pos);
    if (!component.empty()) {
      std::string candidate = built + component;
      // "." and ".." are taken as they stand, since a directory listing does not return them.
      if (!PathExistsExactly(candidate) && component != "." && component != "..") {
        std::error_code ec;
        std::vector<std::string> matches;
        for (fs::directory_iterator it(built.empty() ? "." : built, ec), end; !ec && it != end;
             it.increment(ec)) {
          std::string entry = it->path().filename().string();
          if (EqualIgnoringCase(entry, component)) matches.push_back(entry);
        }
        // The correction is all or nothing. For Data/new.cir, where the folder is really "data"
        // and new.cir does not exist, the text comes back as Data/new.cir, not half corrected.
        if (matches.empty()) return native;  // nothing further can match
        // Sorting makes the choice independent of the order in which the folder is listed. For
        // AMP.cir, with Amp.cir and amp.cir both present, Amp.cir is taken because capitals sort
        // first.
        std::sort(matches.begin(), matches.end());
        candidate = built + matches.front();
      }
      built = candidate;
    }
    if (next >= native.size()) break;
    built += '/';
    pos = next + 1;
  }
  return built;
}

std::FILE* OpenFileIgnoringCase(std::string_view name, const char* mode) {
  std::string real = FindPathIgnoringCase(name);
  std::string letters = KeepOpenModeLetters(mode);
  std::FILE* file = std::fopen(real.c_str(), letters.c_str());
  // A fresh stream does not know its offset until its first seek, and glibc's ftell then
  // asks the kernel on every call; readers ask once a line or string (load progress, bytes
  // left), which cost a tiny circuit's start-up some 860 system calls.
  if (file && letters.find_first_of("wa+") == std::string::npos) std::fseek(file, 0, SEEK_SET);
  return file;
}

// ---- Path lists ---------------------------------------------------------------------

std::string GetPathList(int kind) {
  if (kind == kPathProgram) return ProgramDirectory();
  if (kind < 0 || kind >= kPathListCount) return {};
  // The circuit's folders stand first, so they are searched before the user's and also supply the
  // default path.
  const std::string& circuit = g_paths.circuitPaths[kind];
  const std::string& user = g_paths.userPaths[kind];
  if (circuit.empty()) return user;
  if (user.empty()) return circuit;
  return circuit + ";" + user;
}

std::string GetDefaultPath(int kind) {
  std::string list = GetPathList(kind);
  return list.substr(0, list.find(';'));
}

bool GetPathEntry(int kind, std::string& out, int index) {
  out.clear();
  if (kind == kPathLibraryIndex) {
    if (index != 0) return false;
    out = JoinPath(UserDirectory(), "inx");
    return true;
  }
  std::string list = GetPathList(kind);
  std::string_view rest(list);
  std::string entry;
  for (int i = 0; NextPathListEntry(rest, entry); ++i) {
    if (i == index) {
      // An entry of blanks alone still counts as one: the result is then true with an empty text.
      out = TrimPathBlanks(entry);
      return true;
    }
  }
  return false;
}

// From ";;a;;b;" the first call gives "a" and leaves "b;", the second gives "b" and leaves
// nothing. Blanks around an entry are kept, so callers trim them.
bool NextPathListEntry(std::string_view& list, std::string& entry, std::size_t size) {
  entry.clear();
  std::size_t begin = list.find_first_not_of(';');
  if (begin == std::string_view::npos) {
    list = {};
    return false;
  }
  std::size_t end = list.find(';', begin);
  if (end == std::string_view::npos) end = list.size();
  std::string_view item = list.substr(begin, end - begin);
  if (size == 0) return false;
  // An overlong entry also empties the list, which ends the caller's walk: the entries behind it
  // are not returned.
  if (item.size() > size - 1) {
    entry.assign(item.substr(0, size - 1));
    list = {};
    return false;
  }
  entry.assign(item);
  std::size_t after = list.find_first_not_of(';', end);
  list = after == std::string_view::npos ? std::string_view() : list.substr(after);
  return true;
}

namespace {

// Reads ".PATH keyword list": kind 0 DATA, 1 LIBRARY/LIB, 2 PICTURE/PIC, -1 other; the list
// loses its quotes. Returns false when the text is no .PATH command.
bool ParseDotPath(std::string_view text, int& kind, std::string& list, MessageId& result) {
  std::string trimmed = TrimPathBlanks(text);
  std::string_view rest(trimmed);
  if (!StartsWithIgnoringCase(rest, ".PATH")) return false;
  rest.remove_prefix(5);
  // A blank has to follow the command word, so ".PATHS" is refused. A bare ".PATH" passes and ends
  // up with kind -1.
  if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t') return false;
  rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t") == std::string_view::npos
                                                ? rest.size()
                                                : rest.find_first_not_of(" \t")));
  std::size_t keywordEnd = rest.find_first_of(" \t");
  std::string_view keyword = rest.substr(0, keywordEnd);
  rest = keywordEnd == std::string_view::npos ? std::string_view() : rest.substr(keywordEnd);
  if (EqualIgnoringCase(keyword, "DATA")) kind = kPathData;
  else if (EqualIgnoringCase(keyword, "LIBRARY") || EqualIgnoringCase(keyword, "LIB")) kind = kPathLibrary;
  else if (EqualIgnoringCase(keyword, "PICTURE") || EqualIgnoringCase(keyword, "PIC")) kind = kPathPicture;
  else kind = -1;
  list = TrimPathBlanks(rest);
  result = kMsgOk;
  // Only the text between the quotes is kept, which lets a folder name hold blanks; anything after
  // the closing quote is dropped. Without a closing quote the list keeps its opening one and
  // result carries the error, while the function still returns true.
  if (!list.empty() && list.front() == '"') {
    std::size_t close = list.find('"', 1);
    if (close == std::string::npos) {
      SetLastErrorText(trimmed);
      result = kMsgMissingQuotes;
    } else {
      list = list.substr(1, close - 1);
    }
  }
  return true;
}

}  // namespace

MessageId AddDotPathLine(std::string_view text) {
  int kind = -1;
  std::string list;
  MessageId result = kMsgOk;
  // The order of the tests decides the message: text that is no command is no error, and a missing
  // quote is reported before an unknown keyword.
  if (!ParseDotPath(text, kind, list, result)) return kMsgOk;
  if (result) return result;
  if (kind < 0) return kMsgBadDotPath;
  std::string& target = g_paths.circuitPaths[kind];
  // Repeated commands for one kind add up, and earlier ones are searched first.
  if (!target.empty()) target += ';';
  target += list;
  return kMsgOk;
}

// Gives -1 both for text that is no .PATH command and for an unknown keyword. A missing closing
// quote does not hide the kind, but ParseDotPath then still sets the last error text.
int DotPathKind(std::string_view text) {
  int kind = -1;
  std::string list;
  MessageId result = kMsgOk;
  return ParseDotPath(text, kind, list, result) ? kind : -1;
}

void ClearDotPaths() {
  for (std::string& list : g_paths.circuitPaths) list.clear();
}

std::string DefaultDataPath() { return JoinPath(UserDirectory(), "data/"); }

std::string DefaultLibraryPath() {
  // The user's library folder first: what the program writes there (macros, libraries)
  // is found by name, and it is writable where the program's own is not.
  return JoinPath(UserDirectory(), "library/") + ";" + JoinPath(ProgramDirectory(), "library/");
}

void InitDefaultPaths(bool reset) {
  std::string data = DefaultDataPath();
  std::string library = DefaultLibraryPath();
  if (reset || g_paths.userPaths[kPathData].empty()) g_paths.userPaths[kPathData] = data;
  if (reset || g_paths.userPaths[kPathPicture].empty()) g_paths.userPaths[kPathPicture] = data;
  if (reset || g_paths.userPaths[kPathLibrary].empty()) g_paths.userPaths[kPathLibrary] = library;
  // Has to come last: a newly made set copies the user lists just filled in above.
  EnsureDefaultPathSet();
}

int FindMissingPath(std::string_view list, std::string& out) {
  std::string entry;
  std::string_view rest = list;
  while (NextPathListEntry(rest, entry)) {
    std::string folder = TrimPathBlanks(entry);
    if (folder.empty()) continue;
    if (FileExists(folder) != kMsgOk) {
      out = folder;
      return 0;
    }
  }
  out.clear();
  return 1;
}

// ---- Name resolution ----------------------------------------------------------------

MessageId MakeFullPath(std::string& path, int kind) {
  std::string name = NativePath(TrimPathBlanks(path));
  if (!HasFolderPart(name)) name = JoinPath(NativePath(GetDefaultPath(kind)), name);
  std::error_code ec;
  fs::path full = fs::absolute(fs::path(name), ec);
  // The name is still empty here only when both the text and the default path are empty. On
  // failure the caller's path is left as it was.
  if (ec || name.empty()) {
    SetLastErrorText(path);
    return kMsgNoSuchFile;
  }
  // "." and ".." are removed by text alone: a/../b.cir under /home/u becomes /home/u/b.cir, even
  // where a does not exist or is a link.
  path = full.lexically_normal().string();
  return kMsgOk;
}

namespace {

// Shared by ResolveFilePath and CompleteFilePath: the full path of the first existing
// candidate along the kind's list, else the name under the kind's default path.
void SearchAlongList(std::string& path, int kind, const std::string& trimmed) {
  if (HasFolderPart(trimmed)) {
    path = trimmed;
    MakeFullPath(path, kind);
    return;
  }
  std::string list = GetPathList(kind);
  std::string_view rest(list);
  std::string entry;
  // Set before the search, so that the bare name is what remains when no folder has the file.
  path = trimmed;
  while (NextPathListEntry(rest, entry)) {
    std::string folder = TrimPathBlanks(entry);
    if (folder.empty()) continue;
    std::string candidate = folder;
    // An entry that ends in ':' gets the name directly behind it, with no slash added.
    char last = candidate.back();
    if (last != '/' && last != ':' && last != '\\') candidate += '/';
    candidate += trimmed;
    // An overlong candidate is passed over, and the search goes on with the next folder.
    if (candidate.size() > kPathLimit) continue;
    if (FileExists(candidate) == kMsgOk) {
      path = FindPathIgnoringCase(candidate);
      break;
    }
  }
  // A bare name left over from a failed search gets the default path here.
  MakeFullPath(path, kind);
}

}  // namespace

MessageId ResolveFilePath(std::string& path, int kind) {
  std::string trimmed = TrimPathBlanks(path);
  SearchAlongList(path, kind, trimmed);
  MessageId exists = FileExists(path);
  if (exists == kMsgOk) {
    // The search corrects the spelling of names found along the list; a name given with its own
    // folder gets its real spelling only here.
    path = FindPathIgnoringCase(path);
    return kMsgOk;
  }
  path = trimmed;
  return exists;
}

MessageId CompleteFilePath(std::string& path, int kind) {
  std::string trimmed = TrimPathBlanks(path);
  SearchAlongList(path, kind, trimmed);
  return kMsgOk;
}

void ApplyDefaultPath(std::string& path, int kind) {
  std::string folder = GetDefaultPath(kind);
  // With no default path the text stays wholly unchanged, its own folder included.
  if (folder.empty()) return;
  std::string native = NativePath(path);
  std::size_t slash = native.rfind('/');
  std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  path = JoinPath(NativePath(folder), name);
}

MessageId CheckMacroFileName(std::string& out, std::string_view name) {
  out = TrimPathBlanks(name);
  if (FindExtension(out) == std::string::npos) {
    ForceExtension(out, "MAC");
  } else if (!IsCircuitFileName(out)) {
    return kMsgMacroExtension;
  }
  // The result is dropped on purpose of the return value: a file that is not found is no error
  // here, and out then holds the trimmed name with its extension.
  ResolveFilePath(out, kPathLibrary);
  return kMsgOk;
}

std::string KeyedDataPath(const std::string& sourcePath, std::string_view extension) {
  std::error_code ec;
  fs::path whole = fs::absolute(NativePath(sourcePath), ec);
  if (ec) whole = NativePath(sourcePath);
  // Normalising first gives ./amp.cir and amp.cir the same key. Links are not resolved, so one
  // file reached through two links has two keys.
  const std::string key = whole.lexically_normal().string();
  std::uint32_t hash = 2166136261u;  // FNV-1a
  // The product wraps modulo 2^32, which unsigned arithmetic defines and the hash relies on.
  for (unsigned char c : key) hash = (hash ^ c) * 16777619u;
  char tag[16];
  std::snprintf(tag, sizeof tag, "_%08x", static_cast<unsigned>(hash));
  std::string name = fs::path(NativePath(sourcePath)).stem().string() + tag + "." + std::string(extension);
  // Fills an empty DATA list, without which ApplyDefaultPath would leave the name with no folder.
  // The folder used is the first of the combined list, so a circuit's .PATH DATA entry comes
  // before the user's.
  InitDefaultPaths(false);
  ApplyDefaultPath(name, kPathData);
  return name;
}

// ---- File names ---------------------------------------------------------------------

std::string GetFileName(std::string_view path) {
  std::size_t slash = LastSeparator(path);
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string GetFileBaseName(std::string_view path) {
  std::string name = GetFileName(path);
  // Only the last dot counts: a.b.cir gives a.b, and .cir gives an empty name.
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string GetFileDirectory(std::string_view path) {
  std::size_t slash = LastSeparator(path);
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::size_t FindExtension(std::string_view path) {
  std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::string::npos;
  std::size_t slash = LastSeparator(path);
  // A dot before the last separator belongs to a folder: lib.d/amp has no extension.
  if (slash != std::string_view::npos && dot < slash) return std::string::npos;
  return dot;
}

std::string GetFileExtension(std::string_view path) {
  std::size_t dot = FindExtension(path);
  return dot == std::string::npos ? std::string() : std::string(path.substr(dot));
}

void ForceExtension(std::string& path, std::string_view extension) {
  std::size_t dot = FindExtension(path);
  if (dot != std::string::npos) {
    // An equal extension returns early so that its letter case survives: amp.cir forced to CIR
    // stays amp.cir. Otherwise the text from the last dot on is replaced, so a.b forced to MAC
    // becomes a.MAC.
    if (EqualIgnoringCase(std::string_view(path).substr(dot + 1), extension)) return;
    path.erase(dot);
  }
  path += '.';
  path += extension;
}

bool IsTouchstoneFileName(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.find_last_of("/\\");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
  const std::string_view ext = path.substr(dot + 1);
  // Three characters are the least that hold a letter, one digit and the P: s2p and S12P pass,
  // while sp is too short.
  if (ext.size() < 3) return false;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  const auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  if (std::string_view("SYZHGAT").find(upper(ext[0])) == std::string_view::npos) return false;
  if (upper(ext.back()) != 'P') return false;
  for (std::size_t i = 1; i + 1 < ext.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(ext[i]))) return false;
  return true;
}

bool IsCircuitFileName(std::string_view path) {
  std::string extension = GetFileExtension(path);
  return EqualIgnoringCase(extension, ".CIR") || EqualIgnoringCase(extension, ".MAC");
}

bool AddMacroExtension(std::string& path) {
  if (FindExtension(path) != std::string::npos) return false;
  ForceExtension(path, "MAC");
  return true;
}

// ---- File system --------------------------------------------------------------------

MessageId FileExists(std::string_view path) {
  std::string real = FindPathIgnoringCase(path);
  struct stat st;
  if (real.empty()) return kMsgNoSuchFile;
  if (::stat(real.c_str(), &st) == 0) return kMsgOk;
  // FindPathIgnoringCase returns the unmatched path as given, so this errno describes the name
  // that was asked for.
  return ErrnoValueToMessageId(errno ? errno : ENOENT);
}

bool CanWriteFile(std::string_view path) {
  std::string real = FindPathIgnoringCase(path);
  std::string folder = GetFileDirectory(real);
  if (folder.empty()) folder = ".";
  // The folder has to be writable even when the file already exists.
  if (::access(folder.c_str(), W_OK) != 0) return false;
  struct stat st;
  // A missing file can be created in the writable folder; any other failure of stat counts as not
  // writable.
  if (::stat(real.c_str(), &st) != 0) return errno == ENOENT;
  return ::access(real.c_str(), W_OK) == 0;
}

long long FileLength(std::FILE* file) {
  if (!file) return 0;
  struct stat st;
  if (::fstat(::fileno(file), &st) != 0) return 0;
  return static_cast<long long>(st.st_size);
}

// The time is in whole seconds, and 0 stands for a file that cannot be examined.
std::int64_t FileModificationTime(std::string_view path) {
  std::string real = FindPathIgnoringCase(path);
  struct stat st;
  if (::stat(real.c_str(), &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_mtime);
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Iterative match with one backtrack point for the last '*'.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  // With "*.cir" on "a.c.cir", the star first takes "a", the match of ".c" then fails at the
  // second dot, and the star grows to "a.c", after which ".cir" fits to the end.
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // The last star takes one more character and matching resumes just behind it. Earlier stars
      // need no second try, since their shortest match leaves the most text for the rest.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over other than stars means the name was too short: "a?" does not match "a".
  return p == pattern.size();
}

void FileFinder::Init() {
  names_.clear();
  next_ = 0;
}

std::string FileFinder::FindFirst(std::string_view pattern) {
  Init();
  std::string native = NativePath(pattern);
  std::string folder = GetFileDirectory(native);
  std::string namePattern = GetFileName(native);
  std::string realFolder = folder.empty() ? std::string(".") : FindPathIgnoringCase(folder);
  std::error_code ec;
  // Names are gathered before the first is handed out, so files the caller adds or deletes
  // meanwhile do not disturb the walk. Folders are listed as well as files, and a folder that
  // cannot be read gives no names.
  for (fs::directory_iterator it(realFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (WildcardMatch(namePattern, entry)) names_.push_back(entry);
  }
  std::sort(names_.begin(), names_.end());
  std::string first;
  FindNext(first);
  return first;
}

void FileFinder::FindNext(std::string& buffer) {
  if (next_ < names_.size()) buffer = names_[next_++];
  else buffer.clear();
}

}  // namespace qv
