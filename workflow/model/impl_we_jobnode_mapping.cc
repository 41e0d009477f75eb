/*
** Node mappings: the mapping type and its column table, the column pairs
** and the source rewriting that paste uses.
*/
#include "impl_we_jobnode_mapping.h"

#include "impl_we_jobnode.h"
#include "wfcall.h"

// A null name is stored as empty text. Name and target start out equal but are separate fields:
// copyFrom takes over the target and leaves the name.
ImplWEJobNodeMapping::ImplWEJobNodeMapping(WEJobNodeImpl* owner, const char* name)
    : name_(name == nullptr ? "" : name), owner_(owner), target_(name == nullptr ? "" : name) {}

WEJobImpl* ImplWEJobNodeMapping::guardJob() const { return owner_ ? owner_->getOwnerJob() : nullptr; }

// False means only that the change guard was not obtained. The text itself is not checked.
bool ImplWEJobNodeMapping::setSource(WECallCtx* ctx, const char* text) {
  JobChangeScope guard(guardJob(), ctx);
  if (!guard.held()) return false;
  setSourceNoGuard(text);
  return true;
}

bool ImplWEJobNodeMapping::setMappingType(WECallCtx* ctx, int type) {
  JobChangeScope guard(guardJob(), ctx);
  return guard.held() && setMappingTypeNoGuard(ctx, type);
}

bool ImplWEJobNodeMapping::setMappingTypeNoGuard(WECallCtx* ctx, int type) {
  // Setting the current type again returns before the column table is touched, so a second change
  // to type 1 keeps the pairs already there.
  if (type == mappingType_) return true;
  mappingType_ = type;
  if (type == 0 || type == 4) {
    // Types 0 and 4 keep no pairs, so the rows go; the columns are set up anew on the next change
    // to type 1.
    columns_.dropRows();
    return true;
  }
  if (type == 1) {
    resetColumnTable();
    return true;
  }
  /* the rejected type stays stored */
  wf_message(ctx, __FILE__, __LINE__, 1640);
  return false;
}

void ImplWEJobNodeMapping::resetColumnTable() { columns_.resetColumns({VqbString("SRC"), VqbString("TARGET")}); }

void ImplWEJobNodeMapping::getColumnMapping(int index, VqbString& source, VqbString& target) {
  // The column numbers follow the order in resetColumnTable: 0 is "SRC", 1 is "TARGET".
  source = columns_.getValue(0, index);
  target = columns_.getValue(1, index);
}

bool ImplWEJobNodeMapping::deleteColumnMapping(WECallCtx* ctx, int index) {
  JobChangeScope guard(guardJob(), ctx);
  if (!guard.held()) return false;
  // An index out of range is no error: with three pairs, -1 and 3 change nothing and the answer is
  // still true. After a deletion the later pairs move down by one.
  if (index >= 0 && index < columns_.getRowCount()) columns_.eraseRow(index);
  return true;
}

bool ImplWEJobNodeMapping::clearColumnMappings(WECallCtx* ctx) {
  JobChangeScope guard(guardJob(), ctx);
  if (!guard.held()) return false;
  // The mapping type stays as it is; only the table starts again.
  resetColumnTable();
  return true;
}

bool ImplWEJobNodeMapping::addColumnMapping(WECallCtx* ctx, const char* source, const char* target) {
  JobChangeScope guard(guardJob(), ctx);
  if (!guard.held()) return false;
  addColumnMappingNoGuard(source, target);
  return true;
}

void ImplWEJobNodeMapping::addColumnMappingNoGuard(const char* source, const char* target) {
  // The values must stand in the column order. Neither the type nor an equal pair already present
  // is checked.
  columns_.appendRow({VqbString(source == nullptr ? "" : source), VqbString(target == nullptr ? "" : target)});
}

// Name and owner stay those of this mapping, and no guard is taken here.
void ImplWEJobNodeMapping::copyFrom(const ImplWEJobNodeMapping& other) {
  mappingType_ = other.mappingType_;
  source_ = other.source_;
  target_ = other.target_;
  columns_.copyTableFrom(other.columns_);
}

VqbString mappingSourceNodeId(const VqbString& source) {
  // The first dot decides: "A.B.C" gives "A". A source of ".X" gives empty text, the same answer
  // as a source without a dot.
  size_t dot = source.str().find('.');
  if (dot == std::string::npos) return VqbString("");
  return VqbString(source.str().substr(0, dot));
}

VqbString mappingSourceWithNodeId(const VqbString& source, const char* nodeId) {
  size_t dot = source.str().find('.');
  if (dot == std::string::npos || nodeId == nullptr || nodeId[0] == '\0') return source;
  // The substring starts at the dot and so brings it along: "A.B.C" with "Z" becomes "Z.B.C".
  return VqbString(std::string(nodeId) + source.str().substr(dot));
}
