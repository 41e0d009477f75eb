/*
** The dashboard item. Its row (dmonexitems.h) lists the target's
** dashboards and keeps the exact name. Its copy finds the dashboard's
** thresholds and dimensions in the target by name: the target's own
** members are updated from the source member of the same dimension name,
** and a threshold without a like-named one in the target becomes the
** target's default threshold 1. Tested by dmonexportimpl_test.cc.
*/
#include <map>
#include <string>

#include "dmonexitems.h"
#include "dmonexportimpl.h"
#include "mon_repos.h"

template class DmonExItemImpl<DmonReportGroupEx, MonReportGroupKind>;

/* The threshold every dashboard and member falls back to. */
#define MON_GROUP_DEFAULT_THRESHOLD 1

/* The id of the target threshold named like this one, else the default. */
static int targetThreshold(const std::map<std::string, int>& names, DmonThreshold* threshold) {
  if (threshold == nullptr) return MON_GROUP_DEFAULT_THRESHOLD;
  auto found = names.find(threshold->getName().str());
  return found == names.end() ? MON_GROUP_DEFAULT_THRESHOLD : found->second;
}

bool MonReportGroupKind::fill(DmonExItemCore& item, Object* from, Object* to, bool) {
  /* the target's thresholds by name; a later one of a name wins, and an
  ** unreadable list leaves every threshold at the default */
  std::map<std::string, int> names;
  MonitorRepository* repository = item.itemState().owner->getTargetSession()->getRepository();
  if (DmonCursor* listed = repository == nullptr ? nullptr : repository->selectThreshold(-1, VqbString(""))) {
    while (listed->next() == 1) names[listed->getString(1).str()] = listed->getInt(0);
    listed->release();
  }
  to->setName(from->getName());
  to->setDescription(from->getDescription());
  to->setDate(from->getDate());
  to->setIntervalHours(from->getIntervalHours());
  to->setIntervalCount(from->getIntervalCount());
  to->setThreshold(targetThreshold(names, from->getThreshold()));
  for (int i = 0; i < to->getMemberCount(); i++) {
    DmonDimension* dimension = to->getMemberDimension(i);
    if (dimension == nullptr) continue;
    for (int j = 0; j < from->getMemberCount(); j++) {
      DmonDimension* like = from->getMemberDimension(j);
      if (like == nullptr || !like->getName().equals(dimension->getName())) continue;
      to->setMemberWeight(i, from->getMemberWeight(j));
      to->setMemberThreshold(i, targetThreshold(names, from->getMemberThreshold(j)));
    }
  }
  return true;
}
