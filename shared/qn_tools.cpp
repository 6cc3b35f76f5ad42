#include "qn_tools.h"
