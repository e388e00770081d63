#include "car/destroyCarDoor.h"
