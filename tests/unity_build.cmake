# Included by the top-level CMakeLists.txt after the game's folders. The test configurations (./test: the
# sanitizer tree, the release build of the content checks and the ThreadSanitizer tree) build with
# CMAKE_UNITY_BUILD: each target's sources are compiled together as one translation unit, so the heavy
# headers (the standard library, the JSON library, GoogleTest) are read and their templates compiled once
# per target instead of once per file. The game's own builds (release, browser) compile file by file.
#
# A file that cannot share a translation unit with its neighbours (a helper of the same name in an
# anonymous namespace, a type of its own anonymous namespace inside a class of a header) is listed here
# and compiled on its own, in every folder that builds it.
set(hexheal_unity_alone
  platform/http_client.cpp
  progression/level_select_rules.cpp
  progression/locked_reason.cpp
  tests/gameplay/feedback_test.cpp
  tests/platform_sdl/still_frames_test.cpp
  tests/tools/fairness_test.cpp)

function(hexheal_unity_folders dir out)
  set(all ${dir})
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    hexheal_unity_folders(${sub} below)
    list(APPEND all ${below})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

hexheal_unity_folders(${CMAKE_SOURCE_DIR} hexheal_unity_dirs)
list(TRANSFORM hexheal_unity_alone PREPEND ${CMAKE_SOURCE_DIR}/)
set_source_files_properties(${hexheal_unity_alone} DIRECTORY ${hexheal_unity_dirs}
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
