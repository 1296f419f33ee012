#include "play/object_field.h"
