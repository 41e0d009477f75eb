/*
** One event of a running job: a name, the raising node's id, instance and
** type, the job log name of the execution that made it, its id in the
** run's event stream (-1 until the event dispatcher numbers it) and its
** values, an insertion-ordered map of key to text.
**
** Makers fill it through WEEventMake and raise it once, which hands it to
** its execution (WEExecImpl::deliverEvent); readers get the WEEvent view.
** The code that creates an event owns it: the execution until it is raised,
** the event dispatcher afterwards, the job document reader while it
** restores one. The views have no release operation. Tested by
** we_event_test.cc.
*/
#ifndef WORKFLOW_EXEC_WE_EVENT_H
#define WORKFLOW_EXEC_WE_EVENT_H

#include <stdint.h>

#include "baseclass.h"
#include "flowrun.h"

class WEExecImpl;

class WEEventImpl final : public WEEvent, public WEEventMake {
 public:
  WEEventImpl() = default;
  ~WEEventImpl() = default;
  WEEventImpl(const WEEventImpl&) = delete;
  WEEventImpl& operator=(const WEEventImpl&) = delete;

  /* WEEventMake: a key is added once; setting it again replaces its value
  ** in its first position. raise hands the event to the execution, which
  ** owns it from then on; false without an execution. */
  void setValue(const char* key, const char* value) override;
  bool raise() override;

  /* WEEvent: copies of the fields, and a new "KEY"/"VALUE" cursor. */
  VqbString getName() override { return name; }
  VqbString getSource() override { return source; }
  VqbString getSourceType() override { return sourceType; }
  WECursor* getValuesCursor() override;

  WEExecImpl* execution = nullptr;
  VqbString jobLogName = "";
  int64_t eventId = -1;
  VqbString name = "";
  VqbString source = "";
  int sourceInstance = 0;
  VqbString sourceType = "";
  multi_container<VqbString, VqbString> values;
  /* The maker's slot that holds the event until it is raised (an exec
  ** node's draft), emptied by raise; null when the creator holds it
  ** otherwise. */
  WEEventImpl** holder = nullptr;
};

#endif /* WORKFLOW_EXEC_WE_EVENT_H */
