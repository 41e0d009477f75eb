/*
** The calls that the session and the exports make up into the layers above
** them, each defined by the file named beside it. The session owns the
** view and the executor it makes and takes them down at close.
*/
#ifndef MONITOR_ADMIN_MON_UPPER_H
#define MONITOR_ADMIN_MON_UPPER_H

class DmonSessionImpl;
class DmonViewImpl;
class DmonView;
class DmonExecImpl;
class DmonExec;
class DmonExport;
class DmonImport;

/* A new view bound to the session and its repository (view/mon_view.cc). */
DmonViewImpl* monViewCreate(DmonSessionImpl* session);
/* The interface of a view made by monViewCreate (view/mon_view.cc). */
DmonView* monViewInterface(DmonViewImpl* view);
/* Forgets the view in its session and deletes it (view/mon_view.cc). */
void monViewDestroy(DmonViewImpl* view);
/* A new, empty selective export; bit 0 of flags is its replace switch
** (import/dmonexportimpl.cc). */
DmonExport* monExportCreate(int flags);
/* A new, unconnected repository import (import/dmonimportimpl.cc). */
DmonImport* monImportCreate();

/* A new executor attached to the session (exec/mon_exec.cc). */
DmonExecImpl* monExecCreate(DmonSessionImpl* session);
/* The interface of an executor made by monExecCreate (exec/mon_exec.cc). */
DmonExec* monExecInterface(DmonExecImpl* exec);
/* The executor's close: it forgets itself in its session, releases the
** rule engine and deletes itself (exec/mon_exec.cc). */
void monExecClose(DmonExecImpl* exec);

#endif /* MONITOR_ADMIN_MON_UPPER_H */
