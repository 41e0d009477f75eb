#include "../d/d.h"
