# Reading puzzle files at the size limit: the worst a 4 MiB file can ask of the loader.
hexheal_bench(puzzle_file_bench ${CMAKE_CURRENT_LIST_DIR}/puzzle_file_bench.cpp LIBS hexheal_gameplay)
