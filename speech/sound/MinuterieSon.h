#pragma once
// The player's end check as a 100 ms timer of the user-interface thread. `InitialiserSon` starts
// it when the window kit's desktop exists (the timer belongs to a hidden window of that desktop)
// and `TerminerSon` removes it; without a desktop (tools, tests) whoever runs the loop calls
// `MinuterieSon()` itself, or plays with waiting, which runs the check in its own loop.

// Starts the timer on the current desktop; false without one.
bool DemarrerMinuterieSon();
void ArreterMinuterieSon();
bool IsMinuterieSon();
