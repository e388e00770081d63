#include "enemy/AIfollow.h"
