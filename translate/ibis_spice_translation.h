#pragma once
// One IBIS file translated to its SPICE models without the dialog: the file is read and
// checked, its models prepared, and every pin of its first component written (the batch
// runner's golden waveform check file).
#include <string>

#include "core/message_id.h"

namespace qv::ibis {

// Reads the file and writes the models of all pins of its first component to outputPath
// (empty: the IBIS path with the extension "lib", returned there). golden 1 writes the
// golden waveform check file. 0, or the reported failure: a file that cannot be read and
// one with no pin to write a model for are each reported as an error; a check that finds
// errors is reported as a warning naming the check log (the models are written all the
// same).
MessageId TranslateIbisFile(const std::string& ibisPath, std::string& outputPath, int golden, bool batchMode);

}  // namespace qv::ibis
