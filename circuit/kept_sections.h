#pragma once
// Sections of a circuit file that no handler reads (a name this program does not know, or
// a known section whose owner is not built) are kept as they were read, so saving the
// circuit never drops what a user or a newer program wrote. Each kept section remembers
// its anchor, the section row after whose written sections it goes: a kept section of a
// known row stands at its own row's place, an unknown one after the section it followed.
// Sections that belong to the section before them ([Tools], [AObject], [WaveForm],
// [Performance WaveForm], [FFT WaveForm]) stay with a kept owner.
#include <string>
#include <string_view>
#include <vector>

#include "core/message_id.h"

namespace qv {

class SectionFile;

struct KeptSection {
  std::string name;                 // the header's text between the brackets, as read
  std::string anchor;               // the row after whose sections it is written
  std::vector<std::string> lines;   // the key and comment lines, as read
};

// True for the sections that belong to the window section before them.
bool IsFollowerSection(std::string_view name);

// Reads the lines of the current section (its header already read) into a kept section.
MessageId ReadKeptSection(SectionFile& file, KeptSection& kept);
// Writes the header and the lines of a kept section.
MessageId WriteKeptSection(SectionFile& file, const KeptSection& kept);

}  // namespace qv
