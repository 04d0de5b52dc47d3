#pragma once
// A text that most records leave empty (an attribute's free name): one pointer in the
// record, the text on the heap only once it is set.
#include <memory>
#include <string>

namespace qv {

class RareText {
 public:
  RareText() = default;
  RareText(const RareText& other) : text_(other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr) {}
  RareText(RareText&&) noexcept = default;
  RareText& operator=(const RareText& other) {
    if (this != &other) *this = other.str();
    return *this;
  }
  RareText& operator=(RareText&&) noexcept = default;
  RareText& operator=(std::string text) {
    if (text.empty())
      text_.reset();
    else if (text_)
      *text_ = std::move(text);
    else
      text_ = std::make_unique<std::string>(std::move(text));
    return *this;
  }

  const std::string& str() const {
    static const std::string none;
    return text_ ? *text_ : none;
  }
  operator const std::string&() const { return str(); }  // NOLINT
  bool empty() const { return !text_ || text_->empty(); }
  const char* c_str() const { return str().c_str(); }
  void clear() { text_.reset(); }

 private:
  std::unique_ptr<std::string> text_;
};

}  // namespace qv
