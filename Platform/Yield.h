#pragma once

// Handles the window events that are waiting, then returns.
void DoEvents();
