/*
 * Keeps the loaded package files in one shared state object and converts them between keyed text
 * and memory. Loading runs from LoadPackageLibraries through ReadPackageFile, which stamps the
 * file and joins its lines, to ReadPackageText, which builds the packages and links each to its
 * component. Saving runs the other way, from WritePackageFile through PackageFileText. Links are
 * made while the text is parsed, so a component unknown at that moment leaves only its name.
 * FindPackageForNewPart then searches the linked packages in file order.
 */
#include "libedit/package_library.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "circuit/cir_sections_compdef.h"
#include "circuit/component_definition.h"
#include "circuit/component_library_file.h"
#include "core/key_writers.h"
#include "core/keyed_file.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/text_utils.h"

namespace qv {
namespace {

PackageLibraryState g_packages;

void ResetPackages() { g_packages = PackageLibraryState{}; }

// The initialiser makes the RegisterStateReset call at program start; the value itself is not read
// here.
[[maybe_unused]] const bool g_registered = RegisterStateReset(ResetPackages);

constexpr std::int32_t kPackageFileVersion = 2 << 16;  // 2.00
constexpr std::int32_t kFirstPackageFileVersion = 1 << 16;  // 1.00
// The order must match PackageFormat, because reader and writer use the position here as the index
// into formatNames.
const char* const kFormatKeys[4] = {"Accel", "OrCad", "Protel", "PADS"};

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view text) {
  const std::size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const std::size_t e = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(b, e - b + 1));
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// One "P<n>" value: connection, then (complex packages) gate, then pad.
void ReadPinValue(PackageDefinition& package, int n, std::string_view value) {
  // NextCommaField moves cursor past the field it returns, while value stays whole for the comma
  // test. In a complex package "3,A,7" gives connection 3, gate A and pad 7; in a simple one "3,7"
  // gives connection 3 and pad 7.
  std::string_view cursor = value;
  const std::string first = Trim(NextCommaField(cursor));
  if (first.empty()) return;
  PackagePin& pin = package.pins[static_cast<std::size_t>(n)];
  pin.connection = EqualNoCase(first, "NC#") ? -1 : static_cast<std::int16_t>(std::atoi(first.c_str()));
  std::string pad;
  if (value.find(',') != std::string_view::npos) {
    const std::string second = Trim(NextCommaField(cursor));
    // The gate field exists only in complex packages, so the C line must come before the P lines,
    // as PackageFileText writes it.
    if (package.complex) {
      if (!second.empty()) pin.gate = second[0];
      pad = Trim(NextCommaField(cursor));
    } else {
      pad = second;
    }
  }
  // A missing pad becomes the 1-based pin number: P4 without a pad gets "5".
  pin.pad = pad.empty() ? std::to_string(n + 1) : pad;
}

// Old files name no default package: the first package of each component becomes it.
void MarkFirstPackagesDefault(PackageLibraryFile& file) {
  // Packages without a linked component are skipped; insert succeeds only for the first package of
  // a component in file order.
  std::set<const ComponentDefinition*> marked;
  for (PackageDefinition& package : file.packages)
    if (package.component && marked.insert(package.component).second) package.isDefault = 1;
}

}  // namespace

PackageLibraryState& PackageLibraries() { return g_packages; }

std::string PackageDefinition::ComponentName() const { return component ? component->name : componentName; }

std::string FormatPackageLabel(const PackageDefinition& package) {
  return package.ComponentName() + " " + (package.name.empty() ? std::string("No name") : package.name);
}

void SetPackagePinCount(PackageDefinition& package, int n) {
  package.pins.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
}

// The package pointer stays valid while more packages are added, because a list does not move its
// nodes. Section names are skipped, so a key means the same in any section, and keys before the
// first M line are ignored except Version.
void ReadPackageText(PackageLibraryFile& file, std::string_view text) {
  file.packages.clear();
  std::int32_t version = kPackageFileVersion;
  PackageDefinition* package = nullptr;
  const ComponentDefinition* lastLookup = nullptr;
  std::vector<std::string> comments;  // read since the last package began
  file.closingComments.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line[0] == ';') comments.push_back(line);
    if (line.empty() || line[0] == ';' || line[0] == '[') continue;
    const std::size_t equals = line.find('=');
    // Without an equals sign the length is npos, so the whole line becomes the key and the value
    // is empty.
    const std::string key = Upper(Trim(std::string_view(line).substr(0, equals)));
    const std::string value = equals == std::string::npos ? std::string() : Trim(std::string_view(line).substr(equals + 1));
    if (key == "M" || key == "MASTER") {
      package = &file.packages.emplace_back();
      package->name = value;
      package->comments = std::move(comments);
      comments.clear();
      continue;
    }
    if (key == "VERSION") {
      // Only a version before the first package counts; without one the text is read as the
      // current version and no defaults are marked.
      if (!package) version = ParseVersionText(value);
      continue;
    }
    if (!package) continue;
    if (key == "ACCEL" || key == "ORCAD" || key == "PROTEL" || key == "PADS") {
      for (int f = 0; f < 4; ++f)
        if (key == Upper(kFormatKeys[f])) package->formatNames[f] = value;
    } else if (key == "C") {
      package->complex = EqualNoCase(value, "YES") ? 1 : 0;
    } else if (key == "DEFAULT") {
      package->isDefault = EqualNoCase(value, "YES") ? 1 : 0;
    } else if (key == "O") {
      package->otherNames.push_back(value);
    } else if (key == "COMP") {
      // Reuses the last hit while the name stays the same, so a run of packages of one component
      // is looked up once. A miss is null and is tried again.
      if (!(lastLookup && EqualNoCase(lastLookup->name, value))) lastLookup = FindComponentByName(value, nullptr, false);
      package->component = lastLookup;
      package->componentName = lastLookup ? std::string() : value;
    } else if (key == "PINCNT") {
      // PinCnt must come before the P lines, since a pin number outside the current count is
      // dropped.
      SetPackagePinCount(*package, std::atoi(value.c_str()));
    } else if (key.size() > 1 && key[0] == 'P' && std::isdigit(static_cast<unsigned char>(key[1])) &&
               AllDigits(std::string_view(key).substr(1))) {
      const int n = std::atoi(key.c_str() + 1);
      if (n >= 0 && n < package->PinCount()) ReadPinValue(*package, n, value);
    }
  }
  // Comments inside the last package's entries end up here too, since only an M line hands the
  // gathered ones over.
  file.closingComments = std::move(comments);
  if (version == kFirstPackageFileVersion) MarkFirstPackagesDefault(file);
}

std::string PackageFileText(const PackageLibraryFile& file) {
  std::string out;
  const auto key = [&out](std::string_view k, std::string_view v) { ((out += k) += "=") += std::string(v) + "\n"; };
  out += "[Main]\n";
  key("FileType", "PKG");
  key("Version", FormatVersion(kPackageFileVersion));
  key("Program", g_productName);
  key("Count", std::to_string(file.packages.size()));
  out += "\n[Data]\n";
  for (const PackageDefinition& p : file.packages) {
    for (const std::string& comment : p.comments) out += comment + "\n";
    key("M", p.name);
    for (int f = 0; f < 4; ++f)
      if (!p.formatNames[f].empty()) key(kFormatKeys[f], p.formatNames[f]);
    if (p.complex) key("C", "Yes");
    if (p.isDefault) key("DEFAULT", "Yes");
    for (const std::string& other : p.otherNames) key("O", other);
    key("PinCnt", std::to_string(p.PinCount()));
    key("Comp", p.ComponentName());
    for (int i = 0; i < p.PinCount(); ++i) {
      const PackagePin& pin = p.pins[static_cast<std::size_t>(i)];
      std::string v = pin.connection < 0 ? std::string("NC#") : std::to_string(pin.connection);
      if (p.complex) (v += ",") += pin.gate ? pin.gate : '*';
      // A pad equal to the pin's own number is left out because the reader supplies it: index 4
      // with pad "5" writes none, while "05" is written.
      if (!(pin.pad.empty() || (AllDigits(pin.pad) && pin.pad == std::to_string(i + 1)))) v += "," + pin.pad;
      key("P" + std::to_string(i), v);
    }
    out += "\n";
  }
  for (const std::string& comment : file.closingComments) out += comment + "\n";
  return out;
}

MessageId ReadPackageFile(PackageLibraryFile& file) {
  // The time is taken before the load, so a change made while the file is being read still shows
  // as newer than the stamp.
  file.stamp.writable = CanWriteFile(file.stamp.path) ? 1 : 0;
  file.stamp.modified = static_cast<std::int32_t>(FileModificationTime(file.stamp.path));
  file.packages.clear();
  KeyedFile keyed;
  if (MessageId error = keyed.LoadWholeFile(file.stamp.path)) {
    ReportMessage("E", error, file.stamp.path.c_str());
    return kMsgAlreadyReported;
  }
  std::string text;
  std::string line;
  while (keyed.ReadLongLine(line) == kMsgOk) (text += line) += "\n";
  keyed.Close();
  ReadPackageText(file, text);
  return kMsgOk;
}

// The result is also kMsgOk when the write is skipped, because the file is not writable or
// CheckFileChangedOnDisk stops it. The path may point to the user's copy afterwards even then.
MessageId WritePackageFile(PackageLibraryFile& file) {
  // A shipped library is never written: its first write makes the user's own copy.
  file.stamp.path = WritablePathOf(file.stamp.path);
  if (!CanWriteFile(file.stamp.path) || CheckFileChangedOnDisk(file.stamp)) return kMsgOk;
  KeyedFile keyed;
  if (MessageId error = keyed.Create(file.stamp.path)) return error;
  keyed.WriteText(PackageFileText(file));
  const MessageId result = keyed.Close();
  // Taken after closing, so that the next save does not see this write as a change from outside.
  file.stamp.modified = static_cast<std::int32_t>(FileModificationTime(file.stamp.path));
  return result;
}

int FindPackageLibraryFile(std::string_view path) {
  const auto& files = g_packages.g_packageLibraries;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (EqualNoCase(files[i].stamp.path, path)) return static_cast<int>(i);
  return -1;
}

// A new entry has only its path until LoadPackageLibraries reads it. Growing the vector can move
// its elements, so references to other PackageLibraryFile objects must not be kept across this
// call.
int AddPackageLibraryFile(std::string_view path) {
  if (const int found = FindPackageLibraryFile(path); found >= 0) return found;
  PackageLibraryFile& file = g_packages.g_packageLibraries.emplace_back();
  file.stamp.path = std::string(path);
  return static_cast<int>(g_packages.g_packageLibraries.size()) - 1;
}

// Files after the removed one move down by one index, so indexes held by callers must be looked up
// again.
void RemovePackageLibraryFile(int index) {
  auto& files = g_packages.g_packageLibraries;
  if (index < 0 || index >= static_cast<int>(files.size())) return;
  files.erase(files.begin() + index);
}

// Compares addresses, so a copy of a package is not found.
int FindPackageFileOfPackage(const PackageDefinition* package) {
  const auto& files = g_packages.g_packageLibraries;
  for (std::size_t i = 0; i < files.size(); ++i)
    for (const PackageDefinition& p : files[i].packages)
      if (&p == package) return static_cast<int>(i);
  return -1;
}

MessageId LoadPackageLibraries(const std::function<void(const std::string&)>& log) {
  auto& files = g_packages.g_packageLibraries;
  const auto readAll = [&] {
    for (std::size_t i = 0; i < files.size();) {
      if (log) log("Load Package File " + files[i].stamp.path + ".");
      // After a removal the next file already sits at index i, so i advances only on success.
      if (ReadPackageFile(files[i]) != kMsgOk) RemovePackageLibraryFile(static_cast<int>(i));
      else ++i;
    }
  };
  readAll();
  // This second pass reads just the default file. If that fails too, the library stays empty and
  // the result is still kMsgOk.
  if (files.empty()) {
    AddDefaultPackageLibrary();
    readAll();
  }
  return kMsgOk;
}

std::string DefaultPackageLibraryName() { return ProgramFileWithExtension("Demo", "pkg"); }

void AddDefaultPackageLibrary() { AddPackageLibraryFile(DefaultPackageLibraryName()); }

void FreePackageLibraries() { g_packages.g_packageLibraries.clear(); }

bool FindPackageForNewPart(const CircuitElement& part, std::string_view model, LibraryPackage& found) {
  const ComponentDefinition* own = part.definition;
  if (!own) return false;
  // The part's own component fits whatever the model is. Another component must match in type, pin
  // count, both data words and name, and an empty model rules it out.
  const auto fits = [&](const PackageDefinition& p) {
    if (!p.component) return false;
    if (p.component == own) return true;
    const ComponentDefinition& c = *p.component;
    return !model.empty() && c.type == own->type && c.PinCount() == own->PinCount() && c.data1 == own->data1 &&
           c.data2 == own->data2 && EqualNoCase(c.name, model);
  };
  const PackageDefinition* first = nullptr;
  const PackageDefinition* chosen = nullptr;
  for (const PackageLibraryFile& file : g_packages.g_packageLibraries)
    for (const PackageDefinition& p : file.packages) {
      // The first default package ends the choice; until then the first fitting one is remembered
      // as the fallback.
      if (chosen || !fits(p)) continue;
      if (!first) first = &p;
      if (p.isDefault) chosen = &p;
    }
  if (!chosen) chosen = first;
  if (!chosen) return false;
  found.name = chosen->name;
  found.gates.clear();
  // One character per pin in pin order, so the position in gates is the pin index.
  for (const PackagePin& pin : chosen->pins) found.gates += pin.gate ? pin.gate : '*';
  return true;
}

}  // namespace qv
