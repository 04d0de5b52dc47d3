#pragma once
// Stimulus generators: each STIM primitive owns one entry of the stimulus table, parsed
// from its COMMAND text with its FORMAT, and the entries become node-change events before
// a transient run.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

// Item flags.
enum StimulusFlag : std::uint16_t {
  kStimRelative = 0x0001, kStimAbsolute = 0x0002, kStimGoto = 0x0004, kStimUntilLe = 0x0008,
  kStimUntilLt = 0x0010, kStimUntilGt = 0x0020, kStimUntilGe = 0x0040, kStimDecr = 0x0080,
  kStimIncr = 0x0100, kStimRepeat = 0x0200, kStimEndRepeat = 0x0400,
};
inline constexpr std::uint16_t kStimUntil = kStimUntilLe | kStimUntilLt | kStimUntilGt | kStimUntilGe;

struct StimulusItem {
  std::uint16_t flags = 0;
  int target = -1;            // GOTO: labelled item; REPEAT: its ENDREPEAT; ENDREPEAT: its REPEAT
  double time = 0;            // seconds, as written (cycles scaled by TIMESTEP)
  double scheduledTime = 0;   // the scheduler's working field
  std::string value;          // one state character per signal; empty: none
  bool hasValue = false;
  int repeatCount = 0;        // n of n TIMES; -1 FOREVER
  int remaining = 0;          // the scheduler's counter
};

struct StimulusEntry {
  std::string formatText;
  int width = 0;
  std::vector<StimulusItem> items;
  std::vector<int> pinColumn;
  int primitive = 0;
  const void* part = nullptr;
  double seed = 0;  // the part's SEED (0: none)
  std::string fileName;  // a file stimulus: its resolved path
  std::function<int()> switchPosition;  // a digital switch: its position (1 up, 0 down) now
};

struct StimulusTable {
  std::vector<StimulusEntry> entries;
};
StimulusTable& Stimuli();
void FreeStimulusTable();

// The sum of the format digits ('1', '3' or '4' each); -1 for another character; 0 empty.
int FormatBitCount(const std::string& format);
// A value expanded to one state character per signal.
std::string ExpandStimValue(const std::string& format, const std::string& value);

// Parses one STIM part's commands into a new entry. timeStepText: the part's TIMESTEP
// attribute ("" when none); pinCount: the part's pins. 0, or 15055 after the report.
MessageId ParseStimCommands(const void* part, int primitive, const std::string& commandText,
                            const std::string& formatText, const std::string& timeStepText, int pinCount);

// Checks a value against the entry's format digits (13192 reported for the part) and
// stores it expanded to one state character per signal.
MessageId StoreStimValue(const void* part, const StimulusEntry& entry, StimulusItem& item, const std::string& token);

// Reads a file stimulus into a new entry: a header of signal names (HEX and OCT groups, an
// optional TIMESCALE line), an empty line, then one time and value per line. pinSignals:
// the signal name of every pin. 0, or 15055 after the report.
MessageId ReadStimulusFile(const void* part, int primitive, const std::string& path,
                           const std::vector<std::string>& pinSignals);

// Turns the stimulus table into node-change events of the run about to start (and the
// fixed levels of pull-ups and pull-downs, and one wake-up event). 0, 15056 when the
// user declines a very long stimulus, 15055 after a reported error.
MessageId ScheduleDigitalStimuli();

// The tick at which the values a stimulus holds at the run's start are placed (the start
// plus a ten-millionth of the run), and the tick of the start itself.
std::int64_t StimulusStartTick();
std::int64_t RunStartTick();

// A digital switch flipped while the run goes on: its output takes the new level at the
// run's present time (the next digital tick). False when the part is not one of the run's
// digital switches; 15002 is not expected (the change is dropped then).
bool ScheduleSwitchChange(const void* part, bool on);

}  // namespace qv
