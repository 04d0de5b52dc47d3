#pragma once
// The "every n-th data point" choices of the data point reduction dialogs and the count
// text of the end-of-run question.
#include <string>
#include <vector>

namespace qv {

// "1st", "2nd", ... "1000th": the 21 choices of both dialogs' combo boxes.
const std::vector<std::string>& DataPointChoices();
// The number a combo's text starts with (a typed number is accepted); 1 when none.
int DataPointChoiceNumber(const std::string& text);
// The choice that names n, -1 when none does.
int DataPointChoiceIndex(int n);
// "1,234,567".
std::string CountWithCommas(long long count);

}  // namespace qv
