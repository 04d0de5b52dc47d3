#pragma once
// The typed file dialogs: a file dialog that serves one document type (or every type the
// program opens), whose filters come from the type, which starts in the folder of the
// filter's kind of file, checks the extension a saved name must have by the file type
// table, refuses a missing file when opening, and remembers the last folder per kind and
// the last filter.
#include <functional>
#include <string>
#include <vector>

#include "platform/file_prompts.h"

namespace qv {

// Typed dialog modes.
inline constexpr int kDialogOpen = 1;
inline constexpr int kDialogSave = 2;

// The filter text of a type key: -2 every kind the program opens, 1 schematic and macro,
// 2 SPICE text (library, circuit and stimulus texts), any other key k string 10120 + k.
std::string FileFilterText(int typeKey);
// The extensions a name saved as the type must have ("CIR", "MAC" for circuits, "LBR" for
// libraries); empty for a type that takes any name.
std::vector<std::string> DemandedExtensions(int typeKey);
// The message that refuses a saved name of the type (empty when the name is accepted):
// "File name must have an 'CIR' or 'MAC' extension." for circuits, else the one demanded.
std::string WrongExtensionMessage(const std::string& name, int typeKey);
// The name with the type's first extension when it has none.
std::string WithDefaultExtension(const std::string& name, int typeKey);

class CTypedFileDialog : public CProgramFileDialog {
 public:
  // typeKey -2: every type the program opens (File > Open); else a document type. An
  // empty filterText takes the type's.
  CTypedFileDialog(QWidget* parent, int mode, int typeKey, bool multiple, const std::string& filterText = {});
  // A refusal of a name the caller adds (returns false to keep the dialog open).
  std::function<bool(const std::string& path)> validator;
  // File > Open: called with each file the user moves to (the preview).
  std::function<void(const std::string& path)> onCurrentFile;
  std::vector<std::string> chosen;
  // Selects the filter that lists the name's extension and puts the name in the name box.
  void StartWithName(const std::string& path);

 protected:
  void accept() override;

 private:
  int PathKindOfFilterIndex(int index) const;
  int mode_;
  int typeKey_;
  std::string filterText_;
};

// The typed save dialog of a type (its own filter, or the given one): the chosen path,
// empty on Cancel.
std::string PromptTypedFileName(QWidget* parent, const std::string& initialPath, int typeKey);
std::string PromptTypedFileNameFrom(QWidget* parent, const std::string& initialPath, const std::string& filterText,
                                    int typeKey);

}  // namespace qv
