#include "items/PickUp.h"
