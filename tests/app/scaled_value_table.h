#pragma once
// The value tables of a numeric output as the program prints them for rows whose number
// formats a dialog chose (engineering form): a line of column names, a line of scale
// letters in parentheses right-aligned under their columns ("(K)", "(m)"; none for a
// column without one), then the rows. Each value comes back multiplied by its column's
// scale, so a test compares the numbers the user reads.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace qv::test {

inline double ScaleOfLetter(const std::string& letter) {
  if (letter == "f") return 1e-15;
  if (letter == "p") return 1e-12;
  if (letter == "n") return 1e-9;
  if (letter == "u") return 1e-6;
  if (letter == "m") return 1e-3;
  if (letter == "K" || letter == "k") return 1e3;
  if (letter == "MEG" || letter == "Meg" || letter == "M") return 1e6;
  if (letter == "G") return 1e9;
  if (letter == "T") return 1e12;
  return 1.0;
}

// Words of a line with the column just after each one's last character.
inline std::vector<std::pair<std::string, std::size_t>> WordsWithEnds(const std::string& line) {
  std::vector<std::pair<std::string, std::size_t>> words;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    words.emplace_back(line.substr(start, i - start), i);
  }
  return words;
}

inline bool IsNumber(const std::string& word) {
  char* end = nullptr;
  std::strtod(word.c_str(), &end);
  return end && *end == '\0' && !word.empty();
}

// Every table of the output: its rows, scaled.
inline std::vector<std::vector<double>> ScaledValueRows(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<std::vector<double>> rows;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const auto units = WordsWithEnds(lines[i]);
    if (units.empty() || units.front().first.front() != '(' || units.front().first.back() != ')') continue;
    bool allUnits = true;
    for (const auto& u : units) allUnits = allUnits && u.first.front() == '(' && u.first.back() == ')';
    if (!allUnits) continue;
    for (std::size_t r = i + 1; r < lines.size(); ++r) {
      const auto cells = WordsWithEnds(lines[r]);
      bool numbers = !cells.empty();
      for (const auto& c : cells) numbers = numbers && IsNumber(c.first);
      if (!numbers) {
        i = r - 1;
        break;
      }
      std::vector<double> row;
      for (const auto& c : cells) {
        double scale = 1.0;
        for (const auto& u : units)
          if (u.second == c.second) scale = ScaleOfLetter(u.first.substr(1, u.first.size() - 2));
        row.push_back(std::strtod(c.first.c_str(), nullptr) * scale);
      }
      rows.push_back(row);
    }
  }
  return rows;
}

}  // namespace qv::test
