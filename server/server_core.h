/* The central record, kept under its old name while the files move. */
#include "zns_core.h"
