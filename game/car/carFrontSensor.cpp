#include "car/carFrontSensor.h"
