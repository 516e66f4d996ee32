// The four sound effects. Silent unless SoundEffects is on; then they sweep the speaker where
// the terminal has one (the Linux console), and elsewhere only the refusal sounds, as the bell.
#pragma once

// Set once at start-up from "/S".
extern bool& SoundEffects;

// The opening sweep upwards from 500 to 5000 Hz, and the closing one back down.
void SoundWindowOpen();
void SoundWindowClose();
// A short click falling from 800 to 760 Hz.
void SoundKeyClick();
// About 51 ms falling from 850 to 800 Hz, one step per millisecond.
void SoundRefuse();
