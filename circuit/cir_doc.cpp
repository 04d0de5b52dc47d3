#include "circuit/cir_doc.h"

#include "core/state_registry.h"

namespace qv {
namespace {

const bool kRegistered = RegisterStateReset([] { SchematicStyleDefaults() = SchematicStyles{}; });

}  // namespace

SchematicStyles& SchematicStyleDefaults() {
  static SchematicStyles defaults;
  return defaults;
}

CCirDoc::CCirDoc() {
  (void)kRegistered;
  windowKind = kWindowSchematic;
  circuit.windowKind = kWindowKindSchematic;
  circuit.viewFlags = 48;  // grid texts and attribute texts shown
  circuit.renumberNeeded = true;
  paneCount = 4;
  ApplyDefaultStyles();
  circuit.pages.clear();
  AddPage(kPageSchematic, "Main");
  AddPage(kPageText, "Text");
  AddPage(kPageText, "Models");
  AddPage(kPageInfo, "Info");
}

CCirDoc::~CCirDoc() = default;

void CCirDoc::ApplyDefaultStyles() {
  styles = SchematicStyleDefaults();
  textFont = styles.textPageFont;
  circuit.attributeFont = styles.attributeFont;
  circuit.gridTextFont = styles.gridTextFont;
}

CCirDoc* CreateSchematicDocument() { return new CCirDoc(); }

// A new SPICE text takes the text area of the schematic defaults (font and colours).
CTxtDoc::CTxtDoc() {
  windowKind = kWindowSpiceText;
  const SchematicStyles& defaults = SchematicStyleDefaults();
  textFont = defaults.textPageFont;
  commentColor = defaults.commentColor;
  backgroundColor = defaults.textBackgroundColor;
}

void CTxtDoc::OnDocumentChanged() { MarkEdited(); }

}  // namespace qv
