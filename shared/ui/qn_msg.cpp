#include "qn_msg.h"
