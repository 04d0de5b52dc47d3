#pragma once
// The rows of a digital run's printed value table: the time (printed in ns), then one state
// character per printed column ('#' for a value wider than one character).
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace qv::test {

struct DigitalStateRow {
  double time = 0;     // seconds
  std::string states;  // one character per printed column
};

inline std::vector<DigitalStateRow> DigitalStateRows(const std::string& output, std::size_t columns) {
  std::vector<DigitalStateRow> rows;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() != columns + 1) continue;
    char* end = nullptr;
    const double time = std::strtod(w[0].c_str(), &end);
    if (*end || end == w[0].c_str()) continue;
    DigitalStateRow row{time * 1e-9, {}};
    for (std::size_t i = 1; i < w.size(); ++i) row.states += w[i].size() == 1 ? w[i][0] : '#';
    rows.push_back(row);
  }
  return rows;
}

// The printed table with its headings ("D(node)" columns after "T"): rows of the time in
// seconds and one state character per column, read from the line after the headings on.
struct HeadedDigitalTable {
  std::vector<std::string> columns;
  std::vector<std::pair<double, std::string>> rows;
};

inline HeadedDigitalTable HeadedDigitalRows(const std::string& output) {
  HeadedDigitalTable t;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() >= 2 && w[0] == "T" && w[1].rfind("D(", 0) == 0) {
      t.columns.assign(w.begin() + 1, w.end());
      continue;
    }
    if (t.columns.empty() || w.size() != t.columns.size() + 1) continue;
    char* end = nullptr;
    const double time = std::strtod(w[0].c_str(), &end);
    if (*end || end == w[0].c_str()) continue;
    std::string states;
    for (std::size_t i = 1; i < w.size(); ++i) states += w[i].size() == 1 ? w[i][0] : '#';
    t.rows.push_back({time * 1e-9, states});
  }
  return t;
}

}  // namespace qv::test
