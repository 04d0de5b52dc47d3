#include "app/user_sources.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "core/analysis_kind.h"
#include "core/report_message.h"
#include "devices/source_records.h"
#include "models/device_values.h"
#include "solver/dc_sweep.h"
#include "sweep/user_waveform_file.h"

namespace qv {
namespace {

struct PlayedWaveform {
  std::string file, label, mainX;
  bool loaded = false;
  UserWaveform waveform;
  UserWaveformSampler sampler;
};

std::unordered_map<const DeviceInstance*, PlayedWaveform> g_played;

constexpr int kDcAnalysis = 2;

// The variable the run's waveforms are sampled over, named as a saved waveform names its
// first column: T in transient, F in AC, and in a DC sweep the first swept input, "V(name)"
// or TEMP.
std::string MainVariable() {
  const int kind = CurrentAnalysis().g_analysisKind;
  if (kind == 1) return "F";
  if (kind == kDcAnalysis) {
    if (const DcSweepRecord* sweep = ActiveDcSweep()) {
      const DcSweepVariable& input = sweep->variables[0];
      if (input.kind == kDcKindTemp) return "TEMP";
      std::string name = input.name;
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return "V(" + name + ")";
    }
  }
  return "T";
}

// The point of the run on that variable: the first swept input's value in a DC sweep,
// else the time or frequency the device model passes.
double MainVariableValue(double at) {
  if (CurrentAnalysis().g_analysisKind == kDcAnalysis)
    if (const DcSweepRecord* sweep = ActiveDcSweep()) return sweep->variables[0].value;
  return at;
}

PlayedWaveform& Load(const UserSource& s) {
  // Sampled at every solver point: a loaded waveform is found without reading its file again.
  const char* fileText = s.fileName ? s.fileName : "";
  const char* labelText = s.expression ? s.expression : "";
  const std::string mainX = MainVariable();
  const auto known = g_played.find(&s.header);
  if (known != g_played.end() && known->second.loaded && known->second.file == fileText &&
      known->second.label == labelText && known->second.mainX == mainX)
    return known->second;
  PlayedWaveform& played = g_played[&s.header];
  const std::string file = fileText, label = labelText;
  played = PlayedWaveform{};
  played.file = file;
  played.label = label;
  played.mainX = mainX;
  played.loaded = true;  // a file that does not load is reported once, and plays 0
  std::string warning;
  const MessageId r = ReadUserWaveform(file, label, mainX, UserWaveformColumn::SourceY, played.waveform, &warning);
  const std::string row = "File " + file;
  if (r && r != kMsgAlreadyReported) ReportMessage("tE", row.c_str(), r, UserWaveformPath(file).c_str());
  int found = 0, expected = 0;
  if (std::sscanf(warning.c_str(), "Found %d data points out of %d.", &found, &expected) == 2)
    ReportMessage("tE", row.c_str(), kMsgUserWaveformShort, found, expected);
  played.sampler.repeatLimit = s.repeatCount < 0 ? -1 : s.repeatCount;
  return played;
}

void SampleUserSource(DeviceInstance* source, double at, double value[2]) {
  const auto* s = reinterpret_cast<const UserSource*>(source);
  PlayedWaveform& played = Load(*s);
  played.sampler.Sample(played.waveform, MainVariableValue(at), value[0], value[1]);
  played.sampler.AcceptPoint();
}

}  // namespace

void BeginUserSourceBranch() {
  g_played.clear();
  for (UserSource* s : Devices<UserSource>(DeviceKind::UserSource)) Load(*s).sampler.BeginRun();
}

void ForgetUserSourceWaveforms() { g_played.clear(); }

void InstallUserSources() { ModelHookTable().userSourceValue = SampleUserSource; }

}  // namespace qv
