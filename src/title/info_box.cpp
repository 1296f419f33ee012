#include "title/info_box.h"
