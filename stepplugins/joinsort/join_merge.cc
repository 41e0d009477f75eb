/*
** The merge of sides already in key order, the join's way without a sort
** when raw rows are offered, the join has one condition and both parents
** can be read again (join_helper.h). A side found out of order sends both
** back to their first rows and the sorted way, so the join gives what the
** sorted way gives, to the byte and in its order, on any input; on sorted
** input it reads each row once and holds one run of equal keys.
**
** The sorted way delivers its pairs from the highest row numbers down:
** left row, then right row (right row first in a RIGHT join), and the rows
** of the right side alone of a FULL join after every pair with a left row.
** Rows in key order are rows in row order, so the merge meets the pairs
** in the opposite order: it walks the primary side (the left; the right in
** a RIGHT join) row by row, holds the secondary side's current run of
** equal keys, spools every output row (the right side's rows alone of a
** FULL join into a second spool) and reads the spools back last to first.
** A row with a null key (JOIN_NULLS off) takes no part, as in the sorted
** way, and comes out alone when its side is kept.
**
** Bounds. The secondary run's texts are held within JOINBYTES; a longer
** run gives the merge up (the sorted way holds no run). The spools hold
** two blocks in memory each (row_spool.h).
**
** Tested through the step by dts_join_test.cc.
*/
#include <vector>

#include "join_helper.h"
#include "jsplug_steps.h"

namespace {

constexpr const char* kSource = "dts_join";
/* Rows between progress updates and cancel checks. */
constexpr uint64_t kMergeProgress = 4096;

}  // namespace

bool JoinHelper::spoolRow(JoinText left, JoinText right, int spool) {
  assemble(left, right);
  if (spools_[spool].add(line_.data(), line_.size())) return true;
  run_->host->reportError(spools_[spool].errorText().c_str());
  return false;
}

int JoinHelper::mergeSorted() {
  PlugStep* host = run_->host;
  const int P = type_ == kJoinRight ? 1 : 0, S = 1 - P;
  const bool keepP = type_ == kJoinFull || type_ == (P == 0 ? kJoinLeft : kJoinRight);
  const bool keepS = type_ == kJoinFull; /* a FULL join's secondary side is the right */
  const int keys = keyCounts_[0];
  const StepOutputItem* const* keyP = sides_[P].keyItems[0];
  const StepOutputItem* const* keyS = sides_[S].keyItems[0];
  for (RowSpool& spool : spools_) spool.reset(dir_);
  run_->status = "Merging sorted sides";
  run_->percent = 0;
  if (!run_->goOn(__LINE__)) return 2;
  unsigned long long estimate = 0;
  StepParents* parents = host->getParents();
  StepParent* parentP = parents ? parents->getParent(P, nullptr, 0) : nullptr;
  if (parentP == nullptr || !parentP->estimateRowCount(&estimate)) estimate = 0;

  auto nullKey = [this, keys](const StepOutputItem* const* items) {
    for (int j = 0; j < keys && !joinNulls_; j++)
      if (items[j]->value.isNull()) return true;
    return false;
  };
  auto compare = [keys](const StepOutputItem* const* items, const std::vector<VqbDatavar>& with) {
    for (int j = 0; j < keys; j++) {
      int c = items[j]->value.compare(with[(size_t)j]);
      if (c != 0) return c;
    }
    return 0;
  };
  auto keep = [keys](const StepOutputItem* const* items, std::vector<VqbDatavar>* into) {
    for (int j = 0; j < keys; j++) (*into)[(size_t)j] = items[j]->value;
  };
  auto texts = [P](JoinText primary, JoinText secondary, JoinText* left, JoinText* right) {
    *left = P == 0 ? primary : secondary;
    *right = P == 0 ? secondary : primary;
  };

  /* The secondary side's current run: its rows' texts back to back, each
  ** row's end and whether it has a key (rows with a null key inside the
  ** run come out alone, in their place, when the side is kept). */
  struct Entry {
    size_t end;
    bool keyed;
  };
  std::string runText, aheadText;
  std::vector<Entry> run;
  std::vector<VqbDatavar> runKey((size_t)keys), aheadKey((size_t)keys), lastP((size_t)keys);
  bool runKeyed = false, runMatched = false, ahead = false, endedS = false, seenP = false;
  uint64_t readP = 0, readS = 0;
  int verdict = 0; /* 1 out of order or too long a run, 2 failed */

  auto progress = [&]() {
    if ((readP + readS) % kMergeProgress != 0) return true;
    if (estimate > 0) run_->percent = (int)(readP * 90 / estimate > 90 ? 90 : readP * 90 / estimate);
    return run_->goOn(__LINE__);
  };
  /* The run goes: a kept side's rows that no primary row matched (and its
  ** null-key rows) into the second spool. */
  auto discard = [&]() {
    size_t begin = 0;
    for (const Entry& e : run) {
      if (keepS && (!e.keyed || !runMatched)) {
        JoinText none, alone{runText.data() + begin, e.end - begin}, left, right;
        texts(none, alone, &left, &right);
        if (!spoolRow(left, right, 1)) return false;
      }
      begin = e.end;
    }
    run.clear();
    runText.clear();
    runKeyed = runMatched = false;
    return true;
  };
  /* The next run of the secondary side. */
  auto load = [&]() {
    if (!discard()) return verdict = 2, false;
    if (ahead) {
      runText.swap(aheadText);
      run.push_back({runText.size(), true});
      runKey.swap(aheadKey);
      runKeyed = true;
      ahead = false;
    }
    while (!endedS) {
      int rc = host->readRow(S);
      if (rc == 2) return verdict = 2, false;
      if (rc == 1) {
        endedS = true;
        break;
      }
      readS++;
      if (!progress()) return verdict = 2, false;
      if (nullKey(keyS)) {
        sideText(S, &runText);
        run.push_back({runText.size(), false});
        continue;
      }
      int c = runKeyed ? compare(keyS, runKey) : 0;
      if (c < 0) return verdict = 1, false;
      if (c > 0) {
        aheadText.clear();
        sideText(S, &aheadText);
        keep(keyS, &aheadKey);
        ahead = true;
        break;
      }
      if (!runKeyed) keep(keyS, &runKey), runKeyed = true;
      sideText(S, &runText);
      run.push_back({runText.size(), true});
      if ((int64_t)runText.size() > joinBytes_) return verdict = 1, false;
    }
    return true;
  };

  int rc;
  while (verdict == 0 && (rc = host->readRow(P)) == 0) {
    readP++;
    if (!progress()) return 2;
    std::string& textP = sideText_[P];
    textP.clear();
    bool made = false; /* textP holds the row's text */
    auto primary = [&]() {
      if (!made) sideText(P, &textP), made = true;
      return JoinText{textP.data(), textP.size()};
    };
    if (nullKey(keyP)) {
      JoinText none, left, right;
      texts(primary(), none, &left, &right);
      if (keepP && !spoolRow(left, right, 0)) return 2;
      continue;
    }
    if (seenP && compare(keyP, lastP) < 0) {
      verdict = 1;
      break;
    }
    keep(keyP, &lastP);
    seenP = true;
    bool matched = false;
    for (;;) {
      int c = runKeyed ? compare(keyP, runKey) : 1;
      if (c < 0) break;
      if (c == 0) {
        size_t begin = 0;
        for (const Entry& e : run) {
          if (e.keyed) {
            JoinText left, right;
            texts(primary(), JoinText{runText.data() + begin, e.end - begin}, &left, &right);
            if (!spoolRow(left, right, 0)) return 2;
          }
          begin = e.end;
        }
        runMatched = matched = true;
        break;
      }
      if (endedS && !ahead) break;
      if (!load()) break;
      if (!runKeyed && endedS) break;
    }
    if (verdict != 0) break;
    if (!matched && keepP) {
      JoinText none, left, right;
      texts(primary(), none, &left, &right);
      if (!spoolRow(left, right, 0)) return 2;
    }
  }
  if (verdict == 0 && rc == 2) return 2;
  /* The rest of the secondary side: in key order too, and kept. */
  while (verdict == 0 && (!endedS || ahead))
    if (!load()) break;
  if (verdict == 0 && !discard()) verdict = 2;
  if (verdict == 2) return 2;
  if (verdict == 1) {
    /* Not in key order: both sides again from their first rows, sorted. */
    for (RowSpool& spool : spools_) spool.reset(dir_);
    run_->rowsLeft = run_->rowsRight = 0;
    if (!raw_->rewind(0) || !raw_->rewind(1)) return 2;
    return 1;
  }
  (P == 0 ? run_->rowsLeft : run_->rowsRight) = readP;
  (S == 0 ? run_->rowsLeft : run_->rowsRight) = readS;
  run_->resultTotal = spools_[0].count() + spools_[1].count();
  host->logMessage("Both sides are in key order: merged without sorting", 0);
  run_->status = "Join complete, Reading results";
  run_->percent = 90;
  if (!run_->goOn(__LINE__)) return 2;
  run_->rowsJoined = 0;
  position_ = 0;
  reading_ = 0;
  return 0;
}

int JoinHelper::deliverMerged() {
  for (;;) {
    const char* bytes = nullptr;
    size_t size = 0;
    if (spools_[reading_].previous(&bytes, &size)) {
      position_++;
      run_->percent = run_->resultTotal == 0 ? 100 : (int)(90 + ((uint64_t)position_ * 10) / run_->resultTotal);
      run_->rowsJoined++;
      raw_->deliver(bytes, size);
      return 0;
    }
    if (!spools_[reading_].errorText().empty()) {
      run_->host->reportError(spools_[reading_].errorText().c_str());
      return 2;
    }
    if (reading_ == 0) {
      reading_ = 1;
      continue;
    }
    run_->resultTotal = run_->rowsJoined;
    run_->percent = 100;
    return 1;
  }
}
