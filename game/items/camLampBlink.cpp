#include "items/camLampBlink.h"
