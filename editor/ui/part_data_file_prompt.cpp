#include "editor/ui/part_data_file_prompt.h"

#include <cstdio>
#include <filesystem>

#include "circuit/electrical_types.h"
#include "platform/file_filters.h"
#include "platform/file_prompts.h"

namespace qv {
namespace {

constexpr int kKindWaveformSource = 16;
constexpr int kKindMacro = 22;
constexpr int kKindSubcircuit = 49;
constexpr int kKindFirstPld = 101;
constexpr int kKindLastPld = 112;
constexpr int kKindStimulus = 124;
constexpr int kKindNPort = 136;

// "Touchstone File (*.s2p;*.z2p;...)|*.s2p;*.z2p;...|": the S, Z and Y forms for any port
// count, the G, H, T and A forms as well for one and two ports.
std::string TouchstoneFilter(int ports) {
  const char* letters = ports <= 2 ? "szyghta" : "szy";
  std::string patterns;
  for (const char* l = letters; *l; ++l) {
    char pattern[32];
    std::snprintf(pattern, sizeof pattern, "%s*.%c%dp", patterns.empty() ? "" : ";", *l, ports);
    patterns += pattern;
  }
  return "Touchstone File (" + patterns + ")|" + patterns + "|";
}

}  // namespace

PartDataFileFilter PartDataFileFilterOf(int partKind, int portCount) {
  if (partKind == kKindWaveformSource) return {FilterTextOf(10141), kPathKindData};
  if (partKind == kKindMacro) return {FilterTextOf(10120), kPathKindLibrary};
  if (partKind == kKindSubcircuit) return {FilterTextOf(10147), kPathKindLibrary};
  if (partKind >= kKindFirstPld && partKind <= kKindLastPld) return {FilterTextOf(10149), kPathKindData};
  if (partKind == kKindStimulus) return {FilterTextOf(10108), kPathKindData};
  if (partKind == kKindNPort) return {TouchstoneFilter(portCount), kPathKindData};
  if (IsValidElectricalType(partKind) && ElectricalTypeTable[partKind].modelType >= 0)
    return {FilterTextOf(10114), kPathKindLibrary};
  return {FilterTextOf(10125), kPathKindData};
}

bool PromptPartDataFileName(QWidget* parent, std::string& path, int partKind, int portCount, bool open) {
  const PartDataFileFilter filter = PartDataFileFilterOf(partKind, portCount);
  std::string chosen = path;
  // A name with a folder starts there; a bare name starts in the kind's folder.
  const std::string folder =
      std::filesystem::path(path).has_parent_path() ? std::string() : InitialDirectoryFor(filter.pathKind);
  PromptFileName(0, open, parent, folder, chosen, filter.filterText, "Browse");
  if (chosen.empty()) return false;
  path = chosen;
  return true;
}

}  // namespace qv
