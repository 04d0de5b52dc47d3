#pragma once
// The package editor's edits of the package library, without windows: new, duplicated
// and removed packages, pin defaults, pin connections, the one default package of a
// component, the search across every file and the warnings about packages whose
// component is gone.
#include <string>
#include <string_view>
#include <vector>

#include "libedit/package_library.h"

namespace qv {

// The component's pin count, 0 without a linked component.
int LinkedPinCount(const PackageDefinition& package);

// Pins first..last (0-based, inclusive) of a package with a linked component of n >= 1
// pins: a complex package's pin without a gate gets 'A' + pin / n; a connection of 0
// becomes pin mod n; an empty pad the number pin + 1.
void SetPackagePinDefaults(PackageDefinition& package, int first, int last);

// A new package at the end of the file for the component: a simple one with the
// component's pins and their defaults, a complex one without pins.
PackageDefinition& AddPackage(PackageLibraryFile& file, const ComponentDefinition& component, bool complex);

// A copy of the package for another component: name, format names, pins (gates only in a
// complex package); not the default; connections beyond the new component's pins and
// other names become 0.
PackageDefinition& DuplicatePackage(PackageLibraryFile& file, const PackageDefinition& source,
                                    const ComponentDefinition& component);

// Removes the package from its file; false when the file does not hold it.
bool RemovePackage(PackageLibraryFile& file, const PackageDefinition* package);

// The pin's connection from the pin name list's index: an index past the component's
// pins and other names ("NC#") is not connected, which makes a complex package's gate '*'.
void ConnectPackagePin(PackageDefinition& package, int pin, int index);

// Makes the package its component's default (or none, with on false): a component has at
// most one default package in the file.
void SetDefaultPackage(PackageLibraryFile& file, PackageDefinition& package, bool on);

// The packages of every file whose label matches the pattern ("?" one character, "*" the
// rest, any case), in file order.
std::vector<PackageDefinition*> FindPackages(std::string_view pattern);

// The warning text about packages of the file whose component is not loaded: ten lines,
// "<more.....>" after them, and the total when there is more than one; empty when none.
std::string MissingComponentWarnings(const PackageLibraryFile& file);

// The first character a tab stands for: '0'..'9', 'A'..'Z' (upper case), -1 for others;
// 0 for an empty label.
int PackageTabKey(const PackageDefinition& package);
// The tabs of the file in order: digits, letters, then -1 when some label begins otherwise.
std::vector<int> PackageTabKeys(const PackageLibraryFile& file);

// Reads every package file again after the component libraries changed (the packages
// point at components): the same files, freed and loaded.
void ReloadPackageLibraries();

}  // namespace qv
