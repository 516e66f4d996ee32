// The About box: a full-screen page with the title, the warranty disclaimer and the two notice
// lines, reached from the quit menu's About... item.
#pragma once

// Shows the box until a key is pressed (keys typed before it is complete do not count), then
// puts the whole screen back as it was.
void ShowAbout();
