#pragma once

#include <functional>

namespace wellenfloh {

// What the window machine asks of the system underneath, in the form each
// system has (posix/, windows/).

// The user's requests to end the program (Ctrl+C, SIGTERM, the terminal or
// the session ending) call note, from wherever the system delivers them;
// note only takes note.
void TakeEndRequests(void (*note)(int));

// Waits end within microseconds of their time, as the BIOS's did: the
// silences of the tune and the tones of the effects are the speaker's
// changes apart.
void WakeOnTime();

// Whether a graphics card is there for the program to draw with. Without
// one, OpenGL is drawn by the processor, and its driver costs some 70 MB
// and a thread per core only to be dropped for SDL's own software renderer.
bool GraphicsCardThere();

// The connection to the display breaking ends the program at once, with
// code 0, as a closed window ends it, once duties have been done (what must
// be kept: files being written, the settings). Called before the window
// system is started, so that what it starts keeps to it.
void EndWhenTheDisplayGoes(std::function<void()> duties);
// Whether the window was destroyed from outside, under the program: it
// ends then as a closed window ends it.
bool WindowGone();
// The program closes its window itself (closing) or has one open again: an
// error of the window system about a window that is no more is then the
// program's own closing, no news to tell.
void WindowClosing(bool closing);

}  // namespace wellenfloh
