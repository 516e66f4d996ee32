// The cancel check of a running transfer: Esc typed since the last look opens a box that asks
// for F9, and only F9 in that box cancels. The box goes away by itself after about 5 seconds.
#pragma once

// Reads every key waiting; true only when an Esc among them was confirmed with F9. A later
// Esc in the same look asks again, and its answer counts.
bool CheckCancel();
