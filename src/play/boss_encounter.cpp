#include "play/boss_encounter.h"
