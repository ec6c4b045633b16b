// Heap calls of the bench binary (operator new), counted between these two calls.
#pragma once

void BenchHeapCountStart();
// Stops counting and answers the calls since BenchHeapCountStart().
long BenchHeapCalls();
