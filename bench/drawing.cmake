# A drawn frame of the busy 40 x 40 puzzle with the software renderer (needs the SDL backend).
if(TARGET hexheal_platform_sdl)
  hexheal_bench(drawing_bench ${CMAKE_CURRENT_LIST_DIR}/drawing_bench.cpp LIBS hexheal_gameplay hexheal_platform_sdl)
endif()
