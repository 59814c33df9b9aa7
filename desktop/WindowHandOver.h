// The hand-over from `zelvo` to the game window's program. `zelvo` itself runs the automatic
// player and never loads the window's libraries (SDL2, its mixer and fonts, OpenGL and the
// hundred libraries they bring): everything else it hands to the window's program installed
// beside it, which takes the same command line.
#pragma once

// Replaces this process with the window's program and the same arguments; returns only when
// that cannot be started (after one message line on stderr), with the exit status to give.
int handOverToWindow(int argc, char** argv);
