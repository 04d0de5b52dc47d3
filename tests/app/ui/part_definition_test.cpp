// Info and Help modes through the main window's Mode menu: a click on a part opens its
// .MODEL statement, its subcircuit's definition or its macro file, a click in Help mode
// asks for the help topic of the part's kind (or of a dot command's grid text), and during
// a probe run for the probe's topic. In a text window a double-click does the same for the
// statement under the pointer.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <QMenu>
#include <QTest>

#include "app/main_commands.h"
#include "app/run_entry.h"
#include "app/ui/document_views.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "core/analysis_kind.h"
#include "core/document_list.h"
#include "core/paths.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "netlist/statements/statement_dispatch.h"
#include "platform/window_hooks.h"
#include "plot/g2d_doc.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

// The example's text page with a resistor model and a subcircuit beside its .TRAN line.
const char* const kDefinitionPage =
    ".TRAN 20U 1M\r\n"
    ".MODEL RMOD RES (R=1)\r\n"
    ".SUBCKT AMP PLUS MINUS\r\n"
    "RA PLUS MINUS 1K\r\n"
    ".ENDS\r\n";

class PartDefinitionTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    WindowHooks().showHelp = [this](int topic) { topics.push_back(topic); };
  }
  CCirView* OpenDefinitionExample() {
    std::string text = ReadFile(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir");
    // The example's text area holds its length and then its text.
    const std::string page = "Len=13\n.TRAN 20U 1M\n";
    const std::size_t at = text.find(page);
    if (at == std::string::npos) return nullptr;
    const std::string lines(kDefinitionPage);
    text.replace(at, page.size(), "Len=" + std::to_string(lines.size()) + "\n" + lines);
    const fs::path path = home.path() / "rc_schematic.cir";
    std::ofstream(path, std::ios::binary) << text;
    BoxAnswerer answer(1);
    CCirView* view = SchematicViewOf(Open(path));
    if (!view) return nullptr;
    view->Frame()->showMaximized();
    view->ActivateFrame();
    QApplication::processEvents();
    return view;
  }
  // Picks a mode from Options > Mode as a user does.
  void ChooseMode(int id) {
    window->OnIdle();
    for (QAction* action : window->ModeMenu()->actions())
      if (action->data().toInt() == id) {
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        return;
      }
    FAIL() << "no mode " << id;
  }
  static CircuitElement* PartNamed(CCirView& view, const std::string& name) {
    for (CircuitElement& e : view.Doc().circuit.elements)
      if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == name) return &e;
    return nullptr;
  }
  static void ClickOn(CCirView& view, GridPoint world, QPoint nudge = {}) {
    QTest::mouseClick(view.Area(), Qt::LeftButton, Qt::KeyboardModifiers(),
                      view.WorldToClient(world, view.ActivePane()) + nudge);
    QApplication::processEvents();
  }
  // R1 drawn as a part of another kind (its shape kept), with an attribute set.
  void RetypeResistor(CCirView& view, int type, int attribute, const std::string& value) {
    CircuitElement* r1 = PartNamed(view, "R1");
    ASSERT_NE(r1, nullptr);
    retyped = std::make_unique<ComponentDefinition>(*r1->definition);
    retyped->type = type;
    r1->definition = retyped.get();
    SetAttributeValue(view.Doc().circuit, *r1, attribute, std::string_view(value));
    view.Doc().OnDocumentChanged();
  }
  // The text selected in the schematic's shown text page.
  static std::string SelectedPageText(CCirView& view) {
    CTxtEditWnd* editor = view.PageEditor(1);
    if (!editor) return {};
    const TextEditor& e = editor->Editor();
    if (!e.HasSelection()) return {};
    int from = 0, to = 0;
    e.GetSelection(from, to);
    return e.Text().substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  }
  static CDoc* DocumentOfPath(const fs::path& path) {
    for (CDoc* d = g_documentList.head; d; d = d->docNext)
      if (auto* io = dynamic_cast<CIODoc*>(d); io && fs::path(io->PathName()).filename() == path.filename()) return d;
    return nullptr;
  }

  std::vector<int> topics;
  std::unique_ptr<ComponentDefinition> retyped;
};

TEST_F(PartDefinitionTest, InfoModeShowsThePartsModelStatement) {
  CCirView* view = OpenDefinitionExample();
  ASSERT_NE(view, nullptr);
  CircuitElement* r1 = PartNamed(*view, "R1");
  ASSERT_NE(r1, nullptr);
  SetAttributeValue(view->Doc().circuit, *r1, kAttrModel, std::string_view("RMOD"));
  view->Doc().OnDocumentChanged();
  ChooseMode(kModeInfoId);
  EXPECT_EQ(DocumentWindowOf(view->Doc()).modeId, kModeInfoId);
  BoxAnswerer none(kButtonOk);
  ClickOn(*view, kResistor);
  EXPECT_EQ(none.count, 0) << (none.texts.empty() ? "" : none.texts[0]);
  EXPECT_EQ(SelectedPageText(*view), ".MODEL RMOD RES (R=1)");
  EXPECT_TRUE(topics.empty());
}

// What the part information dialog showed, read as a user reads it, before OK closes it.
struct ShownPartInformation {
  bool shown = false;
  std::string title, component, type, model, value, missing;
  std::vector<std::string> searched;
  std::vector<std::pair<std::string, std::string>> pins;
};

void ReadAndClosePartInformation(ShownPartInformation& shown) {
  WhenModalShows([&shown](QWidget* dialog) {
    ASSERT_EQ(dialog->objectName(), "partInformationDialog");
    shown.shown = true;
    shown.title = dialog->windowTitle().toStdString();
    auto label = [dialog](const char* name) {
      auto* l = dialog->findChild<QLabel*>(name);
      return l ? l->text().toStdString() : std::string("(none)");
    };
    shown.component = label("component");
    shown.type = label("type");
    shown.model = label("attribute MODEL");
    shown.value = label("attribute VALUE");
    shown.missing = label("missingModel");
    if (auto* list = dialog->findChild<QListWidget*>("searched"))
      for (int i = 0; i < list->count(); ++i) shown.searched.push_back(list->item(i)->text().toStdString());
    if (auto* table = dialog->findChild<QTableWidget*>("pins"))
      for (int row = 0; row < table->rowCount(); ++row)
        shown.pins.emplace_back(table->item(row, 0)->text().toStdString(), table->item(row, 1)->text().toStdString());
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Ok)->click();
  });
}

TEST_F(PartDefinitionTest, InfoModeOnAPartWhoseModelIsMissingOpensItsInformation) {
  CCirView* view = OpenDefinitionExample();
  ASSERT_NE(view, nullptr);
  // The libraries the program installs are on the library path.
  SetProgramDirectory(QV_PROGRAM_DATA_DIR);  // as installed: library indexes go to the user folder
  Paths().userPaths[kPathLibrary] = QV_PROGRAM_DATA_DIR "/library/";
  SetAttributeValue(view->Doc().circuit, *PartNamed(*view, "R1"), kAttrModel, std::string_view("NOSUCH"));
  view->Doc().OnDocumentChanged();
  ChooseMode(kModeInfoId);
  BoxAnswerer none(kButtonOk);
  ShownPartInformation shown;
  ReadAndClosePartInformation(shown);
  ClickOn(*view, kResistor);
  EXPECT_EQ(none.count, 0) << "a missing model is no error here: " << (none.texts.empty() ? "" : none.texts[0]);
  ASSERT_TRUE(shown.shown);
  EXPECT_EQ(shown.title, "R1");
  EXPECT_EQ(shown.component, "QV Resistor");
  EXPECT_EQ(shown.type, "Resistor");
  EXPECT_EQ(shown.model, "NOSUCH");
  EXPECT_EQ(shown.value, "1K");
  EXPECT_EQ(shown.missing, "Missing model statement 'NOSUCH'.");
  // The circuit's own text first, then the default library the program installs.
  ASSERT_GE(shown.searched.size(), 2u);
  EXPECT_EQ(shown.searched[0], "the circuit's own text");
  EXPECT_TRUE(std::any_of(shown.searched.begin() + 1, shown.searched.end(),
                          [](const std::string& s) { return NamesEqualNoCase(fs::path(s).filename().string(), "NOM.LIB"); }))
      << shown.searched.back();
  // R1's Minus pin is on the wire named OUT; its Plus pin on the battery's unnamed node.
  ASSERT_EQ(shown.pins.size(), 2u);
  EXPECT_EQ(shown.pins[0].first, "Plus");
  EXPECT_EQ(shown.pins[1], std::make_pair(std::string("Minus"), std::string("OUT")));
  EXPECT_NE(shown.pins[0].second, "OUT");
  EXPECT_NE(shown.pins[0].second, "0");
  EXPECT_EQ(SelectedPageText(*view), "") << "no statement is shown";
}

TEST_F(PartDefinitionTest, InfoModeShowsThePinsOfAPartWithoutModelAndNothingForGround) {
  CCirView* view = OpenDefinitionExample();
  ASSERT_NE(view, nullptr);
  ChooseMode(kModeInfoId);
  // The battery stands from 4,12 (Minus, on the ground wire) up to 4,6 (Plus, wired to R1).
  ShownPartInformation battery;
  ReadAndClosePartInformation(battery);
  ClickOn(*view, {4, 9});
  ASSERT_TRUE(battery.shown);
  EXPECT_EQ(battery.title, "V1");
  EXPECT_EQ(battery.type, "Battery");
  EXPECT_EQ(battery.value, "1");
  EXPECT_EQ(battery.model, "(none)") << "a battery has no MODEL";
  EXPECT_EQ(battery.missing, "(none)") << "a battery names no model to miss";
  ASSERT_EQ(battery.pins.size(), 2u);
  EXPECT_EQ(battery.pins[1], std::make_pair(std::string("Minus"), std::string("0")));
  EXPECT_NE(battery.pins[0].second, "0");

  // A ground part has nothing to show: any dialog that opens is counted and closed.
  int opened = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&opened] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++opened;
      dialog->reject();
    }
  });
  closer.start(5);
  ClickOn(*view, {11, 13});
  QApplication::processEvents();  // what the click posted (a dialog it would open)
  EXPECT_EQ(opened, 0);
}

TEST_F(PartDefinitionTest, InfoModeShowsASubcircuitsDefinitionLine) {
  CCirView* view = OpenDefinitionExample();
  ASSERT_NE(view, nullptr);
  RetypeResistor(*view, kTypeSubckt, kAttrName, "AMP");
  // The definition's pins are matched to the component's pins by name.
  retyped->pins[0].name = "PLUS";
  retyped->pins[1].name = "MINUS";
  // Ctrl+I over the drawing chooses Info mode.
  view->Area()->setFocus();
  QTest::keyClick(view->Area(), Qt::Key_I, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(DocumentWindowOf(view->Doc()).modeId, kModeInfoId);
  BoxAnswerer none(kButtonOk);
  ClickOn(*view, kResistor);
  EXPECT_EQ(none.count, 0) << (none.texts.empty() ? "" : none.texts[0]);
  EXPECT_EQ(SelectedPageText(*view).rfind(".SUBCKT AMP PLUS MINUS", 0), 0u) << SelectedPageText(*view);
}

TEST_F(PartDefinitionTest, InfoModeOpensAMacrosFileOrSaysItIsMissing) {
  CCirView* view = OpenDefinitionExample();
  ASSERT_NE(view, nullptr);
  // A macro file beside the circuit: FILE names it without its extension.
  const fs::path macro = home.path() / "DIVIDER.MAC";
  {
    std::string text = ReadFile(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir");
    std::ofstream(macro, std::ios::binary) << text;
  }
  RetypeResistor(*view, kTypeMacro, kAttrFile, "DIVIDER(R=1K)");
  ChooseMode(kModeInfoId);
  {
    BoxAnswerer answer(1);
    ClickOn(*view, kResistor);
  }
  CDoc* opened = DocumentOfPath(macro);
  ASSERT_NE(opened, nullptr) << "the macro's circuit opens";
  EXPECT_TRUE(HasDocumentWindow(opened));
  EXPECT_NE(SchematicViewOf(opened), nullptr);

  // A FILE that names nothing: the missing file is reported with its name.
  view->ActivateFrame();
  QApplication::processEvents();
  SetAttributeValue(view->Doc().circuit, *PartNamed(*view, "R1"), kAttrFile, std::string_view("NOWHERE"));
  BoxAnswerer ok(kButtonOk);
  ClickOn(*view, kResistor);
  ASSERT_EQ(ok.count, 1);
  EXPECT_NE(ok.texts[0].find("NOWHERE"), std::string::npos) << ok.texts[0];
}

TEST_F(PartDefinitionTest, HelpModeAsksForThePartsTopicAndTheProbesTopicDuringAProbeRun) {
  CCirView* view = OpenDefinitionExample();
  ASSERT_NE(view, nullptr);
  GridTextRecord& command = *view->Doc().circuit.NewGridText();
  command.text = ".DEFINE RX 1K";
  command.x = 24;
  command.y = 14;
  command.page = view->ActiveSchematicPage();
  view->Doc().OnDocumentChanged();
  ChooseMode(kModeHelpId);
  ClickOn(*view, kResistor);
  ASSERT_EQ(topics.size(), 1u);
  ClickOn(*view, {25, 14}, QPoint(0, 3));  // inside the text, below its top edge
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[0], ElectricalTypeTable[kTypeResistor].helpContext);
  EXPECT_NE(topics[0], 0);
  EXPECT_EQ(topics[1], DotCommandHelpTopic(".DEFINE RX 1K", 1));
  EXPECT_NE(topics[1], 0);
  // Probe Transient: in Help mode a click shows the probe's topic and plots nothing.
  window->Command(kProbeTransient);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  view->ActivateFrame();  // the schematic comes over the analysis window
  QApplication::processEvents();
  ChooseMode(kModeHelpId);
  topics.clear();
  ClickOn(*view, kOutWire);
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_EQ(topics[0], 903);
  EXPECT_EQ(AnalysisDocumentOf(view->Doc()).PanelCount(), 0);
  // Info mode waits while the analysis is current.
  window->Command(cmd::kExitAnalysis);
}

TEST_F(PartDefinitionTest, DoubleClicksInATextWindowFollowTheMode) {
  const fs::path include = home.path() / "parts.inc";
  std::ofstream(include, std::ios::binary) << "* parts\r\n";
  const char* text =
      "Amplifier\r\n"
      "V1 IN 0 1\r\n"
      "X1 IN\r\n"
      "+ OUT AMP ; the stage\r\n"
      ".SUBCKT AMP A B\r\n"
      "R1 A B 1K\r\n"
      ".ENDS\r\n"
      ".INCLUDE \"parts.inc\"\r\n"
      ".TRAN 1U 1M\r\n"
      ".END\r\n";
  CDoc* document = Open(WriteCircuit("amp.ckt", text));
  ASSERT_NE(document, nullptr);
  CTxtView* view = TextViewOf(document);
  ASSERT_NE(view, nullptr);
  view->Frame()->showMaximized();
  QApplication::processEvents();
  CTxtEditWnd* editor = view->ActiveEditor();
  ASSERT_NE(editor, nullptr);
  editor->Editor().ScrollToLine(0);
  QApplication::processEvents();
  auto doubleClick = [&](int line) {
    const int top = editor->Editor().GetTopLine();
    const QPoint at(editor->CharWidth() / 2, (line - top) * editor->LineHeight() + editor->LineHeight() / 2);
    QTest::mouseClick(editor, Qt::LeftButton, Qt::KeyboardModifiers(), at);
    QTest::mouseDClick(editor, Qt::LeftButton, Qt::KeyboardModifiers(), at);
    QApplication::processEvents();
  };
  ChooseMode(kModeInfoId);
  // The call's second line: the statement is read from its first line.
  doubleClick(3);
  const TextEditor& e = editor->Editor();
  EXPECT_EQ(e.LineFromOffset(e.Caret()), 4) << "the .SUBCKT line is selected";
  doubleClick(7);
  CDoc* opened = DocumentOfPath(include);
  ASSERT_NE(opened, nullptr) << "the included file opens";
  EXPECT_EQ(opened->windowKind, kWindowSpiceText);

  view->ActivateFrame();
  QApplication::processEvents();
  ChooseMode(kModeHelpId);
  doubleClick(8);
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_EQ(topics[0], DotCommandHelpTopic(".TRAN", 2));
  EXPECT_NE(topics[0], 0);
}

}  // namespace
}  // namespace qv::test_ui
