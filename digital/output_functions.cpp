/*
 * Works out the value that one output of a primitive should take from the present node states.
 * PrimitiveOutput starts from the nominal strengths, lets an enable input take them away, finds
 * the level according to the primitive's type and packs level and strength into one state. Simple
 * gates use the shared reductions, while expressions, pin delays and constraints go to their own
 * evaluators. The strengths go back to the caller through low and high.
 */
#include "digital/output_functions.h"

#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/logic_reductions.h"
#include "expr/logic_tables.h"

namespace qv {
namespace {

int WithStrength(int level, int low, int high) {
  // A level whose final level is not '0', 'X' included, takes the high strength.
  return MakeState(level, FinalLevelOfState(level) == kLevel0 ? low : high);
}

// BUF and INV read their first input's level; 'X' without strength or at 'X'.
int FirstInputLevel(int node) {
  const DigitalStore& d = Digital();
  if (node < 1 || node > d.nodeCount) return kLevelX;
  const int state = d.states[node];
  // Unlike InputLevel, this lets a 'Z' with strength through unchanged.
  return HasStrength(state) ? LevelOf(state) : kLevelX;
}

int XorOf(int a, int b) { return kLogicXor[a & 7][b & 7]; }

}  // namespace

OutputResult PrimitiveOutput(int p, int type, int modelType, int k, int outputCount, int tick, int changedNode,
                             int& low, int& high) {
  (void)outputCount;
  const DigitalStore& d = Digital();
  OutputResult r;
  // The working strengths may be the zeros of an earlier disabled evaluation; starting from them
  // would keep a three-state gate off after its enable returns.
  low = d.prim[p].nominalLow;
  high = d.prim[p].nominalHigh;
  const int first = d.prim[p].pinStart;
  int last = InputEnd(d, p) - 1;  // the last input entry
  const std::int32_t* pins = d.pinList.data();
  if (modelType == kUtgateModel) {
    // The last input is the enable.
    const int enable = pins[last];
    const int state = enable >= 1 && enable <= d.nodeCount ? d.states[enable] : kStateXStrong;
    // Only a '1' with strength enables the gate; an edge or 'X' does not. The level is still
    // computed below but carries strength 0.
    if (!(HasStrength(state) && LevelOf(state) == kLevel1)) low = high = 0;
    // The enable must not take part in the gate's own reduction.
    --last;
  } else if (modelType == kUdlyModel) {
    // A delay passes on its first input whatever its type says, so the switch is skipped.
    r.value = WithStrength(FirstInputLevel(pins[first]), low, high);
    return r;
  }
  int level = kLevelQuery;
  switch (type) {
    case kBufType: case kBuf3Type:
      level = FirstInputLevel(pins[first]);
      break;
    case kInvType: case kInv3Type:
      level = InvertedLevelTable[FirstInputLevel(pins[first])];
      break;
    case kAndType: case kNandType: case kAnd3Type: case kNand3Type:
      level = AndLevels(first, last, type);
      break;
    case kOrType: case kNorType: case kOr3Type: case kNor3Type:
      level = OrLevels(first, last, type);
      break;
    case kXorType: case kNxorType: case kXor3Type: case kNxor3Type:
      level = XorOf(InputLevel(pins[first]), InputLevel(pins[first + 1]));
      if (type == kNxorType || type == kNxor3Type) level = InvertedLevelTable[level];
      break;
    case kAoType: case kAoiType: case kOaType: case kOaiType: {
      // inputs, group size, group count, output
      const int size = pins[last - 1], groups = pins[last];
      const bool andOr = type == kAoType || type == kAoiType;
      // Starts from the level that leaves the combination unchanged: '0' for ORing the groups, '1'
      // for ANDing them.
      level = andOr ? kLevel0 : kLevel1;
      for (int g = 0; g < groups; ++g) {
        // With first 10, size 2 and 3 groups, the groups are entries 10-11, 12-13 and 14-15,
        // followed by the size at 16 and the count at 17.
        const int a = first + g * size, b = a + size - 1;
        // The plain AND and OR types keep each group uncomplemented; the inverting forms are
        // complemented once, after the loop.
        if (andOr) level = kLogicOr[level][AndLevels(a, b, kAndType)];
        else level = kLogicAnd[level][OrLevels(a, b, kOrType)];
      }
      if (type == kAoiType || type == kOaiType) level = InvertedLevelTable[level];
      break;
    }
    case kPullupType:
      level = kLevel1;
      break;
    case kPulldownType:
      level = kLevel0;
      break;
    case kPlandType: case kPlnandType: case kPlandcType: case kPlnandcType:
      level = PldAndLevels(first, last, type);
      break;
    case kPlorType: case kPlnorType: case kPlorcType: case kPlnorcType:
      level = PldOrLevels(first, last, type);
      break;
    case kPlxorType: case kPlnxorType: case kPlxorcType: case kPlnxorcType:
      // InputLevel also accepts the negative entries of programmable arrays and complements them.
      level = XorOf(InputLevel(pins[first]), InputLevel(pins[first + 1]));
      if (type == kPlnxorType || type == kPlnxorcType) level = InvertedLevelTable[level];
      break;
    case kLogicExpType:
      level = LogicExpressionOutput(p, k);
      break;
    case kPinDelayType:
      // Returns directly because the evaluator sets the value and the strengths itself.
      return PinDelayOutput(p, k, tick, changedNode, low, high);
    case kConstraintType:
      // Called for its checks alone; the output level is '1' whatever they find.
      ConstraintOutput(p, tick, changedNode);
      level = kLevel1;
      break;
    default:
      level = kLevelQuery;
      break;
  }
  r.value = WithStrength(level, low, high);
  return r;
}

}  // namespace qv
