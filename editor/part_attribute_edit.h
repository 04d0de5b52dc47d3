#pragma once
// The working copy behind the part attribute dialog: the dialog edits a copy of one placed
// part (attributes, display toggles), offers value choices, corrects values as the user
// leaves them, splits and builds source waveforms, checks the model name, and writes the
// copy back on OK or when it steps to another part. Nothing here draws or asks the user.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/circuit_element.h"
#include "core/message_id.h"
#include "editor/source_waveform_tabs.h"

namespace qv {

class CCirDoc;
class CircuitModel;

inline constexpr std::uint16_t kAttrHiddenInDialog = 0x0100;
inline constexpr MessageId kMsgNoModelName = 14061;  // "%ENo Model Name Given."

// Navigation requests of the dialog's four step buttons.
enum class PartStep { kNext, kPrior, kNextType, kPriorType };

class PartAttributeEdit {
 public:
  PartAttributeEdit(CCirDoc& document, CircuitElement& part);
  PartAttributeEdit(const PartAttributeEdit&) = delete;
  PartAttributeEdit& operator=(const PartAttributeEdit&) = delete;

  CCirDoc& Document() { return document_; }
  CircuitElement& Placed() { return *placed_; }
  CircuitElement& Copy() { return copy_; }
  int ElectricalType() const { return electricalType_; }
  int ModelType() const { return modelType_; }
  int ModelAttribute() const { return modelAttribute_; }
  bool HasModel() const { return hasModel_; }
  bool IsSource() const { return electricalType_ == 11 || electricalType_ == 30; }
  bool IsCurrentSource() const { return electricalType_ == 11; }

  // Starts over on another placed part (navigation).
  void Load(CircuitElement& part);

  // The rows of the list: attributes not hidden from the dialog, in list order.
  std::vector<AttributeRecord*> Rows();
  int RowCount() { return static_cast<int>(Rows().size()); }
  AttributeRecord* Row(int row);
  std::string RowText(int row);
  int FirstSelection();
  bool IsModelNameRow(int row);

  bool CanRename(int row);
  bool CanDelete(int row);
  // A new name typed for the row: trimmed, ',' and '=' removed, at most 99 characters.
  void Rename(int row, std::string_view text);
  // When the name is taken by another attribute, the last of them gets the name followed
  // by the first free number.
  void MakeNameUnique(int row);
  // Appends "USER<n>" with an empty value; its row.
  int AddUserAttribute();
  void Delete(int row);

  // The drop-down choices of the row's value.
  std::vector<std::string> ValueChoices(int row);
  // The value as it stands after the user leaves the field (corrected choices, model names
  // cleaned); applying stores it.
  std::string CorrectValue(int row, std::string_view text);
  void ApplyValue(int row, std::string_view text);

  // "Change": the other parts of the type that have the row's attribute with another
  // value, and the list texts ("R2 1k"); then the value put into the parts chosen.
  std::vector<CircuitElement*> PartsToChange(int row, std::vector<std::string>* texts);
  void ChangeOnParts(int row, const std::vector<CircuitElement*>& parts);
  // The text of the expanded editor as the row takes it: trimmed, on one line except
  // for sources.
  std::string ExpandedValue(std::string_view text) const;

  // Source waveforms: the page of the VALUE text, a page built into VALUE (and its saved
  // copy), and a page entered (its saved text restored when it has one; a page left with
  // tab -1 is not written, and a fresh page then starts from DC 0 AC 1 0).
  SourcePageFields SourcePage();
  void CommitSourcePage(const SourcePageFields& page);
  SourcePageFields EnterSourceTab(int tab, const SourcePageFields& leaving);
  void ApplySourcePreset(int tab, int slot);

  // The model name check of OK: 0, or the message id (the name goes to badName).
  MessageId CheckModelName(std::string* badName) const;
  // Checks, then writes the copy into the placed part. 0 or the failed check's id.
  MessageId Commit(std::string* badName);

  // The part a step leads to (the current part when there is no other).
  static CircuitElement* FindNextPart(CircuitModel& circuit, CircuitElement& current, PartStep step);

 private:
  void TakeTypes();
  CCirDoc& document_;
  CircuitElement* placed_;
  CircuitElement copy_;
  int electricalType_ = -1;
  int modelType_ = -1;
  int modelAttribute_ = 0;
  bool hasModel_ = false;
};

}  // namespace qv
