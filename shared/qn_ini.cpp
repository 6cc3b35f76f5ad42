#include "qn_ini.h"
