/* Two OS headers, one with spaces in its directive; the standard headers
** beside them are allowed. */
#include <errno.h>
#include <stdio.h>
#include <unistd.h>
#  include  <sys/stat.h>

#include <cstdio>
#include <thread>

#include "plain.h"
