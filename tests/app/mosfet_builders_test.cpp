// Building MOSFETs from netlists: instance values with their nominal copies, internal
// nodes behind series resistances, the level of the model, binned model families, and the
// levels whose laws are not built yet.
#include <gtest/gtest.h>

#include <string>

#include "circuit/circuit_element.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "tests/app/compiled_circuit_fixture.h"

namespace qv {
namespace {

class MosfetBuildTest : public test::CompiledCircuitTest {
 protected:
  Mosfet& Device(int index = 0) {
    auto it = Devices<Mosfet>(DeviceKind::Mosfet).begin();
    for (int i = 0; i < index; ++i) ++it;
    return **it;
  }
  MessageId Build(const std::string& parts, const std::string& models) {
    return CompileText("m\nVD D 0 1\nVG G 0 1\n" + parts + models + "\n.END\n");
  }
};

TEST_F(MosfetBuildTest, ValueTextFillsTheInstanceAndItsSizes) {
  ASSERT_EQ(Build("M1 D G 0 0 NM M=2 L=1U W=10U AD=5P AS=6P PD=7U PS=8U NRD=2 OFF IC=1,2,3\n",
                  ".MODEL NM NMOS(LEVEL=1)"),
            kMsgOk)
      << Messages();
  const Mosfet& m = Device();
  EXPECT_DOUBLE_EQ(m.m, 2.0);
  EXPECT_DOUBLE_EQ(m.l, 1e-6);
  EXPECT_DOUBLE_EQ(m.w, 10e-6);
  EXPECT_DOUBLE_EQ(m.ad, 5e-12);
  EXPECT_DOUBLE_EQ(m.as, 6e-12);
  EXPECT_DOUBLE_EQ(m.pd, 7e-6);
  EXPECT_DOUBLE_EQ(m.ps, 8e-6);
  EXPECT_DOUBLE_EQ(m.nrd, 2.0);
  EXPECT_DOUBLE_EQ(m.nrs, 1.0);  // not given: one square
  EXPECT_EQ(m.off, 1);
  EXPECT_EQ(m.icGiven, 1);
  EXPECT_DOUBLE_EQ(m.icVds, 1.0);
  EXPECT_DOUBLE_EQ(m.icVgs, 2.0);
  EXPECT_DOUBLE_EQ(m.icVbs, 3.0);
  EXPECT_DOUBLE_EQ(m.mode, 1.0);
}

// A series resistance (the model's, or its sheet resistance times the instance's squares)
// puts an internal node behind the pin; RD=0 with RSH=20 and NRD=0 puts none.
TEST_F(MosfetBuildTest, InternalNodesStandBehindSeriesResistances) {
  ASSERT_EQ(Build("M1 D G 0 0 RD10\nM2 D G 0 0 SHEET NRD=0 NRS=2\n",
                  ".MODEL RD10 NMOS(LEVEL=1 RD=10)\n.MODEL SHEET NMOS(LEVEL=1 RSH=20)"),
            kMsgOk)
      << Messages();
  const Mosfet& a = Device(0);
  EXPECT_NE(a.drainPrimeNode, a.drainNode);
  EXPECT_EQ(a.sourcePrimeNode, a.sourceNode);
  EXPECT_EQ(a.gatePrimeNode, a.gateNode);
  EXPECT_EQ(a.bulkPrimeNode, a.bulkNode);
  const Mosfet& b = Device(1);
  EXPECT_EQ(b.drainPrimeNode, b.drainNode);
  EXPECT_NE(b.sourcePrimeNode, b.sourceNode);
}

TEST_F(MosfetBuildTest, TheModelLevelSelectsTheLaw) {
  ASSERT_EQ(Build("M1 D G 0 0 L1\nM2 D G 0 0 L2\nM3 D G 0 0 L3\nM4 D G 0 0 L0\n",
                  ".MODEL L1 NMOS(LEVEL=1)\n.MODEL L2 NMOS(LEVEL=2)\n.MODEL L3 PMOS(LEVEL=3)\n.MODEL L0 NMOS"),
            kMsgOk)
      << Messages();
  EXPECT_EQ(Device(0).level, 1);
  EXPECT_EQ(Device(1).level, 2);
  EXPECT_EQ(Device(2).level, 3);
  EXPECT_EQ(Device(3).level, 1);  // LEVEL not given
  EXPECT_DOUBLE_EQ(Device(2).header.model->working.values[kMPolarity], -1.0);
}

// A binned family NCH.n: the bin whose L and W range holds the instance's sizes is taken;
// sizes no bin holds are reported with the family's names.
const char* const kBins =
    ".MODEL NCH.1 NMOS(LEVEL=49 LMIN=0.5u LMAX=1u WMIN=1u WMAX=10u)\n"
    ".MODEL NCH.2 NMOS(LEVEL=49 LMIN=1u LMAX=2u WMIN=1u WMAX=10u)";

TEST_F(MosfetBuildTest, BinnedFamiliesPickTheBinOfTheSizes) {
  ASSERT_EQ(Build("M1 D G 0 0 NCH L=1.5U W=5U\n", kBins), kMsgOk) << Messages();
  const Mosfet& d = Device(0);
  EXPECT_EQ(d.level, 8);
  const int lmin = FindModelParameter(kModelBsim3N, "LMIN");
  EXPECT_DOUBLE_EQ(d.header.model->working.values[static_cast<std::size_t>(lmin)], 1e-6);  // NCH.2
}

TEST_F(MosfetBuildTest, SizesNoBinHoldsAreReportedWithTheFamily) {
  EXPECT_EQ(Build("M1 D G 0 0 NCH L=3U W=5U\n", kBins), kMsgAlreadyReported);
  const std::string text = Messages();
  EXPECT_NE(text.find("Missing model statement 'NCH' L=3e-06 W=5e-06. Found Similar Matches."), std::string::npos)
      << text;
  EXPECT_NE(text.find("NCH.1"), std::string::npos) << text;
  EXPECT_NE(text.find("NCH.2"), std::string::npos) << text;
}

// An M part takes an NMOS or a PMOS model whatever its letter made it, and becomes a part
// of the model's type (so does a four-pin Q part with a PNP model: PNP4).
TEST_F(MosfetBuildTest, PartsTakeTheTypeOfTheirModel) {
  ASSERT_EQ(Build("M1 D G 0 0 NM\nM2 D G 0 0 PM\nQ1 D G 0 0 QP\n",
                  ".MODEL NM NMOS\n.MODEL PM PMOS\n.MODEL QP PNP"),
            kMsgOk)
      << Messages();
  EXPECT_EQ(Device(0).header.part->deviceKind, 9);  // NMOS
  EXPECT_EQ(Device(1).header.part->deviceKind, 8);  // PMOS
  EXPECT_DOUBLE_EQ(Device(1).header.model->working.values[kMPolarity], -1.0);
  const Bjt& q = **Devices<Bjt>(DeviceKind::Bjt).begin();
  EXPECT_EQ(q.header.part->deviceKind, 38);  // PNP4
  EXPECT_DOUBLE_EQ(q.polarity, -1.0);
}

// LEVEL=5 builds a BSIM2 instance with its record; a PMOS model gives it polarity -1 in
// the BSIM2 slot.
TEST_F(MosfetBuildTest, Level5PartsBuildAsBsim2) {
  ASSERT_EQ(Build("M1 D G 0 0 B2\nM2 D G 0 0 P2\n", ".MODEL B2 NMOS(LEVEL=5)\n.MODEL P2 PMOS(LEVEL=5)"), kMsgOk)
      << Messages();
  EXPECT_EQ(Device(0).level, 5);
  EXPECT_NE(Device(0).bsim12, nullptr);
  EXPECT_EQ(Device(1).header.model->type, kModelBsim2P);
  EXPECT_EQ(Device(1).header.part->deviceKind, 8);  // PMOS
}

}  // namespace
}  // namespace qv
