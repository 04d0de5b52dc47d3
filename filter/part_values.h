#pragma once
// Buyable part values: a part value file (.res, .cap, .ind) lists digits and multipliers
// whose products, plus added values and less removed ones, are the values a designed
// filter's resistors, capacitors or inductors round to. One selector per component kind
// keeps the "Exact" choice, the file and its loaded table.
#include <string>
#include <vector>

namespace qv {

struct PartValueSelector {
  PartValueSelector(const char* kind, int filterId) : kindName(kind), filterStringId(filterId) {}

  int exact = 1;                 // no rounding
  std::string filePath;          // the part value file
  std::string tolerance = "1%";  // from the file's "Tolerance" section
  std::string kindName;          // "Resistor", "Capacitor" or "Inductor"
  int filterStringId = 0;        // the file dialog's filter text
  std::vector<double> values;    // in the order the file builds them; neither sorted nor unique


  // Builds the table from the file. Nothing while exact is set; no file turns exact on; a
  // file that does not open keeps the previous table; a file without values turns exact
  // on with an empty table.
  void LoadValues();
  // The table value nearest to x (the first of equal distances) when rounding applies
  // (exact clear, 1e-50 < x < 1e50, a table); otherwise x itself.
  double RoundToPartValue(double x) const;
};

}  // namespace qv
