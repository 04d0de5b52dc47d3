// Our own files that use every keyword: what the reader keeps of them, read back from the
// records, each value as the file writes it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/temp_home.h"
#include "tests/translate/ibis_test_support.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_root.h"

namespace qv::test {
namespace {

using namespace qv::ibis;

// Paths are resolved under the shared test data folder, so the tests below read the files in place
// and depend on their content; changing a value in such a file means changing the matching
// expectation here.
std::filesystem::path Own(const char* name) { return TestDataDir() / "ibis" / "own" / name; }

// Follows next from first and never looks at last, so an empty table, whose first is null, counts
// 0. It takes a reference, so a caller holding a pointer to a table has to assert that pointer
// before dereferencing it.
int CountTableRows(const IbisTable& t) {
  int n = 0;
  for (const RNGP* r = t.first; r; r = r->next) ++n;
  return n;
}

// The log that IbisCheckLog returns is dropped: this test judges the records alone, reached
// through the current root. ASSERT_TRUE guards pointers that later lines dereference, because it
// leaves the test at once, while EXPECT lets the remaining fields be compared after a mismatch.
TEST(IbisOwnFiles, ComponentFileKeepsEveryKeyword) {
  IbisCheckLog(Own("every_keyword.ibs"));
  IBIS* root = IBIS_GetCurrent();
  ASSERT_TRUE(root && root->header && root->components);
  EXPECT_EQ(root->header->fileName, "every_keyword.ibs");
  // A text keyword continued on a second line is stored as one string with the line break kept,
  // not joined by a space.
  EXPECT_EQ(root->header->notes, "Every keyword of a component file, with data that agree\nwith each other.");
  EXPECT_EQ(root->header->copyright, "None.");

  const CMPNT& c = *root->components;
  EXPECT_EQ(c.name, "EVERYCHIP");
  EXPECT_EQ(c.manufacturer, "Quasivolt");
  EXPECT_EQ(c.packageModel, "EVERYPKG");
  // The && chain stops at the first null, so lPkg is read only when the package record exists.
  ASSERT_TRUE(c.package && c.package->lPkg);
  EXPECT_DOUBLE_EQ(c.package->lPkg->typ, 5e-9);
  EXPECT_DOUBLE_EQ(c.package->lPkg->max, 6e-9);
  const PIN* pin = FindPinNamed(c.pins.get(), "1");
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->signalName, "IN");
  EXPECT_EQ(pin->modelName, "sel1");
  EXPECT_DOUBLE_EQ(pin->rPin, 0.05);
  const PIN* power = FindPinNamed(c.pins.get(), "4");
  ASSERT_TRUE(power);
  // NA is recorded in a state beside the number, so the state is compared here and not rPin, whose
  // number means nothing for this pin.
  EXPECT_EQ(power->rPinState, kValueNA);
  // The total of 11 has to agree with the package model EVERYPKG, whose pin count and name list
  // are checked against 11 near the end of this test.
  int pins = 0;
  for (const PIN* p = c.pins.get(); p; p = p->next.get()) ++pins;
  EXPECT_EQ(pins, 11);
  const PINMPG* mapping = FindPinMappingNamed(c.pinMappings.get(), "4");
  ASSERT_TRUE(mapping);
  // NC stays in the record as the literal text of the column; it is not turned into a missing
  // reference.
  EXPECT_EQ(mapping->pulldownRef, "NC");
  EXPECT_EQ(mapping->pullupRef, "VDDBUS");
  // Testing that next is null also fixes the list at exactly one pair.
  ASSERT_TRUE(c.diffPins && !c.diffPins->next);
  EXPECT_EQ(c.diffPins->pinName, "2");
  EXPECT_EQ(c.diffPins->invPinName, "3");
  EXPECT_DOUBLE_EQ(c.diffPins->vdiff, 0.2);
  int seriesRows = 0;
  // Rows are recognised by pin1, so the loop does not rely on the order of the list. A row that
  // starts at neither 6 nor 8 fails in the else branch, and the count after the loop catches a
  // lost or an additional row.
  for (const SPINMPG* s = c.seriesPinMappings.get(); s; s = s->next.get()) {
    ++seriesRows;
    if (s->pin1 == "6") {
      EXPECT_EQ(s->pin2, "7");
      EXPECT_EQ(s->modelName, "sw1");
      EXPECT_EQ(s->functionTableGroup, "1");
    } else {
      EXPECT_EQ(s->pin1, "8");
      EXPECT_EQ(s->modelName, "ser1");
      EXPECT_EQ(s->functionTableGroup, "");
    }
  }
  EXPECT_EQ(seriesRows, 2);
  int groups = 0;
  for (const SSWCH* g = c.seriesSwitchGroups.get(); g; g = g->next.get()) {
    ++groups;
    // Either state is accepted, so the order of the two groups is left open; the streamed state
    // shows the offending text on failure. Both groups hold the name "1", the same function table
    // group that the row of pin 6 carries.
    EXPECT_TRUE(g->state == "On" || g->state == "Off") << g->state;
    EXPECT_EQ(g->names, std::vector<std::string>{"1"});
  }
  EXPECT_EQ(groups, 2);

  MSEL* selector = FindSelectorNamed(root->modelSelectors.get(), "sel1");
  ASSERT_TRUE(selector && selector->entries);
  // Flattening the linked entries into pairs lets one comparison cover their number, their order
  // and both texts.
  std::vector<std::pair<std::string, std::string>> entries;
  for (const MSELMDL* e = selector->entries.get(); e; e = e->next.get()) entries.emplace_back(e->modelName, e->description);
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{{"in1", "Input with the fast threshold"},
                                                                       {"in2", "Input with the slow threshold"}}));

  MDL* models = root->models.get();
  const MDL* in1 = FindModelNamed(models, "in1");
  // vinlValue is dereferenced below, so its presence is asserted first; a threshold that was not
  // given would have no value to compare.
  ASSERT_TRUE(in1 && in1->vinlValue && in1->temperatureRange && in1->gndClampReference && in1->gndClamp);
  EXPECT_EQ(in1->modelType, kModelInput);
  EXPECT_DOUBLE_EQ(*in1->vinlValue, 0.8);
  EXPECT_DOUBLE_EQ(in1->temperatureRange->max, 100);
  EXPECT_DOUBLE_EQ(in1->powerClampReference->typ, 3.3);
  EXPECT_EQ(CountTableRows(*in1->gndClamp), 3);
  EXPECT_DOUBLE_EQ(in1->gndClamp->first->typ, -0.1);
  ASSERT_TRUE(in1->addSubmodels);
  EXPECT_EQ(in1->addSubmodels->name, "clamp1");
  // The two input models attach a submodel with different modes, Non-Driving here and All for in2,
  // so a reader that stored one fixed mode would fail on one of them.
  EXPECT_EQ(in1->addSubmodels->mode, kAddSubmodelNonDriving);
  const MDL* in2 = FindModelNamed(models, "in2");
  ASSERT_TRUE(in2 && in2->modelSpec && in2->addSubmodels);
  EXPECT_EQ(in2->addSubmodels->mode, kAddSubmodelAll);
  int specValues = 0;
  // A slot stays empty unless the file gives that sub parameter, so counting filled slots tells
  // how many were given without naming which ones.
  for (const auto& slot : in2->modelSpec->slot)
    if (slot) ++specValues;
  EXPECT_EQ(specValues, 2);

  const MDL* out1 = FindModelNamed(models, "out1");
  ASSERT_TRUE(out1 && out1->vmeas && out1->rref && out1->ramp && out1->ramp->dvdtR && out1->pullup);
  EXPECT_EQ(out1->modelType, kModelOutput);
  EXPECT_DOUBLE_EQ(*out1->vmeas, 1.65);
  EXPECT_DOUBLE_EQ(*out1->rref, 50);
  EXPECT_DOUBLE_EQ(out1->pullupReference->typ, 3.3);
  // Reading through last instead of walking from first also checks that the tail pointer was moved
  // on as rows were appended.
  EXPECT_DOUBLE_EQ(out1->pullup->last->typ, -0.066);
  // The ramp keeps its two parts separately, 0.99 over 0.5 ns, and not their quotient, so each can
  // be compared with the file on its own.
  EXPECT_DOUBLE_EQ(out1->ramp->dvdtR->typDv, 0.99);
  EXPECT_DOUBLE_EQ(out1->ramp->dvdtR->typDt, 0.5e-9);
  ASSERT_TRUE(out1->risingWaveforms && out1->fallingWaveforms && out1->ttGnd);
  const WVFRM& rising = *out1->risingWaveforms.first;
  // The fixture values are tested for presence before they are read. That matters for vFixture,
  // where 0 is a value the file gives and differs from an absent one.
  ASSERT_TRUE(rising.rFixture && rising.vFixture);
  EXPECT_DOUBLE_EQ(*rising.rFixture, 50);
  EXPECT_DOUBLE_EQ(*rising.vFixture, 0);
  EXPECT_EQ(CountTableRows(rising.rows), 3);
  EXPECT_DOUBLE_EQ(rising.rows.last->typ, 1.65);
  EXPECT_DOUBLE_EQ(*out1->fallingWaveforms.first->vFixture, 3.3);
  EXPECT_DOUBLE_EQ(out1->ttGnd->typ, 1e-9);

  const MDL* term1 = FindModelNamed(models, "term1");
  ASSERT_TRUE(term1 && term1->rGnd && term1->cAc);
  EXPECT_DOUBLE_EQ(term1->rGnd->typ, 100);
  EXPECT_DOUBLE_EQ(term1->cAc->typ, 10e-12);

  const MDL* drv1 = FindModelNamed(models, "drv1");
  ASSERT_TRUE(drv1 && drv1->driverSchedule);
  // Names are gathered during the walk and compared after sorting, so the test accepts the
  // schedule entries in either order. Only the entry for out2 has its rise-on delay compared,
  // while the rise-off delay must be NA on both.
  std::vector<std::string> scheduled;
  for (const DRVSH* d = drv1->driverSchedule->first.get(); d; d = d->next.get()) {
    scheduled.push_back(d->modelName);
    ASSERT_TRUE(d->delays);
    EXPECT_EQ(d->delays->riseOffDlyState, kValueNA);
    if (d->modelName == "out2") {
      EXPECT_DOUBLE_EQ(d->delays->riseOnDly, 1e-9);
    }
  }
  // Without the sort the comparison would also demand a particular list order, which this test
  // does not want to fix.
  std::sort(scheduled.begin(), scheduled.end());
  EXPECT_EQ(scheduled, (std::vector<std::string>{"out1", "out2"}));

  const MDL* ser1 = FindModelNamed(models, "ser1");
  ASSERT_TRUE(ser1 && ser1->seriesOn && ser1->seriesOn->rSeries && ser1->seriesOn->lcSeries && ser1->seriesOn->seriesCurrent);
  EXPECT_DOUBLE_EQ(ser1->seriesOn->rSeries->typ, 10);
  EXPECT_DOUBLE_EQ(ser1->seriesOn->lcSeries->typ, 1e-9);
  EXPECT_EQ(CountTableRows(*ser1->seriesOn->seriesCurrent), 3);
  const MDL* sw1 = FindModelNamed(models, "sw1");
  // A switch model holds one record for each of its states, and each has its own series elements:
  // the MOSFET table is looked up under On, the 1 megohm resistance under Off.
  ASSERT_TRUE(sw1 && sw1->seriesOn && sw1->seriesOff && sw1->seriesOn->mosfets && sw1->seriesOff->rSeries);
  EXPECT_DOUBLE_EQ(*sw1->seriesOn->mosfets->vds, 1.0);
  EXPECT_EQ(CountTableRows(*sw1->seriesOn->mosfets->table), 2);
  EXPECT_DOUBLE_EQ(sw1->seriesOff->rSeries->typ, 1e6);

  SUBMDL* submodels = root->submodels.get();
  const SUBMDL* hold = FindSubmodelNamed(submodels, "hold1");
  ASSERT_TRUE(hold && hold->submodelSpec && hold->submodelSpec->vTriggerR && hold->pulldown && hold->ramp);
  EXPECT_DOUBLE_EQ(hold->submodelSpec->vTriggerR->typ, 2.0);
  // A trigger value was read from the same specification, so this shows that a sub parameter not
  // given stays empty beside one that was.
  EXPECT_FALSE(hold->submodelSpec->offDelay);
  const SUBMDL* clamp = FindSubmodelNamed(submodels, "clamp1");
  ASSERT_TRUE(clamp && clamp->gndPulseTable && clamp->powerPulseTable && clamp->gndClamp);
  EXPECT_EQ(CountTableRows(clamp->gndPulseTable.first->rows), 3);
  EXPECT_DOUBLE_EQ(clamp->powerPulseTable.first->rows.first->next->typ, -0.5);

  const PKGMDL* package = FindPackageModelNamed(root->packageModels.get(), "EVERYPKG");
  ASSERT_TRUE(package && package->resistanceMatrix && package->inductanceMatrix && package->capacitanceMatrix);
  EXPECT_EQ(package->oem, "Quasivolt");
  // pinCount is the declared number and pinNames the names actually read; they are filled from
  // different keywords, hence the two checks.
  EXPECT_EQ(package->pinCount, 11u);
  EXPECT_EQ(package->pinNames.size(), 11u);
  // The three matrices use three different types on purpose of coverage: banded with a bandwidth,
  // sparse and full, so one package exercises each way of giving rows.
  EXPECT_EQ(package->resistanceMatrix->eMatrixType, kMatrixBanded);
  EXPECT_EQ(package->resistanceMatrix->bandwidth, 1u);
  EXPECT_EQ(package->inductanceMatrix->eMatrixType, kMatrixSparse);
  EXPECT_EQ(package->capacitanceMatrix->eMatrixType, kMatrixFull);
}

// The file kind is passed in explicitly, and package models are found on the root itself, with no
// component needed.
TEST(IbisOwnFiles, PackageFileKeepsSectionsAndMatrices) {
  IbisParseLog(Own("packages.pkg"), kIbisFilePkg);
  IBIS* root = IBIS_GetCurrent();
  ASSERT_TRUE(root);
  const PKGMDL* sections = FindPackageModelNamed(root->packageModels.get(), "SECTIONS4");
  ASSERT_TRUE(sections);
  // This is the limit declared for a pin, not a count of what was read: Pin 1 below has only two
  // sections under a limit of 3.
  EXPECT_EQ(sections->numberOfSections, 3u);
  EXPECT_EQ(sections->pinNames, (std::vector<std::string>{"1", "2", "3", "4"}));
  // pinSections runs parallel to pinNames, one list head per pin. The size is asserted because the
  // lines below index it directly, up to [3].
  ASSERT_EQ(sections->pinSections.size(), 4u);
  // Pin 1: two sections, the first lumped with R, L and C.
  const SectionNode* n = sections->pinSections[0].get();
  ASSERT_TRUE(n && n->kind == kSectionRlc && n->section && n->section->r && n->section->len);
  EXPECT_DOUBLE_EQ(*n->section->len, 0);
  EXPECT_DOUBLE_EQ(*n->section->r, 0.1);
  // The last condition makes this the final node, so Pin 1 has exactly two sections.
  ASSERT_TRUE(n->next && n->next->section && n->next->section->l && !n->next->next);
  EXPECT_DOUBLE_EQ(*n->next->section->len, 0.5);
  EXPECT_DOUBLE_EQ(*n->next->section->l, 6e-9);
  // Pin 2: a section, a fork with one section, a resistor.
  n = sections->pinSections[1].get();
  // A fork is one node in the pin's list: its branch pointer leads to the sections inside it, and
  // its next pointer goes on with what follows the fork.
  ASSERT_TRUE(n && n->next && n->next->kind == kSectionFork && n->next->branch && n->next->next);
  EXPECT_DOUBLE_EQ(*n->next->branch->section->len, 0.3);
  EXPECT_DOUBLE_EQ(*n->next->next->section->r, 1);
  // A pin that has a name but no sections keeps its place in the vector with a null head, so the
  // indexes of the other pins do not shift.
  EXPECT_FALSE(sections->pinSections[3]);

  const PKGMDL* matrix = FindPackageModelNamed(root->packageModels.get(), "MATRIX3");
  ASSERT_TRUE(matrix && matrix->resistanceMatrix && matrix->inductanceMatrix && matrix->capacitanceMatrix);
  EXPECT_EQ(matrix->description, "Three pins coupled through full, banded and sparse matrices.");
  EXPECT_EQ(matrix->pinNames, (std::vector<std::string>{"A1", "A2", "B1"}));
  // Linear search by pin name. The return type is spelled out because the two return statements
  // have different types, ROW pointer and nullptr. The result points into the matrix and is null
  // for an unknown pin, so each caller asserts it before use.
  auto row = [](const MTX& m, const std::string& pin) -> const ROW* {
    for (const ROW* r = m.rows.get(); r; r = r->next.get())
      if (r->pin == pin) return r;
    return nullptr;
  };
  // Here the index counts from the row's own pin: Entry(0) is A2 with itself, 0.11, and Entry(1)
  // is A2 with the next pin, B1, 0.005.
  const ROW* r = row(*matrix->resistanceMatrix, "A2");
  ASSERT_TRUE(r && r->Entry(0) && r->Entry(1));
  EXPECT_DOUBLE_EQ(*r->Entry(0), 0.11);
  EXPECT_DOUBLE_EQ(*r->Entry(1), 0.005);
  // Sparse rows keep each value at its pin's column.
  const ROW* l = row(*matrix->inductanceMatrix, "A1");
  ASSERT_TRUE(l && l->Entry(0) && l->Entry(2));
  // A1 and A2 have no entry in the sparse matrix. The gap stays empty and is not filled with zero,
  // so a coupling not given can be told from one given as 0.
  EXPECT_FALSE(l->Entry(1));
  EXPECT_DOUBLE_EQ(*l->Entry(2), 0.5e-9);
  const ROW* c = row(*matrix->capacitanceMatrix, "A1");
  ASSERT_TRUE(c && c->Entry(0) && c->Entry(1) && c->Entry(2));
  // The coupling value is kept with its negative sign.
  EXPECT_DOUBLE_EQ(*c->Entry(1), -0.1e-12);
  EXPECT_EQ(matrix->capacitanceMatrix->rowCount, 3u);
}

// Reading the board also loads the component file named in its map, so this test depends on
// every_keyword.ibs as well as on board.ebd.
TEST(IbisOwnFiles, BoardFileKeepsPathsAndMap) {
  IbisParseLog(Own("board.ebd"), kIbisFileEbd);
  // The component file the map names was read into a root of its own, now the head.
  IBIS* root = IBIS_GetCurrent();
  // Two roots are chained: the head holds the component file and its next holds the board. Looking
  // for boards on the head would miss them.
  ASSERT_TRUE(root && root->components && root->next && root->next->boards);
  EXPECT_EQ(root->components->name, "EVERYCHIP");
  const EBDMDL& board = *root->next->boards;
  EXPECT_EQ(board.name, "BOARD1");
  ASSERT_EQ(board.pins.size(), 4u);
  EXPECT_EQ(board.pins[3].signalName, "POWER_3V3");
  ASSERT_TRUE(board.map && !board.map->next);
  EXPECT_EQ(board.map->designator, "U1");
  EXPECT_EQ(board.map->fileName, "every_keyword.ibs");
  EXPECT_EQ(board.map->component, "EVERYCHIP");
  // Each path element becomes a short text, so kinds, order and pin names are compared in one step
  // and a failure prints the whole path. The default case adds "?" so that an unexpected kind
  // shows as a mismatch instead of vanishing from the list.
  std::vector<std::string> kinds;
  ASSERT_TRUE(board.paths && board.paths->next && !board.paths->next->next);
  EXPECT_EQ(board.paths->name, "DATAPATH");
  for (const PathElement* e = board.paths->first.get(); e; e = e->next.get()) {
    switch (e->kind) {
      case kPathPin: kinds.push_back("Pin " + e->pinName); break;
      case kPathNode: kinds.push_back("Node " + e->designator + "." + e->pinName); break;
      case kPathFork: kinds.push_back("Fork"); break;
      case kPathSegment: kinds.push_back("Segment"); break;
      default: kinds.push_back("?"); break;
    }
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"Pin A1", "Segment", "Segment", "Fork", "Segment", "Node U1.1"}));
  // The path starts with Pin A1, so two steps of next reach the second segment, not the third.
  const PathElement* second = board.paths->first->next->next.get();
  ASSERT_TRUE(second->section && second->section->r && second->section->len);
  EXPECT_DOUBLE_EQ(*second->section->len, 1.5);
  EXPECT_DOUBLE_EQ(*second->section->r, 0.1);
}

}  // namespace
}  // namespace qv::test
