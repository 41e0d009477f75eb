/*
** The row-log cursor. The executor stores each logged row as one text, its
** fields joined by ",", a comma inside a field written "\,", a backslash
** "\\" and a null field "\*", cut into pieces that share the execution,
** rule and row id and follow each other in RL_SEQ. This cursor joins the
** pieces of a row before it splits it, so an escape or a character may
** span a piece border. An escape of any other character reads as "?".
**
** Bounds. A row holds as many fields as its text has separators plus one;
** the first row fixes the number of columns, a later row fills at most
** that many slots and leaves the others null.
**
** Incomplete rows (see the header) are skipped before they are split, so
** they neither appear nor fix the columns.
*/
#include <new>

#include "mon_view.h"

/* The columns of MonitorRepository::listRowLog. */
enum { ROWLOG_COL_RULE = 0, ROWLOG_COL_ROW = 1, ROWLOG_COL_SEQ = 2, ROWLOG_COL_DATA = 3 };

/* The bytes of the UTF-8 character that begins with lead, at most left. */
static size_t utf8_size(unsigned char lead, size_t left) {
  size_t size = 1; /* ASCII, and a byte that begins no character */
  if (lead >= 0xC0 && lead < 0xE0)
    size = 2;
  else if (lead >= 0xE0 && lead < 0xF0)
    size = 3;
  else if (lead >= 0xF0 && lead < 0xF8)
    size = 4;
  return size < left ? size : left;
}

/* The characters of a piece as the writer counts them: an escape 2, any
** other character 1. */
static int piece_units(const std::string& text) {
  int units = 0;
  for (size_t at = 0; at < text.size(); units++) {
    if (text[at] == '\\' && at + 1 < text.size()) {
      units++;
      at += 1 + utf8_size((unsigned char)text[at + 1], text.size() - at - 1);
    } else {
      at += utf8_size((unsigned char)text[at], text.size() - at);
    }
  }
  return units;
}

int MRowLogCursor::open() {
  /* The names of the id columns, taken while the pieces' cursor has them
  ** (a back end may forget them once it is at its end). */
  for (int i = 0; i < 2; i++) idNames_[i] = pieces_->getColumnName(i);
  int rc = pieces_->next();
  if (rc == 0) {
    ended_ = true;
    return 0;
  }
  if (rc != 1) return 2;
  rc = assembleCompleteRow();
  if (rc != 1) return rc;
  firstPending_ = true;
  if (!splitRow(true)) return 2;
  fieldCount_ = (int)fields_.size();
  return 1;
}

bool MRowLogCursor::assembleRow() {
  rule_ = pieces_->getInt(ROWLOG_COL_RULE);
  row_ = pieces_->getInt(ROWLOG_COL_ROW);
  std::string last = pieces_->getString(ROWLOG_COL_DATA).str();
  std::string text = last;
  int seq = 0;
  complete_ = pieces_->getInt(ROWLOG_COL_SEQ) == seq;
  for (;;) {
    int rc = pieces_->next();
    if (rc == 2) return false;
    if (rc == 0) {
      ended_ = true;
      break;
    }
    if (pieces_->getInt(ROWLOG_COL_RULE) != rule_ || pieces_->getInt(ROWLOG_COL_ROW) != row_) break;
    if (pieces_->getInt(ROWLOG_COL_SEQ) != ++seq) complete_ = false;
    last = pieces_->getString(ROWLOG_COL_DATA).str();
    text += last;
  }
  /* The last row of a rule of a run that has not ended, cut off after a
  ** full piece, may have lost its end. */
  for (const auto& end : ends_.lastRows)
    if (end.first == rule_ && end.second == row_ && piece_units(last) >= ends_.width - 1) complete_ = false;
  text_ = text;
  return true;
}

int MRowLogCursor::assembleCompleteRow() {
  for (;;) {
    if (!assembleRow()) return 2;
    if (complete_) return 1;
    if (ended_) return 0;
  }
}

bool MRowLogCursor::splitRow(bool building) {
  if (!building)
    for (VqbString& slot : fields_) slot.setNull();
  const std::string& text = text_.str();
  size_t length = text.size();
  size_t slot = 0;
  std::string value;
  bool null = true; /* a field starts as a null text */
  auto endField = [&]() -> bool {
    if (building) {
      try {
        fields_.push_back(null ? VqbString() : VqbString(value));
      } catch (const std::bad_alloc&) {
        return false;
      }
    } else if (slot < fields_.size()) {
      fields_[slot] = null ? VqbString() : VqbString(value);
    }
    slot++;
    value.clear();
    null = true;
    return true;
  };
  size_t at = 0;
  while (at < length) {
    char c = text[at];
    if (c == '\\') {
      if (at + 1 >= length) { /* a backslash that ends the row */
        value += '?';
        null = false;
        at++;
        continue;
      }
      char escaped = text[at + 1];
      if (escaped == '*') {
        value.clear();
        null = true;
      } else {
        value += escaped == ',' || escaped == '\\' ? escaped : '?';
        null = false;
      }
      at += 1 + utf8_size((unsigned char)escaped, length - at - 1);
    } else if (c == ',') {
      if (!endField()) return false;
      at++;
    } else {
      size_t size = utf8_size((unsigned char)c, length - at);
      value.append(text, at, size);
      null = false;
      at += size;
    }
  }
  return endField();
}

int MRowLogCursor::next() {
  if (firstPending_) {
    firstPending_ = false;
    return 1;
  }
  if (failed_) return 2;
  if (ended_) return 0;
  int rc = assembleCompleteRow();
  if (rc == 0) return 0;
  if (rc == 2 || !splitRow(false)) {
    failed_ = true;
    return 2;
  }
  return 1;
}

const VqbString* MRowLogCursor::field(int index) const {
  if (index < 2 || index - 2 >= fieldCount_) return nullptr;
  return &fields_[(size_t)(index - 2)];
}

VqbString MRowLogCursor::getColumnName(int index) {
  if (index == 0 || index == 1) return idNames_[index];
  if (index < 2 || index - 2 >= fieldCount_) return VqbString("");
  VqbString name;
  return name.format("DATA%d", index - 1);
}

VqbString MRowLogCursor::getString(int index) {
  if (index == 0) return VqbString().assignInt(rule_);
  if (index == 1) return VqbString().assignInt(row_);
  const VqbString* value = field(index);
  return value == nullptr ? VqbString("") : *value;
}

int MRowLogCursor::getInt(int index) {
  if (index == 0) return rule_;
  if (index == 1) return row_;
  const VqbString* value = field(index);
  return value == nullptr ? 0 : value->asInt();
}

double MRowLogCursor::getDouble(int index) {
  if (index == 0) return rule_;
  if (index == 1) return row_;
  const VqbString* value = field(index);
  return value == nullptr ? 0.0 : value->asDouble();
}

bool MRowLogCursor::isNull(int index) {
  if (index == 0 || index == 1) return false;
  const VqbString* value = field(index);
  return value == nullptr || value->isNull();
}

VqbDatavar MRowLogCursor::getValue(int index) {
  VqbDatavar out;
  if (index == 0 || index == 1) {
    out.setInt(index == 0 ? rule_ : row_);
    return out;
  }
  const VqbString* value = field(index);
  if (value != nullptr && !value->isNull()) out.assign(value->c_str());
  return out;
}

void MRowLogCursor::release() {
  pieces_->release();
  delete this;
}
