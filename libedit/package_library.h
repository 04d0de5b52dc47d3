#pragma once
// The package library: how a schematic part becomes a board footprint. Each package
// names its component, its name in each board netlist format and, per package pin, the
// component pin it connects to, its gate (several instances of the component in one
// package) and its pad text. The library is a list of .pkg keyed files, loaded at
// start-up and read by the board netlist writers.
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/component_library.h"
#include "circuit/part_naming.h"
#include "core/message_id.h"

namespace qv {

struct ComponentDefinition;

struct PackagePin {
  std::string pad;          // the pin's name in the board netlist
  std::int16_t connection = 0;  // component pin (0-based); from the pin count on: other names; -1 none
  char gate = 0;            // instance letter of a complex package, '*' any instance
};

// Indexes of PackageDefinition::formatNames.
enum PackageFormat : int { kPackageAccel = 0, kPackageOrcad = 1, kPackageProtel = 2, kPackagePads = 3 };

struct PackageDefinition {
  std::string name;
  std::string formatNames[4];  // Accel, OrCad, Protel, PADS; empty: the package name
  int complex = 0;             // 1: the package holds several gates
  std::vector<std::string> otherNames;  // extra pin names (optional pins of a subcircuit)
  const ComponentDefinition* component = nullptr;  // null when not loaded
  std::string componentName;   // kept when the component was not found
  int isDefault = 0;
  std::vector<PackagePin> pins;
  // The comment lines (";" ...) that stood before the package in its file, written back
  // before it: saving keeps the notes of a file.
  std::vector<std::string> comments;

  int PinCount() const { return static_cast<int>(pins.size()); }
  // The component's name: the linked component's, else the kept name.
  std::string ComponentName() const;
};

struct PackageLibraryFile {
  std::list<PackageDefinition> packages;  // file order; nodes stay put while the list grows
  FileStamp stamp;         // path, writable, modification time
  std::string startPath;   // the path when the package editor opened
  std::vector<std::string> closingComments;  // comment lines after the last package
};

struct PackageLibraryState {
  std::vector<PackageLibraryFile> g_packageLibraries;
  int g_currentPackageLibrary = 0;
};
PackageLibraryState& PackageLibraries();

// "component package" ("No name" for a package without a name).
std::string FormatPackageLabel(const PackageDefinition& package);

// Sets the pin count: new pins zeroed, pins beyond n dropped.
void SetPackagePinCount(PackageDefinition& package, int n);

// Reads and writes one file. A read replaces the file's packages; a load failure is
// reported ("E") and gives 15055.
MessageId ReadPackageFile(PackageLibraryFile& file);
// Writes the packages; nothing (0) when the file is not writable.
MessageId WritePackageFile(PackageLibraryFile& file);
// The packages of a keyed text (the reading rules of ReadPackageFile, without the file).
void ReadPackageText(PackageLibraryFile& file, std::string_view text);
// The file's text as WritePackageFile writes it.
std::string PackageFileText(const PackageLibraryFile& file);

// The index of the file with that path (any case), added when missing; -1 when it
// cannot be added.
int AddPackageLibraryFile(std::string_view path);
void RemovePackageLibraryFile(int index);
int FindPackageLibraryFile(std::string_view path);
int FindPackageFileOfPackage(const PackageDefinition* package);

// Reads every file of the library; a file that fails leaves the library. An empty
// library then gets Demo.pkg of the program folder. `log` receives a line per file.
MessageId LoadPackageLibraries(const std::function<void(const std::string&)>& log = {});
// The program's own package file: Demo.pkg in the program folder.
std::string DefaultPackageLibraryName();
// Start-up: Demo.pkg of the program folder is the library's first file.
void AddDefaultPackageLibrary();
void FreePackageLibraries();

// The package a new part gets (installed as the circuit layer's PackageFinder): among the
// packages of the library, in file order, whose component is the part's, or whose
// component has the part's electrical type, pin count and data words and is named like
// the model, the first default package, else the first one.
bool FindPackageForNewPart(const CircuitElement& part, std::string_view model, LibraryPackage& found);

}  // namespace qv
