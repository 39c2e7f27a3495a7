# Included by the top-level CMakeLists.txt before the game's folders, so that this long build step is
# among the first the build tool starts and runs beside the whole sanitizer build.
# The content checks replay every puzzle some hundred times each, which under the sanitizers was half of the
# suite's time. A sanitizer build therefore builds the check and hexheal-sim once more as a release build of
# the same sources in build/release-checks, and runs the check from there; the game code those replays go through
# keeps its own suites under the sanitizers here.
option(HEXHEAL_RELEASE_CHECKS "In a sanitizer build, run the content checks from a release build beside it" ON)
set(HEXHEAL_RELEASE_JOBS "" CACHE STRING "Parallel jobs of the release build of the content checks (empty: the build tool's own)")
if(HEXHEAL_TESTS AND HEXHEAL_SANITIZE AND HEXHEAL_RELEASE_CHECKS)
  include(ExternalProject)
  set(HEXHEAL_RELEASE_DIR ${CMAKE_BINARY_DIR}/release-checks)
  set(release_jobs)
  if(HEXHEAL_RELEASE_JOBS)
    set(release_jobs -j ${HEXHEAL_RELEASE_JOBS})
  endif()
  ExternalProject_Add(hexheal_release
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${HEXHEAL_RELEASE_DIR}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    # Warnings are the main build's business (CI makes them errors there); GCC's -O3 gives a few of its own.
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DHEXHEAL_SANITIZE=OFF -DHEXHEAL_WERROR=OFF -DHEXHEAL_BENCH=OFF
               -DHEXHEAL_SDL=OFF -DCMAKE_UNITY_BUILD=${CMAKE_UNITY_BUILD}
               -DCMAKE_UNITY_BUILD_BATCH_SIZE=${CMAKE_UNITY_BUILD_BATCH_SIZE} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
               -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
               -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> ${release_jobs} --target content_check_test hexheal-sim
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${HEXHEAL_RELEASE_DIR}/content_check_test ${HEXHEAL_RELEASE_DIR}/hexheal-sim)
endif()
