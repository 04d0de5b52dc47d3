#pragma once
// What a circuit keeps of its transfer function: the output expressions used (the latest
// first; a .TF statement puts its output in front), the input source, and the Place Text
// setting with the position of the result text. The circuit file keeps it in [TF].
#include <string>

#include "core/history_list.h"

namespace qv {

inline constexpr int kTransferOutputHistory = 10;

struct TransferFunctionBlock {
  int used = 0;  // set once a transfer function was worked out or read from the file
  HistoryList outputs;
  std::string inputSource;  // whole: hierarchical names are long, and a cut one names another source
  int placeText = 0;
  int textGridX = -1, textGridY = -1;  // -1: not placed yet

  // The output list with its slots (made on first use).
  HistoryList& Outputs() {
    if (outputs.count == 0) outputs.Init(kTransferOutputHistory, "TFOutput", "", false);
    return outputs;
  }
};

}  // namespace qv
