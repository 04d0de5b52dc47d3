#pragma once
// A reusable list of growable token buffers into which netlist statements, dot commands
// and similar one-line texts are split. Items keep their buffers from statement to
// statement, so splitting a typical statement allocates nothing. The tokens end with an
// empty item.
#include "core/message_id.h"
#include "core/text_buffer.h"

namespace qv {

class TokenList {
 public:
  // Tokenize flags.
  static constexpr int kSkipWhiteSpace = 1;   // skip white space before every token
  static constexpr int kLabelsFromNameChars = 2;  // any class-8 character starts a label

  TokenList() = default;
  ~TokenList() { Free(); }
  TokenList(const TokenList&) = delete;
  TokenList& operator=(const TokenList&) = delete;

  // At least n items; new items have no buffer. 15002 when out of memory.
  MessageId Grow(int n);
  // Item index holds the first length characters of the text (a null text or a negative
  // length gives an empty item). Returns the item text, null when out of memory.
  char* SetItem(int index, const char* text, int length);
  // Inserts a copy of the text as item index, moving the tokens from there up by one.
  MessageId Insert(int index, const char* text);
  // At least 100 items with the first 10 emptied.
  MessageId Reset();
  // Buffers above 100 bytes go back to one byte, up to the first item that never had one.
  void ShrinkItems();
  void Free();
  // Splits a text into the list; only memory exhaustion fails (15002, tokens so far stay).
  MessageId Tokenize(const char* text, int flags);
  // Reset, then Tokenize with flags 2 when the flag is non-zero, else 0.
  MessageId Split(const char* text, int flag);

  int count() const { return count_; }
  // The text of item i ("" for an item without a buffer or out of range).
  const char* Token(int i) const;
  // The number of tokens before the end item.
  int TokenCount() const;
  const CharBuffer& Item(int i) const { return items_[i]; }

 private:
  MessageId EnsureRoomFor(int tokens);

  int count_ = 0;
  CharBuffer* items_ = nullptr;  // MemAlloc array of count_ items
  // TokenCount's answer, kept until an item changes (-1: to be counted): statements of
  // many thousand tokens ask for it once per token.
  mutable int tokenCount_ = -1;
};

}  // namespace qv
