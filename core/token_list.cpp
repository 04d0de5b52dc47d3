/*
 * Cuts a one-line statement into tokens and stores them in an array of reusable buffers that ends,
 * for its readers, at the first empty item. Tokenize picks a rule by the first character of a
 * token, finds the token's end and stores the piece through SetItem, while EnsureRoomFor grows the
 * array ahead of it. Methods that change items set tokenCount_ to -1, so that TokenCount scans
 * again. Items are moved by plain copying, so a buffer must never be left with two owning items.
 */
#include "core/token_list.h"

#include <cstring>

#include "core/char_class.h"
#include "core/mem_alloc.h"
#include "core/text_utils.h"

namespace qv {
namespace {

bool IsLabelChar(char c) { return IsInClass(c, kClassNameCharDot) || c == '#' || c == '?'; }
bool IsLetter(char c) { return IsInClass(c, kClassLower | kClassUpper); }
bool IsDigit(char c) { return IsInClass(c, kClassDigit); }
bool IsWhite(char c) { return IsInClass(c, kClassWhiteSpace); }

// End of a number token: digits and points, an optional exponent, then attached
// suffix and unit characters (10KOHM, 1.5e-3V stay one token).
const char* NumberEnd(const char* p) {
  while (IsDigit(*p) || *p == '.') ++p;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    // Only a digit makes the e an exponent. Otherwise it is read below as a suffix, so 1e+ gives
    // the token 1e and leaves the + for the next one.
    if (IsDigit(*q)) {
      while (IsDigit(*q)) ++q;
      p = q;
    }
  }
  while (IsLetter(*p) || IsDigit(*p) || *p == '_' || *p == '$' || *p == '%') ++p;
  return p;
}

const char* NameEnd(const char* p) {
  ++p;
  while (IsLetter(*p) || IsDigit(*p) || *p == '_' || *p == '.' || *p == ':' || *p == '$') ++p;
  return p;
}

const char* LabelEnd(const char* p) {
  ++p;
  while (IsLabelChar(*p)) ++p;
  if (*p == ':') ++p;
  return p;
}

}  // namespace

MessageId TokenList::Grow(int n) {
  tokenCount_ = -1;
  if (count_ >= n) return kMsgOk;
  // Zeroed bytes stand for a CharBuffer without a block, so the new items need no constructor.
  auto* grown = static_cast<CharBuffer*>(
      MemAllocZeroed(static_cast<std::size_t>(n) * sizeof(CharBuffer)));
  if (!grown) return kMsgOutOfMemory;
  if (count_) std::memcpy(static_cast<void*>(grown), items_, static_cast<std::size_t>(count_) * sizeof(CharBuffer));
  // Only the array is released; the character blocks now belong to the copied items.
  MemFree(items_);
  items_ = grown;
  count_ = n;
  return kMsgOk;
}

char* TokenList::SetItem(int index, const char* text, int length) {
  tokenCount_ = -1;
  if (index < 0 || Grow(index + 1) != kMsgOk) return nullptr;
  CharBuffer& item = items_[index];
  if (!text || length < 0) length = 0;
  // An empty item still reserves two bytes, as an item of length 1 would.
  if (item.Reserve(length > 0 ? length + 1 : 2) != kMsgOk) return nullptr;
  if (length > 0) std::memcpy(item.text, text, static_cast<std::size_t>(length));
  item.text[length] = '\0';
  return item.text;
}

MessageId TokenList::Insert(int index, const char* text) {
  tokenCount_ = -1;
  if (index < 0) return kMsgOk;
  int firstEmpty = 0;
  while (firstEmpty < count_ && items_[firstEmpty].text && items_[firstEmpty].text[0]) ++firstEmpty;
  // firstEmpty is the end item. A larger index is pulled back to it, since a token stored behind
  // the end item would not be counted.
  if (index > firstEmpty) index = firstEmpty;
  if (MessageId e = Grow(firstEmpty + 3)) return e;
  // The shift overwrites this slot, so its block is freed first. With A, B and the end item in
  // slots 0 to 2, inserting at 1 frees slot 3, then moves 2 to 3 and 1 to 2.
  items_[firstEmpty + 1].Free();
  for (int i = firstEmpty; i >= index; --i) items_[i + 1] = items_[i];
  items_[index] = CharBuffer{};  // its old buffer moved up with the token
  return SetItem(index, text, text ? static_cast<int>(std::strlen(text)) : -1)
             ? kMsgOk
             : kMsgOutOfMemory;
}

MessageId TokenList::Reset() {
  tokenCount_ = -1;
  if (MessageId e = Grow(100)) return e;
  for (int i = 0; i < 10; ++i) {
    if (!items_[i].text && items_[i].Reserve(1) != kMsgOk) return kMsgOutOfMemory;
    items_[i].text[0] = '\0';
  }
  return kMsgOk;
}

void TokenList::ShrinkItems() {
  tokenCount_ = -1;
  for (int i = 0; i < count_ && items_[i].text; ++i) {
    if (items_[i].capacity <= 100) continue;
    // The item's text goes with its block, so tokens that are still needed must be read before
    // this call.
    items_[i].Free();
    if (items_[i].Reserve(1) != kMsgOk) return;
  }
}

void TokenList::Free() {
  tokenCount_ = -1;
  for (int i = 0; i < count_; ++i) items_[i].Free();
  MemFree(items_);
  items_ = nullptr;
  count_ = 0;
}

const char* TokenList::Token(int i) const {
  if (i < 0 || i >= count_ || !items_[i].text) return "";
  return items_[i].text;
}

int TokenList::TokenCount() const {
  if (tokenCount_ >= 0) return tokenCount_;
  int n = 0;
  while (n < count_ && items_[n].text && items_[n].text[0]) ++n;
  tokenCount_ = n;
  return n;
}

MessageId TokenList::EnsureRoomFor(int tokens) {
  // One pass of the loop in Tokenize adds at most five tokens, for an IMPORT group, and the end
  // item follows; ten spare items cover both. With 91 tokens in 100 items the list grows to 300.
  if (count_ >= tokens + 10) return kMsgOk;
  // Doubling keeps the splitting of a statement of n tokens linear in n.
  return Grow((tokens > count_ ? tokens : count_) * 2 + 100);
}

MessageId TokenList::Tokenize(const char* text, int flags) {
  if (!count_ && Reset() != kMsgOk) return kMsgOutOfMemory;
  tokenCount_ = -1;
  // The text must not be held by this list, whose items are emptied here and overwritten while it
  // is read.
  for (int i = 0; i < 10 && i < count_; ++i)
    if (items_[i].text) items_[i].text[0] = '\0';
  if (!text) text = "";
  int tokens = 0;
  auto add = [&](const char* start, const char* end) {
    return SetItem(tokens++, start, static_cast<int>(end - start)) != nullptr;
  };
  MessageId error = kMsgOk;
  bool afterImport = false;
  const char* p = text;
  if (*p == '*') p += std::strlen(p);  // a comment line
  while (*p && !error) {
    if (flags & kSkipWhiteSpace) {
      while (IsWhite(*p)) ++p;
    }
    if (*p == ';' || !*p) break;  // the rest is a comment
    if ((error = EnsureRoomFor(tokens))) break;
    // The arguments after IMPORT are cut at the comma and the closing bracket, whatever characters
    // they contain: import(a b.c,f(x)) gives import, the bracket, a b.c, the comma, f(x) and the
    // last bracket.
    if (afterImport) {
      afterImport = false;
      while (IsWhite(*p)) ++p;
      if (*p == '(') {
        const char* open = p++;
        if (!add(open, p)) { error = kMsgOutOfMemory; break; }
        const char* comma = std::strchr(p, ',');
        if (!comma) continue;  // only "(": the rest is tokenised normally
        if (!add(p, comma) || !add(comma, comma + 1)) { error = kMsgOutOfMemory; break; }
        p = comma + 1;
        // The second argument runs to the ')' that closes the group.
        const char* q = p;
        int depth = 1;
        for (; *q; ++q) {
          if (*q == '(') ++depth;
          else if (*q == ')' && --depth == 0) break;
        }
        if (!add(p, q)) { error = kMsgOutOfMemory; break; }
        p = q;
        // Without a closing bracket the argument has run to the end of the text, and no bracket
        // token is added.
        if (*p == ')') {
          if (!add(p, p + 1)) { error = kMsgOutOfMemory; break; }
          ++p;
        }
        continue;
      }
      if (!*p || *p == ';') break;
      if ((error = EnsureRoomFor(tokens))) break;
    }
    const char* start = p;
    bool word = false;  // a label or name, which may be IMPORT
    if (*p == '#' || *p == '?' || *p == '\'' ||
        ((flags & kLabelsFromNameChars) && IsInClass(*p, kClassNameCharDot))) {
      p = LabelEnd(p);
      word = true;
    } else if (IsDigit(*p) || *p == '.') {
      p = NumberEnd(p);
    } else if (IsLetter(*p) || *p == '_' || *p == '$') {
      p = NameEnd(p);
      word = true;
    } else if (*p == '"') {
      const char* close = std::strchr(p + 1, '"');
      // Both quotes stay in the token; without a closing one it takes the rest of the text.
      p = close ? close + 1 : p + std::strlen(p);
    } else if (IsWhite(*p)) {
      ++p;
      // White space only separates tokens, even without kSkipWhiteSpace.
      continue;
    } else {
      ++p;
    }
    if (!add(start, p)) {
      error = kMsgOutOfMemory;
      break;
    }
    if (word && p - start == 6 && EqualNoCase(std::string_view(start, 6), "import"))
      afterImport = true;
  }
  // The end marker; on failure it goes where the list still has room.
  if (tokens < count_ || EnsureRoomFor(tokens) == kMsgOk) {
    // The end item also hides tokens left over from a longer earlier statement. An error met
    // before it is kept.
    if (!SetItem(tokens, nullptr, -1) && !error) error = kMsgOutOfMemory;
  }
  return error;
}

MessageId TokenList::Split(const char* text, int flag) {
  if (MessageId e = Reset()) return e;
  return Tokenize(text, flag ? kLabelsFromNameChars : 0);
}

}  // namespace qv
