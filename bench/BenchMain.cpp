// The benchmarks' main: curses on a pseudo-terminal of our own first, then
// Google Benchmark as usual (it takes the usual --benchmark_* flags).
#include <benchmark/benchmark.h>

#include "BenchTerminal.h"
#include "GraphicsManager.h"

int main(int argc, char **argv) {
  benchterm::start();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  GraphicsManager::getInstance()->shutDown();
  return 0;
}
