// Heap calls (operator new) of the binary, counted from HeapCountStart() on. Link
// tests/support/HeapCounter.cpp into the binary that uses it.
#pragma once

void HeapCountStart();
// The calls so far; counting goes on.
long HeapCalls();
// Stops counting and answers the calls since HeapCountStart().
long HeapCountStop();
