/*
 * Finds out what library files define and keeps that as an index, in memory and in an index file,
 * so a lookup need not scan the libraries. LoadLibraryIndex returns the index held in memory if
 * its files are unchanged, else the one on disk, and otherwise has GenerateLibraryIndex scan the
 * library and the libraries its text names. Texts, binary models and indexes are held in one state
 * object, keyed by path. File times count whole seconds, so several checks treat a file written in
 * the second it was read as possibly changed. The serializer and the parser must keep the same
 * byte layout.
 */
#include "netlist/statements/library_index.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include "core/number_text.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "core/ui_services.h"
#include "devices/model_type_table.h"
#include "netlist/models/model_library_doc.h"

namespace qv {
namespace {

constexpr MessageId kMsgFileNotFound = 15022;          // "%EFile not found '%s'."
constexpr MessageId kMsgCantWriteIndex = 10869;        // "Error occurred while trying to write index for file '%s'."
constexpr MessageId kMsgModelNameAndType = 11859;      // "%EMust specify model name and type."
constexpr MessageId kMsgIllegalModelType = 11855;      // "%EIllegal model type '%s'."

// The text is shared, so a caller may go on using it after the cache has replaced or dropped its
// own reference. The size -1 matches no real file.
struct CachedText {
  std::int64_t modified = 0;
  std::int64_t size = -1;
  std::int64_t readAt = 0;  // the second the text was read
  std::shared_ptr<const std::string> text;
};
struct CachedIndex {
  std::unique_ptr<LibraryIndex> index;
};
struct CachedModels {
  std::int64_t modified = 0;
  std::int64_t size = -1;
  std::shared_ptr<const std::list<LibraryModel>> models;
};
struct IndexState {
  std::map<std::string, CachedText> texts;
  std::map<std::string, CachedModels> binaries;
  std::map<std::string, CachedIndex> indexes;
  std::function<bool(const std::string&)> folderWritable;
  int builds = 0;
};
IndexState& State() {
  // A static inside the function is built at its first use, so the state exists whichever file's
  // static objects are initialised first.
  static IndexState state;
  return state;
}
void ResetIndexState() {
  State().texts.clear();
  State().binaries.clear();
  State().indexes.clear();
  State().builds = 0;
}
[[maybe_unused]] const bool g_registered = RegisterStateReset(&ResetIndexState);

std::int64_t NowSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// std::hash promises equal results only within one run of the program, so the hash is compared in
// memory and not written to the index file.
std::size_t HashText(std::string_view text) { return std::hash<std::string_view>{}(text); }

bool StatFile(const std::string& path, std::int64_t& modified, std::int64_t& size) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  modified = static_cast<std::int64_t>(info.st_mtime);
  size = static_cast<std::int64_t>(info.st_size);
  return true;
}

// ---- Bytes of the index file.
void PutInt16(std::string& out, std::int16_t v) {
  // Low byte first, whatever the machine's own order: 0x1234 is written as 34 12.
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void PutInt32(std::string& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}
void PutDouble(std::string& out, double v) {
  // The bits are stored rather than a decimal text, so a bin limit comes back exactly as it was.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}
void PutName(std::string& out, const std::string& name) {
  PutInt16(out, static_cast<std::int16_t>(name.size()));
  out += name;
}

// Each read gives false when too few bytes are left; the parser then gives up the whole index, so
// a half-consumed field needs no undoing.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  bool Take(std::size_t n, const char*& at) {
    // position_ never exceeds the size, so the subtraction cannot wrap, whereas position_ + n
    // could for a huge n.
    if (n > bytes_.size() - position_) return false;
    at = bytes_.data() + position_;
    position_ += n;
    return true;
  }
  bool Int8(std::uint8_t& v) {
    const char* at = nullptr;
    if (!Take(1, at)) return false;
    v = static_cast<std::uint8_t>(*at);
    return true;
  }
  bool Int16(std::int16_t& v) {
    const char* at = nullptr;
    if (!Take(2, at)) return false;
    // Without the casts to unsigned, a byte of 0x80 or more would be sign-extended where char is
    // signed and spoil the other byte.
    v = static_cast<std::int16_t>(static_cast<std::uint8_t>(at[0]) | static_cast<std::uint8_t>(at[1]) << 8);
    return true;
  }
  bool Int32(std::int32_t& v) {
    const char* at = nullptr;
    if (!Take(4, at)) return false;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(at[i])) << (8 * i);
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool Double(double& v) {
    const char* at = nullptr;
    if (!Take(8, at)) return false;
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(at[i])) << (8 * i);
    std::memcpy(&v, &u, sizeof v);
    return true;
  }
  bool Name(std::string& name) {
    std::int16_t length = 0;
    const char* at = nullptr;
    if (!Int16(length) || length < 0 || !Take(static_cast<std::size_t>(length), at)) return false;
    name.assign(at, static_cast<std::size_t>(length));
    return true;
  }
  bool AtEnd() const { return position_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

bool IsNmosOrPmos(int type) { return type == 3 || type == 16; }

// ---- Scanning a library text.
std::string UpperWord(std::string_view text, std::size_t& i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::size_t start = i;
  // An opening bracket also ends a word, so NPN(BF=100) gives NPN. Line ends are not skipped, so a
  // missing name gives an empty word instead of the first word of the next line. i is left on the
  // delimiter for the next call.
  while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n' && text[i] != '(')
    ++i;
  std::string word(text.substr(start, i - start));
  MakeUpper(word);
  return word;
}

// The statement starting at a line: the line and its "+" continuation lines, joined.
std::string JoinedStatement(std::string_view text, std::size_t start) {
  std::string out;
  std::size_t i = start;
  bool first = true;
  while (i < text.size()) {
    std::size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(i, end - i);
    std::size_t k = 0;
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    // A line without a leading + ends the statement, and so does a blank one.
    if (!first && (k >= line.size() || line[k] != '+')) break;
    out += ' ';
    out += first ? line : line.substr(k + 1);
    first = false;
    i = end + 1;
  }
  MakeUpper(out);
  return out;
}

// A value "NAME=number" of a joined statement; false when absent or unreadable.
bool NamedValue(const std::string& statement, const char* name, double& value) {
  const std::size_t length = std::strlen(name);
  for (std::size_t at = statement.find(name); at != std::string::npos; at = statement.find(name, at + 1)) {
    // The name has to stand alone: a search for LEVEL passes over XLEVEL=2, and LMIN followed by
    // other letters fails the test for the equals sign.
    const bool wordStart = at == 0 || !std::isalnum(static_cast<unsigned char>(statement[at - 1]));
    std::size_t i = at + length;
    while (i < statement.size() && statement[i] == ' ') ++i;
    if (!wordStart || i >= statement.size() || statement[i] != '=') continue;
    ++i;
    while (i < statement.size() && statement[i] == ' ') ++i;
    std::size_t end = i;
    while (end < statement.size() && statement[end] != ' ' && statement[end] != ')' && statement[end] != ',') ++end;
    int error = 0;
    value = ParseNumber(statement.substr(i, end - i).c_str(), &error);
    return error == 0;
  }
  return false;
}

void FillBin(LibraryIndexRecord& record, std::string_view text, std::size_t lineStart) {
  const std::string statement = JoinedStatement(text, lineStart);
  double level = 0;
  if (!NamedValue(statement, "LEVEL", level)) return;
  // The half is added away from zero before the cast cuts off the fraction: 7.6 gives 8 and -1.2
  // gives -1.
  const int subType = ModelTypeForLevel(record.type, static_cast<int>(level + (level < 0 ? -0.5 : 0.5)));
  int limits[4];
  if (subType < 0 || GetBinLimitIndices(subType, limits) != 1) return;
  // All four limits must be readable. With one missing, bin is not set, and the limits already
  // filled in are not written to the index file.
  if (NamedValue(statement, "LMIN", record.lmin) && NamedValue(statement, "LMAX", record.lmax) &&
      NamedValue(statement, "WMIN", record.wmin) && NamedValue(statement, "WMAX", record.wmax)) {
    record.bin = 1;
    record.level = static_cast<int>(level + (level < 0 ? -0.5 : 0.5));
  }
}

// Adds the records of one text file; the files that its .LIB statements name are appended
// to the list (each once).
MessageId IndexText(LibraryIndex& index, int file, std::string_view text, std::vector<std::string>& files) {
  // Counts the open .SUBCKT statements. Models, parameters and nested libraries are taken only at
  // depth 0, because those inside a subcircuit belong to it.
  int depth = 0;
  int line = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    std::size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    std::size_t k = start;
    while (k < end && (text[k] == ' ' || text[k] == '\t')) ++k;
    if (k < end && text[k] == '.') {
      const std::string word = UpperWord(text, k);
      LibraryIndexRecord record;
      record.file = file;
      record.offset = static_cast<std::int32_t>(start);
      record.line = line;
      if (word == ".SUBCKT") {
        // Only the outermost subcircuit gets a record; a nested one just raises the depth, so its
        // .ENDS does not close the outer one.
        if (depth++ == 0) {
          record.kind = kIndexSubckt;
          record.name = UpperWord(text, k);
        }
      } else if (word == ".ENDS") {
        // A stray .ENDS is ignored. At -1 the tests for depth 0 would fail and the models after it
        // would be lost.
        if (depth > 0) --depth;
      } else if (word == ".MACRO") {
        // Macros are recorded at any depth, unlike the other definitions.
        record.kind = kIndexMacro;
        record.name = UpperWord(text, k);
      } else if (depth == 0 && word == ".MODEL") {
        record.name = UpperWord(text, k);
        const std::string keyword = UpperWord(text, k);
        record.type = FindModelType(keyword);
        // A model the index cannot classify is an error of the library, named with its
        // file and line, not a model left out to be reported missing somewhere else.
        if (record.name.empty() || keyword.empty() || record.type < 0) {
          const std::string statement(text.substr(start, end - start));
          const std::string& path = index.files[static_cast<std::size_t>(file)].path;
          const std::string where = path + ", line " + std::to_string(line + 1);
          if (record.name.empty() || keyword.empty())
            ReportMessage("tEM", statement.c_str(), kMsgModelNameAndType, "File", where.c_str());
          else
            ReportMessage("tEM", statement.c_str(), kMsgIllegalModelType, "File", where.c_str(), keyword.c_str());
          return kMsgAlreadyReported;
        }
        record.kind = kIndexModel;
        if (IsNmosOrPmos(record.type)) FillBin(record, text, start);
      } else if (depth == 0 && (word == ".PARAM" || word == ".FUNC")) {
        // The record has no name and serves only to give the position of the statement;
        // BuildNameMap leaves it out.
        record.kind = kIndexParameter;
      } else if (depth == 0 && (word == ".LIB" || word == ".LIBRARY")) {
        std::string name(text.substr(k, end - k));
        while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
        // What stands between the first and the last quote is the name, so blanks inside a quoted
        // path are kept; a single quote is not treated as a pair.
        const std::size_t q1 = name.find('"'), q2 = name.rfind('"');
        if (q1 != std::string::npos && q2 > q1) name = name.substr(q1 + 1, q2 - q1 - 1);
        TrimSpace(name);
        if (!name.empty()) {
          const std::string& base = index.files[file].path;
          std::string path = name;
          // A relative name is tried beside the library that names it before the library search
          // path: b.lib named in /lib/a.lib is first sought as /lib/b.lib.
          if (NativePath(name).front() != '/' && base.rfind('/') != std::string::npos) {
            std::string beside = base.substr(0, base.rfind('/') + 1) + NativePath(name);
            if (FileExists(beside) == kMsgOk) path = beside;
          }
          if (path == name) ResolveFilePath(path, kPathLibrary);
          bool known = false;
          // Comparing with the whole list also ends cycles: two libraries that name each other are
          // scanned once each.
          for (const std::string& f : files) known = known || f == path;
          if (!known) files.push_back(path);
        }
      }
      if (record.kind) index.records.push_back(std::move(record));
    }
    ++line;
    i = end + 1;
  }
  return kMsgOk;
}

// The models of a binary library: one record each, with its own type code (a MOSFET
// sub-type for BSIM and EKV models) and, for binned BSIM3 and BSIM4 models, their limits.
void IndexBinaryLibrary(LibraryIndex& index, int file, const std::list<LibraryModel>& models) {
  for (const LibraryModel& model : models) {
    LibraryIndexRecord record;
    record.kind = kIndexModel;
    record.file = file;
    record.name = model.name;
    // Upper case, like the names from texts, so that byName finds both alike.
    MakeUpper(record.name);
    record.type = model.type;
    int limits[4];
    if (IsNmosOrPmos(BaseModelType(model.type)) && GetBinLimitIndices(model.type, limits) == 1) {
      bool given = true;
      for (int l : limits) given = given && l < static_cast<int>(model.values.size()) && !IsNotGiven(model.values[l]);
      if (given) {
        record.bin = 1;
        const double level = model.values.empty() ? 0.0 : model.values[0];
        record.level = static_cast<int>(level + (level < 0 ? -0.5 : 0.5));
        record.lmin = model.values[limits[0]];
        record.lmax = model.values[limits[1]];
        record.wmin = model.values[limits[2]];
        record.wmax = model.values[limits[3]];
      }
    }
    index.records.push_back(std::move(record));
  }
}

bool IsBinaryLibraryPath(const std::string& path) {
  return EqualNoCase(GetFileExtension(path), ".lbr") && IsModelLibraryFile(path);
}

void BuildNameMap(LibraryIndex& index) {
  // Records that share a name are listed in record order. The map holds positions, so the records
  // must not be moved or removed afterwards.
  index.byName.clear();
  for (int r = 0; r < static_cast<int>(index.records.size()); ++r)
    if (!index.records[r].name.empty()) index.byName[index.records[r].name].push_back(r);
}

// The index is current when every file it lists still has its recorded time and size,
// and a text file written within the second this program read it still has its text.
bool IsCurrent(LibraryIndex& index) {
  // An index without files is never current; LoadLibraryIndex relies on this before it looks at
  // the first file.
  if (index.files.empty()) return false;
  for (LibraryIndexFile& file : index.files) {
    std::int64_t modified = 0, size = 0;
    if (!StatFile(file.path, modified, size) || static_cast<std::int32_t>(modified) != file.modified) return false;
    // A negative size stands for unknown and skips the test; the index file does not store sizes.
    if (file.size >= 0 && size != file.size) return false;
    // A text written at second 100 and read at 101 needs no more checks; read at 100, it may have
    // changed later in that second, so its hash decides.
    if (file.readAt == 0 || modified < file.readAt || file.kind != kIndexTextFile) continue;
    std::shared_ptr<const std::string> text = LibraryText(file.path);
    if (!text || HashText(*text) != file.contentHash) return false;
    file.readAt = NowSeconds();  // compared now: a later write moves the time on
  }
  return true;
}

// An index file is trusted only for libraries last written before it: a library written
// in the second its index was written may have changed after it, size and time the same.
bool WrittenBeforeIndex(const LibraryIndex& index, const std::string& indexPath) {
  std::int64_t written = 0, size = 0;
  if (!StatFile(indexPath, written, size)) return false;
  for (const LibraryIndexFile& file : index.files)
    if (file.modified >= written) return false;
  return true;
}

bool ReadIndexFile(const std::string& path, LibraryIndex& index) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // On false the index may be partly filled; the caller must rebuild it instead of using it.
  return ParseLibraryIndex(bytes.str(), index);
}

// Writes next to the final name and renames: an interrupted write never leaves an index
// that looks complete.
bool WriteIndexFile(const std::string& path, const std::string& bytes) {
  // The process number keeps two running programs from writing the same temporary file, and
  // staying in the same folder lets the rename replace the old index in one step.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test brings out write errors, such as a full disk, that buffering would
    // hide until the file is closed.
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<const std::string> LibraryText(const std::string& path) {
  std::int64_t modified = 0, size = 0;
  if (!StatFile(path, modified, size)) return nullptr;
  CachedText& cached = State().texts[path];
  // A text read in the second its file was written is read again: it may have been
  // written once more within that second.
  if (cached.text && cached.modified == modified && cached.size == size && modified < cached.readAt) return cached.text;
  // Taken before the reading: a write that happens during it then has a time not below readAt, so
  // the next call reads the text again.
  const std::int64_t readAt = NowSeconds();
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  auto text = std::make_shared<std::string>();
  text->resize(static_cast<std::size_t>(size));
  in.read(text->data(), size);
  // The file may have shrunk since its size was taken, so only the bytes really read are kept.
  text->resize(static_cast<std::size_t>(in.gcount()));
  cached = CachedText{modified, size, readAt, text};
  return text;
}

std::shared_ptr<const std::list<LibraryModel>> BinaryLibraryModels(const std::string& path, MessageId& error) {
  error = kMsgOk;
  std::int64_t modified = 0, size = 0;
  if (!StatFile(path, modified, size)) {
    SetLastErrorText(path);
    ReportMessage("E", kMsgFileNotFound);
    error = kMsgAlreadyReported;
    return nullptr;
  }
  CachedModels& cached = State().binaries[path];
  if (cached.models && cached.modified == modified && cached.size == size) return cached.models;
  CLBRDoc library;
  error = library.ReadLibraryFile(path, true);
  if (error) {
    State().binaries.erase(path);
    return nullptr;
  }
  StatFile(path, modified, size);  // an older library was converted: a new file
  cached = CachedModels{modified, size, std::make_shared<const std::list<LibraryModel>>(std::move(library.models))};
  return cached.models;
}

std::string IndexFilePath(const std::string& libraryPath) {
  const std::string native = NativePath(libraryPath);
  const std::size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : native.substr(0, slash);
  std::string file = slash == std::string::npos ? native : native.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  // The dot is replaced and the extension kept, so parts.lib and parts.lbr get separate index
  // files, parts_lib.INX and parts_lbr.INX.
  if (dot != std::string::npos) file[dot] = '_';
  const auto& writable = State().folderWritable;
  const bool canWrite = writable ? writable(folder) : ::access(folder.c_str(), W_OK) == 0;
  if (canWrite && !IsInProgramDirectory(native)) return folder + "/" + file + ".INX";
  // A library in a folder the user cannot write, or one the program ships, keeps its
  // index in the user folder, named after the library's whole path.
  std::string mangled = native;
  for (char& c : mangled)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  const std::string inx = UserDirectory() + "/inx";
  std::error_code ignored;
  // A failure to make the folder is not reported here; it shows when the index file cannot be
  // written.
  std::filesystem::create_directories(inx, ignored);
  return inx + "/" + mangled + ".inx";
}

bool ParseLibraryIndex(std::string_view bytes, LibraryIndex& index) {
  index = LibraryIndex();
  ByteReader in(bytes);
  std::int16_t version = 0;
  std::int32_t count = 0;
  // Another version of the layout is refused as a whole, which makes the caller build a new index.
  if (!in.Int16(version) || version != kLibraryIndexVersion || !in.Int32(count) || count < 0) return false;
  int file = -1;
  for (std::int32_t n = 0; n < count; ++n) {
    std::uint8_t kind = 0;
    if (!in.Int8(kind)) return false;
    if (kind == 1 || kind == kIndexTextFile || kind == kIndexBinaryLibrary) {
      LibraryIndexFile entry;
      entry.kind = kind;
      std::uint8_t mark = 0;
      if (!in.Int32(entry.modified) || !in.Name(entry.path) || !in.Int8(mark)) return false;
      index.files.push_back(std::move(entry));
      file = static_cast<int>(index.files.size()) - 1;
      continue;
    }
    if (file < 0) return false;  // every definition follows its file
    LibraryIndexRecord record;
    record.kind = kind;
    record.file = file;
    if (kind == kIndexModel) {
      std::uint8_t type = 0;
      if (!in.Name(record.name) || !in.Int8(type)) return false;
      record.type = type;
      // Only MOSFET models carry the bin byte, and only a bin of 1 is followed by level and
      // limits. A change to these tests has to be made in SerializeLibraryIndex too, or the fields
      // after them are misread.
      if (IsNmosOrPmos(BaseModelType(record.type))) {
        std::uint8_t bin = 0;
        if (!in.Int8(bin)) return false;
        record.bin = bin;
        std::int32_t level = 0;
        if (bin == 1 && (!in.Int32(level) || !in.Double(record.lmin) || !in.Double(record.lmax) ||
                         !in.Double(record.wmin) || !in.Double(record.wmax)))
          return false;
        record.level = level;
      }
    } else if (kind == kIndexSubckt || kind == kIndexMacro) {
      if (!in.Name(record.name)) return false;
    } else if (kind != kIndexParameter) {
      return false;
    }
    const bool binary = index.files[static_cast<std::size_t>(file)].kind == kIndexBinaryLibrary;
    if (binary && kind != kIndexModel) return false;  // a binary library holds only models
    if (!binary && (!in.Int32(record.offset) || !in.Int32(record.line) || record.offset < 0 || record.line < 0))
      return false;
    index.records.push_back(std::move(record));
  }
  // Bytes left over mean that the count and the contents disagree.
  if (!in.AtEnd()) return false;
  BuildNameMap(index);
  return true;
}

std::string SerializeLibraryIndex(const LibraryIndex& index) {
  std::string out;
  PutInt16(out, kLibraryIndexVersion);
  // Files and records are counted together, as the parser reads both in one loop: 2 files with 5
  // records give 7.
  PutInt32(out, static_cast<std::int32_t>(index.files.size() + index.records.size()));
  std::size_t r = 0;
  for (int f = 0; f < static_cast<int>(index.files.size()); ++f) {
    out += static_cast<char>(index.files[f].kind);
    PutInt32(out, index.files[f].modified);
    PutName(out, index.files[f].path);
    out += '\0';
    // r runs through the records once, so they must be grouped by file in the files' order. A
    // record out of order would stop r there, and the count above would no longer match the
    // entries written.
    for (; r < index.records.size() && index.records[r].file == f; ++r) {
      const LibraryIndexRecord& record = index.records[r];
      out += static_cast<char>(record.kind);
      if (record.kind == kIndexModel) {
        PutName(out, record.name);
        out += static_cast<char>(record.type);
        if (IsNmosOrPmos(BaseModelType(record.type))) {
          out += static_cast<char>(record.bin);
          if (record.bin == 1) {
            PutInt32(out, record.level);
            for (double v : {record.lmin, record.lmax, record.wmin, record.wmax}) PutDouble(out, v);
          }
        }
      } else if (record.kind != kIndexParameter) {
        PutName(out, record.name);
      }
      if (index.files[f].kind == kIndexBinaryLibrary) continue;  // models have no position there
      PutInt32(out, record.offset);
      PutInt32(out, record.line);
    }
  }
  return out;
}

MessageId GenerateLibraryIndex(const std::string& libraryPath, LibraryIndex& index) {
  index = LibraryIndex();
  std::vector<std::string> files{libraryPath};
  // IndexText appends to files while the loop runs, so nested libraries are reached by the same
  // loop. Growth of the vector would invalidate an iterator or a reference, hence the index and
  // the copied path.
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::string path = files[f];
    Ui().ShowStatusText("Generating Library index for " + path + ".");
    std::int64_t modified = 0, size = 0;
    if (IsBinaryLibraryPath(path)) {
      MessageId error = kMsgOk;
      std::shared_ptr<const std::list<LibraryModel>> models = BinaryLibraryModels(path, error);
      // The time and size are taken after the reading, since a conversion may have replaced the
      // file.
      if (!models || !StatFile(path, modified, size)) {
        Ui().ShowStatusText("");
        return kMsgAlreadyReported;  // reported by the library reader (a conversion must succeed)
      }
      index.files.push_back({path, static_cast<std::int32_t>(modified), kIndexBinaryLibrary, size});
      // The position comes from index.files and not from f: a nested library that was skipped has
      // no entry there.
      IndexBinaryLibrary(index, static_cast<int>(index.files.size()) - 1, *models);
      continue;
    }
    std::shared_ptr<const std::string> text = LibraryText(path);
    if (!text || !StatFile(path, modified, size)) {
      if (f == 0) {
        SetLastErrorText(path);
        ReportMessage("E", kMsgFileNotFound);
        Ui().ShowStatusText("");
        return kMsgAlreadyReported;
      }
      continue;  // a nested library that cannot be read defines nothing
    }
    // Offsets are stored in 32 bits; a longer text is indexed up to that length.
    std::string_view view(*text);
    if (view.size() > 0x7FFFFFFF) view = view.substr(0, 0x7FFFFFFF);
    // LibraryText has just checked or filled the cache entry, so its readAt belongs to this text.
    // The hash covers the whole text and not the cut view, as it does in IsCurrent.
    index.files.push_back({path, static_cast<std::int32_t>(modified), kIndexTextFile, size,
                           State().texts[path].readAt, HashText(*text)});
    if (IndexText(index, static_cast<int>(index.files.size()) - 1, view, files) != kMsgOk) {
      Ui().ShowStatusText("");
      return kMsgAlreadyReported;
    }
  }
  Ui().ShowStatusText("");
  BuildNameMap(index);
  ++State().builds;
  // An index that cannot be written counts as a failure even though it is complete in memory, and
  // LoadLibraryIndex then gives none out.
  if (!WriteIndexFile(IndexFilePath(libraryPath), SerializeLibraryIndex(index))) {
    ReportMessage("E", kMsgCantWriteIndex, libraryPath.c_str());
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

const LibraryIndex* LoadLibraryIndex(const std::string& libraryPath, MessageId& error, bool knownCurrent) {
  error = kMsgOk;
  CachedIndex& cached = State().indexes[libraryPath];
  // knownCurrent spares the file checks for a caller that vouches for them. The pointer belongs to
  // the cache and is good until the index is rebuilt or the cache cleared.
  if (cached.index && (knownCurrent || IsCurrent(*cached.index))) return cached.index.get();
  // An index this program built and found stale is rebuilt: the file on disk was written
  // from the same state (a library edited within the same second keeps its time).
  const bool staleInMemory = cached.index != nullptr;
  auto index = std::make_unique<LibraryIndex>();
  const std::string indexPath = IndexFilePath(libraryPath);
  // The order of the tests matters: IsCurrent has ruled out an empty file list before front() is
  // called. The path is compared because /a/b.lib and /a_b.lib give the same name in the user
  // folder.
  if (staleInMemory || !ReadIndexFile(indexPath, *index) || !IsCurrent(*index) ||
      !WrittenBeforeIndex(*index, indexPath) || index->files.front().path != libraryPath) {
    error = GenerateLibraryIndex(libraryPath, *index);
    if (error) {
      State().indexes.erase(libraryPath);
      return nullptr;
    }
  }
  cached.index = std::move(index);
  return cached.index.get();
}

void SetFolderWritableTest(std::function<bool(const std::string& folder)> test) {
  State().folderWritable = std::move(test);
}

int LibraryIndexBuildCount() { return State().builds; }

void ForgetLibraryIndexes() {
  // Unlike the reset, this keeps the build count. Pointers from LoadLibraryIndex are invalid
  // afterwards, while shared texts and models live on with their holders.
  State().texts.clear();
  State().binaries.clear();
  State().indexes.clear();
}

}  // namespace qv
