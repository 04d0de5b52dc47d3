#pragma once
// Board netlists for layout programs: every translated part of a schematic is matched to
// a package of the package library, whose pads replace the component's pin numbers;
// parts with one COMPNAME are gates of one physical component. The writer base holds
// the package checks, the lookups, the net walk and the optional-pin nets; the four
// formats (Protel 1 and 2, Accel, OrCad, PADS) override the three format operations.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circuit/part_naming.h"
#include "core/message_id.h"

namespace qv {

class CCTDoc;
struct CircuitElement;
struct PackageDefinition;

// The writer's format; it also indexes a package's format names.
enum PcbNetlistFormat : int { kPcbAccel = 0, kPcbOrcad = 1, kPcbProtel = 2, kPcbPads = 3 };

class CPcbNetlistWriter {
 public:
  CPcbNetlistWriter(CCTDoc& document, int format);
  virtual ~CPcbNetlistWriter() = default;

  // The whole netlist of the compiled circuit into `netlist`.
  virtual void WriteNetlist() = 0;
  // The text of one pin line of a net, or none.
  virtual std::optional<std::string> FormatNetPin(const CircuitElement& part, const std::string& pad,
                                                  const std::string& pinName) = 0;
  // Writes a net's opening; returns the name used ("0" is "GND").
  virtual std::string BeginNet(const std::string& name);

  // 0 when every part's package and gate fit, else 15055 (the problems in `errors`).
  MessageId CheckPcbPackages();

  // ---- Shared by the formats
  // The parts a netlist takes, in element-list order.
  const std::vector<const CircuitElement*>& TranslatedParts() const { return parts_; }
  bool IsLaterGate(const CircuitElement& part) const;
  const CircuitElement* NextGatePart(const CircuitElement& part) const;
  // The package's name for this format (its own name when that is empty); none without a
  // package.
  std::optional<std::string> GetPcbPackageName(const CircuitElement& part) const;
  // The pad of pin n, or none (reported unless the package marks a pin unconnected).
  std::optional<std::string> GetPartPinText(const PackageDefinition& package, const CircuitElement& part, int n);
  std::string NodeName(int node) const;
  void WriteNets();
  void WriteNet(int node, const std::string& name);
  void WriteNetPin(const CircuitElement& part, const std::optional<std::string>& pad, const std::string& pinName);
  void ReportPcbError(const std::string& text);
  void ReportMissingPackage(const CircuitElement& part);
  // Ends a net as the format does.
  void EndNet();

  CCTDoc& doc;
  int format;
  std::string netlist;         // the netlist text ("\n" line ends)
  std::string errors;          // the error file's text
  bool errorsWritten = false;  // something went to the error file through ReportPcbError
  std::string optionalNetNames = "\t";
  std::string optionalNetNumbers = "\t";
  std::string writtenPins;
  int componentCount = 0;
  int pinsOnLine = 0;
  int protelVersion = 1;

 private:
  void WriteOptionalNets();
  void WriteOptionalNet(const PackageDefinition& package, const CircuitElement& part, int optional);
  bool IsOptionalNet(int node) const;
  std::vector<const CircuitElement*> parts_;
};

// A part's board name (COMPNAME, else PART).
std::string GetBoardName(const CircuitElement& part);
// The package of a part over all loaded package files, or null.
const PackageDefinition* FindPartPackage(const CircuitElement& part);
// The pad of a part's pin n in the package; none when no entry matches. `unconnected` is
// set when an unconnected entry was passed.
std::optional<std::string> GetPackagePinNumber(const PackageDefinition& package, const CircuitElement& part, int n,
                                               bool& unconnected);
int FindGatePin(const PackageDefinition& package, const CircuitElement& part, int n, bool& unconnected);

// The writer of a format (Protel with version 1 or 2).
std::unique_ptr<CPcbNetlistWriter> MakePcbNetlistWriter(CCTDoc& document, int format, int protelVersion);

// Settings the command keeps while the program runs.
struct PcbNetlistSettings {
  int lastFormatId = 1240;  // 1240 Protel 1, 1241 Protel 2, 1242 Accel, 1243 OrCad, 1244 PADS
  bool renameParts = false;
};
PcbNetlistSettings& PcbNetlistOptions();

// The writer of a dialog format id (1240 ... 1244).
std::unique_ptr<CPcbNetlistWriter> MakePcbNetlistWriterForId(CCTDoc& document, int formatId);
// "NET", or "ASC" for PADS.
const char* PcbNetlistExtension(int formatId);

struct PcbTranslation {
  MessageId result = kMsgOk;
  bool netlistWritten = false;  // the netlist file was created (open it in a text window)
  bool showErrors = false;      // the error file got messages (show it)
  std::string errorPath;
};
// Checks, compiles for translation and writes the netlist to `path` and the error file
// beside it (extension ERR). With Rename Parts, `rename` renames the schematic's parts as
// one undo step and returns true when the user confirmed; the step is undone afterwards,
// so the netlist carries the new names and the schematic keeps its own.
PcbTranslation TranslateToPcb(CPcbNetlistWriter& writer, const std::string& path,
                              const std::function<bool()>& rename = {});

}  // namespace qv
