/* A cursor for tests and the fuzz target that serves row-log pieces as
** the repository's listRowLog does (RU_ID, RL_ROWID, RL_SEQ, RL_DATA) and
** can answer a read error in place of any piece. */
#ifndef MONITOR_VIEW_MON_ROWLOG_PIECES_TEST_H
#define MONITOR_VIEW_MON_ROWLOG_PIECES_TEST_H

#include <string>
#include <vector>

#include "vqmon.h"

struct RowLogPiece {
  int rule, row;
  std::string text;
  bool error = false; /* next answers 2 here */
  int seq = -1;       /* RL_SEQ; -1: the next number within the row */
};

class RowLogPieces final : public DmonCursor {
 public:
  explicit RowLogPieces(std::vector<RowLogPiece> pieces) : pieces_(std::move(pieces)) {}
  int next() override {
    if (at_ + 1 >= (long)pieces_.size()) {
      at_ = (long)pieces_.size();
      return 0;
    }
    at_++;
    return pieces_[(size_t)at_].error ? 2 : 1;
  }
  int getColumnCount() override { return 4; }
  VqbString getColumnName(int index) override {
    static const char* const names[] = {"RU_ID", "RL_ROWID", "RL_SEQ", "RL_DATA"};
    return VqbString(index >= 0 && index < 4 ? names[index] : "");
  }
  VqbString getString(int index) override {
    const RowLogPiece* piece = current();
    if (piece == nullptr) return VqbString();
    if (index == 3) return VqbString(piece->text);
    return VqbString().assignInt(getInt(index));
  }
  int getInt(int index) override {
    const RowLogPiece* piece = current();
    if (piece == nullptr) return 0;
    return index == 0 ? piece->rule : index == 1 ? piece->row : index == 2 ? seq() : 0;
  }
  double getDouble(int index) override { return getInt(index); }
  bool isNull(int index) override { return current() == nullptr || index < 0 || index > 3; }
  VqbDatavar getValue(int index) override {
    VqbDatavar value;
    value.assign(getString(index).c_str());
    return value;
  }
  bool cacheRows() override { return false; }
  void release() override { delete this; }
  bool reset() override { return false; }

 private:
  ~RowLogPieces() override = default;
  const RowLogPiece* current() const {
    return at_ >= 0 && at_ < (long)pieces_.size() ? &pieces_[(size_t)at_] : nullptr;
  }
  /* The current piece's RL_SEQ: its own, or its place among the pieces of
  ** its rule and row that come straight before it. */
  int seq() const {
    const RowLogPiece* piece = current();
    if (piece->seq >= 0) return piece->seq;
    int n = 0;
    for (long i = at_ - 1; i >= 0 && pieces_[(size_t)i].rule == piece->rule && pieces_[(size_t)i].row == piece->row; i--)
      n++;
    return n;
  }
  std::vector<RowLogPiece> pieces_;
  long at_ = -1;
};

#endif /* MONITOR_VIEW_MON_ROWLOG_PIECES_TEST_H */
