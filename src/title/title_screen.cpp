#include "title/title_screen.h"

#include "platform/graphics.h"

namespace wellenfloh {

void TitleScreen() { SetActivePage(0); }

}  // namespace wellenfloh
