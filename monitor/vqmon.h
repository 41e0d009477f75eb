/*
** The public interface of the monitoring library libvqmon99.so: its
** interface classes, each with its virtual operations in slot order, and
** the library's exported functions (C linkage). Hosts build against this
** header alone; the base class types it uses (VqbString, VqbDatavar,
** VqbDate) are defined inline in platform/baseclass.h, so that a host needs
** no symbol beyond the exports. The interfaces and exports are added here
** as the library gains them.
*/
#ifndef MONITOR_VQMON_H
#define MONITOR_VQMON_H

#include "baseclass.h"

/* A row cursor of the monitoring library. next answers 1 when a row is
** current, 0 at the end and 2 on an error; columns are numbered from 0.
** Without a current row getString gives a null text, getInt 0, getDouble
** 0.0, isNull true and getValue a null value. The caller gives a cursor
** back with release, which deletes it. */
class DmonCursor {
 public:
  virtual ~DmonCursor() = default;                           /* slot 0 */
  virtual int next() = 0;                                    /* slot 1 */
  virtual int getColumnCount() = 0;                          /* slot 2 */
  virtual VqbString getColumnName(int index) = 0;            /* slot 3 */
  virtual VqbString getString(int index) = 0;                /* slot 4 */
  virtual int getInt(int index) = 0;                         /* slot 5 */
  virtual double getDouble(int index) = 0;                   /* slot 6 */
  virtual bool isNull(int index) = 0;                        /* slot 7 */
  virtual VqbDatavar getValue(int index) = 0;                /* slot 8 */
  /* Copies the remaining rows into memory: the cursor can then be reset. */
  virtual bool cacheRows() = 0;                              /* slot 9 */
  virtual void release() = 0;                                /* slot 10 */
  /* Puts the cursor before its first cached row (caching first). */
  virtual bool reset() = 0;                                  /* slot 11 */
};

#endif /* MONITOR_VQMON_H */
