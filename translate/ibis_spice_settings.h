#pragma once
// The IBIS to SPICE dialog's values that outlive it: the input and output paths (also kept
// in the settings file's "IBIS" section) and the points per coefficient curve.
#include <string>

#include "core/message_id.h"

namespace qv {
class SectionFile;
}

namespace qv::ibis {

struct IbisTranslationSettings {
  std::string inputPath, outputPath;  // at most 260 characters each
  int points = 400;
};
IbisTranslationSettings& IbisTranslation();

// The "IBIS" section's rows "Input File" and "Output File": written or read (each cut to
// 260 characters) as the file is open.
MessageId SerializeIbisSettings(SectionFile& file);

}  // namespace qv::ibis
