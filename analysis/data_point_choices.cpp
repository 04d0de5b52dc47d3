/*
 * Supplies the ordinal choices for data point reduction, reads the number a text starts with,
 * finds the choice for a number and writes counts with commas. The index lookup parses the choice
 * texts themselves, so no second table of numbers has to match them.
 */
#include "analysis/data_point_choices.h"

namespace qv {

const std::vector<std::string>& DataPointChoices() {
  static const std::vector<std::string> choices{"1st",   "2nd",   "3rd",   "4th",   "5th",   "6th",  "7th",
                                                "8th",   "9th",   "10th",  "15th",  "20th",  "30th", "40th",
                                                "50th",  "100th", "200th", "300th", "400th", "500th", "1000th"};
  return choices;
}

int DataPointChoiceNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long long n = 0;
  bool digits = false;
  // The bound on n ends the loop after nine significant digits, so the result is at most 999999999
  // and fits an int.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 100000000; ++i) {
    n = n * 10 + (text[i] - '0');
    digits = true;
  }
  return digits && n > 0 ? static_cast<int>(n) : 1;
}

int DataPointChoiceIndex(int n) {
  const std::vector<std::string>& choices = DataPointChoices();
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (DataPointChoiceNumber(choices[i]) == n) return static_cast<int>(i);
  return -1;
}

std::string CountWithCommas(long long count) {
  std::string digits = std::to_string(count < 0 ? -count : count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // For 1234567, commas go in before i = 1 (six digits left) and i = 4 (three left).
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return count < 0 ? "-" + text : text;
}

}  // namespace qv
