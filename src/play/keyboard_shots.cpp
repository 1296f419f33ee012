#include "play/keyboard_shots.h"
