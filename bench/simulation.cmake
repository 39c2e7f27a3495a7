# The grid tick on a busy 40 x 40 puzzle, and the headless runner's frames per second.
hexheal_bench(simulation_bench ${CMAKE_CURRENT_LIST_DIR}/simulation_bench.cpp LIBS hexheal_gameplay)
