/*
** Thresholds. The manager stores a bound as a real: the integer bound,
** plus 0.1 when it is inclusive (written by the repository's insert and
** update, read back here). A stored row holds seven level slots of four
** columns (name, low, high, value) after its first nine columns.
*/
#include "mon_threshold.h"

#include <math.h>

#include <algorithm>

#include "mon_admin.h"

/* The first level column of a stored threshold row. */
#define THR_COL_FIRST_LOW 10
/* The level slots of a stored row and the columns of one. */
#define THR_LEVEL_SLOTS 7
// Slot k has its low bound in column 10 + 4k, with the name one column before and the high bound
// and value after it. The last slot, k = 6, takes columns 33 to 36.
#define THR_LEVEL_COLUMNS 4

// With id_ at -1 the first save() inserts.
bool DmonThresholdImpl::initNew() {
  id_ = -1;
  levels_.clear();
  rememberedLevels_.clear();
  head_.uuid = monNewUuid();
  head_.editUser = getOsUserName();
  head_.folder = 0;
  return true;
}

/* A stored bound: its integer part, inclusive when there is more. */
static void decode_bound(double stored, int* bound, bool* inclusive) {
  // floor rather than a cast, because of negative bounds: an inclusive -3 is stored as -2.9, which
  // floor takes back to -3 while a cast would give -2. Likewise 5.1 is 5 inclusive and 5.0 is 5
  // exclusive.
  double whole = floor(stored);
  *bound = (int)whole;
  *inclusive = stored - whole > 0;
}

// Reads the filled slots of the cursor's current row; the caller still owns the cursor. With named
// set, slots without a name are left out too.
std::vector<ThresholdLevel> DmonThresholdImpl::readLevels(DmonCursor* cursor, bool named) {
  std::vector<ThresholdLevel> levels;
  for (int k = 0; k < THR_LEVEL_SLOTS; k++) {
    int c = THR_COL_FIRST_LOW + THR_LEVEL_COLUMNS * k;
    // A slot counts as filled when low, high and value are all present. Empty slots are skipped,
    // not taken as the end, so gaps between levels do no harm.
    if (cursor->isNull(c) || cursor->isNull(c + 1) || cursor->isNull(c + 2)) continue;
    if (named && cursor->isNull(c - 1)) continue;
    ThresholdLevel level;
    level.name = cursor->getString(c - 1);
    decode_bound(cursor->getDouble(c), &level.low, &level.lowInclusive);
    decode_bound(cursor->getDouble(c + 1), &level.high, &level.highInclusive);
    level.value = cursor->getInt(c + 2);
    levels.push_back(level);
  }
  return levels;
}

bool DmonThresholdImpl::load(int id) {
  id_ = id;
  head_.editUser = getOsUserName();
  DmonCursor* cursor = repository()->selectThreshold(id, VqbString(""));
  if (!readStoredResource(cursor, "Threshold", id)) return false;
  head_.read(cursor);
  levels_ = readLevels(cursor, false);
  // A copy of the levels as loaded; addLevel() and removeLevel() edit levels_ and leave this one
  // for the comparison with the repository.
  rememberedLevels_ = levels_;
  cursor->release();
  return true;
}

/* Two levels equal in all six fields, names ignoring case. */
static bool same_level(const ThresholdLevel& a, const ThresholdLevel& b) {
  return a.name.compare(b.name, false) == 0 && a.low == b.low && a.lowInclusive == b.lowInclusive &&
         a.high == b.high && a.highInclusive == b.highInclusive && a.value == b.value;
}

/* Whether every level of a has an equal level in b. */
static bool all_found(const std::vector<ThresholdLevel>& a, const std::vector<ThresholdLevel>& b) {
  return std::all_of(a.begin(), a.end(), [&](const ThresholdLevel& l) {
    return std::any_of(b.begin(), b.end(), [&](const ThresholdLevel& m) { return same_level(l, m); });
  });
}

// Answers true also when the stored levels cannot be read, so save() stops with a conflict instead
// of writing over levels it has not seen.
bool DmonThresholdImpl::levelsChangedInRepository() {
  DmonCursor* cursor = repository()->selectThreshold(id_, VqbString(""));
  if (cursor == nullptr) {
    failFromRepository();
    return true;
  }
  std::vector<ThresholdLevel> stored;
  int rc = cursor->next();
  if (rc == 1) stored = readLevels(cursor, true);
  cursor->release();
  if (rc == 2) return true;
  // The levels are compared as a set, since their order in the slots carries no meaning here: A, B
  // equals B, A. Looking in both directions finds a level missing on either side.
  return stored.size() != rememberedLevels_.size() || !all_found(stored, rememberedLevels_) ||
         !all_found(rememberedLevels_, stored);
}

bool DmonThresholdImpl::addLevel(const VqbString& name, int low, bool lowInclusive, int high, bool highInclusive,
                                 int value) {
  auto refuse = [&]() {
    failWithMessage(1527);
    return false;
  };
  // The range is checked first, before an existing level can be touched.
  if (low < MON_LEVEL_LOWEST || high > MON_LEVEL_HIGHEST) return refuse();
  for (ThresholdLevel& level : levels_) {
    // Names are unique ignoring case: with "Good" present, "GOOD" is refused.
    if (level.name.compare(name, false) == 0) return refuse();
    // The comparisons are strict, so levels may share an end: beside 0-50, a level 50-100 passes,
    // while 40-60 is refused because 40 lies inside.
    if ((low > level.low && low < level.high) || (high > level.low && high < level.high)) return refuse();
    // The same bounds again rename the existing level and give it the new value; the list does not
    // grow.
    if (low == level.low && high == level.high) {
      level.name = name;
      level.value = value;
      return true;
    }
  }
  /* A level from above its end, or a point that leaves itself out, holds
  ** no value: refused with its name, its bounds and the threshold's. */
  if (low > high || (low == high && !(lowInclusive && highInclusive))) {
    // For example, 5-5 is accepted with both ends inclusive and refused when either is exclusive.
    failWithMessage(1824, name.isNull() ? VqbString("") : name, VqbString().assignInt(low),
                    VqbString().assignInt(high), head_.name.isNull() ? VqbString("") : head_.name);
    return false;
  }
  ThresholdLevel level;
  level.name = name;
  level.low = low;
  level.lowInclusive = lowInclusive;
  level.high = high;
  level.highInclusive = highInclusive;
  level.value = value;
  levels_.push_back(level);
  return true;
}

// The one index check behind the level getters and removeLevel(). The pointer is good until
// levels_ next changes.
const ThresholdLevel* DmonThresholdImpl::levelAt(int index) {
  if (index < 0 || (size_t)index >= levels_.size()) {
    failWithMessage(1420);
    return nullptr;
  }
  return &levels_[(size_t)index];
}

VqbString DmonThresholdImpl::getLevelName(int index) {
  const ThresholdLevel* level = levelAt(index);
  return level != nullptr ? level->name : VqbString("");
}

// A bad index gives -1 here but 0 for the high bound and the value. These can be real numbers too,
// so the error text of levelAt() is what tells.
int DmonThresholdImpl::getLevelLow(int index) {
  const ThresholdLevel* level = levelAt(index);
  return level != nullptr ? level->low : -1;
}

bool DmonThresholdImpl::getLevelLowInclusive(int index) {
  const ThresholdLevel* level = levelAt(index);
  return level != nullptr && level->lowInclusive;
}

int DmonThresholdImpl::getLevelHigh(int index) {
  const ThresholdLevel* level = levelAt(index);
  return level != nullptr ? level->high : 0;
}

bool DmonThresholdImpl::getLevelHighInclusive(int index) {
  const ThresholdLevel* level = levelAt(index);
  return level != nullptr && level->highInclusive;
}

int DmonThresholdImpl::getLevelValue(int index) {
  const ThresholdLevel* level = levelAt(index);
  return level != nullptr ? level->value : 0;
}

// Later levels move down by one, so a loop that removes several should run from the last index to
// the first. The stored row changes at the next save.
bool DmonThresholdImpl::removeLevel(int index) {
  if (levelAt(index) == nullptr) return false;
  levels_.erase(levels_.begin() + index);
  return true;
}

// The head is name, description and level count; a level follows as in "Good,[0-50),1|", where a
// square bracket marks an inclusive end and a round one an exclusive end.
VqbString DmonThresholdImpl::toString() {
  std::string text = head_.name.str() + "," + head_.description.str() + "," + std::to_string(levels_.size()) + "|";
  for (const ThresholdLevel& level : levels_) {
    text += level.name.str() + "," + (level.lowInclusive ? "[" : "(") + std::to_string(level.low) + "-" +
            std::to_string(level.high) + (level.highInclusive ? "]" : ")") + "," + std::to_string(level.value) + "|";
  }
  return VqbString(text.c_str(), text.size());
}

int DmonThresholdImpl::save(bool overwrite) {
  if (id_ == -1) {
    int id = -1;
    if (!repository()->insertThreshold(head_.name, head_.description, head_.editUser, head_.uuid, head_.folder, levels_, &id))
      return failFromRepository();
    id_ = id;
    return MON_SAVE_OK;
  }
  // Unlike a task's save, there is no test for local changes: a stored threshold is updated on
  // each save that passes the checks.
  Transaction transaction(repository());
  if (!overwrite) {
    if (!transaction.begin()) return failFromRepository();
    MonStoredRow stored = compareResourceRow(repository()->selectThreshold(id_, VqbString("")), head_);
    if (stored == MON_STORED_FAILED) return transaction.fail(this);
    // The levels are read only if the head is unchanged, as one difference is enough for a
    // conflict.
    if (stored != MON_STORED_SAME || levelsChangedInRepository()) return MON_SAVE_CONFLICT;
  }
  if (!repository()->updateThreshold(id_, head_.name, head_.description, head_.editUser, head_.folder, levels_)) {
    // Without overwrite the transaction begun above handles the failure. With it none was begun
    // here, so the error text is fetched first and the caller's transaction is then marked for
    // rollback.
    if (!overwrite) return transaction.fail(this);
    VqbString text = repository()->getLastError();
    markCallerRollback();
    return fail(text);
  }
  if (!overwrite && !transaction.commit()) return failFromRepository();
  return MON_SAVE_OK;
}
