#include "qn_sound.h"
