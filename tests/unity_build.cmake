# Included by the top-level CMakeLists.txt after the game's folders. The test configurations (./test: the
# sanitizer tree, the release build of the content checks and the ThreadSanitizer tree) build with
# CMAKE_UNITY_BUILD: each target's sources are compiled a few at a time as one translation unit, so the
# heavy headers (the standard library, the JSON library, GoogleTest) are read and their templates compiled
# once per batch instead of once per file. The game's own builds (release, browser) compile file by file.
#
# A file that cannot share a translation unit with its neighbours (a helper of the same name in an anonymous
# namespace, a type of its own anonymous namespace inside a class of a header) is listed here and compiled
# on its own.
set(hexheal_unity_alone
  platform/http_client.cpp
  progression/level_select_rules.cpp
  progression/locked_reason.cpp
  tests/gameplay/feedback_test.cpp
  tests/platform_sdl/still_frames_test.cpp
  tests/tools/fairness_test.cpp)
set(hexheal_unity_dirs platform progression tests/gameplay tests/tools tests/platform tests/platform_sdl)
foreach(file ${hexheal_unity_alone})
  foreach(dir ${hexheal_unity_dirs})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} DIRECTORY ${CMAKE_SOURCE_DIR}/${dir}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endforeach()
