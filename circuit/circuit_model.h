#pragma once
// The engine half of a circuit document: its element list, grid texts, pages, the
// results of node numbering and the factories that create records with their defaults.
// The document classes build on this record; views attach to them later.
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "circuit/circuit_element.h"
#include "circuit/font_spec.h"
#include "circuit/node_tables.h"

namespace qv {

inline constexpr int kWindowKindSchematic = 1;

// View flags of a schematic that decide automatic renumbering.
inline constexpr unsigned kViewNodeNumbers = 1;
inline constexpr unsigned kViewNodeVoltages = 2;

class CircuitModel;

// The editor services every new circuit starts with (the engine's start-up installs them).
struct CircuitModelServices {
  std::function<void(CircuitModel&, bool fullCleanup)> wireCleanup;
};
CircuitModelServices& DefaultCircuitModelServices();

class CircuitModel {
 public:
  CircuitModel() : wireCleanup(DefaultCircuitModelServices().wireCleanup) {}
  virtual ~CircuitModel() = default;
  CircuitModel(const CircuitModel&) = delete;
  CircuitModel& operator=(const CircuitModel&) = delete;

  // Factories: null when memory is exhausted (the caller reports 15002).
  virtual CircuitElement* NewElement();
  virtual GridTextRecord* NewGridText();
  virtual AttributeRecord* NewAttribute(CircuitElement& part);
  // As NewAttribute, but always with the application's default attribute font.
  AttributeRecord* NewAttributeDefaultStyle(CircuitElement& part);

  // The page new schematic objects go on: the current page when it is a schematic page,
  // else the first schematic page; -1 when there is none.
  int GetCurrentSchematicPage() const;
  bool IsSchematicPage(int page) const {
    return page >= 0 && page < static_cast<int>(pages.size()) && pages[page].type == kPageSchematic;
  }
  bool IsSchematic() const { return windowKind == kWindowKindSchematic; }

  // Element nodes come from a pool shared by all circuits (core/node_pool_allocator.h).
  std::list<CircuitElement, NodePoolAllocator<CircuitElement>> elements;
  std::list<GridTextRecord> gridTexts;
  std::vector<CircuitPage> pages;
  bool insertAtHead = false;  // the element list's insert mode

  int windowKind = 0;         // 1 schematic
  int currentPage = 0;
  FontSpec attributeFont{10, 0, 0, 0};  // schematic documents' font for new attributes
  FontSpec gridTextFont{10, 0, 0, 0};

  // Highest part-name number in use per first letter A..Z; index 26 for names whose type
  // prefix is a word or blank.
  int partNameCounters[27] = {};

  // Single selection of an attribute text.
  AttributeRecord* selectedAttribute = nullptr;
  CircuitElement* selectedAttributePart = nullptr;

  // Node numbering results.
  int nodeCount = 0;              // filled node label entries
  int highestVisiblePinNode = 0;
  const CircuitElement* unresolvedHiddenPart = nullptr;
  std::string unresolvedHiddenName;
  bool renumberNeeded = true;
  int wireCleanupRequest = 0;     // the editor's pending wire clean-up (3: full)
  std::vector<NodeLabelEntry> nodeLabels;  // entry 0 unused
  int nodeLabelCount = 0;         // entries in use (1 .. count) for offsets
  std::vector<NodeJunctionEntry> junctions;

  // How the document is shown.
  bool hasView = false;
  bool loadedForLookup = false;   // loaded hidden, only to be compiled or looked up
  bool hidden = false;
  unsigned viewFlags = 0;

  // Editor hooks.
  std::function<void(CircuitModel&, bool fullCleanup)> wireCleanup;
  std::function<void(CircuitModel&)> refreshView;
};

}  // namespace qv
