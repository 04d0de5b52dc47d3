#pragma once
// The digital pass of the circuit compiler: every digital part of the compiled circuit
// becomes one primitive of the store, with its pins packed into the pin list, its kind
// records, and the driver and fan-out lists of every node. The compiler describes each part
// in a DigitalPartInput (it resolves models and expands attributes; this layer does not
// know the compiler's records).
#include <functional>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

struct ModelInstance;

struct DigitalPartInput {
  const void* part = nullptr;     // the compiled part (messages)
  std::string name;               // its scoped name (warnings)
  int type = 0;                   // electrical type
  int inputCount = 0;             // component counts: inputs (group size for AO..OAI)
  int outputCount = 0;
  std::vector<int> pins;          // digital node number of every pin; 0 when unconnected
  std::vector<std::string> pinNames;
  std::vector<char> pinKinds;     // PINDLY: 'i' path input, 'e' enable, 'r' reference, 'o'
  ModelInstance* timingModel = nullptr;
  ModelInstance* ioModel = nullptr;
  int delaySelect = 2;            // MNTYMXDLY or DIGMNTYMX
  int ioLevel = 2;                // IO_LEVEL or DIGIOLVL
  bool interfaceGate = false;     // ISDTOA begins with "T"
  std::string statement;          // LOGIC, PINDELAY, CONSTRAINT or the STIM commands
  std::string format;             // STIM: FORMAT
  std::string timeStep;           // STIM: TIMESTEP
  double seed = 0;                // STIM: SEED
  std::string fileName;           // FSTIM: the resolved stimulus file
  std::string signalNames;        // FSTIM: SIGNAMES (blank-separated)
  std::function<int()> switchPosition;  // DIGITAL SWITCH: its position (1 up, 0 down) now
};

struct DigitalCircuitInput {
  int nodeCount = 0;                   // digital nodes 1..nodeCount
  std::vector<std::string> nodeNames;  // by node number (warnings)
  int highNode = -1, lowNode = -1, unknownNode = -1;
  std::vector<DigitalPartInput> parts;
};

// Builds the store from the parts (replacing any earlier one) and initialises the digital
// devices. 0, 15055 after a reported error, 15002 when out of memory.
MessageId BuildDigitalNetlist(const DigitalCircuitInput& input);

// Start of a run: node states, flip-flops, pin delays, constraints and counters reset; the
// delays resolved for the run's tick.
MessageId InitDigitalDevices(bool full);

}  // namespace qv
