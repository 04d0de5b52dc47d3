/*
 * Edits packages in place inside the library files and keeps their pins in step with the linked
 * component. A pin's connection is an index into the component's pins and the package's other
 * names together, with -1 for not connected, so the component's pin count sets the limits
 * throughout. Packages hold plain pointers to components, which is why they are reloaded when the
 * component libraries change; package pointers and references obtained earlier end with that
 * reload.
 */
#include "libedit/package_edits.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "circuit/component_definition.h"
#include "circuit/component_library_file.h"
#include "core/text_utils.h"

namespace qv {

int LinkedPinCount(const PackageDefinition& package) {
  if (!package.component) return 0;
  return std::max(0, GetComponentPinCount(*package.component));
}

void SetPackagePinDefaults(PackageDefinition& package, int first, int last) {
  // Returning when there are no pins also protects the division and remainder by n below. With n =
  // 3, pin 7 of a complex package gets gate 'C', connection 1 and pad "8".
  const int n = LinkedPinCount(package);
  if (n < 1) return;
  last = std::min(last, package.PinCount() - 1);
  for (int pin = std::max(0, first); pin <= last; ++pin) {
    PackagePin& p = package.pins[static_cast<std::size_t>(pin)];
    if (package.complex && !p.gate) p.gate = static_cast<char>('A' + pin / n);
    if (p.connection == 0) p.connection = static_cast<std::int16_t>(pin % n);
    if (p.pad.empty()) p.pad = std::to_string(pin + 1);
  }
}

PackageDefinition& AddPackage(PackageLibraryFile& file, const ComponentDefinition& component, bool complex) {
  PackageDefinition& added = file.packages.emplace_back();
  added.complex = complex ? 1 : 0;
  added.component = &component;
  if (!complex) {
    // The pins must exist before the defaults are filled in, since SetPackagePinDefaults stops at
    // the current pin count.
    SetPackagePinCount(added, std::max(0, GetComponentPinCount(component)));
    SetPackagePinDefaults(added, 0, added.PinCount() - 1);
  }
  return added;
}

PackageDefinition& DuplicatePackage(PackageLibraryFile& file, const PackageDefinition& source,
                                    const ComponentDefinition& component) {
  PackageDefinition& copy = file.packages.emplace_back();
  copy.complex = source.complex;
  copy.component = &component;
  copy.name = source.name;
  for (int f = 0; f < 4; ++f) copy.formatNames[f] = source.formatNames[f];
  copy.pins = source.pins;
  if (!copy.complex)
    for (PackagePin& p : copy.pins) p.gate = 0;
  const int reachable = LinkedPinCount(copy) + static_cast<int>(copy.otherNames.size());
  // With five reachable entries, connections 0 to 4 stay and 5 or more become 0; -1 is below the
  // limit and stays not connected.
  for (PackagePin& p : copy.pins)
    if (p.connection >= reachable) p.connection = 0;
  return copy;
}

bool RemovePackage(PackageLibraryFile& file, const PackageDefinition* package) {
  const std::size_t before = file.packages.size();
  // Compared by address, so a package with an equal name stays. The removed package is destroyed
  // and the caller's pointer to it must not be used again.
  file.packages.remove_if([&](const PackageDefinition& p) { return &p == package; });
  return file.packages.size() != before;
}

void ConnectPackagePin(PackageDefinition& package, int pin, int index) {
  if (pin < 0 || pin >= package.PinCount()) return;
  PackagePin& p = package.pins[static_cast<std::size_t>(pin)];
  const int reachable = LinkedPinCount(package) + static_cast<int>(package.otherNames.size());
  if (index < 0 || index >= reachable) {
    p.connection = -1;
    if (package.complex) p.gate = '*';
  } else {
    p.connection = static_cast<std::int16_t>(index);
  }
}

// Clears the flag on the component's packages in this file, matched by name ignoring case, before
// setting the chosen one. The order matters because the loop also clears the chosen package.
void SetDefaultPackage(PackageLibraryFile& file, PackageDefinition& package, bool on) {
  const std::string component = package.ComponentName();
  for (PackageDefinition& p : file.packages)
    if (EqualNoCase(p.ComponentName(), component)) p.isDefault = 0;
  package.isDefault = on ? 1 : 0;
}

std::vector<PackageDefinition*> FindPackages(std::string_view pattern) {
  std::vector<PackageDefinition*> found;
  const std::string p(pattern);
  for (PackageLibraryFile& file : PackageLibraries().g_packageLibraries)
    for (PackageDefinition& package : file.packages)
      if (!WildcardMismatch(p.c_str(), FormatPackageLabel(package).c_str())) found.push_back(&package);
  return found;
}

std::string MissingComponentWarnings(const PackageLibraryFile& file) {
  std::string text;
  // Counting goes on after the tenth line so that the total is right: twelve packages give ten
  // warnings, one "<more.....>" and a total of 12.
  int count = 0;
  for (const PackageDefinition& p : file.packages) {
    if (p.component) continue;
    ++count;
    if (count <= 10) {
      if (count > 1) text += "\n";
      text += "Warning a Package " + FormatPackageLabel(p) + " uses Component " + p.componentName +
              " which does not exist.";
    } else if (count == 11) {
      text += "\n<more.....>";
    }
  }
  if (count > 1) text += "\n\nTotal warnings " + std::to_string(count);
  return text;
}

int PackageTabKey(const PackageDefinition& package) {
  const std::string label = FormatPackageLabel(package);
  if (label.empty()) return 0;
  // The character tests need an unsigned value; a negative char would be undefined for them.
  const unsigned char c = static_cast<unsigned char>(label[0]);
  if (std::isdigit(c)) return c;
  if (std::isalpha(c)) return std::toupper(c);
  return -1;
}

std::vector<int> PackageTabKeys(const PackageLibraryFile& file) {
  // The set removes duplicates and sorts, which would put -1 first; it is held back and added
  // last. Labels "74X", "AB", "" and "_Q" give '7', 'A', -1, the empty one adding no tab.
  std::set<int> keys;
  for (const PackageDefinition& p : file.packages)
    if (const int k = PackageTabKey(p)) keys.insert(k);
  std::vector<int> tabs;
  for (int k : keys)
    if (k > 0) tabs.push_back(k);  // digits sort before letters
  if (keys.count(-1)) tabs.push_back(-1);
  return tabs;
}

void ReloadPackageLibraries() {
  if (PackageLibraries().g_packageLibraries.empty()) return;
  std::vector<std::string> paths;
  // The paths are copied because freeing the libraries destroys the file entries that hold them.
  for (const PackageLibraryFile& file : PackageLibraries().g_packageLibraries) paths.push_back(file.stamp.path);
  FreePackageLibraries();
  for (const std::string& path : paths) AddPackageLibraryFile(path);
  LoadPackageLibraries();
}

}  // namespace qv
