// Binary model libraries (.LBR): files of every version the program reads, written here
// field by field from the layouts (not by the program's writer), read back with their
// parameter maps and converted to the current layout; the current layout written twice
// byte for byte; and damaged files: every length, name and count is checked, a failed
// read keeps the models a library already had, a failed conversion keeps the original.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/state_registry.h"
#include "devices/model_type_table.h"
#include "netlist/models/model_library_doc.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// ---- Fixture writer: the layouts as documented, independent of the program's writer.
struct Bytes {
  std::string out;
  Bytes& I16(int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
    return *this;
  }
  Bytes& I32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return *this;
  }
  Bytes& F32(float v) { return I32(static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(v))); }
  Bytes& F64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return *this;
  }
  Bytes& Text(const std::string& text, std::size_t field) {
    std::string t = text.substr(0, field);
    t.resize(field, '\0');
    out += t;
    return *this;
  }
  Bytes& Name(const std::string& name) {
    I16(static_cast<int>(name.size()));
    out += name;
    return *this;
  }
  Bytes& Header(std::int32_t version) {
    out += std::string("LBR\0", 4);
    I32(version);
    Text("Quasivolt", 12);
    out.append(4, '\0');
    out.append(256, '\0');
    return *this;
  }
};

double Value(const LibraryModel& m, const char* parameter) {
  const int index = FindModelParameter(m.type, parameter);
  EXPECT_GE(index, 0) << parameter;
  return index < 0 ? 0.0 : m.values.at(static_cast<std::size_t>(index));
}

class ModelLibraryFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override {
    LibraryFileOperations() = ModelLibraryFileOperations{[](const char* a, const char* b) { return std::rename(a, b); },
                                                         [](const char* p) { return std::remove(p); }};
    ResetAllState();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (home.path() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  test::TempHome home;
  test::RecordingUi ui;
};

// The current layout: a diode block naming IS, RS and a parameter this program does not
// know, no block for a resistor, a block for an unknown type 60 and a model of that type.
TEST_F(ModelLibraryFileTest, CurrentLayoutMapsStoredNames) {
  Bytes b;
  b.Header(0x0006000B).I32(2);
  b.I32(1).I32(3).Name("RS").Name("OLDPARAM").Name("IS");
  b.I32(60).I32(1).Name("X");
  b.I32(3);
  b.I16(24).Text("D1", 24).I16(1).Text("fast diode", 42).F64(5).F64(99).F64(2e-15);
  b.I16(8).Text("GHOST", 24).I16(60).Text("", 42).F64(1);
  b.I16(0).Text("R1", 24).I16(14).Text("", 42);
  CLBRDoc doc;
  ASSERT_EQ(doc.ReadLibraryFile(Write("cur.lbr", b.out), true), kMsgOk);
  ASSERT_EQ(doc.models.size(), 2u);
  const LibraryModel& d1 = doc.models.front();
  EXPECT_EQ(d1.name, "D1");
  EXPECT_EQ(d1.memo, "fast diode");
  EXPECT_EQ(Value(d1, "RS"), 5.0);
  EXPECT_EQ(Value(d1, "IS"), 2e-15);
  EXPECT_EQ(Value(d1, "N"), GetModelParameterEntry(1, FindModelParameter(1, "N"))->defaultValue);
  const LibraryModel& r1 = doc.models.back();
  EXPECT_EQ(r1.type, kModelRes);
  EXPECT_EQ(Value(r1, "R"), GetModelParameterEntry(14, 0)->defaultValue);  // no block: defaults
}

// Written, read back and written again: the same models and the same bytes; types 2 and
// 14 only give two name blocks, 2 first.
TEST_F(ModelLibraryFileTest, WriteReadWriteIsByteIdentical) {
  CLBRDoc doc;
  LibraryModel* r = doc.AddModel(kModelRes);
  r->name = "RLOAD";
  r->values[0] = 4.7e3;
  LibraryModel* q = doc.AddModel(kModelNpn);
  q->name = "Q2N_THIS_NAME_IS_TOO_LONG_FOR_ITS_FIELD";
  q->memo = "general purpose";
  for (double& v : q->values) v = NotGivenValue;
  q->values[FindModelParameter(kModelNpn, "BF")] = 255.9;
  const std::string first = (home.path() / "one.lbr").string();
  ASSERT_EQ(doc.WriteLibraryFile(first), kMsgOk);
  EXPECT_FALSE(doc.IsDirty());
  const std::string bytes = ReadBytes(first);
  // Header, reserved bytes, two type blocks: code 2 first.
  ASSERT_GT(bytes.size(), 292u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("LBR\0", 4));
  EXPECT_EQ(bytes[280], 2);
  EXPECT_EQ(bytes[284], 2);  // type code 2
  CLBRDoc back;
  ASSERT_EQ(back.ReadLibraryFile(first, true), kMsgOk);
  ASSERT_EQ(back.models.size(), 2u);
  EXPECT_EQ(back.models.back().name, "Q2N_THIS_NAME_IS_TOO_LO");  // 23 characters
  EXPECT_EQ(Value(back.models.back(), "BF"), 255.9);
  EXPECT_TRUE(IsNotGiven(Value(back.models.back(), "IS")));
  const std::string second = (home.path() / "two.lbr").string();
  ASSERT_EQ(back.WriteLibraryFile(second), kMsgOk);
  back.models.back().name = q->name.substr(0, 23);
  EXPECT_EQ(ReadBytes(second), bytes);
}

// Version 4: 10-byte names, the older type numbering, single-precision values in the
// older parameter order; a memo beginning with "p" makes an NPN a PNP. The file is
// renamed NAME.A and the current layout written under its name.
TEST_F(ModelLibraryFileTest, Version4IsReadAndConverted) {
  Bytes b;
  b.I16(4).I16(3).I16(0);
  // An NPN whose memo makes it a PNP: BF BR XTB IS (the first four stored positions).
  b.I16(16).Text("q2907", 10).I16(2).Text("pnp switch", 42).F32(120).F32(3).F32(1.5f).F32(1e-14f);
  // A diode: IS RS N.
  b.I16(12).Text("D 1", 10).I16(1).Text("", 42).F32(2.5e-9f).F32(0.25f).F32(1.75f);
  // Type 7 (a transmission line) is not kept.
  b.I16(4).Text("T1", 10).I16(7).Text("", 42).F32(50);
  const std::string path = Write("old.lbr", b.out);
  CLBRDoc doc;
  ASSERT_EQ(doc.ReadLibraryFile(path, true), kMsgOk);
  ASSERT_EQ(doc.models.size(), 2u);
  const LibraryModel& q = doc.models.front();
  EXPECT_EQ(q.type, kModelPnp);
  EXPECT_EQ(q.name, "q2907");
  EXPECT_EQ(Value(q, "BF"), 120.0);
  EXPECT_EQ(Value(q, "XTB"), 1.5);
  EXPECT_EQ(Value(q, "IS"), 1e-14);  // the decimal value, not the single-precision one
  const LibraryModel& d = doc.models.back();
  EXPECT_EQ(d.name, "D_1");  // names of versions 4 and 5 are made identifiers
  EXPECT_EQ(Value(d, "IS"), 2.5e-9);
  EXPECT_EQ(Value(d, "RS"), 0.25);
  EXPECT_EQ(Value(d, "N"), 1.75);
  // Converted: the original as old.A, the current layout under the old name.
  EXPECT_EQ(ReadBytes((home.path() / "old.A").string()), b.out);
  std::list<LibraryModel> converted;
  std::int32_t version = 0;
  ASSERT_EQ(ParseModelLibrary(ReadBytes(path), converted, version), kMsgOk);
  EXPECT_EQ(version, 0x0006000B);
  EXPECT_EQ(converted.size(), 2u);
}

// Version 5: 70-byte records, single precision, the BJT list without NK, ISS and NS; a
// type without a map is taken position by position only when the lengths agree.
TEST_F(ModelLibraryFileTest, Version5MapsAndPositions) {
  const int bjtStored = 52;
  Bytes b;
  b.I16(5).I16(3).I16(0);
  b.I16(bjtStored * 4).Text("Q1", 24).I16(kModelNpn).Text("", 42);
  for (int k = 0; k < bjtStored; ++k) b.F32(static_cast<float>(k + 1));  // IS=1, BF=2, ...
  b.I16(7 * 4).Text("PUL1", 24).I16(kModelPulse).Text("", 42);
  for (int k = 0; k < 7; ++k) b.F32(static_cast<float>(10 * (k + 1)));
  b.I16(3 * 4).Text("S1", 24).I16(kModelSine).Text("", 42).F32(1).F32(2).F32(3);  // wrong length
  CLBRDoc doc;
  ASSERT_EQ(doc.ReadLibraryFile(Write("v5.lbr", b.out), true), kMsgOk);
  ASSERT_EQ(doc.models.size(), 3u);
  auto it = doc.models.begin();
  EXPECT_EQ(Value(*it, "IS"), 1.0);
  EXPECT_EQ(Value(*it, "NC"), 13.0);
  EXPECT_EQ(Value(*it, "RE"), 14.0);  // NK, ISS and NS are not in version 5
  EXPECT_EQ(Value(*it, "NK"), GetModelParameterEntry(kModelNpn, FindModelParameter(kModelNpn, "NK"))->defaultValue);
  ++it;
  EXPECT_EQ(Value(*it, "P5"), 70.0);
  ++it;
  for (double v : it->values) EXPECT_EQ(v, 0.0);  // no map, another length: every value 0
  EXPECT_TRUE(fs::exists(home.path() / "v5.A"));
}

// Version 0x00060001: header, doubles, no name blocks; the MOSFET list without NLEV and
// GDSNOI. A second conversion of a file of the same name keeps its original as NAME.B.
TEST_F(ModelLibraryFileTest, Version6_1AndTheNextBackupName) {
  auto file = [] {
    Bytes b;
    b.Header(0x00060001).I32(1);
    b.I16(56 * 8).Text("M1", 24).I16(kModelNmos).Text("", 42);
    for (int k = 0; k < 56; ++k) b.F64(k == 51 ? 7e-9 : k);  // TT is the 52nd stored value
    return b.out;
  };
  CLBRDoc doc;
  const std::string path = Write("m.lbr", file());
  ASSERT_EQ(doc.ReadLibraryFile(path, true), kMsgOk);
  EXPECT_EQ(Value(doc.models.front(), "TT"), 7e-9);
  EXPECT_EQ(Value(doc.models.front(), "VTO"), 1.0);
  Write("m.lbr", file());
  ASSERT_EQ(doc.ReadLibraryFile(path, true), kMsgOk);  // merged: two models now
  EXPECT_EQ(doc.models.size(), 2u);
  EXPECT_TRUE(fs::exists(home.path() / "m.A"));
  EXPECT_TRUE(fs::exists(home.path() / "m.B"));
}

// Damaged files: cut at every length, or with lengths and counts larger than the file.
// Each read fails with a message, and the models the document had are kept.
TEST_F(ModelLibraryFileTest, DamagedFilesKeepTheModelsAlreadyRead) {
  Bytes good;
  good.Header(0x0006000B).I32(1).I32(14).I32(1).Name("R").I32(1);
  good.I16(8).Text("R1", 24).I16(14).Text("", 42).F64(10);
  CLBRDoc doc;
  doc.AddModel(kModelDiode)->name = "KEEP";
  for (std::size_t cut = 0; cut < good.out.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::list<LibraryModel> models;
    std::int32_t version = 0;
    EXPECT_NE(ParseModelLibrary(std::string_view(good.out).substr(0, cut), models, version), kMsgOk);
  }
  EXPECT_NE(doc.ReadLibraryFile(Write("cut.lbr", good.out.substr(0, good.out.size() - 1)), false), kMsgOk);
  ASSERT_EQ(doc.models.size(), 1u);
  struct Case {
    const char* what;
    std::string bytes;
  };
  auto with = [&](std::size_t at, const std::string& field) {
    std::string bytes = good.out;
    bytes.replace(at, field.size(), field);
    return bytes;
  };
  const Case cases[] = {
      {"type count", with(280, Bytes().I32(0x7FFFFFFF).out)},
      {"name count", with(288, Bytes().I32(100000).out)},
      {"name length", with(292, Bytes().I16(30000).out)},
      {"negative name length", with(292, Bytes().I16(-5).out)},
      {"model count", with(295, Bytes().I32(1000).out)},
      {"value length", with(299, Bytes().I16(4000).out)},
      {"negative value length", with(299, Bytes().I16(-8).out)},
      {"old model count", Bytes().I16(5).I16(30000).I16(0).out},
      {"no format", "not a library at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.messages.clear();
    EXPECT_EQ(doc.ReadLibraryFile(Write("bad.lbr", c.bytes), true), kMsgAlreadyReported);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].messageId, std::string(c.what) == "no format" ? 5355 : 15009);
    EXPECT_EQ(doc.models.size(), 1u);
  }
  ASSERT_EQ(doc.ReadLibraryFile(Write("good.lbr", good.out), true), kMsgOk);
  EXPECT_EQ(doc.models.size(), 2u);
}

// A name field without its NUL gives at most 23 characters.
TEST_F(ModelLibraryFileTest, NameFieldsWithoutTheirEnd) {
  Bytes b;
  b.Header(0x0006000B).I32(0).I32(1);
  b.out += Bytes().I16(0).out + std::string(24, 'N') + Bytes().I16(14).out + std::string(42, 'M');
  CLBRDoc doc;
  ASSERT_EQ(doc.ReadLibraryFile(Write("full.lbr", b.out), true), kMsgOk);
  EXPECT_EQ(doc.models.front().name, std::string(23, 'N'));
  EXPECT_EQ(doc.models.front().memo, std::string(41, 'M'));
}

// A conversion that cannot move the original keeps it, leaves no new file behind and
// reads nothing into the document; so does one whose new file cannot be put in place.
TEST_F(ModelLibraryFileTest, FailedConversionKeepsTheOriginal) {
  Bytes b;
  b.I16(5).I16(1).I16(0).I16(7 * 4).Text("P1", 24).I16(kModelPulse).Text("", 42);
  for (int k = 0; k < 7; ++k) b.F32(1);
  static int failAt = 0;
  static int renames = 0;
  LibraryFileOperations().renameFile = [](const char* from, const char* to) {
    return ++renames == failAt ? -1 : std::rename(from, to);
  };
  for (int fail : {1, 2}) {
    SCOPED_TRACE(fail);
    failAt = fail;
    renames = 0;
    const std::string path = Write("conv.lbr", b.out);
    CLBRDoc doc;
    EXPECT_EQ(doc.ReadLibraryFile(path, true), kMsgAlreadyReported);
    EXPECT_TRUE(doc.models.empty());
    EXPECT_EQ(ReadBytes(path), b.out);
    for (const auto& entry : fs::directory_iterator(home.path()))
      EXPECT_EQ(entry.path().filename().string(), "conv.lbr");  // no backup, no new file left
  }
}

TEST(ModelLibraryDocument, SortPackAndNames) {
  CLBRDoc doc;
  for (const char* name : {"Q10", "Q2", "q1", "", "Q1", "A"}) doc.AddModel(kModelNpn)->name = name;
  doc.AddModel(kModelDiode)->name = "Q1";
  doc.Pack();
  std::vector<std::string> names;
  for (const LibraryModel& m : doc.models) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Q10", "Q2", "q1", "A", "Q1"}));
  doc.Sort();
  names.clear();
  for (const LibraryModel& m : doc.models) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Q1", "A", "q1", "Q2", "Q10"}));  // diodes (1) first
  EXPECT_EQ(doc.FindModelIndex("Q10", kModelNpn), 3);
  EXPECT_EQ(doc.GetModel(kModelNpn, 1)->name, "q1");
  EXPECT_EQ(SanitizeModelName(kModelNpn, " Q 2(x) ", '_'), "Q_2_x_");
  EXPECT_EQ(SanitizeModelName(kModelBsim3N, "NCH.2", '_'), "NCH.2");
  EXPECT_EQ(SanitizeModelName(kModelNpn, "NCH.2", '_'), "NCH_2");
}

}  // namespace
}  // namespace qv
