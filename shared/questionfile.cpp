#include "questionfile.h"
