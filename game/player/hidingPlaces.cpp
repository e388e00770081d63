#include "player/hidingPlaces.h"

using namespace eng;

void bedButton::describe(Fields& f) { f.field("PlayerHiding", PlayerHiding); }
