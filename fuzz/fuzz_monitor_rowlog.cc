// Fuzzes the row-log cursor: the input is cut into pieces (a rule id, a row
// id, a flag byte whose bit 0 makes the piece a read error and whose bit 1
// gives the piece its own RL_SEQ, the flag's upper bits, a length and that
// many bytes of text) served as the repository serves them. The cursor joins
// and splits every row; it answers 2 only where a read error was served, its
// column count stays that of the first row, every value can be read, and
// without read errors it hands out exactly the rows whose pieces are
// numbered from 0 without a gap.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "mon_rowlog_pieces_test.h"
#include "mon_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<RowLogPiece> pieces;
  bool errors = false;
  size_t at = 0;
  while (at + 4 <= size) {
    RowLogPiece piece;
    piece.rule = data[at] % 4;
    piece.row = data[at + 1] % 4;
    piece.error = (data[at + 2] & 1) != 0;
    if ((data[at + 2] & 2) != 0) piece.seq = data[at + 2] >> 2;
    size_t length = data[at + 3];
    at += 4;
    if (length > size - at) length = size - at;
    piece.text.assign((const char*)data + at, length);
    at += length;
    errors = errors || piece.error;
    pieces.push_back(piece);
  }
  /* The complete rows: runs of one rule and row numbered 0, 1, 2, ... */
  int complete = 0;
  for (size_t i = 0; i < pieces.size();) {
    size_t j = i;
    bool whole = true;
    for (; j < pieces.size() && pieces[j].rule == pieces[i].rule && pieces[j].row == pieces[i].row; j++)
      if (pieces[j].seq >= 0 && pieces[j].seq != (int)(j - i)) whole = false;
    complete += whole;
    i = j;
  }
  MRowLogCursor* cursor = new MRowLogCursor(new RowLogPieces(pieces));
  int rc = cursor->open();
  if (rc == 2 && !errors) abort();
  if (rc == 0 && !errors && complete > 0) abort();
  int columns = cursor->getColumnCount();
  int next, delivered = 0;
  while ((next = cursor->next()) == 1) {
    delivered++;
    if (cursor->getColumnCount() != columns) abort();
    for (int i = -1; i <= columns; i++) {
      VqbString name = cursor->getColumnName(i);
      VqbString text = cursor->getString(i);
      (void)cursor->getInt(i);
      (void)cursor->getDouble(i);
      bool null = cursor->isNull(i);
      VqbDatavar value = cursor->getValue(i);
      if (i >= 2 && i < columns && null != value.isNull()) abort();
      (void)name;
      (void)text;
    }
  }
  if (next == 2 && !errors) abort();
  if (!errors && delivered != complete) abort();
  cursor->release();
  return 0;
}
