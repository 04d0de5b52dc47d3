/*
 * Reads the resistance, inductance and capacitance matrices of a package model in banded, sparse
 * or full form. A matrix keyword creates the matrix in its slot of the package, an optional
 * bandwidth follows directly, and each row keyword then adds a row that the data lines after it
 * fill. Rows hold the upper triangle: banded and full rows start at the diagonal, while sparse
 * rows are indexed by column. Completeness is checked when the matrix ends, which also happens
 * when the next one begins, through the shared pointer to the matrix being read.
 */
#include "translate/ibis/ibis_matrix.h"

#include <climits>
#include <string>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_package_model.h"
#include "translate/ibis/ibis_parse.h"

namespace qv::ibis {
namespace {

// Not an owner: the package holds the matrix, so this must be cleared before the package is freed.
MTX* g_matrix = nullptr;  // the matrix being read
void ResetMatrix() { g_matrix = nullptr; }
const bool g_registered = RegisterStateReset(&ResetMatrix);

const char* MatrixName(int keyword) {
  // Anything but the first two is called Capacitance, so callers must have checked the keyword
  // with MTX_Slot.
  return keyword == kKwResistanceMatrix ? "Resistance" : keyword == kKwInductanceMatrix ? "Inductance" : "Capacitance";
}

// Saturates instead of wrapping: a bandwidth of 4294967295 plus 1 would otherwise become a width
// of 0.
unsigned Clamp(unsigned long long v) { return v > UINT_MAX ? UINT_MAX : static_cast<unsigned>(v); }

bool IsBanded(const MTX& m) { return m.eMatrixType == kMatrixBanded || m.eMatrixType == kMatrixBandedWrap; }

// The leading entries of a row that hold a value.
unsigned LeadingValues(const ROW& row) {
  // Banded and full rows fill from the left without gaps, so this count is also the next free
  // slot.
  unsigned n = 0;
  while (n < row.entries.size() && row.entries[n]) ++n;
  return n;
}

// Reads one number of row data; false (and the line stops) for a bad one.
bool ReadRowNumber(std::string_view word, double& value) {
  const int read = CMN_GetValue(word, value);
  if (!read) {
    IBIS_ErrorAtLine("Unable to convert row data.");
    return false;
  }
  // A suspicious number is still used; only an unreadable one is refused.
  if (read == 2) IBIS_WarningAtLine("Suspicious row data.");
  return true;
}

void Store(ROW& row, unsigned slot, double value) {
  if (row.entries.size() <= slot) row.entries.resize(slot + 1);
  row.entries[slot] = std::make_unique<double>(value);
  // Banded and full rows fill slot 0 first, and that is the diagonal, so any stored value means
  // the self entry is there.
  row.selfEntry = 1;
}

void BandedData(MTX& m, ROW& row, unsigned position, std::string_view line) {
  const unsigned n = m.rowCount;
  std::string_view rest = line;
  while (true) {
    CMN_SkipSpace(rest);
    if (rest.empty()) return;
    std::size_t k = 0;
    while (k < rest.size() && !IbisIsSpace(rest[k])) ++k;
    const std::string_view word = rest.substr(0, k);
    rest.remove_prefix(k);
    double value = 0.0;
    if (!ReadRowNumber(word, value)) return;
    // Worked out from the row each time, so a row's data can continue over several lines.
    unsigned slot = LeadingValues(row);
    if (slot >= row.uiColumnCount) {
      const unsigned width = Clamp(static_cast<unsigned long long>(m.bandwidth) + 1);
      // Position counts from 1. With 10 pins and bandwidth 2 the width is 3, but row 9 was given
      // only 2 columns, and 9 + 2 exceeds 10.
      const bool cutAtEdge = static_cast<unsigned long long>(position) + row.uiColumnCount > n;
      if (row.uiColumnCount == width || !cutAtEdge || m.eMatrixType == kMatrixBandedWrap) {
        IBIS_ErrorAtLine("Only %u columns of data allowed for this Row .", row.uiColumnCount);
        return;
      }
      // One value more than a shortened row allows shows that the band wraps around to the first
      // columns, so the whole matrix changes type.
      m.eMatrixType = kMatrixBandedWrap;
      // A wrapped band covers 2 * bandwidth + 1 columns, which must fit into n. For 10 pins the
      // limit is 4, covering 9 columns, while 5 would need 11 and overlap itself. The test for n
      // avoids wrapping below zero.
      const unsigned limit = n ? (n - 1) / 2 : 0;
      if (m.bandwidth > limit) {
        IBIS_ErrorAtLine("Bandwidth for this Banded, circle-back matrix exceeds the limit of %u.", limit);
        return;
      }
      // Rows near the edge now need the full width too, and MTX_End holds them to it.
      for (ROW* r = m.rows.get(); r; r = r->next.get()) r->uiColumnCount = width;
    }
    Store(row, slot, value);
  }
}

void FullData(ROW& row, std::string_view line) {
  std::string_view rest = line;
  while (true) {
    CMN_SkipSpace(rest);
    if (rest.empty()) return;
    std::size_t k = 0;
    while (k < rest.size() && !IbisIsSpace(rest[k])) ++k;
    const std::string_view word = rest.substr(0, k);
    rest.remove_prefix(k);
    double value = 0.0;
    if (!ReadRowNumber(word, value)) return;
    // Slot 0 is the diagonal, so with 4 pins the rows take 4, 3, 2 and 1 values.
    const unsigned slot = LeadingValues(row);
    if (slot >= row.uiColumnCount) {
      IBIS_ErrorAtLine("More row data than allowed for this row.");
      return;
    }
    Store(row, slot, value);
  }
}

void SparseData(ROW& row, unsigned position, std::string_view line) {
  CMN_TokenList words;
  CMN_TokenizeLine(line, 3, words);
  if (!words.found) {
    IBIS_ErrorAtLine("No Column Index.");
    return;
  }
  const std::string column(words.words[0]);
  if (column == row.pin) row.selfEntry = 1;
  unsigned index = 0;
  if (!PKGMDL_FindPinIndex(column, index)) {
    IBIS_ErrorAtLine("Unable to find Pin <%s> in Package Model Pin_Number list.", column.c_str());
    return;
  }
  // Both numbers count from 1. The position is at least 1 here, so passing this test also keeps
  // index - 1 from wrapping below.
  if (index < position) {
    IBIS_ErrorAtLine("This Row Column Index defines an entry in the lower matrix triangle.");
    return;
  }
  if (row.Entry(index - 1)) {
    IBIS_ErrorAtLine("Duplicate Row column index %u.", index);
    return;
  }
  if (words.found < 2) {
    IBIS_ErrorAtLine("No row data.");
    return;
  }
  double value = 0.0;
  if (!ReadRowNumber(words.words[1], value)) return;
  if (row.entries.size() < index) row.entries.resize(index);
  // Sparse slots are absolute columns: in row 3, column 5 goes to slot 4, where a full row would
  // use slot 2.
  row.entries[index - 1] = std::make_unique<double>(value);
  // The value is already stored, so extra words are reported without losing it.
  if (words.found > 2) {
    const std::string extra(words.words[2]);
    IBIS_ErrorAtLine("Excessive data <%s>, only Index and Value should be specified for a Sparse_matrix.", extra.c_str());
  }
}

}  // namespace

// A null result for other keywords is how the routing calls below notice a bandwidth or row in the
// wrong place.
std::unique_ptr<MTX>* MTX_Slot(PKGMDL& p, int keyword) {
  switch (keyword) {
    case kKwResistanceMatrix: return &p.resistanceMatrix;
    case kKwInductanceMatrix: return &p.inductanceMatrix;
    case kKwCapacitanceMatrix: return &p.capacitanceMatrix;
    default: return nullptr;
  }
}

void MTX_BeginKeyword(PKGMDL& package, std::string_view text, int matrixKeyword) {
  (void)g_registered;
  std::unique_ptr<MTX>* slot = MTX_Slot(package, matrixKeyword);
  if (!slot) return;
  // A duplicate is refused before anything changes, so the first matrix keeps its rows.
  if (*slot) {
    IBIS_ErrorAtLine("Duplicate %s Matrix.", MatrixName(matrixKeyword));
    return;
  }
  // Checks the matrix read before this one, and has to run before g_matrix is pointed at the new
  // one.
  MTX_End();
  *slot = std::make_unique<MTX>();
  MTX& m = **slot;
  // Copied now, so the package's pin count must be known before its matrices are read.
  m.rowCount = package.pinCount;
  g_matrix = &m;
  if (text.empty()) IBIS_ErrorAtLine("Matrix type not specified.");
  else if (CMN_EqualNoCase(text, "Banded_matrix")) m.eMatrixType = kMatrixBanded;
  else if (CMN_EqualNoCase(text, "Sparse_matrix")) m.eMatrixType = kMatrixSparse;
  else if (CMN_EqualNoCase(text, "Full_matrix")) m.eMatrixType = kMatrixFull;
  else {
    const std::string word(text);
    IBIS_ErrorAtLine("Unknown matrix type '%s'.", word.c_str());
  }
}

// The argument previous is the keyword before this one, so a bandwidth is accepted only directly
// after a matrix keyword.
void MTX_RouteBandwidth(int previous, std::string_view text, PKGMDL& package) {
  if (previous == kKwBandwidth) {
    IBIS_ErrorAtLine("Multiple Bandwidth keywords.");
    return;
  }
  std::unique_ptr<MTX>* slot = MTX_Slot(package, previous);
  if (!slot) {
    IBIS_ErrorAtLine("Bandwidth keyword in wrong location.");
    return;
  }
  if (!*slot) return;
  MTX& m = **slot;
  if (!IsBanded(m)) {
    IBIS_ErrorAtLine("Bandwidth only allowed for Banded Matrices");
    return;
  }
  // Set before the value is read, so that a bad value does not also draw the missing-keyword error
  // of MTX_CheckBandwidth.
  m.bandwidthGiven = 1;
  unsigned value = 0;
  const int read = CMN_GetUnsigned(text, value);
  if (!read) {
    IBIS_ErrorAtLine("Bad Bandwidth value.");
    return;
  }
  if (read == 2) IBIS_ErrorAtLine("Suspicious Bandwidth value.");
  m.bandwidth = value;
  if (m.bandwidth >= m.rowCount)
    IBIS_ErrorAtLine("Bandwidth <%u> must be less than Number_of_Pins <%u>.", m.bandwidth, m.rowCount);
}

void MTX_RouteRow(int matrixKeyword, PKGMDL& package, std::string_view text) {
  std::unique_ptr<MTX>* slot = MTX_Slot(package, matrixKeyword);
  if (!slot) {
    IBIS_ErrorAtLine("Row keyword in wrong location.");
    return;
  }
  if (!*slot) return;
  MTX& m = **slot;
  // Here e is the number of rows already read, which is the new row's index from 0.
  const unsigned long long e = m.rowsRead, n = m.rowCount;
  unsigned long long columns = 0;
  switch (m.eMatrixType) {
    case kMatrixBanded:
      // The band is cut at the right edge: with 10 pins and bandwidth 2, the first 8 rows get 3
      // columns, the ninth 2 and the tenth 1. The guard on e keeps n - e from wrapping.
      if (e <= n) columns = std::min<unsigned long long>(static_cast<unsigned long long>(m.bandwidth) + 1, n - e);
      break;
    case kMatrixBandedWrap:
      if (e <= n) columns = static_cast<unsigned long long>(m.bandwidth) + 1;
      break;
    case kMatrixSparse: columns = n; break;
    case kMatrixFull:
      if (e <= n) columns = n - e;
      break;
    default: break;
  }
  // A row without columns, such as one past the end of a full matrix, is neither stored nor
  // counted.
  if (!columns) return;
  auto row = std::make_unique<ROW>();
  row->uiColumnCount = Clamp(columns);
  if (text.empty()) IBIS_ErrorAtLine("Unknown PIN NUMBER.");
  else if (text.size() > 5) IBIS_ErrorAtLine("PIN NUMBER string too long.");
  CMN_CopyString(row->pin, text, 5);
  if (!text.empty()) CMN_CheckReserved(row->pin);
  unsigned index = 0;
  const bool found = PKGMDL_FindPinIndex(row->pin, index);
  if (!found) IBIS_ErrorAtLine("Unable to find Pin <%s> in Package Model Pin_Number list.", row->pin.c_str());
  // Holds how many earlier rows had this pin, starting at 0. The message is given once for each of
  // them, so a third row with the same name reports 2.
  unsigned long& earlier = m.rowPinCount[row->pin];
  if (earlier) IBIS_ErrorAtLineRepeated(earlier, "Repeated ROW <%s>.", row->pin.c_str());
  ++earlier;
  const unsigned position = ++m.rowsRead;
  // For an unknown pin there is no index to compare.
  if (found && index != position)
    IBIS_ErrorAtLine("Expected Pin <%s> at matrix row index %u, found at matrix row index %u.", row->pin.c_str(), index,
                     position);
  ROW* raw = row.get();
  if (m.lastRow) m.lastRow->next = std::move(row);
  else m.rows = std::move(row);
  m.lastRow = raw;
}

void MTX_AddRowData(MTX& m, std::string_view line) {
  ROW* row = m.lastRow;
  // Data before the first stored row is ignored.
  if (!row) return;
  const unsigned position = m.rowsRead;
  switch (m.eMatrixType) {
    case kMatrixBanded:
    case kMatrixBandedWrap: BandedData(m, *row, position, line); break;
    case kMatrixFull: FullData(*row, line); break;
    case kMatrixSparse: SparseData(*row, position, line); break;
    default: break;
  }
}

void MTX_End() {
  MTX* m = g_matrix;
  // Cleared first, so a second call does nothing.
  g_matrix = nullptr;
  if (!m) return;
  if (m->rowsRead != m->rowCount)
    IBIS_ErrorAtLine("Expected %u Rows, found %u for Matrix ending previous to this line.", m->rowCount, m->rowsRead);
  // Stays set for the remaining rows: after one incomplete row, the self entry is no longer tested
  // in that row or later ones.
  bool failed = false;
  for (const ROW* r = m->rows.get(); r; r = r->next.get()) {
    if (m->eMatrixType == kMatrixSparse) {
      bool any = false;
      // Sparse rows may have gaps, so one value anywhere is enough.
      for (const auto& entry : r->entries) any |= entry != nullptr;
      if (!any) {
        IBIS_ErrorAtLine("Expected at least one column of Row data for [Row] %s in Matrix ending previous to this line.",
                         r->pin.c_str());
        failed = true;
      }
    } else {
      const unsigned found = LeadingValues(*r);
      if (found < r->uiColumnCount) {
        IBIS_ErrorAtLine("Expected %u columns of Row data for [Row] %s in Matrix ending previous to this line, found %u column%s.",
                         r->uiColumnCount, r->pin.c_str(), found, found == 1 ? "" : "s");
        failed = true;
      }
    }
    if (!failed && !r->selfEntry) IBIS_ErrorAtLine("[Row] %s must contain a self-coupled index and entry.", r->pin.c_str());
  }
}

void MTX_CheckBandwidth(const char* name, const MTX* matrix) {
  // The type may have changed to the wrapped form during reading, and IsBanded covers both.
  if (matrix && IsBanded(*matrix) && !matrix->bandwidthGiven)
    IBIS_Error("The %s Matrix is Banded and requires the 'Bandwidth' keyword.", name);
}

// Forgets the matrix without the closing checks that MTX_End makes.
void MTX_ClearCurrent() { g_matrix = nullptr; }

}  // namespace qv::ibis
