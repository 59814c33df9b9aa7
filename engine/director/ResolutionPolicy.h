// How the design area is fitted into the window (the frame).
//   ExactFit    stretches the design area over the whole frame (x and y scale differ);
//   NoBorder    scales uniformly until the frame is covered; what sticks out is cropped;
//   ShowAll     scales uniformly until the whole design area fits (letter-boxing);
//   FixedHeight keeps the design height and widens or narrows the design width to the frame;
//   FixedWidth  keeps the design width and adapts the design height to the frame.
#pragma once

namespace eng {

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll, FixedHeight, FixedWidth };

} // namespace eng
