#pragma once
// The component library file (.CMP): a binary file with the common 24-byte header "CMP",
// the group tree and the component records, in the current version 8.01 and the exchange
// versions 8.00, 7.00 and 15 (the format of version 6). Integers are little-endian.
#include <cstdint>
#include <string>

#include "circuit/component_library.h"
#include "core/message_id.h"

namespace qv {

inline constexpr std::int32_t kComponentLibraryVersion = 0x80001;
inline constexpr std::int32_t kComponentLibraryVersion6 = 15;
inline constexpr MessageId kMsgCantReadVersion = 14051;  // "%ECan't read the version of %s."

inline constexpr MessageId kMsgFileChangedOnDisk = 13508;

// 1 when the caller must not write: the file changed on disk since it was last read or
// written and the user did not answer Yes to 13508; else 0.
int CheckFileChangedOnDisk(const FileStamp& stamp);

// Reads the library from the path into L (its group tree and definitions replace L's).
// With report set a failure is reported once and 15055 returned; otherwise the failure
// id is returned. clampedValues (optional) counts stored values that did not fit their
// field and were limited to it.
MessageId ReadComponentLibrary(ComponentLibraryFile& library, const std::string& path, bool report,
                               int* clampedValues = nullptr);

// Writes L to its stamp.path in the version. In the current version a file changed on
// disk is only overwritten after the user agreed (13508); refusing writes nothing and is
// no error. A library that cannot be written gives 15963
// with the path as the error subject (nothing is written); a library whose counts do not
// fit the file's fields gives 15009 before anything is written.
MessageId WriteComponentLibrary(ComponentLibraryFile& library, std::int32_t version);

}  // namespace qv
