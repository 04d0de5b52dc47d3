#pragma once
// The two dialogs of graphic objects: Change Object, which edits the drawing style of one
// object (opened by a double click on it, or Enter), and the Graphic Object Properties
// sheet (Edit > Change), which edits the style that the document's new objects take.
#include <QDialog>
#include <QPointer>

#include "editor/graphic_object_edit.h"
#include "platform/dialog2.h"
#include "platform/property_sheet.h"

class QBoxLayout;
class QCheckBox;
class QLabel;

namespace qv {

class ColorChooser;
class ObjectStyleControls;
class CCirDoc;
struct CircuitElement;

inline constexpr int kGraphicObjectPropertiesCommand = 15679;
inline constexpr int kBringToFrontCommand = 17607;
inline constexpr int kSendToBackCommand = 17608;

class CChangeObjectDlg : public CDialog2 {
 public:
  CChangeObjectDlg(QWidget* parent, const CircuitElement& object);
  ~CChangeObjectDlg() override;
  void OnInitDialog() override;
  void OnOK() override;
  // What OK collected.
  ObjectStyleEdit result;

 private:
  const CircuitElement& object_;
  ObjectStyleControls* controls_ = nullptr;
};

// Opens the Change Object dialog on a graphic object and applies what it changed (one
// undo step). True when the object changed.
bool EditObjectProperties(QWidget* parent, CCirDoc& document, CircuitElement& object);

// The Graphic Object Properties sheet's page (template 299): the defaults' colours,
// weight, line style and fill, the two "Apply to Analysis Text" boxes, the font and
// colour of the texts of new measures, tags and plot texts (when the program has given
// this folder its font page), and "Default".
// Over a document it edits the style the document's new objects take (one undo step);
// over a bare styles record (the defaults of new schematics) it edits that record, and
// "Default" gives the drawing's built-in style.
class CObjPropPage : public CPropertyPage2 {
 public:
  explicit CObjPropPage(CCirDoc& document);
  explicit CObjPropPage(SchematicStyles& defaults);
  ~CObjPropPage() override;
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void LoadDefaults() override;

 private:
  void ShowValues();
  void DrawSample();
  void BuildFontGroup(QBoxLayout* layout);
  CCirDoc* doc_ = nullptr;
  SchematicStyles& styles_;
  SchematicStyles saved_;
  ObjectStyleControls* controls_ = nullptr;
  QCheckBox* borderToText_ = nullptr;
  QCheckBox* fillToText_ = nullptr;
  QLabel* sample_ = nullptr;
  // The font page edits this copy of the text font; OK stores it with the text colour.
  FontSpec font_;
  CPropertyPage2* fontPage_ = nullptr;
  ColorChooser* textColour_ = nullptr;
};

// Runs the sheet on the document's defaults; true when confirmed.
bool RunGraphicObjectPropertiesSheet(QWidget* parent, CCirDoc& document);

}  // namespace qv
