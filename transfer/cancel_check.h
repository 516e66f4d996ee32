// What the user says to a running transfer. The cancel check: Esc typed since the last look
// opens a box that asks for F9, and only F9 in that box cancels; the box goes away by itself
// after about 5 seconds. The waits for the register keep the newest keys for it.
#pragma once

// Reads every key waiting; true only when an Esc among them was confirmed with F9. A later
// Esc in the same look asks again, and its answer counts.
bool CheckCancel();

// Called by every wait for the register as it starts and between its slices: shows the screen
// and keeps five of the keys typed meanwhile for the cancel check, throwing older ones away.
void KeepKeysForCancel();

// The register has not answered the download's enquiry: true when the user wants it sent again.
bool RetryEnquiry();
