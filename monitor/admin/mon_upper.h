/*
** The calls that the session and the exports make up into the layers above
** them, each defined by the file named beside it. The session owns the
** view it makes and takes it down through monViewDestroy at close.
*/
#ifndef MONITOR_ADMIN_MON_UPPER_H
#define MONITOR_ADMIN_MON_UPPER_H

class DmonSessionImpl;
class DmonViewImpl;
class DmonView;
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

#endif /* MONITOR_ADMIN_MON_UPPER_H */
