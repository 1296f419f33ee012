#include "title/start_animation.h"
