/*
 * Checks which part names are accepted and how parts are found by name. The first tests call the
 * character rules and the name index directly. The later ones place parts in a model, tell the
 * circuit through a callback which scope each part is in, and then ask FindPartByName and
 * CheckPartName, with and without index entries. The name indexes and the transfer function hook
 * outlive a single test, so the fixtures clear them.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "core/message_record.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/reader/part_name_chars.h"
#include "netlist/expansion/part_name_check.h"
#include "netlist/reader/part_name_index.h"
#include "tests/netlist/expand_fixture.h"

namespace qv::test {
namespace {

struct CharCase {
  const char* name;
  unsigned flags;
  bool illegal;
};

class IllegalNameCharTest : public ::testing::TestWithParam<CharCase> {};

TEST_P(IllegalNameCharTest, Decides) {
  const CharCase& c = GetParam();
  EXPECT_EQ(HasIllegalNameChar(c.name, c.flags), c.illegal);
}

// The two R1.X rows differ only in bit 0x40, which lets the dot through. R#1 is still illegal with
// that bit set, so the bit adds the dot to the alphabet without letting # in.
INSTANTIATE_TEST_SUITE_P(Cases, IllegalNameCharTest,
                         ::testing::Values(CharCase{"R1", 0, false}, CharCase{"r$%*+-/_1", 0, false},
                                           CharCase{"R1.X", 0, true}, CharCase{"R1.X", 0x40, false},
                                           CharCase{"R#1", 0x40, true}, CharCase{"", 0, true},
                                           CharCase{nullptr, 0, true}, CharCase{"R 1", 0, true}));

// An identifier is narrower than a part name: the hyphen in A-B is refused here, while
// HasIllegalNameChar accepts one in r$%*+-/_1. A leading digit is refused too, a leading
// underscore is not.
TEST(IsNotIdentifierTest, Cases) {
  EXPECT_FALSE(IsNotIdentifier("_a1"));
  EXPECT_FALSE(IsNotIdentifier("Rval"));
  EXPECT_TRUE(IsNotIdentifier("1R"));
  EXPECT_TRUE(IsNotIdentifier("A-B"));
  EXPECT_TRUE(IsNotIdentifier(""));
  EXPECT_TRUE(IsNotIdentifier(nullptr));
}

// Whole names, entered as the top scope's names are.
const PartScopeSource kNoScopes{};

class NameIndexTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearNameIndexes(); }
  void TearDown() override { ClearNameIndexes(); }
};

TEST_F(NameIndexTest, PartsAreFoundByTheirWholeName) {
  CircuitElement r1, r12, x;
  EXPECT_EQ(PartNameIndexSize(), 0);
  ASSERT_EQ(InsertPartNameInScope(kNoScopes, 1, "R1", &r1), 0);
  ASSERT_EQ(InsertPartNameInScope(kNoScopes, 1, "R12", &r12), 0);
  ASSERT_EQ(InsertPartNameInScope(kNoScopes, 1, "X1.R1", &x), 0);
  EXPECT_GT(PartNameIndexSize(), 0);
  EXPECT_EQ(LookUpPartName("R1"), &r1);
  EXPECT_EQ(LookUpPartName("R12"), &r12);
  EXPECT_EQ(LookUpPartName("X1.R1"), &x);
  EXPECT_EQ(LookUpPartName("R"), nullptr);     // a prefix is no name
  EXPECT_EQ(LookUpPartName("R123"), nullptr);
  EXPECT_EQ(LookUpPartName("r1"), nullptr);    // callers upper-case first
  EXPECT_EQ(LookUpPartName(""), nullptr);
  // Outside the alphabet: nothing stored, nothing found, no failure.
  EXPECT_EQ(InsertPartNameInScope(kNoScopes, 1, "R#1", &r1), 0);
  EXPECT_EQ(LookUpPartName("R#1"), nullptr);
  // A name inserted again finds its new part, and is kept once.
  const int size = PartNameIndexSize();
  ASSERT_EQ(InsertPartNameInScope(kNoScopes, 1, "R12", &x), 0);
  EXPECT_EQ(LookUpPartName("R12"), &x);
  EXPECT_EQ(PartNameIndexSize(), size);
  ClearNameIndexes();
  EXPECT_EQ(PartNameIndexSize(), 0);
  EXPECT_EQ(LookUpPartName("R1"), nullptr);
}

class PartNameTest : public ExpandFixture {
 protected:
  void SetUp() override {
    ExpandFixture::SetUp();
    circuit_->model = &model_;
    x1_ = AddScope("X1", kScopeSubcircuit);
    // A part that scopes_ does not know counts as lying in scope 1, the top scope. The lambda
    // reads the map at each call, so parts added later are seen too.
    circuit_->partScope = [this](const CircuitElement& part) {
      auto it = scopes_.find(&part);
      return it == scopes_.end() ? 1 : it->second;
    };
    ClearNameIndexes();
  }
  void TearDown() override {
    // The hook outlives the test that set it, and its part could otherwise be found by name in
    // later tests.
    SetTransferFunctionTestPart(nullptr);
    ClearNameIndexes();
    ExpandFixture::TearDown();
  }
  CircuitElement& AddPart(const char* name, int scope = 1) {
    // The address of the new element is the key in scopes_ and the tests hold it as a reference,
    // so the container must keep its elements in place while it grows.
    CircuitElement& part = model_.elements.emplace_back();
    SetAttributeValue(model_, part, kAttrPart, name);
    scopes_[&part] = scope;
    return part;
  }
  // Enters each part under its full path in scope 1, so r1 inside X1 goes in as X1.R1. A failed
  // ASSERT_EQ leaves only this helper, and the calling test goes on.
  void IndexAll() {
    for (CircuitElement& part : model_.elements)
      ASSERT_EQ(InsertPartNameInScope(kNoScopes, 1, GetScopedPartName(circuit_.get(), &part), &part), 0);
  }
  // As the compiler enters built parts: the local name in the part's scope.
  void IndexAllByScope() {
    for (CircuitElement& part : model_.elements)
      ASSERT_EQ(InsertPartNameInScope(PartScopesOf(circuit_.get()), scopes_[&part], GetPartNameUpper(&part), &part), 0);
  }

  CircuitModel model_;
  std::map<const CircuitElement*, int> scopes_;
  int x1_ = 0;
};

// The same lookups run three times and must agree, whatever the index holds. In round 0 it is
// empty, so the parts have to be found without it.
TEST_F(PartNameTest, FindsByNameIgnoringCaseWithAndWithoutIndex) {
  CircuitElement& r1 = AddPart("R1");
  CircuitElement& inner = AddPart("r1", x1_);
  for (int indexed : {0, 1, 2}) {  // none, whole names, local names by scope
    ClearNameIndexes();
    if (indexed == 1) IndexAll();
    if (indexed == 2) IndexAllByScope();
    EXPECT_EQ(FindPartByName("r1", 1), &r1) << indexed;
    EXPECT_EQ(FindPartByName("R1", x1_), &inner) << indexed;
    EXPECT_EQ(FindPartByName("x1.r1", -1), &inner) << indexed;
    EXPECT_EQ(FindPartByName("X1.R1", 1), &inner) << indexed;  // a dotted name in any scope
    EXPECT_EQ(FindPartByName("R2", 1), nullptr) << indexed;
  }
}

// A chain of calls thousands of levels deep, its scope rows made as the subcircuit
// expansion makes them: each level's R1 is found by its local name in its scope and by its
// whole name, and a second R1 in a deep scope is a duplicate there only.
TEST_F(PartNameTest, DeepChainIndexedByScope) {
  constexpr int kLevels = 3000;
  std::vector<CircuitElement*> resistors;
  int caller = 1;
  for (int level = 0; level < kLevels; ++level) {
    // Each level calls from the scope made by the level before, so the many parts named x1 never
    // share a scope.
    CircuitElement& call = AddPart("x1", caller);
    const int scope = circuit_->AddCalledScope(call, caller, kScopeSubcircuit);
    SetScopePath(*circuit_, scope, caller, "X1");
    resistors.push_back(&AddPart("r1", scope));
    caller = scope;
  }
  IndexAllByScope();
  std::string whole = "R1";
  for (int level = 0; level < kLevels; ++level) {
    // The path grows at every level, also at those skipped below, so this must come before the
    // continue. Level 0 gives X1.R1 and level 2 gives X1.X1.X1.R1.
    whole.insert(0, "X1.");
    const CircuitElement* r = resistors[static_cast<std::size_t>(level)];
    // Levels 0, 500, 1000, 1500, 2000, 2500 and the last one, 2999, are looked up.
    if (level % 500 != 0 && level != kLevels - 1) continue;
    EXPECT_EQ(FindPartByName("r1", scopes_[r]), r) << level;
    EXPECT_EQ(FindPartByName(whole, -1), r) << level;
    EXPECT_EQ(FindPartByName(whole, 1), r) << level;
    EXPECT_EQ(FindPartByName("R2", scopes_[r]), nullptr) << level;
  }
  CircuitElement& second = AddPart("R1", caller);
  EXPECT_TRUE(CheckPartName(circuit_.get(), "R1", caller, kCheckDevicePart, &second));
  EXPECT_EQ(LastMessageId(), 10898);
  ui_.messages.clear();
  CircuitElement& other = AddPart("R7", caller);
  EXPECT_FALSE(CheckPartName(circuit_.get(), "R7", caller, kCheckDevicePart, &other));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(PartNameTest, TransferFunctionTestPartIsTheLastResort) {
  static CircuitModel testModel;
  static CircuitElement* testPart = &testModel.elements.emplace_back();
  SetAttributeValue(testModel, *testPart, kAttrPart, "Vtf");
  SetTransferFunctionTestPart([] { return testPart; });
  EXPECT_EQ(FindPartByName("VTF", 1), testPart);
  EXPECT_EQ(FindPartByName("VX", 1), nullptr);
}

struct CheckCase {
  const char* name;
  unsigned flags;
  bool refused;
  int message;  // 0 none
};

class CheckPartNameTest : public PartNameTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckPartNameTest, RefusesOrAccepts) {
  const CheckCase& c = GetParam();
  // This part is what the r1 row collides with. The part under check is passed as null, which
  // gives 10896 where a given part gives 10898.
  AddPart("R1");
  Compile().g_lookupCompile = true;  // no rename question
  EXPECT_EQ(CheckPartName(circuit_.get(), c.name, 1, c.flags, nullptr), c.refused);
  EXPECT_EQ(LastMessageId(), c.message);
  EXPECT_LE(ui_.messages.size(), 1u);
}

// Rows with the same name show what a bit does. 0x08 is 0x28 without 0x20, and R#1 is then refused
// silently; 0x68 is 0x28 with 0x40, and the dot in R1.X passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckPartNameTest,
    ::testing::Values(CheckCase{"PI", 0x28, true, 10889},
                      CheckCase{"PI", kCheckDevicePart, false, 0},      // no reserved check
                      CheckCase{"R2", 0x28, false, 0},
                      CheckCase{"1R", kCheckDevicePart, true, 10897},    // strict first character
                      CheckCase{"1R", 0x28, false, 0},
                      CheckCase{"R#1", 0x28, true, 10897},
                      CheckCase{"R#1", 0x08, true, 0},                   // not reported
                      CheckCase{"R1.X", 0x28, true, 10897},
                      CheckCase{"R1.X", 0x68, false, 0},
                      CheckCase{"r1", kCheckDevicePart, true, 10896},    // duplicate
                      CheckCase{"R1", 0x28, false, 0}));                // no duplicate check

TEST_F(PartNameTest, DuplicateOfAGivenPartAndOtherScopes) {
  AddPart("R1");
  CircuitElement& second = AddPart("R1");
  EXPECT_TRUE(CheckPartName(circuit_.get(), "R1", 1, kCheckDevicePart, &second));
  EXPECT_EQ(LastMessageId(), 10898);
  CircuitElement& inner = AddPart("R1", x1_);
  ui_.messages.clear();
  // The question is about scope 99, while the three parts lie in scopes 1 and x1_, so none of them
  // clashes.
  EXPECT_FALSE(CheckPartName(circuit_.get(), "R1", 99, kCheckDevicePart, &inner));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(PartNameTest, IllegalLabelOnAPageOffersRenaming) {
  CircuitElement& part = AddPart("R#1");
  ui_.buttonsToPress.push_back(kButtonYes);
  // The name is refused even though Yes is pressed; the answer shows in g_labelsRenamed instead.
  EXPECT_TRUE(CheckPartName(circuit_.get(), "R#1", 1, kCheckDevicePart, &part));
  EXPECT_EQ(LastMessageId(), 10899);
  EXPECT_TRUE(Compile().g_labelsRenamed);

  Compile().g_labelsRenamed = false;
  ui_.buttonsToPress.push_back(kButtonNo);
  EXPECT_TRUE(CheckPartName(circuit_.get(), "R#1", 1, kCheckDevicePart, &part));
  EXPECT_FALSE(Compile().g_labelsRenamed);

  // A translation compile reports without asking.
  Compile().g_lookupCompile = true;
  // No button is queued for this call, and the id is 10900 instead of 10899.
  EXPECT_TRUE(CheckPartName(circuit_.get(), "R#1", 1, kCheckDevicePart, &part));
  EXPECT_EQ(LastMessageId(), 10900);
  EXPECT_FALSE(Compile().g_labelsRenamed);
}

}  // namespace
}  // namespace qv::test
