// The [ShapeDef] and [CompDef] sections: a circuit that carries a component and shapes the
// loaded libraries lack opens with them imported into the user folder's Import.cmp and
// Import.shp; a save writes the sections back and a reload saves byte for byte the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/circuit_file.h"
#include "circuit/circuit_settings.h"
#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "circuit/load_circuit.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"
#include "tests/support/file_bytes.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The lines of every section whose header is one of the given names, CRs removed.
std::string SectionsText(const std::string& text, const std::vector<std::string>& headers) {
  std::istringstream in(text);
  std::string line, out;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[')
      inside = std::find(headers.begin(), headers.end(), line) != headers.end();
    if (inside && !line.empty()) out += line + "\n";
  }
  return out;
}

struct WrittenShapeLibrary {
  std::string path;
  int version = 0;
  std::vector<std::string> names;
};
std::vector<WrittenShapeLibrary> g_writtenShapes;

MessageId RecordShapeWrite(ShapeLibraryFile& library, int version) {
  WrittenShapeLibrary w{library.stamp.path, version, {}};
  for (const ShapeRecord& s : library.shapes) w.names.push_back(s.name);
  g_writtenShapes.push_back(w);
  return kMsgOk;
}

ComponentDefinition FluxCapacitor(int type) {
  ComponentDefinition d;
  d.type = type;
  d.name = "Flux Capacitor";
  d.shapeName = "Flux Shape";
  for (auto [name, x] : {std::pair{"IN", 0}, {"OUT", 4}}) {
    ComponentPin p;
    p.kind = 'a';
    p.name = name;
    p.x = static_cast<std::int16_t>(x);
    d.pins.push_back(p);
  }
  return d;
}

class CompDefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    g_writtenShapes.clear();
    SetShapeLibraryFileHandlers({nullptr, RecordShapeWrite});
    ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries.emplace_back();
    shapes.stamp.path = "/nonexistent/Standard.shp";
    ShapeRecord& box = shapes.shapes.emplace_back();
    box.name = "Resistor Shape";
    box.primitives = PackPrimitives({{kPrimRectangle, 0, MakeRectPayload({0, 0, 32, 8})}});
    ComponentLibraryFile& lib = ComponentLibraries().g_componentLibraries.emplace_back();
    lib.stamp.path = "/nonexistent/Standard.cmp";
    ComponentDefinition& r = lib.definitions.emplace_back();
    r.type = 2;
    r.name = "Resistor";
    r.pins.resize(2);
    r.shape = &box;
    r.shapeName = box.name;
  }
  void TearDown() override {
    while (g_documentList.head) delete g_documentList.head;
    SetShapeLibraryFileHandlers({});
    ResetAllState();
  }

  CCirDoc* Load(const fs::path& path, MessageId& error) {
    return LoadCircuitFile(path.string(), kDocKindSchematic, 0, error);
  }
  fs::path Fixture() { return test::TestDataDir() / "circuit" / "carries_definitions.cir"; }
  std::string ImportCmp() { return UserFilePath("Import.cmp"); }

  test::TempHome home;
  test::RecordingUi ui;
};

TEST_F(CompDefTest, MissingDefinitionsAreImportedIntoTheUserFolder) {
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture(), error);
  ASSERT_NE(doc, nullptr) << error;

  // Both parts use the imported component, which lives in the user folder's Import.cmp.
  ASSERT_EQ(doc->circuit.elements.size(), 2u);
  const ComponentDefinition* flux = doc->circuit.elements.front().definition;
  ASSERT_NE(flux, nullptr);
  EXPECT_EQ(flux->name, "Flux Capacitor");
  EXPECT_EQ(doc->circuit.elements.back().definition, flux);
  const int index = FindComponentLibrary(ImportCmp());
  ASSERT_GE(index, 0);
  EXPECT_EQ(&ComponentLibraries().g_componentLibraries[index].definitions.front(), flux);
  ASSERT_TRUE(flux->shape);
  EXPECT_EQ(flux->shape->name, "Flux Shape");

  // The one message lists what was added (the 13507 "no shape" warning must not appear).
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].formatted,
            "Shape(s) added to import.shp\nFlux Shape\nInner Shape\n\nComponent(s) added to import.cmp\n"
            "Flux Capacitor\n");

  // Import.cmp is on disk in the user folder and holds the whole definition.
  ComponentLibraryFile reread;
  ASSERT_EQ(ReadComponentLibrary(reread, ImportCmp(), false), kMsgOk);
  ASSERT_EQ(reread.definitions.size(), 1u);
  const ComponentDefinition& d = reread.definitions.front();
  EXPECT_EQ(d.type, kTypeMacro);
  EXPECT_EQ(d.mask, 4096);
  EXPECT_EQ(d.memo, "1.21 GW");
  EXPECT_EQ(d.labelOffset[3], 4);
  EXPECT_DOUBLE_EQ(d.cost, 12.5);
  ASSERT_EQ(d.pins.size(), 3u);
  EXPECT_EQ(d.pins[1].x2, 5);
  EXPECT_EQ(d.pins[2].name, "VCC");
  EXPECT_TRUE(d.pins[2].hasAttachedText);
  EXPECT_EQ(d.pins[2].attachedText, "VDD");
  ASSERT_TRUE(reread.groupRoot);
  ASSERT_EQ(reread.groupRoot->children.size(), 1u);
  EXPECT_EQ(reread.groupRoot->children[0]->name, "Import\ncarries_definitions");
  EXPECT_EQ(d.groupId, reread.groupRoot->children[0]->id);

  // The shapes went to Import.shp in the user folder, written in version 13; nothing
  // was put next to the program.
  ASSERT_EQ(g_writtenShapes.size(), 1u);
  EXPECT_EQ(g_writtenShapes[0].path, UserFilePath("Import.shp"));
  EXPECT_EQ(g_writtenShapes[0].version, 13);
  EXPECT_EQ(g_writtenShapes[0].names, (std::vector<std::string>{"Flux Shape", "Inner Shape"}));
  EXPECT_FALSE(fs::exists(ProgramFilePath("Import.cmp")));

  // The shape's primitives, with the filled flags as written.
  const auto primitives = UnpackPrimitives(flux->shape->primitives);
  ASSERT_TRUE(primitives);
  std::vector<std::pair<int, int>> codes;
  for (const PackedPrimitive& p : *primitives) codes.emplace_back(p.code, p.flags & kPrimFilled);
  EXPECT_EQ(codes, (std::vector<std::pair<int, int>>{{kPrimLine, 0}, {kPrimRectangle, 8}, {kPrimPolyClosed, 8},
                                                     {kPrimPolyOpen, 0}, {kPrimText, 0}, {kPrimBlock, 0},
                                                     {kPrimArc, 0}, {kPrimIncludedShape, 0}}));
}

// A shape imported from the file that includes a shape of another loaded library takes a
// copy of it into Import.shp, so the import library draws whole on its own.
TEST_F(CompDefTest, ShapesThatImportedShapesIncludeAreCopiedIntoTheImportLibrary) {
  std::string text = test::ReadBytes(Fixture());
  const std::string root = "Root=\"Inner Shape\",4,4,2";
  ASSERT_NE(text.find(root), std::string::npos);
  text.replace(text.find(root), root.size(), root + "\r\nRoot=\"Resistor Shape\",0,0,0");
  const fs::path path = home.path() / "includes_library_shape.cir";
  std::ofstream(path, std::ios::binary) << text;
  MessageId error = kMsgOk;
  ASSERT_NE(Load(path, error), nullptr) << error;
  ASSERT_EQ(g_writtenShapes.size(), 1u);
  EXPECT_EQ(g_writtenShapes[0].names, (std::vector<std::string>{"Flux Shape", "Inner Shape", "Resistor Shape"}));
  // The copy is the library's shape, primitives and all.
  const int index = FindShapeLibraryByPath(UserFilePath("Import.shp"));
  ASSERT_GE(index, 0);
  const ShapeRecord* copy = FindShapeInLibrary(ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(index)],
                                               "Resistor Shape");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->primitives, ShapeLibraries().g_shapeLibraries[0].shapes.front().primitives);
}

// A later start reads the import library the first load wrote: the circuit's shapes are
// found there, not added to it a second time.
TEST_F(CompDefTest, ASecondStartFindsTheShapesInTheImportLibraryItWrote) {
  SetShapeLibraryFileHandlers({});  // the real shape library file
  const std::string importShp = UserFilePath("Import.shp");
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    MessageId error = kMsgOk;
    ASSERT_NE(Load(Fixture(), error), nullptr) << error;
    while (g_documentList.head) delete g_documentList.head;
    // What the next start has in memory: the program's own libraries, not the imports.
    RemoveShapeLibrary(FindShapeLibraryByPath(importShp));
    RemoveComponentLibrary(FindComponentLibrary(ImportCmp()));
    ShapeLibraryFile written;
    ASSERT_EQ(ReadShapeLibrary(written, importShp, false), kMsgOk);
    std::vector<std::string> names;
    for (const ShapeRecord& shape : written.shapes) names.push_back(shape.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Flux Shape", "Inner Shape"}));
  }
}

TEST_F(CompDefTest, SaveWritesTheSectionsBackAndAReloadIsByteIdentical) {
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture(), error);
  ASSERT_NE(doc, nullptr) << error;
  const fs::path first = home.path() / "first.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, first.string()), kMsgOk);
  delete doc;

  // One [compdef] for the two parts, both shapes (the included one too), exactly as read.
  const std::string saved = test::ReadBytes(first);
  const std::vector<std::string> headers{"[shapedef]", "[compdef]"};
  EXPECT_EQ(SectionsText(saved, headers), SectionsText(test::ReadBytes(Fixture()), headers));

  // A fresh program: the definitions now come from Import.cmp; the shapes are imported again.
  ComponentLibraries().g_componentLibraries.resize(1);
  ShapeLibraries().g_shapeLibraries.resize(1);
  ui.messages.clear();
  doc = Load(first, error);
  ASSERT_NE(doc, nullptr) << error;
  EXPECT_FALSE(doc->IsDirty());
  for (const MessageRecord& m : ui.messages) EXPECT_EQ(m.formatted.find("Component(s)"), std::string::npos) << m.formatted;
  const fs::path second = home.path() / "second.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, second.string()), kMsgOk);
  EXPECT_EQ(test::ReadBytes(second), saved);
}

TEST_F(CompDefTest, ADifferentComponentOfTheSameNameIsImportedUnderANumberedName) {
  ComponentLibraries().g_componentLibraries[0].definitions.push_back(FluxCapacitor(kTypeSubckt));
  ComponentLibraries().g_componentLibraries[0].definitions.push_back(FluxCapacitor(kTypeSubckt));
  ComponentLibraries().g_componentLibraries[0].definitions.back().name = "Flux Capacitor1";
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture(), error);
  ASSERT_NE(doc, nullptr) << error;
  // "Flux Capacitor1" is taken by another different component: the first free number.
  const ComponentDefinition* used = doc->circuit.elements.front().definition;
  EXPECT_EQ(used->name, "Flux Capacitor2");
  EXPECT_EQ(used->type, kTypeMacro);
  EXPECT_EQ(doc->circuit.elements.back().definition, used);
  EXPECT_TRUE(doc->IsDirty());  // a save writes the parts' new component name
  EXPECT_EQ(ComponentLibraries().g_componentLibraries[0].definitions.size(), 3u);

  // The saved circuit names the new component, so it reopens without renaming again.
  const fs::path saved = home.path() / "renamed.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, saved.string()), kMsgOk);
  delete doc;
  doc = Load(saved, error);
  ASSERT_NE(doc, nullptr) << error;
  EXPECT_EQ(doc->circuit.elements.front().definition, used);
  EXPECT_FALSE(doc->IsDirty());
}

TEST_F(CompDefTest, AnIdenticalLibraryComponentIsUsedAndNothingIsImported) {
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture(), error);  // imports once
  ASSERT_NE(doc, nullptr) << error;
  const ComponentDefinition* imported = doc->circuit.elements.front().definition;
  delete doc;
  ui.messages.clear();
  const auto before = test::ReadBytes(ImportCmp());

  doc = Load(Fixture(), error);
  ASSERT_NE(doc, nullptr) << error;
  EXPECT_EQ(doc->circuit.elements.front().definition, imported);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_EQ(test::ReadBytes(ImportCmp()), before);
  EXPECT_EQ(ComponentLibraries().g_componentLibraries[FindComponentLibrary(ImportCmp())].definitions.size(), 1u);
}

TEST_F(CompDefTest, WithComponentImportOffTheSectionsAreIgnored) {
  CircuitGlobals().cirComponentImport = false;
  MessageId error = 0;
  CCirDoc* doc = Load(Fixture(), error);
  ASSERT_NE(doc, nullptr) << error;
  EXPECT_EQ(doc->circuit.elements.front().definition, &NotFoundComponent());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgComponentsNotFound);
  EXPECT_FALSE(fs::exists(ImportCmp()));
  EXPECT_TRUE(g_writtenShapes.empty());
}

}  // namespace
}  // namespace qv
