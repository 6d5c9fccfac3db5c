#include "codegen/layout.h"

#include <algorithm>
#include <vector>

namespace lumbra {

namespace {

constexpr size_t kWidth = 100;
// Deeply nested values would otherwise pay their depth in blanks on every line.
constexpr size_t kMaxIndent = 60;
constexpr size_t kNone = static_cast<size_t>(-1);

bool isOpener(char c) { return c == '(' || c == '[' || c == '{'; }
char closerOf(char c) { return c == '(' ? ')' : c == '[' ? ']' : '}'; }
bool isCloser(char c) { return c == ')' || c == ']' || c == '}'; }

// The position after the string literal that opens at `at`; escapes hide the next character.
size_t stringEnd(const std::string& text, size_t at) {
  size_t j = at + 1;
  while (j < text.size()) {
    if (text[j] == '\\') {
      j += 2;
    } else if (text[j] == '"') {
      return j + 1;
    } else {
      ++j;
    }
  }
  return text.size();
}

struct Brackets {
  std::vector<size_t> match;     // per opening bracket its closing one, or kNone
  std::vector<bool> hasComma;    // per opening bracket: a comma at its own level
};

// The bracket structure outside string literals.
Brackets matchBrackets(const std::string& text) {
  std::vector<size_t> match(text.size(), kNone);
  std::vector<bool> hasComma(text.size(), false);
  std::vector<size_t> open;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      i = stringEnd(text, i);
      continue;
    }
    if (isOpener(c)) {
      open.push_back(i);
    } else if (c == ',' && !open.empty()) {
      hasComma[open.back()] = true;
    } else if (isCloser(c) && !open.empty() && closerOf(text[open.back()]) == c) {
      match[open.back()] = i;
      open.pop_back();
    }
    ++i;
  }
  return {std::move(match), std::move(hasComma)};
}

// A group being laid out over several lines. Each such group nested in another indents two
// blanks more; its items start lines at its indentation, and constructor fields moved to a
// new line stand two blanks further in.
struct Frame {
  size_t close;   // position of its closing bracket (the text's end for the whole)
  bool items;     // a list, tuple or record: items separated by commas, one per line
  size_t indent;  // where an item's line starts
};

class Layout {
 public:
  explicit Layout(const std::string& text)
      : text_(text), brackets_(matchBrackets(text)), match_(brackets_.match) {
    out_.reserve(text.size() + text.size() / 4 + 16);
  }

  std::string run() {
    const size_t n = text_.size();
    std::vector<Frame> frames{{n, false, 0}};
    size_t i = 0;
    while (i < n) {
      const Frame& f = frames.back();
      const char c = text_[i];
      if (i == f.close) {
        put(i, i + 1);
        frames.pop_back();
        i += 1;
      } else if (c == '"') {
        const size_t end = stringEnd(text_, i);
        put(i, end);
        i = end;
      } else if (isOpener(c) && match_[i] != kNone) {
        i = openGroup(i, frames);
      } else if (c == ',' && f.items) {
        put(i, i + 1);
        i += 1;
        if (i < n && text_[i] == ' ') {  // the blank of a record's ", "
          put(i, i + 1);
          i += 1;
        }
        if (breakableBefore(i, f)) newLine(f.indent);
      } else if (c == ' ') {
        put(i, i + 1);
        i += 1;
        if (breakableBefore(i, f)) {
          const size_t len = fieldEnd(i, f) - i;
          // Move a field that does not fit on this line but fits on a line of its own.
          if (col_ + len > kWidth && f.indent + 2 + len <= kWidth && col_ > lineIndent_ + 1)
            newLine(f.indent + 2);
        }
      } else {
        put(i, i + 1);
        i += 1;
      }
    }
    return std::move(out_);
  }

 private:
  // A group that fits is copied whole; one that does not opens a frame.
  size_t openGroup(size_t i, std::vector<Frame>& frames) {
    const size_t close = match_[i];
    if (col_ + (close - i + 1) <= kWidth) {
      put(i, close + 1);
      return close + 1;
    }
    put(i, i + 1);
    // A parenthesis holds a constructor application or, with commas, a tuple.
    const Frame g{close, text_[i] != '(' || brackets_.hasComma[i], frames.back().indent + 2};
    frames.push_back(g);
    if (g.items && breakableBefore(i + 1, g)) newLine(g.indent);
    return i + 1;
  }

  // A break may stand before `at` when a character follows that is no blank and no closing
  // bracket of the frame.
  bool breakableBefore(size_t at, const Frame& f) const {
    return at < text_.size() && at != f.close && text_[at] != ' ' && text_[at] != '\n';
  }

  // The end of the field that starts at `at`: up to a blank or comma of this frame's level.
  size_t fieldEnd(size_t at, const Frame& f) const {
    size_t j = at;
    while (j < text_.size() && j != f.close && text_[j] != ' ' && text_[j] != ',') {
      if (text_[j] == '"') {
        j = stringEnd(text_, j);
      } else if (isOpener(text_[j]) && match_[j] != kNone) {
        j = match_[j] + 1;
      } else {
        j += 1;
      }
    }
    return j;
  }

  void put(size_t from, size_t to) {
    out_.append(text_, from, to - from);
    col_ += to - from;
  }

  void newLine(size_t indent) {
    indent = std::min(indent, kMaxIndent);
    out_ += '\n';
    out_.append(indent, ' ');
    col_ = indent;
    lineIndent_ = indent;
  }

  const std::string& text_;
  const Brackets brackets_;
  const std::vector<size_t>& match_;
  std::string out_;
  size_t col_ = 0;
  size_t lineIndent_ = 0;
};

}  // namespace

std::string layoutText(const std::string& oneLine) { return Layout(oneLine).run(); }

std::string removeLayout(const std::string& laidOut) {
  std::string out;
  out.reserve(laidOut.size());
  size_t i = 0;
  while (i < laidOut.size()) {
    const char c = laidOut[i];
    if (c == '"') {
      const size_t end = stringEnd(laidOut, i);
      out.append(laidOut, i, end - i);
      i = end;
    } else if (c == '\n') {
      i += 1;
      while (i < laidOut.size() && laidOut[i] == ' ') i += 1;
    } else {
      out += c;
      i += 1;
    }
  }
  return out;
}

}  // namespace lumbra
