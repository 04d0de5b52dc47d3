/*
 * Writes or reads single values of a keyed file, the direction chosen by the file's mode, so one
 * sequence of calls can both save and load. The order of those calls is the file's layout and has
 * to stay the same both ways. The flags matter only for writing, where they choose a comma or a
 * line end after the value. Reading keeps the first failure in the file's error, so a caller may
 * check once after several values.
 */
#include "core/serialize_stream.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/key_writers.h"

namespace qv {
namespace {

const char* Separator(int flags) { return (flags & kSerializeLineEnd) ? "\n" : ","; }

// Reads one field (up to a comma or line end) or one rest-of-line; a failure becomes the
// file's kept error so that every later read fails the same way.
MessageId ReadPiece(KeyedFile& file, char* buffer, std::size_t size, bool fieldMode) {
  MessageId result = ReadLine(file, buffer, size, fieldMode);
  if (result && !file.error) file.error = result;
  return result;
}

// The shared path of the number methods. A failed read leaves value as it was, so a default set
// beforehand survives; an empty field or one without a leading number reads as 0 and is no
// failure.
template <typename T, typename Convert>
MessageId SerializeNumber(KeyedFile& file, T& value, int flags, const char* format, Convert convert) {
  if (file.mode == kFileWriting) {
    file.Printf(format, value);
    return file.Printf("%s", Separator(flags));
  }
  char field[91];
  MessageId result = ReadPiece(file, field, sizeof field, true);
  if (result == kMsgOk) value = static_cast<T>(convert(field));
  return result;
}

long AtoL(const char* text) { return std::atol(text); }
int AtoI(const char* text) { return std::atoi(text); }
double AtoF(const char* text) { return std::atof(text); }

}  // namespace

MessageId KeyedFile::SerializeDouble(double& value, int flags) {
  return SerializeNumber(*this, value, flags, "%g", AtoF);
}

MessageId KeyedFile::SerializeInt(int& value, int flags) {
  return SerializeNumber(*this, value, flags, "%d", AtoI);
}

MessageId KeyedFile::SerializeUInt(unsigned int& value, int flags) {
  return SerializeNumber(*this, value, flags, "%u", AtoI);
}

MessageId KeyedFile::SerializeLong(long& value, int flags) {
  return SerializeNumber(*this, value, flags, "%ld", AtoL);
}

MessageId KeyedFile::SerializeShort(std::int16_t& value, int flags) {
  // The wide copy starts from the current value, so a failed read stores the same number back. A
  // number too large for the type is cut to its low bits: 70000 becomes 4464.
  int wide = value;
  MessageId result = SerializeNumber(*this, wide, flags, "%d", AtoI);
  value = static_cast<std::int16_t>(wide);
  return result;
}

MessageId KeyedFile::SerializeUShort(std::uint16_t& value, int flags) {
  unsigned wide = value;
  MessageId result = SerializeNumber(*this, wide, flags, "%u", AtoI);
  value = static_cast<std::uint16_t>(wide);
  return result;
}

MessageId KeyedFile::SerializeByte(std::uint8_t& value, int flags) {
  unsigned wide = value;
  MessageId result = SerializeNumber(*this, wide, flags, "%u", AtoI);
  value = static_cast<std::uint8_t>(wide);
  return result;
}

// Reading is not all or nothing: when the second number fails, the first has already been
// replaced.
MessageId KeyedFile::SerializeIntPair(long& first, long& second, int flags) {
  if (mode == kFileWriting) return Printf("%ld,%ld%s", first, second, Separator(flags));
  MessageId result = SerializeLong(first, 0);
  if (result) return result;
  return SerializeLong(second, 0);
}

MessageId KeyedFile::SerializeRect(long values[4]) {
  if (mode == kFileWriting) return Printf("%ld,%ld,%ld,%ld\n", values[0], values[1], values[2], values[3]);
  for (int i = 0; i < 4; ++i)
    if (MessageId result = SerializeLong(values[i], 0)) return result;
  return kMsgOk;
}

// Reading takes the rest of the line, commas included, so a text has to be the last value on its
// line to come back unchanged.
MessageId KeyedFile::SerializeText(char* buffer, std::size_t size, int flags) {
  if (mode == kFileWriting) return Printf("%s%s", buffer ? buffer : "", Separator(flags));
  if (!buffer || size == 0) return error;
  // The read goes straight into the caller's buffer, so the old text is kept aside and put back on
  // failure.
  std::string saved(buffer);
  MessageId result = ReadPiece(*this, buffer, size, false);
  if (result) std::snprintf(buffer, size, "%s", saved.c_str());
  return result;
}

MessageId KeyedFile::SerializeTextField(std::string& text, int flags) {
  if (mode == kFileWriting) return Printf("%s%s", text.c_str(), Separator(flags));
  char buffer[1000];
  MessageId result = ReadPiece(*this, buffer, sizeof buffer, false);
  if (result == kMsgOk) text = buffer;
  return result;
}

MessageId KeyedFile::SerializeLongText(std::string& text) {
  if (mode == kFileWriting) {
    WriteText(EncodeKeyValueText(text));
    return Printf("\n");
  }
  if (error) return error;
  std::string line;
  MessageId result = ReadLongLine(line);
  // kMsgErrorLoadingFile does not return here: the text that was read still reaches the caller,
  // and the failure is kept and returned at the end.
  if (result && result != kMsgErrorLoadingFile) {
    if (!error) error = result;
    return result;
  }
  // The local string hides the member of the same name, hence this->.
  ++this->line;
  text = std::move(line);
  if (result && !error) error = result;
  return result;
}

MessageId KeyedFile::SerializeLineEnd() {
  if (mode == kFileWriting) return Printf("\n");
  char discard[91];
  return ReadPiece(*this, discard, sizeof discard, true);
}

MessageId KeyedFile::SkipLines(int count) {
  // With a count of 0 the result is simply the error kept so far.
  MessageId result = error;
  for (int i = 0; i < count; ++i) result = SerializeLineEnd();
  return result;
}

MessageId KeyedFile::SerializeMarker(std::string_view name) {
  // Cutting the name to 180 keeps the marker whole: with its 11 fixed characters it is at most 191
  // long and fits the 200-byte buffers. The name "Main" gives ":**** main ****".
  std::string lower(name.substr(0, 180));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  char marker[200];
  std::snprintf(marker, sizeof marker, ":**** %s ****", lower.c_str());
  if (mode == kFileWriting) return Printf("%s\n", marker);
  char buffer[200];
  buffer[0] = '\0';
  // Taken before the read, because ReadPiece may set error itself. A read that fails here and
  // yields no matching marker is thus kept as kMsgBadFileFormat.
  MessageId before = error;
  MessageId result = ReadPiece(*this, buffer, sizeof buffer, false);
  if (std::strcmp(buffer, marker) != 0) {
    if (!before) error = kMsgBadFileFormat;  // an earlier failure stays the kept one
    return kMsgBadFileFormat;
  }
  return result;
}

}  // namespace qv
