// Inside the console layer: taking what the host has gathered.
#pragma once

// Moves the host's keystrokes into the keyboard buffer, and ends the program
// when the user asked to (the window's close button, SIGINT, SIGTERM, SIGHUP).
void pumpHost();
