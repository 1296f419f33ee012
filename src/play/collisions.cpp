#include "play/collisions.h"
