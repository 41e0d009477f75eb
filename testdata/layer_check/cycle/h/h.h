#include "../i/i.h"
