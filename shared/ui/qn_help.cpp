#include "qn_help.h"
