/*
 * Packs the digital parts of a circuit into the flat arrays of the store. The first pass over the
 * parts writes each primitive's pins, delays and kind records; later passes read the finished pin
 * list to derive the output slots, the drivers of each node and the primitives each node feeds. A
 * primitive's pin entries end with a trailer word, the number of outputs just before it, and the
 * later passes depend on that word being right. Primitives, pin entries and nodes are numbered
 * from 1, with 0 for an unconnected pin. A successful build ends by initialising the devices for a
 * run.
 */
#include "digital/digital_netlist.h"

#include <algorithm>
#include <map>
#include <new>

#include "devices/model_type_table.h"
#include "digital/digital_records.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/flip_flops.h"
#include "digital/node_resolution.h"
#include "digital/statement_primitives.h"
#include "digital/stimulus.h"
#include "digital/time_base.h"

namespace qv {
namespace {

// Model type of each digital electrical type (-1: none).
int ModelTypeOf(int type) {
  // The range tests rely on the type constants being numbered in this order; a type inserted
  // inside a range takes that range's model.
  if (type >= kBufType && type <= kNxorType) return kUgateModel;
  if (type >= kAoType && type <= kOaiType) return kUgateModel;
  if (type >= kBuf3Type && type <= kNxor3Type) return kUtgateModel;
  if (type == kJkffType || type == kDffType) return kUeffModel;
  if (type == kSrffType || type == kDlatchType) return kUgffModel;
  if (type == kDelayLineType) return kUdlyModel;
  if (type >= kPlandType && type <= kPlnxorcType) return kUpldModel;
  if (type == kRomType) return kUromModel;
  if (type == kRamType) return kUramModel;
  if (type == kNbtgType || type == kPbtgType) return kUbgtModel;
  if (type == kLogicExpType) return kUgateModel;
  if (type == kDigitalToAnalog) return kDinputModel;
  if (type == kAnalogToDigital) return kDoutputModel;
  if (type == kAdcType) return kUadcModel;
  if (type == kDacType) return kUdacModel;
  return kNoModelType;
}

bool IsAndOr(int type) { return type >= kAoType && type <= kOaiType; }
bool IsFlipFlop(int type) { return type >= kJkffType && type <= kDlatchType; }

// Numbers outside 1 .. nodeCount become 0, which the driver and fan-out passes skip.
int Node(int pin, int nodeCount) { return pin >= 1 && pin <= nodeCount ? pin : 0; }

template <typename T>
void Size(std::vector<T>& v, std::size_t n, T value = T{}) {
  v.assign(n, value);
}

// The signal name of every pin of a file stimulus: the SIGNAMES words in order, then the
// names of the pins' nodes.
std::vector<std::string> FileSignalNames(const DigitalPartInput& part, const std::vector<std::string>& nodeNames) {
  std::vector<std::string> names;
  std::string word;
  // The loop runs one step past the text, where a blank stands in, so that the last word is stored
  // too. Runs of separators yield no empty names.
  for (std::size_t i = 0; i <= part.signalNames.size(); ++i) {
    const char c = i < part.signalNames.size() ? part.signalNames[i] : ' ';
    if (c == ' ' || c == '\t' || c == ',') {
      if (!word.empty()) names.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  // With the words "A,B" and three pins, the third pin takes the name of its node, or an empty
  // name if it is unconnected.
  for (std::size_t i = names.size(); i < part.pins.size(); ++i) {
    const int node = part.pins[i];
    names.push_back(node > 0 && static_cast<std::size_t>(node) < nodeNames.size() ? nodeNames[node] : std::string());
  }
  // Words beyond the number of pins are cut off, so the result matches the pins one to one.
  names.resize(part.pins.size());
  return names;
}

}  // namespace

MessageId BuildDigitalNetlist(const DigitalCircuitInput& input) {
  FreeDigitalStore();
  FreeStimulusTable();
  DigitalStore& d = Digital();
  try {
    const int count = static_cast<int>(input.parts.size());
    int constraints = 0;
    std::size_t pinEntries = 0;
    for (const DigitalPartInput& part : input.parts) {
      // One entry per pin plus the trailer. AND-OR kinds add their group size and group count, and
      // a constraint adds a node of its own. These sums must follow the writes in the loop below,
      // which does not check the list's size.
      pinEntries += part.pins.size() + 1;
      if (IsAndOr(part.type)) pinEntries += 2;
      if (part.type == kConstraintType) {
        ++constraints;
        ++pinEntries;
      }
    }
    d.primitiveCount = count;
    // Constraint nodes are numbered after those of the circuit: with 10 nodes and two constraints
    // they are 11 and 12. Pins are checked against the circuit's own count and so cannot name
    // them.
    d.nodeCount = input.nodeCount + constraints;
    // Two entries more than the count: index 0 is unused, and the one past the last holds the end
    // of the lists.
    const std::size_t primitives = static_cast<std::size_t>(count) + 2;
    const std::size_t nodes = static_cast<std::size_t>(d.nodeCount) + 2;
    Size(d.prim, primitives + 1);
    Size<const void*>(d.parts, primitives, nullptr);
    Size(d.partNames, primitives);
    Size<ModelInstance*>(d.timingModels, primitives, nullptr);
    Size<ModelInstance*>(d.ioModels, primitives, nullptr);
    Size(d.ioLevel, primitives, static_cast<std::int16_t>(2));
    Size(d.interfaceGate, primitives);
    Size(d.savedLowStrength, primitives);
    Size(d.savedHighStrength, primitives);
    d.pinList.assign(pinEntries + 3, 0);
    for (auto* v : {&d.states, &d.previousStates, &d.projectedStates, &d.savedStates, &d.savedPreviousStates,
                    &d.savedProjectedStates, &d.displayStates})
      Size(*v, nodes, static_cast<std::int16_t>(kStateXStrong));
    d.displayStates[0] = -1;
    Size(d.nodeToAnalog, nodes);
    Size(d.changedPosition, nodes, -1);
    d.nodeNames = input.nodeNames;
    d.nodeNames.resize(nodes);
    d.changedNodes.reserve(kLogGrowth);
    d.transitionLog.reserve(kLogGrowth);
    d.resolutionLog.reserve(kLogGrowth);
    d.highNode = input.highNode;
    d.lowNode = input.lowNode;
    d.unknownNode = input.unknownNode;

    // The primitives and their pin entries.
    int k = 1;  // pin-list position (entry 0 unused)
    int nextConstraintNode = input.nodeCount;
    // Where the delay block of each timing model starts. The model type is part of the key because
    // it sets the number of delays in the block.
    std::map<std::pair<const ModelInstance*, int>, std::int32_t> sharedDelays;
    for (int p = 1; p <= count; ++p) {
      const DigitalPartInput& part = input.parts[static_cast<std::size_t>(p - 1)];
      const int type = part.type;
      d.prim[p].type = static_cast<std::int16_t>(type);
      d.parts[p] = part.part;
      d.partNames[p] = part.name;
      const int modelType = ModelTypeOf(type);
      d.prim[p].modelType = static_cast<std::int16_t>(modelType);
      d.timingModels[p] = part.timingModel;
      d.ioModels[p] = part.ioModel;
      d.prim[p].delaySelect = static_cast<std::int16_t>(part.delaySelect);
      d.ioLevel[p] = static_cast<std::int16_t>(part.ioLevel);
      d.interfaceGate[p] = part.interfaceGate ? 1 : 0;
      // This is the start of a new block at the end of the delays; it is replaced below if the
      // model already has one.
      d.prim[p].delayStart = static_cast<std::int32_t>(d.delays.size());
      if (modelType != kNoModelType && part.timingModel) {
        const int params = ModelTypeTable[modelType].slotCount;
        d.prim[p].delayCount = params;
        // Primitives of one timing model share its delays (the same ticks for all of
        // them: one block stays in the cache however many there are). An interface gate
        // loses its I/O model's switching times and keeps a block of its own.
        const auto key = std::make_pair(part.timingModel, modelType);
        // For an interface gate the search is skipped and its block is not entered in the map
        // either, so no later primitive can share it.
        const auto shared = part.interfaceGate ? sharedDelays.end() : sharedDelays.find(key);
        if (shared != sharedDelays.end()) {
          d.prim[p].delayStart = shared->second;
        } else {
          if (!part.interfaceGate) sharedDelays.emplace(key, d.prim[p].delayStart);
          d.delays.resize(d.delays.size() + static_cast<std::size_t>(params), 0);
        }
      }
      d.prim[p].pinStart = k;
      const int pinCount = static_cast<int>(part.pins.size());
      for (int i = 0; i < pinCount; ++i) {
        // A programmable array's row names a complemented input by its negated node.
        const int pin = part.pins[i];
        // The sign is kept apart from the range check: -5 becomes -5 if node 5 exists, otherwise
        // 0.
        d.pinList[static_cast<std::size_t>(k++)] = pin < 0 ? -Node(-pin, input.nodeCount) : Node(pin, input.nodeCount);
      }
      // By default the last pin is the only output.
      int trailer = 1;
      if (IsFlipFlop(type)) {
        // Outputs are counted backward from the trailer, so after the swap the first one counted
        // is the next-to-last pin of the part. The part must have at least two pins.
        std::swap(d.pinList[static_cast<std::size_t>(k - 1)], d.pinList[static_cast<std::size_t>(k - 2)]);
        trailer = 2;
        FlipFlopRecord record;
        record.primitive = p;
        d.prim[p].privateIndex = static_cast<std::int32_t>(d.flipFlops.size());
        d.flipFlops.push_back(record);
      } else if (IsAndOr(type)) {
        // The group words go between the inputs and the output, so that the output still stands
        // just before the trailer. Pins a b c d y with group size 2 become a b c d 2 2 y 1, the
        // second 2 being (5 - 1) / 2. The lower limit of 1 prevents a division by zero.
        const int size = std::max(1, part.inputCount);
        const int output = d.pinList[static_cast<std::size_t>(k - 1)];
        d.pinList[static_cast<std::size_t>(k - 1)] = size;
        d.pinList[static_cast<std::size_t>(k++)] = (pinCount - 1) / size;
        d.pinList[static_cast<std::size_t>(k++)] = output;
      } else if (IsStimulusType(type)) {
        // A stimulus has no inputs, so each of its pins counts as an output.
        trailer = pinCount;
      } else if (type == kAdcType) {
        trailer = std::max(0, pinCount - 1);  // every pin after the convert input drives
      } else if (type == kDacType) {
        trailer = 0;  // inputs only: the output is analog
      } else if (type == kLogicExpType || type == kPinDelayType) {
        trailer = part.outputCount;
      } else if (type == kConstraintType) {
        // The added node is the constraint's single output, as the trailer stays 1; the part's own
        // pins are therefore all inputs.
        d.pinList[static_cast<std::size_t>(k++)] = ++nextConstraintNode;
      }
      d.pinList[static_cast<std::size_t>(k++)] = trailer;
      // Kind records of the statement primitives.
      MessageId r = 0;
      if (type == kStimType || type == kDigitalSwitchType || type == kDigitalStateType)
        r = ParseStimCommands(part.part, p, part.statement, part.format, part.timeStep, pinCount);
      else if (type == kFstimType)
        r = ReadStimulusFile(part.part, p, part.fileName, FileSignalNames(part, input.nodeNames));
      else if (type == kLogicExpType)
        r = BuildLogicExpression(p, part);
      else if (type == kPinDelayType)
        r = BuildPinDelay(p, part);
      else if (type == kConstraintType)
        r = BuildConstraint(p, part);
      // Both lines take the last stimulus entry as the one of this part, so they must come before
      // the next part is read.
      if (type == kStimType && !Stimuli().entries.empty()) Stimuli().entries.back().seed = part.seed;
      if (type == kDigitalSwitchType && !r) Stimuli().entries.back().switchPosition = part.switchPosition;
      if (r) return r;
    }
    // The entry past the last primitive closes the list, so the last primitive's pins also end
    // where the next start lies.
    d.prim[static_cast<std::size_t>(count) + 1].pinStart = k;

    ComputeDriveStrengths();

    // Output slots.
    int slots = 0;
    for (int p = 1; p <= count; ++p) {
      const int outputs = OutputCount(d, p);
      slots += outputs;
      // A running total: primitives with 1 and 2 outputs get 1 and 3, so the slots of each are the
      // last ones up to its own total.
      d.prim[p].outputEnd = slots;
      // Each pair of outputs is compared once, to mark a primitive that has two of them on the
      // same node.
      const int trailer = TrailerIndex(d, p);
      for (int i = 1; i <= outputs; ++i)
        for (int j = i + 1; j <= outputs; ++j)
          if (d.pinList[trailer - i] == d.pinList[trailer - j]) d.prim[p].sharedOutputNode = true;
    }
    d.outputSlotCount = slots;
    const std::size_t slotSize = static_cast<std::size_t>(slots) + 2;
    Size(d.outputs, slotSize);

    // Driver lists: every output entry of every primitive; at least one slot per node.
    std::vector<int> counts(nodes, 0);
    for (int p = 1; p <= count; ++p) {
      const int trailer = TrailerIndex(d, p);
      for (int i = 1; i <= d.pinList[trailer]; ++i) {
        const int n = d.pinList[trailer - i];
        if (n >= 1 && n <= d.nodeCount) ++counts[n];
      }
    }
    Size(d.nodeDriverStart, nodes);
    Size(d.driverCounts, nodes);
    int total = 0;
    // Turns the counts into start positions. Counts of 2, 0 and 1 give the starts 0, 2 and 3 and a
    // total of 4: the node without a driver still takes one slot, which stays 0, and driverCounts
    // keeps its true count of 0.
    for (int n = 1; n <= d.nodeCount; ++n) {
      d.nodeDriverStart[n] = total;
      d.driverCounts[n] = counts[n];
      total += std::max(1, counts[n]);
    }
    d.nodeDriverStart[static_cast<std::size_t>(d.nodeCount) + 1] = total;
    Size(d.nodeDrivers, static_cast<std::size_t>(total) + 2);
    Size(d.nodeDriverTypes, static_cast<std::size_t>(total) + 2);
    std::vector<int> fill(nodes, 0);
    for (int p = 1; p <= count; ++p) {
      const int trailer = TrailerIndex(d, p);
      const int outputs = d.pinList[trailer];
      // Counting down visits the outputs in pin order. With the primitives taken in ascending
      // order, each node's drivers are listed by rising primitive number, and a primitive with two
      // outputs on one node is listed twice.
      for (int i = outputs; i >= 1; --i) {
        const int n = d.pinList[trailer - i];
        if (n < 1 || n > d.nodeCount) continue;
        const int slot = d.nodeDriverStart[n] + fill[n]++;
        d.nodeDrivers[slot] = p;
        d.nodeDriverTypes[slot] = d.prim[p].type;
      }
    }

    // Fan-out lists: every input entry (absolute node numbers; not the AND-OR group words).
    std::fill(counts.begin(), counts.end(), 0);
    // Used for both counting and filling, so the two passes see the same entries and the slots
    // cannot overrun.
    auto forInputs = [&](int p, auto visit) {
      const int first = d.prim[p].pinStart;
      int last = InputEnd(d, p) - 1;
      // The group size and group count stand after the inputs and would otherwise be read as node
      // numbers.
      if (IsAndOr(d.prim[p].type)) last -= 2;
      for (int e = first; e <= last; ++e) visit(std::abs(d.pinList[e]));
    };
    for (int p = 1; p <= count; ++p)
      forInputs(p, [&](int n) {
        if (n >= 1 && n <= d.nodeCount) ++counts[n];
      });
    Size(d.nodeFanoutStart, nodes);
    total = 0;
    for (int n = 1; n <= d.nodeCount; ++n) {
      d.nodeFanoutStart[n] = total;
      total += std::max(1, counts[n]);
    }
    d.nodeFanoutStart[static_cast<std::size_t>(d.nodeCount) + 1] = total;
    Size(d.nodeFanout, static_cast<std::size_t>(total) + 2);
    std::fill(fill.begin(), fill.end(), 0);
    std::vector<int> lastListed(nodes, 0);  // primitives come in order: a repeat is the last one
    for (int p = 1; p <= count; ++p)
      forInputs(p, [&](int n) {
        if (n < 1 || n > d.nodeCount) return;
        const bool listed = lastListed[n] == p;
        lastListed[n] = p;
        // A repeated input keeps its counted slot but writes 0 there: if both inputs of primitive
        // 7 are on node 3, that node's slots hold 7 and 0. Readers must skip the zeros, which also
        // fill the slot of a node that feeds nothing.
        d.nodeFanout[d.nodeFanoutStart[n] + fill[n]++] = listed ? 0 : p;
      });

    Size(d.invertingTypes, 160);
    for (int t : {59, 61, 63, 65, 67, 69, 71, 73, 76, 77, 79, 81, 83, 85}) d.invertingTypes[t] = 1;
  } catch (const std::bad_alloc&) {
    // A half-built store is dropped, so its counts cannot outlive arrays that were not allocated.
    FreeDigitalStore();
    return kMsgOutOfMemory;
  }
  return InitDigitalDevices(true);
}

MessageId InitDigitalDevices(bool full) {
  DigitalStore& d = Digital();
  DigitalRunState& run = DigitalRun();
  // Without `full` this loop and the pin-delay reset are skipped, while the counters, output
  // ticks, constraints and logs start afresh either way. The second bound covers a store whose
  // arrays are still empty.
  if (full)
    for (int n = 0; n <= d.nodeCount && n < static_cast<int>(d.states.size()); ++n)
      d.states[n] = d.previousStates[n] = d.projectedStates[n] = kStateXStrong;
  run.acceptedPoints = 0;
  run.eventsTaken = 0;
  run.transitionLogging = true;
  run.dcSolution = false;
  // Without an installed callback, inertial cancellation is on.
  run.inertial = !run.inertialCancellation || run.inertialCancellation();
  // Ticks count from the start of a run, so those of an earlier run would mean nothing in this
  // one.
  for (OutputSlot& slot : d.outputs) slot.scheduledTick = 0;
  ResolveDigitalDelays();
  InitDigitalNodeStates(full);
  InitFlipFlopStates(full);
  if (full) ResetPinDelays();
  ResetConstraints();
  ClearChangedNodes();
  return ResetDigitalMarks();
}

}  // namespace qv
